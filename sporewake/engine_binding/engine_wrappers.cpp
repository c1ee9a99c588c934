// The executable's small routines around the engine entries: guarded wrappers (one entry inside a structured-
// exception guard), the unguarded resource release, and four geometry routines over the camera block.
#include "cpu/registration.h"
#include "sporewake/engine_binding/engine_binding_layout.h"
#include "sporewake/engine_binding/engine_guard.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kCameraPosition = 0x4fa430, kCameraOrientation = 0x4fa448;
constexpr uint32_t kTwoAngleMatrix = 0x4039f0;

enum : uint32_t {
    kRendFindResource = 2,
    kRendResetDrawLists = 8,
    kRendDrawObjectTree = 9,
    kRendRotationMatrixReversed = 13,
    kRendTransformVector = 15,
    kRendProjectPoint = 16,
    kRendCollideObject = 22,
    kRendGetCollisionPlanes = 23,
    kRendAtan2 = 27,
    kRendSin = 28,
    kRendCos = 29,
    kRendGetFrameCounters = 40,
    kRendDrawObjectArray = 45,
    kRendPostInit = 49,
    kRendSetCollisionSegment = 50,
    kRendGetPoolUsed = 51,
    kRendUseTexture = 83,
};

// A guarded wrapper: the entry called with the routine's own arguments, inside the guard.
uint32_t guarded_entry(CpuContext& ctx, uint32_t scope_table, uint32_t entry, unsigned arg_count, uint32_t return_to) {
    uint32_t args[3] = {};
    for (unsigned i = 0; i < arg_count; ++i) args[i] = arg(ctx, i);
    SehGuard guard(ctx, scope_table, 0);
    guard.enter_try();
    uint32_t result = 0;
    switch (arg_count) {
        case 0: result = call_entry(ctx, entry, return_to); break;
        case 1: result = call_entry(ctx, entry, return_to, {args[0]}); break;
        case 2: result = call_entry(ctx, entry, return_to, {args[0], args[1]}); break;
        default: result = call_entry(ctx, entry, return_to, {args[0], args[1], args[2]}); break;
    }
    guard.leave_try();
    guard.close();
    return result;
}

// The handler block of a guarded wrapper: back to the routine's caller with eax as the fault left it.
void guarded_handler(CpuContext& ctx) {
    resume_after_guard(ctx);
    close_guard_frame(ctx);
    return_cdecl(ctx, ctx.eax);
}

}  // namespace

// int engine_guarded_call_a(int* considered, int* front_facing, int* rasterized): the frame counters.
GUEST_FUNCTION(0x403b30, engine_guarded_call_a) { return_cdecl(ctx, guarded_entry(ctx, 0x4b1090, kRendGetFrameCounters, 3, here)); }
GUEST_FUNCTION(0x403b74, engine_guarded_call_a_filter) { guard_filter(ctx, 0x4bfd2c, here); }
GUEST_FUNCTION(0x403b87, engine_guarded_call_a_handler) { guarded_handler(ctx); }

// int engine_guarded_call_c(void): empties the draw lists.
GUEST_FUNCTION(0x403c50, engine_guarded_call_c) { return_cdecl(ctx, guarded_entry(ctx, 0x4b10b0, kRendResetDrawLists, 0, here)); }
GUEST_FUNCTION(0x403c85, engine_guarded_call_c_filter) { guard_filter(ctx, 0x4bfd54, here); }
GUEST_FUNCTION(0x403c98, engine_guarded_call_c_handler) { guarded_handler(ctx); }

// int engine_guarded_call_d(ObjectRecord* tree) and engine_guarded_call_e, the same routine twice: queues a tree.
GUEST_FUNCTION(0x403cc0, engine_guarded_call_d) { return_cdecl(ctx, guarded_entry(ctx, 0x4b10c0, kRendDrawObjectTree, 1, here)); }
GUEST_FUNCTION(0x403cfc, engine_guarded_call_d_filter) { guard_filter(ctx, 0x4bfd6c, here); }
GUEST_FUNCTION(0x403d0f, engine_guarded_call_d_handler) { guarded_handler(ctx); }

GUEST_FUNCTION(0x403d30, engine_guarded_call_e) { return_cdecl(ctx, guarded_entry(ctx, 0x4b10d0, kRendDrawObjectTree, 1, here)); }
GUEST_FUNCTION(0x403d6c, engine_guarded_call_e_filter) { guard_filter(ctx, 0x4bfd6c, here); }
GUEST_FUNCTION(0x403d7f, engine_guarded_call_e_handler) { guarded_handler(ctx); }

