// The x87 routines against the host's own x87 unit: the same operation runs through inline assembly on the
// host (control word set for the operation and restored after it) and through the routine on the guest state.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "cpu/memory.h"
#include "cpu/x87.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using X87OracleTest = GuestTest;

constexpr uint32_t kAt = 0x20000000;

uint16_t control_with(unsigned rc) { return static_cast<uint16_t>(0x37F | rc << 10); }

// The host x87 runs each operation under control word cw (all exceptions masked, 64-bit precision) and gets
// its own control word back afterwards.
#define WITH_CONTROL(body) "fnstcw %[saved]\n\tfldcw %[cw]\n\t" body "\n\tfldcw %[saved]"

double host_frndint(double x, unsigned rc) {
    uint16_t saved, cw = control_with(rc);
    double r;
    asm volatile(WITH_CONTROL("fldl %[x]\n\tfrndint\n\tfstpl %[r]")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [x] "m"(x));
    return r;
}
int32_t host_fistp32(double x, unsigned rc) {
    uint16_t saved, cw = control_with(rc);
    int32_t r;
    asm volatile(WITH_CONTROL("fldl %[x]\n\tfistpl %[r]")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [x] "m"(x));
    return r;
}
int64_t host_fistp64(double x, unsigned rc) {
    uint16_t saved, cw = control_with(rc);
    int64_t r;
    asm volatile(WITH_CONTROL("fldl %[x]\n\tfistpll %[r]")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [x] "m"(x));
    return r;
}
uint16_t host_fxam(double x) {
    uint16_t saved, cw = control_with(0), sw;
    asm volatile(WITH_CONTROL("fldl %[x]\n\tfxam\n\tfnstsw %[sw]\n\tfstp %%st(0)")
                 : [saved] "+m"(saved), [sw] "=m"(sw) : [cw] "m"(cw), [x] "m"(x));
    return sw;
}
// fprem repeated until C2 is clear: the complete reduction.
double host_fprem(double x, double y) {
    uint16_t saved, cw = control_with(0);
    double r;
    asm volatile(WITH_CONTROL("fldl %[y]\n\tfldl %[x]\n1:\n\tfprem\n\tfnstsw %%ax\n\ttestw $0x400, %%ax\n\tjnz 1b\n\t"
                              "fstpl %[r]\n\tfstp %%st(0)")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [x] "m"(x), [y] "m"(y) : "ax", "cc");
    return r;
}
double host_fscale(double x, double t) {
    uint16_t saved, cw = control_with(0);
    double r;
    asm volatile(WITH_CONTROL("fldl %[t]\n\tfldl %[x]\n\tfscale\n\tfstpl %[r]\n\tfstp %%st(0)")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [x] "m"(x), [t] "m"(t));
    return r;
}
void host_store_f80(double x, uint8_t (&out)[10]) {
    uint16_t saved, cw = control_with(0);
    asm volatile(WITH_CONTROL("fldl %[x]\n\tfstpt %[out]")
                 : [saved] "+m"(saved), [out] "=m"(out) : [cw] "m"(cw), [x] "m"(x));
}
// The extended value converted to a 64-bit float by round to nearest.
double host_load_f80(const uint8_t (&in)[10]) {
    uint16_t saved, cw = control_with(0);
    double r;
    asm volatile(WITH_CONTROL("fldt %[in]\n\tfstpl %[r]")
                 : [saved] "+m"(saved), [r] "=m"(r) : [cw] "m"(cw), [in] "m"(in));
    return r;
}
#undef WITH_CONTROL

uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

bool is_signalling_nan(double x) { return std::isnan(x) && (bits(x) & (uint64_t(1) << 51)) == 0; }

