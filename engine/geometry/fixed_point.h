// The engine's integer geometry: 2.14 fixed-point values (1.0 = 0x4000), 12-bit angles (4,096 steps to a turn),
// and the 3 x 3 FixedMatrix of nine i32 2.14 elements, row-major, applied to row vectors (v x M).
//
// Product rule: a product of two 32-bit values is a signed 64-bit number, several products are summed in 64 bits
// (wrapping), and the result is shifted right arithmetically by 14 once, keeping the low 32 bits. The shift goes
// toward minus infinity: -1 x 1 >> 14 is -1.
//
// These helpers are the routines' arithmetic; the routines themselves (register arguments, scratch globals,
// entries) are in maths.cpp, matrices.cpp and camera.cpp.
#pragma once

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"

namespace engine::fixed {

using recomp::CpuContext;
using recomp::EngineBuild;

inline constexpr int32_t kOne = 0x4000;
inline constexpr uint32_t kAngleMask = 0xfff;

inline int64_t product(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }
// The sum of products, wrapping in 64 bits, shifted once.
inline int32_t shift14(int64_t sum) { return static_cast<int32_t>(sum >> 14); }
inline int32_t dot14(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
    uint64_t sum = static_cast<uint64_t>(product(a0, b0)) + static_cast<uint64_t>(product(a1, b1)) +
                   static_cast<uint64_t>(product(a2, b2));
    return shift14(static_cast<int64_t>(sum));
}
inline int32_t mul14(int32_t a, int32_t b) { return shift14(product(a, b)); }
inline int32_t neg32(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }
inline int32_t sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// --- Tables (loaded at start-up; zeros before) ---
inline int32_t sine(const CpuContext& ctx, EngineBuild build, uint32_t angle) {
    return recomp::read_i16(ctx, at::sine_table[build] + 2 * (angle & kAngleMask));
}
inline int32_t cosine(const CpuContext& ctx, EngineBuild build, uint32_t angle) {
    return recomp::read_i16(ctx, at::sine_table[build] + 2 * ((angle & kAngleMask) + 1024));
}

// Bit-by-bit square root of n taken as signed: floor(sqrt(n)) below 2^30, 32,767 above, 0 for negative n.
inline int32_t isqrt(int32_t n) {
    int32_t root = 0;
    for (int32_t bit = 1 << 28; bit != 0; bit >>= 2) {
        int32_t trial = root + bit;
        root >>= 1;
        if (n >= trial) {
            n -= trial;
            root += bit;
        }
    }
    return root;
}

// The sum of squares of (x, y, z) scaled down by fours until the square root takes it: the length of the vector
// is isqrt(sum) << shift.
struct ScaledSquares {
    uint32_t sum;
    unsigned shift;
};
inline ScaledSquares scaled_squares(int32_t x, int32_t y, int32_t z) {
    uint64_t sum = static_cast<uint64_t>(product(x, x)) + static_cast<uint64_t>(product(y, y)) +
                   static_cast<uint64_t>(product(z, z));
    unsigned k = 0;
    while ((sum >> 32) != 0 || static_cast<uint32_t>(sum) >= 0x3fffffffu) {
        sum >>= 2;
        ++k;
    }
    return {static_cast<uint32_t>(sum), k};
}

struct Vec3 {
    int32_t x, y, z;
};

// (x, y, z) scaled to 2.14 unit length by its length; a zero length divides by 1, so a zero vector stays zero.
inline Vec3 scale_to_unit(int32_t x, int32_t y, int32_t z, uint32_t length) {
    int64_t divisor = length == 0 ? 1 : static_cast<int64_t>(length);
    auto scale = [&](int32_t c) { return static_cast<int32_t>(product(c, kOne) / divisor); };
    Vec3 out{};
    out.z = scale(z);
    out.y = scale(y);
    out.x = scale(x);
    return out;
}

// The angle (4,096 steps) whose sine goes with a and cosine with b, through the arctangent table.
inline uint32_t atan2_angle(const CpuContext& ctx, EngineBuild build, int32_t a, int32_t b) {
    int32_t abs_a = a < 0 ? neg32(a) : a;
    int32_t abs_b = b < 0 ? neg32(b) : b;
    bool reflected = abs_b <= abs_a;
    int32_t numerator = reflected ? abs_b : abs_a;
    int32_t denominator = reflected ? abs_a : abs_b;
    if (denominator == 0) return 0;
    int32_t q = static_cast<int32_t>(((static_cast<int64_t>(numerator) << 14) / denominator) >> 4);
    int32_t r = recomp::read16(ctx, at::arctangent_table[build] + 2 * static_cast<uint32_t>(q));
    if (reflected) r = 0x400 - r;
    if ((a ^ b) < 0) r = -r;
    if (b < 0) r += 0x800;
    return static_cast<uint32_t>(r) & kAngleMask;
}

// v x M for a vector and a matrix in guest memory.
inline Vec3 transform(const CpuContext& ctx, uint32_t v, uint32_t m) {
    int32_t v0 = recomp::read_i32(ctx, v), v1 = recomp::read_i32(ctx, v + 4), v2 = recomp::read_i32(ctx, v + 8);
    auto e = [&](unsigned i) { return recomp::read_i32(ctx, m + 4 * i); };
    return {dot14(v0, e(0), v1, e(3), v2, e(6)), dot14(v0, e(1), v1, e(4), v2, e(7)),
            dot14(v0, e(2), v1, e(5), v2, e(8))};
}

}  // namespace engine::fixed
