// Scalar maths of both engine builds: table sine and cosine, the interpolating fine sine and cosine, the integer
// square root, vector length and normalisation, and the angle of a vector. Each routine takes its arguments in
// registers, answers in registers and returns with a plain ret.
#include "engine/geometry/fixed_point.h"

namespace engine {

using namespace recomp;

namespace {

// A fine angle has 65,536 steps to a turn: bits 4..15 pick the entry, bits 0..3 a sixteenth of the way to the next
// one. `offset` is 0 for the sine, 1,024 entries for the cosine.
int32_t fine_lookup(const CpuContext& ctx, EngineBuild build, uint32_t fine_angle, uint32_t offset) {
    uint32_t entry = (fine_angle >> 4) & fixed::kAngleMask;
    int32_t fraction = static_cast<int32_t>(fine_angle & 15);
    uint32_t next = (entry + 1) & fixed::kAngleMask;
    int32_t s0 = read_i16(ctx, at::sine_table[build] + 2 * (entry + offset));
    int32_t s1 = read_i16(ctx, at::sine_table[build] + 2 * (next + offset));
    return s0 + ((s1 - s0) * fraction) / 16;
}

// The length of (x, y, z): the sum of squares, scaled down until it fits, goes to the build's square root routine
// (EAX in, EAX out, no other register changed).
uint32_t length_by_isqrt(CpuContext& ctx, EngineBuild build, int32_t x, int32_t y, int32_t z, uint32_t return_to) {
    fixed::ScaledSquares squares = fixed::scaled_squares(x, y, z);
    ctx.eax = squares.sum;
    call(ctx, at::isqrt[build], return_to);
    return ctx.eax << squares.shift;
}

}  // namespace

// EAX = angle -> EAX = sine (2.14).
ENGINE_FUNCTION(sin_lookup) {
    ctx.eax = static_cast<uint32_t>(fixed::sine(ctx, build, ctx.eax));
    return_cdecl_void(ctx);
}

// EAX = angle -> EAX = cosine (2.14).
ENGINE_FUNCTION(cos_lookup) {
    ctx.eax = static_cast<uint32_t>(fixed::cosine(ctx, build, ctx.eax));
    return_cdecl_void(ctx);
}

// EAX = fine angle -> EAX = sine (2.14), between two neighbouring entries.
ENGINE_FUNCTION(sin_fine) {
    ctx.eax = static_cast<uint32_t>(fine_lookup(ctx, build, ctx.eax, 0));
    return_cdecl_void(ctx);
}

// EAX = fine angle -> EAX = cosine (2.14).
ENGINE_FUNCTION(cos_fine) {
    ctx.eax = static_cast<uint32_t>(fine_lookup(ctx, build, ctx.eax, 1024));
    return_cdecl_void(ctx);
}

// EAX = value -> EAX = its square root.
ENGINE_FUNCTION(isqrt) {
    ctx.eax = static_cast<uint32_t>(fixed::isqrt(static_cast<int32_t>(ctx.eax)));
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = x, y, z -> EAX = the length (unsigned).
ENGINE_FUNCTION(vector_length) {
    ctx.eax = length_by_isqrt(ctx, build, static_cast<int32_t>(ctx.eax), static_cast<int32_t>(ctx.ebx),
                              static_cast<int32_t>(ctx.ecx), here);
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = x, y, z -> the same registers scaled to 2.14 unit length.
ENGINE_FUNCTION(normalize_vector) {
    int32_t x = static_cast<int32_t>(ctx.eax), y = static_cast<int32_t>(ctx.ebx), z = static_cast<int32_t>(ctx.ecx);
    fixed::Vec3 unit = fixed::scale_to_unit(x, y, z, length_by_isqrt(ctx, build, x, y, z, here));
    ctx.eax = static_cast<uint32_t>(unit.x);
    ctx.ebx = static_cast<uint32_t>(unit.y);
    ctx.ecx = static_cast<uint32_t>(unit.z);
    return_cdecl_void(ctx);
}

// EAX = a, EBX = b -> EAX = the angle 0..4,095 of the vector whose sine goes with a and cosine with b.
ENGINE_FUNCTION(atan2_angle) {
    ctx.eax = fixed::atan2_angle(ctx, build, static_cast<int32_t>(ctx.eax), static_cast<int32_t>(ctx.ebx));
    return_cdecl_void(ctx);
}

}  // namespace engine
