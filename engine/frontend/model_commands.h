// What the model commands share: the object's parameter block, and calls of the matrix routines of the build
// (register arguments, entered through the table of guest functions).
#pragma once

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"

namespace engine {

inline constexpr uint32_t kFixedMatrixSize = 36;

// The angles of the object being drawn: at the address in its record's word +0x1c, or in the record itself from
// +0x20 when that word is 0. The operand is a plain byte offset into the block.
inline uint32_t parameter_angles(const recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t operand) {
    const uint32_t object = read32(ctx, at::current_object[build]);
    const uint32_t block = read32(ctx, object + 0x1c);
    return (block != 0 ? block : object + 0x20) + operand;
}

struct Angles {
    uint32_t a, b, c;
};
inline Angles read_angles(const recomp::CpuContext& ctx, uint32_t p) {
    return {read16(ctx, p), read16(ctx, p + 2), read16(ctx, p + 4)};
}

// rotation_matrix or rotation_matrix_reversed (by address) of A, B, C into out.
inline void build_rotation(recomp::CpuContext& ctx, uint32_t builder, Angles angles, uint32_t out, uint32_t return_to) {
    ctx.ebx = angles.a;
    ctx.ecx = angles.b;
    ctx.edx = angles.c;
    ctx.edi = out;
    call(ctx, builder, return_to);
}

// out = p x q.
inline void multiply_matrices(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t p, uint32_t q, uint32_t out,
                              uint32_t return_to) {
    ctx.esi = p;
    ctx.ebx = q;
    ctx.edi = out;
    call(ctx, at::matrix_multiply[build], return_to);
}

// out = Rz(angle) x m.
inline void turn_about_z(recomp::CpuContext& ctx, recomp::EngineBuild build, uint32_t angle, uint32_t m, uint32_t out,
                         uint32_t return_to) {
    ctx.eax = angle;
    ctx.ebx = m;
    ctx.edi = out;
    call(ctx, at::rotate_matrix_about_z[build], return_to);
}

// The primitive-set switch: the next set of primitive handlers, 0xb0 bytes on, unless the engine's data turns the
// switch off.
inline constexpr uint32_t kPrimitiveSetStride = 0xb0;
inline void next_primitive_table(recomp::CpuContext& ctx, recomp::EngineBuild build) {
    if (read32(ctx, at::primitive_switch_off[build]) != 0) return;
    write32(ctx, at::current_prim_table[build], read32(ctx, at::current_prim_table[build]) + kPrimitiveSetStride);
}

}  // namespace engine