// Doubles for the rounding tests: every class, halfway cases, and the edges of the 32- and 64-bit ranges.
double rounding_input(std::mt19937_64& rng) {
    double sign = rng() % 2 ? -1.0 : 1.0;
    switch (rng() % 7) {
        case 0: return std::bit_cast<double>(rng());
        case 1: {
            static constexpr double kFractions[] = {0.0, 0.5, 0.25, 0.75, 0.5, 0.125, 0.999};
            double k = double(rng() >> (rng() % 64));
            return sign * (k + kFractions[rng() % 7]);
        }
        case 2: return sign * (double(int64_t(rng() % (uint64_t(1) << 21))) + 0.5);
        case 3: return sign * (2147483647.0 + double(int(rng() % 17) - 8) * 0.25);
        case 4: return sign * (2147483648.0 + double(int(rng() % 17) - 8) * 0.25);
        case 5: {
            double x = 0x1p63;
            for (int steps = int(rng() % 9) - 4; steps != 0; steps += steps > 0 ? -1 : 1)
                x = std::nextafter(x, steps > 0 ? INFINITY : 0.0);
            return sign * x;
        }
        default: return sign * std::ldexp(double(rng() >> 11), -int(rng() % 60));
    }
}

// Doubles of every class with mixed magnitudes.
double any_double(std::mt19937_64& rng) {
    switch (rng() % 8) {
        case 0: return 0.0 * (rng() % 2 ? -1 : 1);
        case 1: return rng() % 2 ? INFINITY : -INFINITY;
        case 2: return std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFu);  // subnormal (or zero)
        case 3: return std::bit_cast<double>(rng() | 0x7FF8000000000000u);  // quiet NaN, any payload
        default: return std::bit_cast<double>(rng());
    }
}

TEST_F(X87OracleTest, RoundingMatchesFrndintAndFistpInEachMode) {
    std::mt19937_64 rng(0x5EED0101);
    for (int trial = 0; trial < 40000; ++trial) {
        double x = rounding_input(rng);
        unsigned rc = trial % 4;
        ctx.fpu_control = control_with(rc);
        double r = fpu_round(ctx, x);
        if (std::isnan(x)) {
            // A signalling NaN comes back quieted from frndint; NaNs pass through here unchanged.
            EXPECT_TRUE(std::isnan(r));
        } else {
            ASSERT_EQ(bits(r), bits(host_frndint(x, rc))) << "rc " << rc << " x " << x;
        }
        ASSERT_EQ(fpu_to_i32(ctx, x), host_fistp32(x, rc)) << "rc " << rc << " x " << x;
        ASSERT_EQ(fpu_to_i64(ctx, x), host_fistp64(x, rc)) << "rc " << rc << " x " << x;
    }
}

TEST_F(X87OracleTest, ExamineMatchesFxam) {
    std::mt19937_64 rng(0x5EED0102);
    for (int trial = 0; trial < 20000; ++trial) {
        double x = any_double(rng);
        // A subnormal double becomes a normal extended value when the host loads it, so fxam calls it normal;
        // here the class is that of the 64-bit value.
        if (std::fpclassify(x) == FP_SUBNORMAL) continue;
        st(ctx, 0) = x;
        fpu_examine(ctx);
        uint16_t sw = host_fxam(x);
        ASSERT_EQ(ctx.fpu_c0, (sw >> 8) & 1) << x;
        ASSERT_EQ(ctx.fpu_c1, (sw >> 9) & 1) << x;
        ASSERT_EQ(ctx.fpu_c2, (sw >> 10) & 1) << x;
        ASSERT_EQ(ctx.fpu_c3, (sw >> 14) & 1) << x;
    }
}

TEST_F(X87OracleTest, PartialRemainderMatchesFpremRunToCompletion) {
    std::mt19937_64 rng(0x5EED0103);
    for (int trial = 0; trial < 20000; ++trial) {
        double x = any_double(rng), y = any_double(rng);
        if (trial % 2) {  // exponents close together: few quotient bits, many exact remainders
            x = std::ldexp(double(rng() >> 11), int(rng() % 40) - 20) * (rng() % 2 ? -1 : 1);
            y = std::ldexp(double(rng() >> 11), int(rng() % 40) - 20) * (rng() % 2 ? -1 : 1);
        }
        st(ctx, 1) = y;
        st(ctx, 0) = x;
        fpu_prem(ctx);
        double want = host_fprem(x, y);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(st(ctx, 0))) << x << " " << y;
        } else {
            ASSERT_EQ(bits(st(ctx, 0)), bits(want)) << x << " " << y;
        }
        ASSERT_EQ(ctx.fpu_c2, 0);
    }
}