// int engine_guarded_call_f(void* array, int count, int stride): queues an object array.
GUEST_FUNCTION(0x403da0, engine_guarded_call_f) { return_cdecl(ctx, guarded_entry(ctx, 0x4b10e0, kRendDrawObjectArray, 3, here)); }
GUEST_FUNCTION(0x403de4, engine_guarded_call_f_filter) { guard_filter(ctx, 0x4bfd84, here); }
GUEST_FUNCTION(0x403df7, engine_guarded_call_f_handler) { guarded_handler(ctx); }

// int engine_guarded_call_g(void* planes): the collision planes of the last query; the hit count.
GUEST_FUNCTION(0x403e20, engine_guarded_call_g) { return_cdecl(ctx, guarded_entry(ctx, 0x4b10f0, kRendGetCollisionPlanes, 1, here)); }
GUEST_FUNCTION(0x403e5c, engine_guarded_call_g_filter) { guard_filter(ctx, 0x4bfdb4, here); }
GUEST_FUNCTION(0x403e6f, engine_guarded_call_g_handler) { guarded_handler(ctx); }

// int engine_guarded_call_h(int* start, int* movement, int value): sets the collision segment.
GUEST_FUNCTION(0x403e90, engine_guarded_call_h) { return_cdecl(ctx, guarded_entry(ctx, 0x4b1100, kRendSetCollisionSegment, 3, here)); }
GUEST_FUNCTION(0x403ed4, engine_guarded_call_h_filter) { guard_filter(ctx, 0x4bfdd4, here); }
GUEST_FUNCTION(0x403ee7, engine_guarded_call_h_handler) { guarded_handler(ctx); }

// int engine_guarded_call_i(void): the engine's post-start-up entry.
GUEST_FUNCTION(0x403f10, engine_guarded_call_i) { return_cdecl(ctx, guarded_entry(ctx, 0x4b1110, kRendPostInit, 0, here)); }
GUEST_FUNCTION(0x403f45, engine_guarded_call_i_filter) { guard_filter(ctx, 0x4bfdf0, here); }
GUEST_FUNCTION(0x403f58, engine_guarded_call_i_handler) { guarded_handler(ctx); }

// int engine_guarded_call_j(const char* name): makes a texture resident.
GUEST_FUNCTION(0x403f80, engine_guarded_call_j) { return_cdecl(ctx, guarded_entry(ctx, 0x4b1120, kRendUseTexture, 1, here)); }
GUEST_FUNCTION(0x403fbc, engine_guarded_call_j_filter) { guard_filter(ctx, 0x4bfe08, here); }
GUEST_FUNCTION(0x403fcf, engine_guarded_call_j_handler) { guarded_handler(ctx); }

// int engine_guarded_call_k(ObjectRecord* object, int value): collides one object; 2 = hit.
GUEST_FUNCTION(0x403ff0, engine_guarded_call_k) { return_cdecl(ctx, guarded_entry(ctx, 0x4b1130, kRendCollideObject, 2, here)); }
GUEST_FUNCTION(0x404030, engine_guarded_call_k_filter) { guard_filter(ctx, 0x4bfe28, here); }
GUEST_FUNCTION(0x404043, engine_guarded_call_k_handler) { guarded_handler(ctx); }

// int engine_guarded_call_b(void): the bytes of the work pool in use, as the entry writes them into a local word.
GUEST_FUNCTION(0x403bb0, engine_guarded_call_b) {
    SehGuard guard(ctx, 0x4b10a0, 4);
    uint32_t used = guard.local(0);
    guard.enter_try();
    call_entry(ctx, kRendGetPoolUsed, here, {read32(ctx, tracked_block(read32(ctx, kSpanPoolHandle))), used});
    guard.leave_try();
    uint32_t result = read32(ctx, used);
    guard.close();
    return_cdecl(ctx, result);
}
GUEST_FUNCTION(0x403c18, engine_guarded_call_b_filter) { guard_filter(ctx, 0x4bfd44, here); }
GUEST_FUNCTION(0x403c2b, engine_guarded_call_b_handler) { guarded_handler(ctx); }

// int engine_find_resource(const char* name): the resource index of a model name, -1 when there is none.
GUEST_FUNCTION(0x4038f0, engine_find_resource) {
    uint32_t name = arg(ctx, 0);
    SehGuard guard(ctx, 0x4b1080, 4);
    uint32_t index = guard.local(0);
    guard.enter_try();
    write32(ctx, index, call_entry(ctx, kRendFindResource, here, {name}));
    guard.leave_try();
    uint32_t result = read32(ctx, index);
    guard.close();
    return_cdecl(ctx, result);
}
GUEST_FUNCTION(0x40392f, engine_find_resource_filter) { guard_filter(ctx, 0x4bfd10, here); }
// The handler answers the local word (the frame's first local below the saved stack pointer's word).
GUEST_FUNCTION(0x403942, engine_find_resource_handler) {
    resume_after_guard(ctx);
    uint32_t result = read32(ctx, ctx.ebp - 0x1c);
    close_guard_frame(ctx);
    return_cdecl(ctx, result);
}

