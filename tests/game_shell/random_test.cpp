// The game's two random generators on the x87 stack.
#include <gtest/gtest.h>

#include <cstring>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Seeds and draws from the guest's two generators and checks the results together with the state
// doubles in guest memory. Both step their state v to 75 * v mod 1021 and give base + v / 1024 *
// span. One hands back a real on the x87 stack; the other returns an integer and also keeps a
// count and a running sum of its results, which seeding clears.
constexpr uint32_t kSeed = 0x463850, kSeedWords = 0x463820, kReal = 0x4638e0, kIntB = 0x463870;
constexpr uint32_t kStateA = 0x514070, kStateB = 0x514078, kCountB = 0x514080, kSumB = 0x514084;

class Random : public ShellTest {
protected:
    // A seed as the game pushes it: the double's low word first.
    void seed(uint32_t function, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        call_cdecl(function, {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)});
    }
    // random_real's result, taken from the x87 stack; checks that it left exactly one value there.
    double real(int32_t base, int32_t span) {
        uint32_t top = ctx.fpu_top;
        call_cdecl(kReal, {uint32_t(base), uint32_t(span)});
        // A push lowers the x87 top by one modulo 8, for example from 0 to 7. The pop below
        // restores it, so draws can follow one another without filling the stack.
        EXPECT_EQ(ctx.fpu_top, (top - 1) & 7);
        return fpu_pop(ctx);
    }
    int32_t int_b(int32_t base, int32_t span) {
        uint32_t top = ctx.fpu_top;
        int32_t r = static_cast<int32_t>(call_cdecl(kIntB, {uint32_t(base), uint32_t(span)}));
        EXPECT_EQ(ctx.fpu_top, top) << "the x87 stack is left as it was";
        return r;
    }
};

TEST_F(Random, UnseededGeneratorsGiveTheirBase) {
    // With a state of 0 the product 75 * 0 stays 0, so a draw gives the base whatever the span is.
    EXPECT_EQ(real(5, 10), 5.0);
    EXPECT_EQ(read_f64(ctx, kStateA), 0.0);
    EXPECT_EQ(int_b(-3, 100), -3);
    EXPECT_EQ(read_f64(ctx, kStateB), 0.0);
}

TEST_F(Random, GeneratorBCountsAndSums) {
    seed(kSeedWords, 1.0);
    EXPECT_EQ(read32(ctx, kCountB), 0u);
    // v: 75, 75 * 75 mod 1021 = 520, 520 * 75 mod 1021 = 202; v * (1 / 1024) * 1024 + 10 = v + 10
    EXPECT_EQ(int_b(10, 1024), 85);
    EXPECT_EQ(int_b(10, 1024), 530);
    EXPECT_EQ(int_b(10, 1024), 212);
    EXPECT_EQ(read_f64(ctx, kStateB), 202.0);
    EXPECT_EQ(read32(ctx, kCountB), 3u);
    EXPECT_EQ(read32(ctx, kSumB), 85u + 530u + 212u);

    EXPECT_EQ(int_b(7, 0), 7) << "a span of 0 gives the base";
    // 202 * 75 = 15150, less 14 * 1021 = 14294, leaves 856: a span of 0 still advances the state,
    // the count and the sum.
    EXPECT_EQ(read_f64(ctx, kStateB), 202.0 * 75 - 14 * 1021);
    EXPECT_EQ(read32(ctx, kCountB), 4u);
    EXPECT_EQ(read32(ctx, kSumB), 827u + 7u);

    seed(kSeedWords, 1.0);
    EXPECT_EQ(read32(ctx, kCountB), 0u);
    EXPECT_EQ(read32(ctx, kSumB), 0u);
    EXPECT_EQ(int_b(10, 1024), 85) << "the same seed, the same sequence";
}

TEST_F(Random, GeneratorARealsAndTheirState) {
    seed(kSeed, 1.0);
    EXPECT_EQ(real(0, 1024), 75.0);
    EXPECT_EQ(ctx.eax, 75u);
    EXPECT_EQ(real(-100, 2048), 940.0);  // 520 * 2 - 100
    EXPECT_EQ(read_f64(ctx, kStateA), 520.0);
    EXPECT_EQ(read_f64(ctx, kStateB), 0.0) << "generator B untouched";
    EXPECT_EQ(real(0, 1), 202.0 / 1024.0);
}

TEST_F(Random, NegativeStatesKeepTheirSign) {
    seed(kSeedWords, -1.0);
    // The remainder takes the sign of the product, so -75 stays -75 and is not moved into 0 to
    // 1020. The sum wraps as an unsigned word.
    EXPECT_EQ(int_b(0, 1024), -75);
    EXPECT_EQ(read32(ctx, kSumB), static_cast<uint32_t>(-75));
    seed(kSeed, 2.5);  // 187.5: the remainder's fraction is cut by the conversion
    EXPECT_EQ(real(0, 1024), 187.0);
}

}  // namespace
}  // namespace recomp::test
