#include "cpu/x87.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "cpu/memory.h"

namespace recomp {

namespace {

// 2^k as a 64-bit float, as repeated squaring gives it: 0 for k below lowest, infinity for k above 1023.
inline double power_of_two(int k, int lowest) {
    if (k < lowest) return 0.0;
    if (k > 1023) return std::numeric_limits<double>::infinity();
    return std::ldexp(1.0, k);
}

inline unsigned rounding_control(const CpuContext& ctx) { return (ctx.fpu_control >> 10) & 3u; }

// The value rounded to an integral float by the rounding control: 0 to nearest (half away from zero, then an
// exact half that gave an odd result goes one back toward zero: ties to even), 1 down, 2 up, 3 toward zero.
// The result keeps the sign of the input, also when it is zero, as frndint does. Works on the truncated integer
// and the exact fraction, so it does not depend on the host's rounding mode.
inline double round_by_control(unsigned rc, double x) {
    if (!(std::fabs(x) < 0x1p52)) return x;  // already integral, infinite or NaN
    int64_t i = static_cast<int64_t>(x);       // toward zero
    double frac = x - static_cast<double>(i);  // exact
    switch (rc) {
        case 0:
            if (std::fabs(frac) > 0.5 || (std::fabs(frac) == 0.5 && (i & 1) != 0)) i += frac < 0 ? -1 : 1;
            break;
        case 1:
            if (frac < 0) --i;
            break;
        case 2:
            if (frac > 0) ++i;
            break;
        default:
            break;
    }
    return std::copysign(static_cast<double>(i), x);
}

}  // namespace

double load_f80(const CpuContext& ctx, uint32_t address) {
    uint64_t m = read64(ctx, address);
    uint16_t word = read16(ctx, address + 8);
    unsigned e = word & 0x7FFFu;
    double v;
    if (e == 0 && m == 0) {
        v = 0.0;
    } else if (e == 0x7FFF) {
        v = (m << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    } else {
        v = static_cast<double>(m) * power_of_two(int(e) - 16446, -1023);
    }
    return (word & 0x8000u) ? -v : v;
}

void store_f80(CpuContext& ctx, uint32_t address, double value) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    unsigned a = unsigned(bits >> 52) & 0x7FFu;
    uint64_t f = bits & ((uint64_t(1) << 52) - 1);
    uint64_t significand;
    unsigned exponent;
    if (a == 0x7FF) {
        significand = uint64_t(1) << 63 | f << 11;
        exponent = 0x7FFF;
    } else if (a != 0) {
        significand = uint64_t(1) << 63 | f << 11;
        exponent = a + 15360;
    } else if (f != 0) {
        int z = std::countl_zero(f);
        significand = f << z;
        exponent = 15372 - unsigned(z);
    } else {
        significand = 0;
        exponent = 0;
    }
    if (bits >> 63) exponent |= 0x8000u;
    write64(ctx, address, significand);
    write16(ctx, address + 8, static_cast<uint16_t>(exponent));
}

double fpu_round(const CpuContext& ctx, double value) { return round_by_control(rounding_control(ctx), value); }

int32_t fpu_to_i32(const CpuContext& ctx, double value) {
    double r = round_by_control(rounding_control(ctx), value);
    if (r >= -2147483648.0 && r <= 2147483647.0) return static_cast<int32_t>(r);  // false for NaN
    return INT32_MIN;
}

int64_t fpu_to_i64(const CpuContext& ctx, double value) {
    double r = round_by_control(rounding_control(ctx), value);
    if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return static_cast<int64_t>(r);
    return INT64_MIN;
}

void fpu_examine(CpuContext& ctx) {
    double x = st(ctx, 0);
    ctx.fpu_c1 = std::signbit(x) ? 1 : 0;
    uint8_t c3 = 0, c2 = 0, c0 = 0;
    switch (std::fpclassify(x)) {
        case FP_NAN: c0 = 1; break;
        case FP_INFINITE: c2 = 1; c0 = 1; break;
        case FP_ZERO: c3 = 1; break;
        case FP_SUBNORMAL: c3 = 1; c2 = 1; break;
        default: c2 = 1; break;
    }
    ctx.fpu_c3 = c3;
    ctx.fpu_c2 = c2;
    ctx.fpu_c0 = c0;
}

void fpu_prem(CpuContext& ctx) {
    st(ctx, 0) = std::fmod(st(ctx, 0), st(ctx, 1));
    ctx.fpu_c2 = 0;
}

void fpu_scale(CpuContext& ctx) {
    double t = std::trunc(st(ctx, 1));
    double scale;
    if (std::isnan(t)) scale = t;
    else if (t > 1023.0) scale = std::numeric_limits<double>::infinity();
    else if (t < -1074.0) scale = 0.0;
    else scale = power_of_two(int(t), -1074);
    st(ctx, 0) *= scale;
}

}  // namespace recomp
