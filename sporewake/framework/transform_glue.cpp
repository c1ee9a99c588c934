// The glue that moves, turns and aims a framework node for the world tables: the node's matrix is read and
// written through its transform interface; positions convert between the game's integer units and the
// framework's float units with two scale factors of the game's data, and engine rotations (2.14 fixed point,
// row vectors) become the transposed float block of a Matrix4.
#include <cmath>
#include <cstring>

#include "cpu/registration.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/framework/transform_glue.h"

namespace sporewake {

using namespace recomp;

namespace {

// Scale factors and constants of the game's data.
constexpr uint32_t kWorldToFrameScale = 0x4b1334, kFrameToWorldScale = 0x4b1330, kFixedToFloatScale = 0x4b1348;
constexpr uint32_t kTurnFactorA = 0x4b1320, kTurnFactorB = 0x4b1350, kTurnFactorC = 0x4b1358;
constexpr uint32_t kLookAtLengthBias = 0x4b1368, kLookAtLengthLimit = 0x4b1328, kLookAtSideLimit = 0x4b1360;
// The engine entry that builds a 2.14 rotation matrix from three angles.
constexpr uint32_t kRotationMatrixEntry = 0x4fa4e4;
constexpr uint32_t kHalfTurn = 0x800;
constexpr uint32_t kLookAt = 0x42cba0;

uint32_t f32_bits(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// An integer world coordinate in framework units, rounded to f32.
float to_frame(const CpuContext& ctx, int32_t v) {
    return static_cast<float>(static_cast<double>(v) * static_cast<double>(read_f32(ctx, kWorldToFrameScale)));
}

// mat4_set_translation, inline, of a world position converted to framework units.
void set_world_translation(CpuContext& ctx, uint32_t m, int32_t x, int32_t y, int32_t z) {
    enter_in_place(ctx, kMat4SetTranslation);
    write_f32(ctx, m + 0x0c, to_frame(ctx, x));
    write_f32(ctx, m + 0x1c, to_frame(ctx, y));
    write_f32(ctx, m + 0x2c, to_frame(ctx, z));
}

}  // namespace

uint32_t node_transform_interface(const CpuContext& ctx, uint32_t node) {
    return node + 4 + read32(ctx, read32(ctx, node + 4) + 0x10);
}

void get_translation(CpuContext& ctx, uint32_t m, uint32_t out) {
    enter_in_place(ctx, kMat4GetTranslation);
    write32(ctx, out, read32(ctx, m + 0x0c));
    write32(ctx, out + 4, read32(ctx, m + 0x1c));
    write32(ctx, out + 8, read32(ctx, m + 0x2c));
}

void set_translation(CpuContext& ctx, uint32_t m, uint32_t v) {
    enter_in_place(ctx, kMat4SetTranslation);
    write32(ctx, m + 0x0c, read32(ctx, v));
    write32(ctx, m + 0x1c, read32(ctx, v + 4));
    write32(ctx, m + 0x2c, read32(ctx, v + 8));
}

uint32_t ftol(CpuContext& ctx, double value, uint32_t return_to) {
    fpu_push(ctx, value);
    call(ctx, kFtolStub, return_to);
    return ctx.eax;
}

// int glue_node_get_position (node, int* x, int* y, int* z): the node's position in world units.
GUEST_FUNCTION(0x42c820, glue_node_get_position) {
    uint32_t node = arg(ctx, 0), out[3] = {arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)};
    uint32_t last = 0;
    {
        GuestLocals locals(ctx, 12 + 64);
        uint32_t v = locals.at, m = locals.at + 12;
        call_virtual(ctx, node_transform_interface(ctx, node), 0, here, {m});
        get_translation(ctx, m, v);
        for (int i = 0; i < 3; ++i) {
            double world = static_cast<double>(read_f32(ctx, v + 4 * i)) *
                           static_cast<double>(read_f32(ctx, kFrameToWorldScale));
            last = ftol(ctx, world, here);
            write32(ctx, out[i], last);
        }
    }
    return_cdecl(ctx, last);
}

// glue_matrix_op_a (node, x, y, z): the node's position; its rotation stays.
GUEST_FUNCTION(0x42c890, glue_matrix_op_a) {
    uint32_t node = arg(ctx, 0);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2), z = arg_i32(ctx, 3);
    {
        GuestLocals m(ctx, 64);
        call_virtual(ctx, node_transform_interface(ctx, node), 0, here, {m.at});
        set_world_translation(ctx, m.at, x, y, z);
        call_virtual(ctx, node_transform_interface(ctx, node), 1, here, {m.at});
    }
    return_cdecl(ctx, ctx.eax);
}

