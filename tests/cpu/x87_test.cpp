// The x87 routines on cases worked out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "cpu/memory.h"
#include "cpu/x87.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using X87Test = GuestTest;

constexpr uint32_t kAt = 0x20000000;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The top bit of the 80-bit format's 64-bit significand. Unlike a double's leading one it is
// stored, so 1.0 is this bit with the exponent word 0x3FFF.
constexpr uint64_t kInt = uint64_t(1) << 63;

// rc fills bits 10 and 11, which 0x37F leaves clear, so it must be 0 to 3: nearest with ties to
// even, down, up, toward zero. For example, 3 gives 0xF7F.
uint16_t control_with(unsigned rc) { return static_cast<uint16_t>(0x37F | rc << 10); }

TEST_F(X87Test, LoadF80) {
    struct Case {
        const char* name;
        uint64_t m;
        uint16_t word;
        double want;
    };
    // The value is m x 2^(e-16446), with e the low 15 bits of the word and its top bit the sign:
    // at e = 16383, bit 63 of m is worth 2^63 x 2^-63 = 1.0. A double keeps 53 of the 64 bits, so
    // the low 11 are rounded off: 0x400 is exactly half and goes to the even 1.0, 0x401 is more
    // than half and goes up.
    const Case cases[] = {
        {"one", kInt, 0x3FFF, 1.0},
        {"minus one", kInt, 0xBFFF, -1.0},
        {"minus zero", 0, 0x8000, -0.0},
        {"zero", 0, 0, 0.0},
        {"three quarters", kInt | kInt >> 1, 0x3FFE, 0.75},
        {"infinity", kInt, 0x7FFF, kInf},
        {"minus infinity", kInt, 0xFFFF, -kInf},
        {"infinity without the integer bit", 0, 0x7FFF, kInf},
        {"rounded to 53 bits, ties to even", kInt | 0x400, 0x3FFF, 1.0},
        {"rounded to 53 bits, up", kInt | 0x401, 0x3FFF, 1.0 + 0x1p-52},
        {"unnormal taken as m x 2^(e-16446)", kInt >> 1, 0x3FFF, 0.5},
        {"smallest exponent that loads", kInt, 15423, 0x1p-960},
        {"below it loads as zero", kInt, 15422, 0.0},
        {"minus, below it", kInt, 0x8000 | 15422, -0.0},
        {"largest power of two", kInt, 16383 + 1023, 0x1p1023},
        {"beyond the 64-bit range", kInt, 16383 + 1024, kInf},
        {"far beyond", kInt, 0x7FFE, kInf},
    };
    for (const Case& c : cases) {
        write64(ctx, kAt, c.m);
        write16(ctx, kAt + 8, c.word);
        double v = load_f80(ctx, kAt);
        // Bits are compared, not values, because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(c.want)) << c.name << ": " << v;
    }
    // With exponent 0x7FFF, a bit set below the integer bit makes a NaN, where kInt alone is
    // infinity. The exact NaN bits are left open, so these loads stand apart from the table.
    write64(ctx, kAt, kInt | kInt >> 1);
    write16(ctx, kAt + 8, 0x7FFF);
    EXPECT_TRUE(std::isnan(load_f80(ctx, kAt)));
    write16(ctx, kAt + 8, 0xFFFF);
    EXPECT_TRUE(std::isnan(load_f80(ctx, kAt)));
    EXPECT_TRUE(std::signbit(load_f80(ctx, kAt)));
}

TEST_F(X87Test, StoreF80) {
    struct Case {
        const char* name;
        double x;
        uint64_t m;
        uint16_t word;
    };
    // The wider exponent reaches a double's subnormals, so they are stored normalized: 2^-1074 is
    // kInt with 16383 - 1074 = 15309. The fraction moves up 11 bits, so payload 1 becomes 0x800,
    // and bit 62 of that NaN stays clear.
    const Case cases[] = {
        {"one", 1.0, kInt, 0x3FFF},
        {"minus two", -2.0, kInt, 0xC000},
        {"zero", 0.0, 0, 0},
        {"minus zero", -0.0, 0, 0x8000},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min(), kInt, 15309},
        {"largest subnormal", 0x1p-1022 - 0x1p-1074, 0xFFFFFFFFFFFFF000u, 15360},
        {"smallest normal", 0x1p-1022, kInt, 15361},
        {"largest", std::numeric_limits<double>::max(), 0xFFFFFFFFFFFFF800u, 17406},
        {"infinity", kInf, kInt, 0x7FFF},
        {"minus infinity", -kInf, kInt, 0xFFFF},
        {"quiet NaN", kNaN, 0xC000000000000000u, 0x7FFF},
        {"NaN payload kept", std::bit_cast<double>(0x7FF0000000000001u), kInt | 0x800, 0x7FFF},
    };
    for (const Case& c : cases) {
        // The filler is laid down anew for each case, so an overlong write shows under the case
        // that made it.
        write64(ctx, kAt + 10, 0x5A5A5A5A5A5A5A5Au);
        store_f80(ctx, kAt, c.x);
        EXPECT_EQ(read64(ctx, kAt), c.m) << c.name;
        EXPECT_EQ(read16(ctx, kAt + 8), c.word) << c.name;
        EXPECT_EQ(read64(ctx, kAt + 10), 0x5A5A5A5A5A5A5A5Au) << c.name << ": only 10 bytes written";
        // Values below 2^-960 (exponent under 15423) come back as zero; the rest exactly.
        if (!std::isnan(c.x) && (c.x == 0 || std::fabs(c.x) >= 0x1p-960)) {
            EXPECT_EQ(std::bit_cast<uint64_t>(load_f80(ctx, kAt)), std::bit_cast<uint64_t>(c.x)) << c.name;
        }
    }
}

