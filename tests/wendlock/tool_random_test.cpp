// The decimal random generators, the shared generator and the chi-square test through the guest convention.
#include <gtest/gtest.h>

#include "cpu/x87.h"
#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

// Runs the guest's generators and chi-square routines by address and compares registers, guest
// memory and heap traffic with worked values. The tests allocate an object, construct it with a
// seed, then draw from it, and the draws depend on their order because each one advances the
// state. The linear object is 8 bytes, the additive one 12 with its table in a separate heap
// block. The chi-square tests replace the generator by a bare vtable whose slots are host
// functions, so the draws are known exactly.
constexpr uint32_t kMult = 0x11001069, kLinearConstruct = 0x11001393, kLinearNext = 0x1100105a,
                   kLinearInt = 0x110012d0, kLinearCopy = 0x11001429, kLinearDestruct = 0x1100115e,
                   kAdditiveConstruct = 0x11001343, kAdditiveNext = 0x1100118b, kAdditiveInt = 0x11001186,
                   kAdditiveCopy = 0x110011fe, kAdditiveDelete = 0x11001235, kSharedInt = 0x11001159,
                   kChiSquare = 0x11001460, kRandomTest = 0x11001181;

using Random = ToolTest;

// 99999999 is -1 modulo 100000000, so its square gives 1. The ull factors in the last case keep
// the host's own product, about 1.08e15, from wrapping at 32 bits.
TEST_F(Random, MultIsTheProductModuloOneHundredMillion) {
    struct Case {
        uint32_t p, q, expected;
    } cases[] = {{99999999, 99999999, 1}, {0, 12345678, 0}, {1, 87654321, 87654321}, {31415821, 2, 62831642},
                 {12345678, 87654321, 12345678ull * 87654321ull % 100000000ull}};
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(kMult, {c.p, c.q}), c.expected) << c.p << " x " << c.q;
}

TEST_F(Random, LinearGeneratorSequence) {
    uint32_t g = guest_alloc(ctx, 8);
    EXPECT_EQ(call_thiscall(kLinearConstruct, g, {0}), g);
    EXPECT_EQ(read32(ctx, g), 0x1100713cu);
    // fs:[0] heads the guest's exception frame chain and 0xFFFFFFFF marks its end, so the
    // constructor must have unlinked its frame before returning.
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(call_thiscall(kLinearNext, g, {}));
    // Each value is the previous one times 31415821 plus 1, modulo 100000000: seed 0 gives 1, then
    // 31415822.
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 31415822, 40519863, 62952524, 25482205}));

    uint32_t copy = guest_alloc(ctx, 8);
    call_thiscall(kLinearCopy, copy, {g});
    // The copy carries the state after five draws, so the sixth draw of both must agree.
    EXPECT_EQ(call_thiscall(kLinearNext, copy, {}), call_thiscall(kLinearNext, g, {}));
    call_thiscall(kLinearDestruct, g, {});
    EXPECT_EQ(read32(ctx, g), 0x1100716cu);
}

TEST_F(Random, BelowStaysInRange) {
    uint32_t g = guest_alloc(ctx, 8);
    call_thiscall(kLinearConstruct, g, {0});
    EXPECT_EQ(call_thiscall(kLinearInt, g, {1}), 0u);    // from 1
    EXPECT_EQ(call_thiscall(kLinearInt, g, {100}), 31u);  // 31415822 -> 3141 * 100 / 10000
    // The largest possible draw gives 9999 * 7 / 10000 = 6, so 7 itself can't be reached.
    for (int i = 0; i < 200; ++i) EXPECT_LT(call_thiscall(kLinearInt, g, {7}), 7u);
}

TEST_F(Random, AdditiveGeneratorSeedsItsTableAndSteps) {
    uint32_t g = guest_alloc(ctx, 12);
    EXPECT_EQ(call_thiscall(kAdditiveConstruct, g, {0}), g);
    EXPECT_EQ(read32(ctx, g), 0x11007184u);
    uint32_t table = read32(ctx, g + 4);
    EXPECT_EQ(read32(ctx, table), 0u);
    EXPECT_EQ(read32(ctx, table + 4), 1u);
    // The index starts on the last of 55 entries, so the first draw wraps it to 0 and stores its
    // value over the seed in entry 0.
    EXPECT_EQ(read32(ctx, g + 8), 54u);
    EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);
    EXPECT_EQ(call_thiscall(kAdditiveNext, g, {}), 72518957u);
    EXPECT_EQ(read32(ctx, g + 8), 0u);
    EXPECT_EQ(read32(ctx, table), 72518957u);
    EXPECT_EQ(call_thiscall(kAdditiveNext, g, {}), 53230901u);

    uint32_t copy = guest_alloc(ctx, 12);
    call_thiscall(kAdditiveCopy, copy, {g});
    EXPECT_NE(read32(ctx, copy + 4), table);
    // Sixty draws go past the 55 entries, so both tables are rewritten completely. A copy that
    // shared the table would fall out of step at once.
    for (int i = 0; i < 60; ++i) EXPECT_EQ(call_thiscall(kAdditiveNext, copy, {}), call_thiscall(kAdditiveNext, g, {}));
    EXPECT_EQ(call_thiscall(kAdditiveInt, g, {1}), 0u);

    uint32_t seeded = guest_alloc(ctx, 12);
    call_thiscall(kAdditiveConstruct, seeded, {12345});
    EXPECT_EQ(read32(ctx, read32(ctx, seeded + 4)), 12345u);
    // Entry 1 follows from the seed by the linear rule: 12345 * 31415821 + 1 leaves 28310246.
    EXPECT_EQ(read32(ctx, read32(ctx, seeded + 4) + 4), (12345ull * 31415821ull + 1) % 100000000ull);

    // Clearing the log leaves only what the delete call frees: first the table, then the object,
    // because flag 1 is passed.
    heap_log() = {};
    EXPECT_EQ(call_thiscall(kAdditiveDelete, g, {1}), g);
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{table, g}));
    EXPECT_EQ(read32(ctx, g), 0x1100716cu);
}