// glue_matrix_op_b (node, a, b, c): the node's rotation from three engine angles, the third turned by half a
// turn; its translation stays.
GUEST_FUNCTION(0x42c900, glue_matrix_op_b) {
    uint32_t node = arg(ctx, 0), a = arg(ctx, 1), b = arg(ctx, 2), c = arg(ctx, 3);
    {
        GuestLocals locals(ctx, 12 + 36 + 64 + 64);
        uint32_t t = locals.at, r = t + 12, q = r + 36, m = q + 64;
        call_virtual(ctx, node_transform_interface(ctx, node), 0, here, {m});
        get_translation(ctx, m, t);
        call_cdecl_at(ctx, read32(ctx, kRotationMatrixEntry), here, {a, b, c + kHalfTurn, r});
        call_thiscall_at(ctx, kMat4Init, q, here, {1});
        for (uint32_t row = 0; row < 3; ++row) {
            for (uint32_t col = 0; col < 3; ++col) {
                double fixed = static_cast<double>(read_i32(ctx, r + 4 * (3 * col + row)));
                write_f32(ctx, q + 16 * row + 4 * col,
                          static_cast<float>(fixed * static_cast<double>(read_f32(ctx, kFixedToFloatScale))));
            }
        }
        set_translation(ctx, q, t);
        call_virtual(ctx, node_transform_interface(ctx, node), 1, here, {q});
    }
    return_cdecl(ctx, ctx.eax);
}

// glue_node_set_rotation (node, x, y, z, tx, ty, tz): the node at (x, y, z) aimed at (tx, ty, tz), then the
// fixed turn about Z.
GUEST_FUNCTION(0x42cac0, glue_node_set_rotation) {
    uint32_t node = arg(ctx, 0);
    int32_t p[3] = {arg_i32(ctx, 1), arg_i32(ctx, 2), arg_i32(ctx, 3)};
    int32_t t[3] = {arg_i32(ctx, 4), arg_i32(ctx, 5), arg_i32(ctx, 6)};
    {
        GuestLocals m(ctx, 64);
        call_thiscall_at(ctx, kMat4Init, m.at, here, {1});
        set_world_translation(ctx, m.at, p[0], p[1], p[2]);
        call_cdecl_at(ctx, kLookAt, here,
                      {f32_bits(to_frame(ctx, t[0])), f32_bits(to_frame(ctx, t[1])), f32_bits(to_frame(ctx, t[2])),
                       m.at});
        double turn = read_f64(ctx, kTurnFactorA) * read_f64(ctx, kTurnFactorB) * read_f64(ctx, kTurnFactorC);
        call_thiscall_at(ctx, kMat4RotateZ, m.at, here, {f32_bits(static_cast<float>(turn))});
        call_virtual(ctx, node_transform_interface(ctx, node), 1, here, {m.at});
    }
    return_cdecl(ctx, ctx.eax);
}

// glue_matrix_look_at (f32 tx, f32 ty, f32 tz, Matrix4* m): m's second column toward t from m's own
// position, which it keeps.
GUEST_FUNCTION(0x42cba0, glue_matrix_look_at) {
    uint32_t args = ctx.esp + 4;  // tx, ty, tz: reused for U and V
    float target[3] = {arg_f32(ctx, 0), arg_f32(ctx, 1), arg_f32(ctx, 2)};
    uint32_t m = arg(ctx, 3);
    {
        GuestLocals locals(ctx, 36);
        uint32_t p = locals.at, d = p + 12, s = d + 12, u = args, v = args;
        get_translation(ctx, m, p);
        for (int i = 0; i < 3; ++i)
            write_f32(ctx, d + 4 * i,
                      static_cast<float>(static_cast<double>(target[i]) -
                                         static_cast<double>(read_f32(ctx, p + 4 * i))));
        call_thiscall_at(ctx, kVec3Normalize, d, here);
        call_thiscall_at(ctx, kMat4Identity, m, here);
        put_f32s(ctx, u, 0.0f, 0.0f, 1.0f);
        call_cdecl_at(ctx, kVec3Cross, here,
                      {s, read32(ctx, d), read32(ctx, d + 4), read32(ctx, d + 8), read32(ctx, u), read32(ctx, u + 4),
                       read32(ctx, u + 8)});
        call_thiscall_at(ctx, kVec3Normalize, s, here);
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            double c = static_cast<double>(read_f32(ctx, s + 4 * i));
            sum += c * c;
        }
        double length = std::sqrt(sum);
        if (!(length - read_f64(ctx, kLookAtLengthBias) >= read_f64(ctx, kLookAtLengthLimit))) {
            call_cdecl_at(ctx, kVec3Cross, here,
                          {v, read32(ctx, s), read32(ctx, s + 4), read32(ctx, s + 8), read32(ctx, d),
                           read32(ctx, d + 4), read32(ctx, d + 8)});
            call_thiscall_at(ctx, kVec3Normalize, v, here);
            for (uint32_t i = 0; i < 3; ++i) {
                uint32_t column = i == 0 ? s : i == 1 ? d : v;
                call_thiscall_at(ctx, kMat4SetColumn, m, here,
                                 {i, read32(ctx, column), read32(ctx, column + 4), read32(ctx, column + 8)});
            }
        } else {
            bool below = !(read_f32(ctx, d + 8) >= read_f32(ctx, kLookAtSideLimit));
            call_thiscall_at(ctx, kMat4RotateX, m, here, {f32_bits(below ? -90.0f : 90.0f)});
        }
        set_translation(ctx, m, p);
    }
    return_cdecl_void(ctx);
}

}  // namespace sporewake