TEST_F(X87Test, RoundingByTheControlWord) {
    struct Case {
        unsigned rc;
        double x, want;
    };
    // A result of zero keeps the sign of x, so -0.5 rounded to nearest is -0.0. 2^52 - 0.5 lies
    // halfway between two integers and goes to the even one, 2^52; from there on every double is
    // already an integer.
    const Case cases[] = {
        {0, 2.5, 2.0},   {0, 3.5, 4.0},   {0, -2.5, -2.0}, {0, -3.5, -4.0}, {0, 2.4, 2.0},  {0, 2.6, 3.0},
        {0, -0.5, -0.0}, {0, 0.5, 0.0},   {0, -0.4, -0.0}, {0, 1.5, 2.0},   {1, -0.5, -1.0}, {1, 2.9, 2.0},
        {1, -0.0, -0.0}, {2, 2.1, 3.0},   {2, -0.5, -0.0}, {2, -2.9, -2.0}, {3, 2.9, 2.0},   {3, -2.9, -2.0},
        {3, -0.5, -0.0}, {0, 0x1p52 + 1, 0x1p52 + 1},      {0, 0x1p52 - 0.5, 0x1p52},        {1, kInf, kInf},
        {2, -kInf, -kInf},
    };
    for (const Case& c : cases) {
        ctx.fpu_control = control_with(c.rc);
        double r = fpu_round(ctx, c.x);
        EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(c.want)) << "rc " << c.rc << " x " << c.x;
    }
    ctx.fpu_control = 0x0C00;  // only the rounding field counts
    EXPECT_EQ(fpu_round(ctx, 2.9), 2.0);
    // All bits but the rounding field are set, so the mode is nearest: 2.5 ties to 2, where
    // rounding up would give 3.
    ctx.fpu_control = 0xF3FF;
    EXPECT_EQ(fpu_round(ctx, 2.5), 2.0);
    EXPECT_TRUE(std::isnan(fpu_round(ctx, kNaN)));
}

TEST_F(X87Test, IntegerConversions) {
    struct Case32 {
        unsigned rc;
        double x;
        int32_t want;
    };
    // Rounding comes before the range check: 2147483647.4 rounds to the largest int32_t and fits,
    // 2147483647.5 ties to the even 2147483648 and does not. What does not fit, NaN and infinities
    // included, gives INT32_MIN. That is also the true result for -2147483648.4, so the value
    // alone cannot tell the two apart.
    const Case32 cases32[] = {
        {0, 2.5, 2},
        {0, 3.5, 4},
        {0, -0.5, 0},
        {1, -0.5, -1},
        {0, 2147483647.4, 2147483647},
        {0, 2147483648.0, INT32_MIN},
        {0, 2147483647.5, INT32_MIN},
        {3, 2147483647.9, 2147483647},
        {0, -2147483648.4, INT32_MIN},
        {0, -2147483648.6, INT32_MIN},
        {2, -2147483647.6, -2147483647},
        {3, -2147483648.9, INT32_MIN},
        {0, kNaN, INT32_MIN},
        {0, kInf, INT32_MIN},
        {0, -kInf, INT32_MIN},
        {1, -7.25, -8},
        {2, 7.25, 8},
    };
    for (const Case32& c : cases32) {
        ctx.fpu_control = control_with(c.rc);
        EXPECT_EQ(fpu_to_i32(ctx, c.x), c.want) << "rc " << c.rc << " x " << c.x;
    }
    struct Case64 {
        unsigned rc;
        double x;
        int64_t want;
    };
    // 9223372036854774784 is 2^63 - 1024, the largest double below 2^63, and must convert exactly,
    // while 2^63 itself gives INT64_MIN.
    const Case64 cases64[] = {
        {0, 9.22e18, 9220000000000000000},
        {0, 1e19, INT64_MIN},
        {0, -9223372036854775808.0, INT64_MIN},
        {0, 9223372036854775808.0, INT64_MIN},
        {0, 9223372036854774784.0, 9223372036854774784},
        {0, -2.5, -2},
        {1, -2.5, -3},
        {0, kNaN, INT64_MIN},
        {0, 4294967296.5, 4294967296},
    };
    for (const Case64& c : cases64) {
        ctx.fpu_control = control_with(c.rc);
        EXPECT_EQ(fpu_to_i64(ctx, c.x), c.want) << "rc " << c.rc << " x " << c.x;
    }
}

