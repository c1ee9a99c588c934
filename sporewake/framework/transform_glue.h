// Pieces the node transform glue and the model part glue share: the matrix and vector routines they call, the
// node's transform interface, the inline translation copies and the conversion to integers.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"
#include "cpu/x87.h"

namespace sporewake {

inline constexpr uint32_t kMat4GetTranslation = 0x4828cd, kMat4SetTranslation = 0x4828e7,
                          kMat4ClearTranslation = 0x4828c1, kMat4SetColumn = 0x482a94, kMat4RotateX = 0x482920,
                          kMat4RotateY = 0x482991, kMat4RotateZ = 0x482a01, kMat4Multiply = 0x482ab3,
                          kMat4AffineInverse = 0x482b36, kVec3Transform = 0x4826d0, kVec3Cross = 0x482695,
                          kVec3Normalize = 0x48262c;
// _ftol through the executable's jump stub (jmp [0x5256d0]).
inline constexpr uint32_t kFtolStub = 0x4ae7b6;

// The node's NodeTransformInterface: node + 4 + entry 4 of its virtual-base table. Slot 0 get_matrix(out),
// slot 1 set_matrix(m).
uint32_t node_transform_interface(const recomp::CpuContext& ctx, uint32_t node);
// mat4_get_translation and mat4_set_translation, carried inline: elements 3, 7, 11 out of or into a vector.
void get_translation(recomp::CpuContext& ctx, uint32_t m, uint32_t out);
void set_translation(recomp::CpuContext& ctx, uint32_t m, uint32_t v);
// _ftol of a value on the x87 stack: truncation toward zero.
uint32_t ftol(recomp::CpuContext& ctx, double value, uint32_t return_to);

inline void put_f32s(recomp::CpuContext& ctx, uint32_t at, float a, float b, float c) {
    write_f32(ctx, at, a);
    write_f32(ctx, at + 4, b);
    write_f32(ctx, at + 8, c);
}

}  // namespace sporewake