TEST_F(X87OracleTest, ScaleMatchesFscale) {
    std::mt19937_64 rng(0x5EED0104);
    for (int trial = 0; trial < 20000; ++trial) {
        double x = any_double(rng);
        double t = double(int(rng() % 2098) - 1074) + double(rng() % 1000) / 1000.0 * (rng() % 2 ? 1 : -1);
        // 2^trunc(t) is a 64-bit float here: beyond 2^1023 and below 2^-1074 it is infinity or zero before the
        // multiplication, where the host scales the extended value exactly.
        if (std::trunc(t) > 1023 || std::trunc(t) < -1074) continue;
        st(ctx, 1) = t;
        st(ctx, 0) = x;
        fpu_scale(ctx);
        double want = host_fscale(x, t);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(st(ctx, 0))) << x << " " << t;
        } else {
            ASSERT_EQ(bits(st(ctx, 0)), bits(want)) << x << " " << t;
        }
    }
}

TEST_F(X87OracleTest, StoreF80MatchesFstpt) {
    std::mt19937_64 rng(0x5EED0105);
    for (int trial = 0; trial < 20000; ++trial) {
        double x = any_double(rng);
        // The host quiets a signalling NaN as it loads it; the stored significand keeps the payload as it is.
        if (is_signalling_nan(x)) continue;
        uint8_t want[10];
        host_store_f80(x, want);
        store_f80(ctx, kAt, x);
        ASSERT_EQ(get_bytes(kAt, 10), std::vector<uint8_t>(want, want + 10)) << std::hex << bits(x);
    }
}

TEST_F(X87OracleTest, LoadF80MatchesFldtRoundedToNearest) {
    std::mt19937_64 rng(0x5EED0106);
    for (int trial = 0; trial < 40000; ++trial) {
        uint64_t m = rng();
        uint16_t sign = rng() % 2 ? 0x8000 : 0;
        unsigned e;
        switch (trial % 6) {
            case 0: e = 0; break;                                           // zero and denormals: both give zero
            case 1: e = 0x7FFF; m |= uint64_t(1) << 63; break;              // infinity and NaN
            case 2: e = 15423 + unsigned(rng() % 64); m |= uint64_t(1) << 63; break;  // the low edge
            case 3: e = 17406 + unsigned(rng() % 64) - 32; m |= uint64_t(1) << 63; break;  // the high edge
            default: e = 15423 + unsigned(rng() % (0x7FFF - 15423)); m |= uint64_t(1) << 63; break;
        }
        if (trial % 6 == 0 && rng() % 4 == 0) m = 0;
        if (trial % 6 == 1 && rng() % 4 == 0) m = uint64_t(1) << 63;
        // Not tested, where the routine differs from the processor on purpose:
        //  - exponents 1 to 15422 load as zero here; the processor gives the tiny or subnormal 64-bit value;
        //  - unnormals and pseudo-infinities/NaNs (integer bit clear, exponent not 0) are invalid operands to
        //    the processor, while here they are taken as m x 2^(e - 16446) or as infinity;
        //  - NaN payloads are not kept here, so a NaN is compared only as a NaN.
        uint8_t in[10];
        std::memcpy(in, &m, 8);
        uint16_t word = static_cast<uint16_t>(e | sign);
        std::memcpy(in + 8, &word, 2);
        put_bytes(kAt, in, 10);
        double v = load_f80(ctx, kAt);
        double want = host_load_f80(in);
        if (std::isnan(want)) {
            ASSERT_TRUE(std::isnan(v));
            ASSERT_EQ(std::signbit(v), std::signbit(want));
        } else {
            ASSERT_EQ(bits(v), bits(want)) << std::hex << m << " " << word;
        }
    }
}

}  // namespace
}  // namespace recomp::test

#endif  // __x86_64__