TEST_F(X87Test, ExamineSetsTheConditionCodesByClass) {
    struct Case {
        double x;
        uint8_t c3, c2, c1, c0;
    };
    // c1 is the sign, reported for zeros and NaNs too. c3, c2 and c0 together give the class: 001
    // NaN, 011 infinity, 100 zero, 110 subnormal, 010 normal. The class is that of the double, so
    // 2^-1040 is subnormal although the 80-bit format could hold it normalized.
    const Case cases[] = {
        {kNaN, 0, 0, 0, 1},  {-kNaN, 0, 0, 1, 1}, {kInf, 0, 1, 0, 1},    {-kInf, 0, 1, 1, 1},
        {0.0, 1, 0, 0, 0},   {-0.0, 1, 0, 1, 0},  {0x1p-1074, 1, 1, 0, 0}, {-0x1p-1040, 1, 1, 1, 0},
        {1.0, 0, 1, 0, 0},   {-3.5, 0, 1, 1, 0},  {0x1p-1022, 0, 1, 0, 0},
    };
    ctx.fpu_top = 6;
    for (const Case& c : cases) {
        st(ctx, 0) = c.x;
        fpu_examine(ctx);
        EXPECT_EQ(ctx.fpu_c3, c.c3) << c.x;
        EXPECT_EQ(ctx.fpu_c2, c.c2) << c.x;
        EXPECT_EQ(ctx.fpu_c1, c.c1) << c.x;
        EXPECT_EQ(ctx.fpu_c0, c.c0) << c.x;
        EXPECT_EQ(ctx.fpu_top, 6u);
    }
}

TEST_F(X87Test, PartialRemainderIsCompleteInOneCall) {
    struct Case {
        double x, y, want;
    };
    // The quotient is truncated toward zero, so the remainder takes the sign of x: -7 / 2 gives
    // -3, and -7 + 6 = -1. An infinite y leaves x as it is.
    const Case cases[] = {
        {7.0, 2.0, 1.0}, {-7.0, 2.0, -1.0}, {7.0, -2.0, 1.0}, {-4.0, 2.0, -0.0}, {10.5, 3.0, 1.5}, {5.5, kInf, 5.5},
    };
    ctx.fpu_top = 3;
    for (const Case& c : cases) {
        st(ctx, 1) = c.y;
        st(ctx, 0) = c.x;
        // c2 starts at 1 so that its clearing, the sign of a complete reduction, can be seen. The
        // others start with mixed values that must survive the call.
        ctx.fpu_c0 = 1, ctx.fpu_c1 = 0, ctx.fpu_c2 = 1, ctx.fpu_c3 = 1;
        fpu_prem(ctx);
        EXPECT_EQ(std::bit_cast<uint64_t>(st(ctx, 0)), std::bit_cast<uint64_t>(c.want)) << c.x << " " << c.y;
        EXPECT_EQ(st(ctx, 1), c.y);
        EXPECT_EQ(ctx.fpu_c2, 0);
        EXPECT_EQ(ctx.fpu_c0, 1) << "the quotient bits are left alone";
        EXPECT_EQ(ctx.fpu_c1, 0);
        EXPECT_EQ(ctx.fpu_c3, 1);
    }
    st(ctx, 1) = 0.0;
    st(ctx, 0) = 3.0;
    fpu_prem(ctx);
    EXPECT_TRUE(std::isnan(st(ctx, 0)));
    st(ctx, 1) = 2.0;
    st(ctx, 0) = kInf;
    fpu_prem(ctx);
    EXPECT_TRUE(std::isnan(st(ctx, 0)));
}

TEST_F(X87Test, ScaleByTheTruncatedPowerOfTwo) {
    struct Case {
        double x, t, want;
    };
    // 2.9 truncates to 2, so 3 x 2^2 = 12, and -0.9 truncates to 0. The power counts as a double
    // before it multiplies x: 2^1024 is already infinity and 2^-1075 already zero, even where the
    // product would fit.
    const Case cases[] = {
        {3.0, 2.9, 12.0},          {3.0, -2.9, 0.75},        {1.0, 1023.0, 0x1p1023}, {0x1p-100, 1024.0, kInf},
        {0x1p100, -1075.0, 0.0},   {0x1p100, -1074.0, 0x1p-974}, {-1.0, -1074.0, -0x1p-1074},
        {0.0, 5.0, 0.0},           {5.0, 0.0, 5.0},          {1.5, -0.9, 1.5},
    };
    for (const Case& c : cases) {
        st(ctx, 1) = c.t;
        st(ctx, 0) = c.x;
        fpu_scale(ctx);
        EXPECT_EQ(std::bit_cast<uint64_t>(st(ctx, 0)), std::bit_cast<uint64_t>(c.want)) << c.x << " " << c.t;
        EXPECT_EQ(st(ctx, 1), c.t);
    }
    // An infinite scale makes the power infinite, and zero times infinity is NaN.
    st(ctx, 1) = kInf;
    st(ctx, 0) = 0.0;
    fpu_scale(ctx);
    EXPECT_TRUE(std::isnan(st(ctx, 0)));
}

}  // namespace
}  // namespace recomp::test
