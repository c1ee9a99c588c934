// The engine's camera, the transform of a vector by a matrix, and the projection of one world point to the screen,
// in both engine builds.
#include "cpu/processor.h"
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

// ESI = position (i32[3]), EBX = matrix: copied into the camera as they are. ESI and EDI end past the copies
// (ESI past the matrix), ECX at 0.
ENGINE_FUNCTION(set_camera) {
    for (unsigned i = 0; i < 3; ++i) write32(ctx, at::view_camera_position[build] + 4 * i, read32(ctx, ctx.esi + 4 * i));
    for (unsigned i = 0; i < 9; ++i) write32(ctx, at::view_camera_matrix[build] + 4 * i, read32(ctx, ctx.ebx + 4 * i));
    ctx.esi = ctx.ebx + 36;
    ctx.edi = at::view_camera_matrix[build] + 36;
    ctx.ecx = 0;
    return_cdecl_void(ctx);
}

// ESI = vector, EBX = matrix -> EAX, EBX, ECX = v x M.
ENGINE_FUNCTION(transform_vector_regs) {
    fixed::Vec3 r = fixed::transform(ctx, ctx.esi, ctx.ebx);
    ctx.eax = static_cast<uint32_t>(r.x);
    ctx.ebx = static_cast<uint32_t>(r.y);
    ctx.ecx = static_cast<uint32_t>(r.z);
    return_cdecl_void(ctx);
}

// ESI = vector, EBX = matrix, EDI = out: v x M, each component written before the vector is read for the next
// (out must not overlap the vector).
ENGINE_FUNCTION(transform_vector) {
    uint32_t v = ctx.esi, m = ctx.ebx, out = ctx.edi;
    for (unsigned c = 0; c < 3; ++c) {
        int32_t value = fixed::dot14(read_i32(ctx, v), read_i32(ctx, m + 4 * c), read_i32(ctx, v + 4),
                                     read_i32(ctx, m + 12 + 4 * c), read_i32(ctx, v + 8), read_i32(ctx, m + 24 + 4 * c));
        write32(ctx, out + 4 * c, static_cast<uint32_t>(value));
    }
    return_cdecl_void(ctx);
}

// ESI = point P, EBX = matrix M, ECX = eye E, EDX = camera-space offset O, EDI = screen out (i32[2]).
// EAX = 1 with out written, or 0 (nothing written) when the point's depth is not beyond the projection distance.
ENGINE_FUNCTION(project_point) {
    uint32_t point = ctx.esi, matrix = ctx.ebx, eye = ctx.ecx, offset = ctx.edx, out = ctx.edi;
    uint32_t delta = at::projection_delta[build];
    for (unsigned i = 0; i < 3; ++i) {
        write32(ctx, delta + 4 * i, read32(ctx, point + 4 * i) - read32(ctx, eye + 4 * i));
        write32(ctx, at::projection_offset[build] + 4 * i, read32(ctx, offset + 4 * i));
    }
    fixed::Vec3 r = fixed::transform(ctx, delta, matrix);
    uint32_t kept = at::projection_offset[build];
    int32_t depth = fixed::add32(r.y, read_i32(ctx, kept + 4));
    int32_t distance = read_i32(ctx, at::projection_distance[build]);
    uint32_t result = 0;
    if (depth > distance) {
        write32(ctx, at::last_projected_depth[build], static_cast<uint32_t>(depth));
        // imul then idiv: a 64-bit product divided by the depth, truncating toward zero.
        auto scaled = [&](int32_t value) {
            uint64_t product = static_cast<uint64_t>(fixed::product(value, distance));
            ctx.edx = static_cast<uint32_t>(product >> 32);
            ctx.eax = static_cast<uint32_t>(product);
            idiv_i32(ctx, static_cast<uint32_t>(depth));
            return ctx.eax;
        };
        write32(ctx, out, read32(ctx, at::view_centre_x[build]) + scaled(fixed::add32(r.x, read_i32(ctx, kept))));
        write32(ctx, out + 4, read32(ctx, at::view_centre_y[build]) - scaled(fixed::add32(r.z, read_i32(ctx, kept + 8))));
        result = 1;
    }
    ctx.eax = result;
    return_cdecl_void(ctx);
}

}  // namespace engine