TEST_F(Random, SharedGeneratorIsBuiltOnFirstUse) {
    EXPECT_EQ(read8(ctx, 0x1100d908) & 1, 0);
    // Range 0 answers the whole draw instead of a scaled one, here the first value of an additive
    // generator with seed 0.
    EXPECT_EQ(call_cdecl(kSharedInt, {0}), 72518957u);
    EXPECT_EQ(read8(ctx, 0x1100d908) & 1, 1);
    EXPECT_EQ(read32(ctx, 0x1100d910), 0x11007184u);
    EXPECT_EQ(call_cdecl(kSharedInt, {100}), 53u);  // 53230901 -> 5323 * 100 / 10000
    // One block of 55 words for two calls: the object itself lies in the image at 0x1100d910, and
    // the second call doesn't build it again.
    EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{220}));
}

// A generator of the test whose slot 1 answers 0, 1, ..., r-1 in turn, or always 0.
uint32_t g_turn = 0;
bool g_uniform = true;
std::vector<uint32_t> g_seeds;
void cycling_below(CpuContext& ctx) { return_stdcall(ctx, 1, g_uniform ? g_turn++ % arg(ctx, 0) : 0); }
void recording_seed(CpuContext& ctx) {
    g_seeds.push_back(arg(ctx, 0));
    return_stdcall(ctx, 1, 0);
}

// Gives the statistic a 4-byte object that holds nothing but a vtable pointer. Slot 1 draws and
// slot 3 seeds; both are host functions working on the globals above.
class ChiSquare : public ToolTest {
protected:
    ChiSquare() {
        // The globals outlive each fixture object, so a test that switched to constant draws would
        // otherwise affect the next one.
        g_turn = 0;
        g_uniform = true;
        g_seeds.clear();
        register_function(0x7f200000, cycling_below);
        register_function(0x7f200010, recording_seed);
        vtable = guest_alloc(ctx, 16);
        put32(vtable + 4, 0x7f200000);
        put32(vtable + 12, 0x7f200010);
        generator = guest_alloc(ctx, 4);
        put32(generator, vtable);
        write_f64(ctx, 0x11007118, 0.1);  // the image's factors, as a test would choose them
        write_f64(ctx, 0x11007120, 2.0);
    }
    uint32_t vtable = 0, generator = 0;
};

TEST_F(ChiSquare, StatisticOfUniformAndOfConstantDraws) {
    call_cdecl(kChiSquare, {generator, 40, 4});
    // The statistic comes back on the x87 stack and has to be popped. Forty even draws put 10 in
    // each of 4 counts: 4 x 400 / 40 - 40 = 0.
    EXPECT_EQ(fpu_pop(ctx), 0.0);
    g_uniform = false;
    call_cdecl(kChiSquare, {generator, 40, 4});
    EXPECT_EQ(fpu_pop(ctx), 120.0);  // (4 x 1600) / 40 - 40
    EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{16, 16}));
    EXPECT_EQ(heap_log().freed.size(), 2u);
}

TEST_F(ChiSquare, NoDrawsIsTheGuestsDivideError) {
    // The statistic divides by the number of draws: none stops the run as the guest's div would.
    EXPECT_FAILURE(call_cdecl(kChiSquare, {generator, 0, 4}), "attempt to divide by zero");
    EXPECT_EQ(heap_log().freed.size(), 1u);  // the counts were freed before the division
    EXPECT_FAILURE(call_cdecl(kRandomTest, {generator, 77, 0}), "attempt to divide by zero");
}

TEST_F(ChiSquare, TestSeedsTenTimesAndJudges) {
    // Perfectly even draws: statistic 0, so |0 x 0.1 - 16| = 16 is not below sqrt(16) x 2 = 8.
    auto top = ctx.fpu_top;
    EXPECT_EQ(call_cdecl(kRandomTest, {generator, 77, 16}), 0u);
    EXPECT_EQ(g_seeds, std::vector<uint32_t>(10, 77));
    EXPECT_EQ(ctx.fpu_top, top);  // nothing left on the x87 stack

    // With range 100 the limit is sqrt(100) x 2 = 20, so the scaled statistic of a real generator
    // must lie within 20 of 100.
    uint32_t real = guest_alloc(ctx, 12);
    call_thiscall(kAdditiveConstruct, real, {0});
    EXPECT_EQ(call_cdecl(kRandomTest, {real, 5, 100}), 1u);
}

}  // namespace
}  // namespace recomp::test