// int engine_release_resources(void): always 1.
GUEST_FUNCTION(0x4032b0, engine_release_resources) {
    call_entry(ctx, kRendFreeResources, here);
    return_cdecl(ctx, 1);
}

// short engine_transform_point(const int point[3], int out[2]): the point projected with the camera; 1 with out
// written, 0 when it lies at or nearer than the projection distance.
GUEST_FUNCTION(0x403960, engine_transform_point) {
    uint32_t point = arg(ctx, 0), out = arg(ctx, 1);
    uint32_t r = 0;
    {
        GuestLocals offset(ctx, 12);
        for (uint32_t i = 0; i < 3; ++i) write32(ctx, offset.at + 4 * i, 0);
        r = call_entry(ctx, kRendProjectPoint, here, {point, kCameraOrientation, kCameraPosition, offset.at, out});
    }
    return_cdecl(ctx, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(r))));
}

// int engine_rotate_vector(const int vector[3], const short angles[3], int out[3]): 1.
GUEST_FUNCTION(0x4039a0, engine_rotate_vector) {
    uint32_t vector = arg(ctx, 0), angles = arg(ctx, 1), out = arg(ctx, 2);
    {
        GuestLocals m(ctx, 36);
        auto angle = [&](uint32_t i) { return static_cast<uint32_t>(static_cast<int32_t>(read_i16(ctx, angles + 2 * i))); };
        call_entry(ctx, kRendRotationMatrixReversed, here, {angle(0), angle(1), angle(2), m.at});
        call_entry(ctx, kRendTransformVector, here, {vector, m.at, out});
    }
    return_cdecl(ctx, 1);
}

// void engine_two_angle_matrix(int a, int b, int m[9]): products of 32 bits divided by 16384 toward zero.
GUEST_FUNCTION(0x4039f0, engine_two_angle_matrix) {
    uint32_t a = arg(ctx, 0), b = arg(ctx, 1), m = arg(ctx, 2);
    int32_t sa = static_cast<int32_t>(call_entry(ctx, kRendSin, here, {a}));
    int32_t ca = static_cast<int32_t>(call_entry(ctx, kRendCos, here, {a}));
    int32_t sb = static_cast<int32_t>(call_entry(ctx, kRendSin, here, {b}));
    int32_t cb = static_cast<int32_t>(call_entry(ctx, kRendCos, here, {b}));
    auto q = [](int32_t x, int32_t y) {
        return static_cast<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)) / 16384);
    };
    const int32_t rows[9] = {cb, -q(sb, ca), q(sb, sa), sb, q(cb, ca), -q(cb, sa), 0, sa, ca};
    for (uint32_t i = 0; i < 9; ++i) write32(ctx, m + 4 * i, static_cast<uint32_t>(rows[i]));
    return_cdecl_void(ctx);
}

// void engine_direction_angles(int x1, int y1, int z1, int x2, int y2, int z2, int spare, int* elevation_out,
// int* heading_out): the heading and the elevation of the second point seen from the first.
GUEST_FUNCTION(0x403aa0, engine_direction_angles) {
    uint32_t d[3];
    for (uint32_t i = 0; i < 3; ++i) d[i] = arg(ctx, 3 + i) - arg(ctx, i);
    uint32_t elevation_out = arg(ctx, 7), heading_out = arg(ctx, 8);
    {
        GuestLocals locals(ctx, 36 + 12 + 12);
        uint32_t m = locals.at, direction = locals.at + 36, turned = locals.at + 48;
        for (uint32_t i = 0; i < 3; ++i) write32(ctx, direction + 4 * i, d[i]);
        uint32_t heading = call_entry(ctx, kRendAtan2, here, {d[0], d[1]});
        write32(ctx, heading_out, heading);
        call_cdecl_at(ctx, kTwoAngleMatrix, here, {0, 0u - heading, m});
        call_entry(ctx, kRendTransformVector, here, {direction, m, turned});
        uint32_t elevation = call_entry(ctx, kRendAtan2, here, {read32(ctx, turned + 4), read32(ctx, turned + 8)});
        write32(ctx, elevation_out, elevation - 1024);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
