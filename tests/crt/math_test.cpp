/*
 * Checks the C runtime's math routines in each of their calling forms. _ftol and the _CI routines
 * find their operands on the x87 stack, while the cdecl ones take each double as two stack words
 * and answer in ST(0), which the tests pop. The last tests cover the sequence of rand and the way
 * _controlfp maps its own bits onto ctx.fpu_control.
 */
#include <cmath>
#include <cstring>

#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtMathTest = CrtTest;

// _ftol truncates toward zero whatever the rounding mode, pops ST(0) and answers edx:eax.
TEST_F(CrtMathTest, FtolTruncatesInEveryRoundingMode) {
    // INT64_MIN is what the x87 stores for a value that doesn't fit 64 bits, so NAN and 1e300 both
    // give it. The last case, -2^63, does fit and is that very number.
    struct Case {
        double v;
        int64_t result;
    } cases[] = {{2.9, 2},           {-2.9, -2},         {-0.5, 0},       {0.99999, 0},
                 {-1.0, -1},         {2147483648.0, 2147483648LL},         {-3e9, -3000000000LL},
                 {1e300, INT64_MIN}, {NAN, INT64_MIN},   {-9.2233720368547758e18, INT64_MIN}};
    // Bits 10 and 11 of the control word choose the rounding: nearest, down, up, toward zero. With
    // nearest, 2.9 would become 3 if _ftol did not set its own mode.
    for (uint16_t rc : {0x000, 0x400, 0x800, 0xC00}) {
        ctx.fpu_control = static_cast<uint16_t>(0x27F | rc);
        for (const Case& c : cases) {
            // A marker below the operand: finding 123 afterwards shows that one value was popped
            // and the rest left alone.
            fpu_push(ctx, 123.0);
            fpu_push(ctx, c.v);
            uint32_t top = ctx.fpu_top;
            // Junk in edx shows that the high half is written too: for 2.9 it must become 0.
            ctx.edx = 0xDEAD;
            call_cdecl(fn("_ftol"), {});
            int64_t r = static_cast<int64_t>((uint64_t(ctx.edx) << 32) | ctx.eax);
            EXPECT_EQ(r, c.result) << c.v << " rc " << rc;
            // A pop moves the top up by one, modulo 8.
            EXPECT_EQ(ctx.fpu_top, (top + 1) & 7);
            EXPECT_EQ(fpu_pop(ctx), 123.0);
        }
    }
}

// The _CI routines: two-argument ones take x = ST(1), y = ST(0) and leave one result.
TEST_F(CrtMathTest, IntrinsicsWorkOnTheX87Stack) {
    fpu_push(ctx, 7.5);
    fpu_push(ctx, 2.0);
    uint32_t top = ctx.fpu_top;
    call_cdecl(fn("_CIfmod"), {});
    EXPECT_EQ(ctx.fpu_top, (top + 1) & 7);
    EXPECT_EQ(fpu_pop(ctx), 1.5);
    fpu_push(ctx, -7.5);
    fpu_push(ctx, 2.0);
    call_cdecl(fn("_CIfmod"), {});
    // The remainder takes the sign of the dividend, so -7.5 by 2 leaves -1.5 and not 0.5.
    EXPECT_EQ(fpu_pop(ctx), -1.5);
    fpu_push(ctx, 2.0);
    fpu_push(ctx, 10.0);
    call_cdecl(fn("_CIpow"), {});
    EXPECT_EQ(fpu_pop(ctx), 1024.0);
    fpu_push(ctx, 1.0);
    fpu_push(ctx, -1.0);
    call_cdecl(fn("_CIatan2"), {});
    // Shows the operand order: atan2(1, -1) is 3π/4, while swapped operands would give -π/4.
    EXPECT_DOUBLE_EQ(fpu_pop(ctx), 3 * M_PI / 4);
    fpu_push(ctx, 16.0);
    top = ctx.fpu_top;
    call_cdecl(fn("_CIsqrt"), {});
    EXPECT_EQ(ctx.fpu_top, top);
    EXPECT_EQ(fpu_pop(ctx), 4.0);
}

TEST_F(CrtMathTest, CdeclFunctionsTakeDoublesFromTheStack) {
    // Splits a double into its low and high words, the order in which they lie on the
    // little-endian guest stack.
    auto words = [](double v) {
        uint32_t w[2];
        std::memcpy(w, &v, 8);
        return std::pair<uint32_t, uint32_t>{w[0], w[1]};
    };
    auto [a0, a1] = words(0.5);
    call_cdecl(fn("sin"), {a0, a1});
    EXPECT_EQ(fpu_pop(ctx), std::sin(0.5));
    call_cdecl(fn("acos"), {a0, a1});
    EXPECT_EQ(fpu_pop(ctx), std::acos(0.5));
    auto [b0, b1] = words(2.0);
    call_cdecl(fn("sqrt"), {b0, b1});
    EXPECT_EQ(fpu_pop(ctx), std::sqrt(2.0));
    auto [c0, c1] = words(-1.0);
    call_cdecl(fn("atan2"), {a0, a1, c0, c1});
    EXPECT_EQ(fpu_pop(ctx), std::atan2(0.5, -1.0));
    auto [d0, d1] = words(5.5);
    call_cdecl(fn("fmod"), {d0, d1, b0, b1});
    EXPECT_EQ(fpu_pop(ctx), 1.5);
    call_cdecl(fn("floor"), {c0, c1});
    EXPECT_EQ(fpu_pop(ctx), -1.0);
}

TEST_F(CrtMathTest, RandFollowsTheRuntimesGenerator) {
    const uint32_t from_one[] = {41, 18467, 6334, 26500, 19169};
    // No srand comes first: an unseeded generator must start as if seeded with 1.
    for (uint32_t v : from_one) EXPECT_EQ(call_cdecl(fn("rand"), {}), v);
    call_cdecl(fn("srand"), {1});
    EXPECT_EQ(call_cdecl(fn("rand"), {}), 41u);
    call_cdecl(fn("srand"), {12345});
    // One step of the generator, modulo 2^32; the answer is bits 16 to 30 of the new state. Seed 1
    // gives 2745024, and shifted right by 16 that is 41, the first value above.
    uint32_t s = 12345u * 214013u + 2531011u;
    EXPECT_EQ(call_cdecl(fn("rand"), {}), (s >> 16) & 0x7FFF);
}

TEST_F(CrtMathTest, ControlWordRoundingUsesTheRuntimesEncoding) {
    ctx.fpu_control = 0x27F;
    // The arguments are the new bits and the mask of bits to change. In the runtime's encoding
    // 0x300 is the rounding field, while in the processor's word rounding sits at 0xC00 and 0x300
    // is the precision.
    uint32_t r = call_cdecl(fn("_controlfp"), {0x300, 0x300});  // chop
    EXPECT_EQ(ctx.fpu_control & 0xC00, 0xC00);
    EXPECT_EQ(r & 0x300, 0x300u);
    call_cdecl(fn("_controlfp"), {0x10000, 0x30000});  // 53-bit precision
    EXPECT_EQ(ctx.fpu_control & 0x300, 0x200);
}

}  // namespace
}  // namespace recomp::test
