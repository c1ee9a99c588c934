// The entities' voice samples.
#include <gtest/gtest.h>

#include <cmath>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kPlay = 0x47b660, kRelease = 0x47b5c0;
constexpr uint32_t kById = 0x477ae0, kSide = 0x43b2c0, kFree = 0x4370d0, kLoad = 0x436b60, kSamplePlay = 0x436ef0,
                   kRandom = 0x4638e0, kDataPath = 0x463150, kExists = 0x438aa0, kVolume = 0x460480;
constexpr uint32_t kSlot = 0x518350, kCells = 0x2D000000, kEntity = 0x2C000000, kDirectories = 0x2F000000;
// The map that map_cell_at reads: 12 columns of 6 rows; the entity stands on (1, 2).
constexpr uint32_t kMapCellsPtr = 0x4feb6c, kMapRows = 0x4feb74, kMapColumns = 0x4feb78;
constexpr uint32_t kColumns = 12, kRows = 6, kX = 1, kY = 2;
uint32_t cell(uint32_t x, uint32_t y) { return kCells + 23 * (y * kColumns + x); }
// The event kinds that reach each rule through the voices' table as the fixture below lays it (game_fixture_text2.h),
// and voice set 5's names through the sets' table: pair 7, "f7" and "8".
constexpr uint32_t kRuleA = 3, kRuleB = 7, kRuleC = 1, kRuleD = 5, kRuleE = 8, kRuleF = 2, kNoRule = 9;

struct Voices {
    std::vector<std::string> paths;  // asked for
    bool exists = true;
};
Voices& voices() {
    static Voices v;
    return v;
}
void ftol(CpuContext& ctx) {
    double v = fpu_pop(ctx);
    ctx.eax = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(v)));
    return_cdecl(ctx, ctx.eax);
}
// random_int (a, b) leaves a + b u, the generator's u being 0.7 here: each pair of bounds draws its own number.
void random_int(CpuContext& ctx) {
    fpu_push(ctx, arg_i32(ctx, 0) + arg_i32(ctx, 1) * 0.7);
    return_cdecl(ctx, 0);
}

class EntityVoices : public Text2Test {
protected:
    EntityVoices() {
        voices() = Voices{};
        // The voices' two tables away from the listing's order, so that a voice that ignored them would take
        // another rule or other names.
        using namespace text2_data;
        for (uint32_t kind = 0; kind < 10; ++kind)
            put32(kVoiceRuleTable + 4 * kind, kVoiceRuleBlocks[kVoiceRuleOfKind[kind]]);
        for (uint32_t set = 1; set <= 12; ++set)
            put32(kVoicePairTable + 4 * (set - 1), kVoicePairBlocks[voice_pair_of_set(set)]);
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        bind_import(0x5256d0, ftol);
        register_function(kRandom, random_int);
        put32(kMapCellsPtr, kCells);
        put32(kMapRows, kRows);
        put32(kMapColumns, kColumns);
        for (uint32_t i = 0; i < kColumns * kRows; ++i) write16(ctx, kCells + 23 * i + 7, 0xffff);
        write16(ctx, cell(kX, kY) + 7, 5);
        stand_in<kById>(1, [](CpuContext& c) { return arg(c, 0) == 5 ? kEntity : 0u; });
        stand_in<kSide>(0, [](CpuContext&) { return 0x202u; });
        stand_in<kFree>(1);
        stand_in<kLoad>(5, [](CpuContext& c) {
            write32(c, arg(c, 0), 7);
            return 1u;
        });
        stand_in<kSamplePlay>(2);
        // Data directory n is "d<n>".
        for (uint32_t n = 0; n < 10; ++n) put_text(kDirectories + 16 * n, "d" + std::to_string(n));
        stand_in<kDataPath>(1, [](CpuContext& c) { return arg(c, 0) < 10 ? kDirectories + 16 * arg(c, 0) : 0u; });
        stand_in<kExists>(1, [](CpuContext& c) {
            voices().paths.push_back(read_guest_cstr(c, arg(c, 0)));
            return voices().exists ? 1u : 0u;
        });
        stand_in<kVolume>(0, [](CpuContext&) { return 300u; });
        write8(ctx, kEntity + 69, 2);
        write8(ctx, kEntity + 76, 0);
        write8(ctx, kEntity + 85, 5);
        put32(kSlot, 0xFFFFFFFFu);
        put_words(0x518354, {0, 0, 0, 0});
    }
    uint32_t play(uint32_t kind) { return call_cdecl(kPlay, {kX, kY, kind}); }
};

TEST_F(EntityVoices, RuleCCountsOneToFiveThenZero) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(play(kRuleC), 1u);
    EXPECT_EQ(voices().paths, (std::vector<std::string>{"d8|8f7-3-1", "d8|8f7-3-2", "d8|8f7-3-3", "d8|8f7-3-4",
                                                        "d8|8f7-3-5", "d8|8f7-3-0"}));
    // Each voice frees the one before it.
    EXPECT_EQ(calls_to(kFree).size(), 5u);
    ASSERT_EQ(calls_to(kLoad).size(), 6u);
    EXPECT_EQ(calls_to(kLoad)[0].args, (std::vector<uint32_t>{kSlot, calls_to(kLoad)[0].args[1], 2, 300, 0xFFFFFFFFu}));
    EXPECT_EQ(calls_to(kSamplePlay)[0].args, (std::vector<uint32_t>{7, 0}));
}

TEST_F(EntityVoices, RulesDAndEShareACounterAndKindsWithoutARuleGiveZeros) {
    play(kRuleD);
    play(kRuleE);
    for (uint32_t kind : {kNoRule, 0u, 6u, 10u}) play(kind);
    EXPECT_EQ(voices().paths, (std::vector<std::string>{"d8|8f7-4-1", "d8|8f7-7-2", "d8|8f7-0-0", "d8|8f7-0-0",
                                                        "d8|8f7-0-0", "d8|8f7-0-0"}));
}

// r(a, b) is a + 0.7 b truncated toward zero: each rule's number shows the bounds it drew from.
TEST_F(EntityVoices, EachRandomRuleDrawsFromItsOwnBoundsAndTruncates) {
    struct Case {
        uint8_t set, kind;
        const char* path;
    } cases[] = {
        {5, kRuleA, "d8|8f7-1-4"},   // r(0, 6) = 4.2
        {5, kRuleB, "d8|8f7-5-5"},   // r(1, 6) = 5.2
        {5, kRuleF, "d8|8f7-2-3"},   // r(0, 5) = 3.5
        {12, kRuleC, "d8|5f4-0-3"},  // voice set 12 (pair 4): category 0 and r(0, 5), whatever the kind
        {12, kRuleA, "d8|5f4-0-3"},  // rule A draws first; the number is still r(0, 5)
    };
    for (const Case& c : cases) {
        write8(ctx, kEntity + 85, c.set);
        voices().paths.clear();
        EXPECT_EQ(play(c.kind), 1u);
        EXPECT_EQ(voices().paths, std::vector<std::string>{c.path}) << int(c.set) << " " << int(c.kind);
    }
}

TEST_F(EntityVoices, OtherSidesAndSilentEntitiesPlayNothing) {
    put32(kSlot, 4);
    write8(ctx, kEntity + 69, 1);
    EXPECT_EQ(play(kRuleC), 1u);
    EXPECT_TRUE(calls_to(kFree).empty());
    EXPECT_EQ(read32(ctx, kSlot), 4u);
    write8(ctx, kEntity + 69, 2);
    write8(ctx, kEntity + 76, 20);
    EXPECT_EQ(play(kRuleC), 1u);
    EXPECT_EQ(calls_to(kFree).size(), 1u);
    EXPECT_EQ(read32(ctx, kSlot), 0xFFFFFFFFu);
    EXPECT_TRUE(voices().paths.empty());
    EXPECT_EQ(read32(ctx, 0x518358), 1u);  // the counter has advanced
}

TEST_F(EntityVoices, VoiceSetsOutsideTheTableNameNothingAndFailuresReport) {
    for (uint8_t set : {0, 13, 255}) {
        write8(ctx, kEntity + 85, set);
        voices().paths.clear();
        EXPECT_EQ(play(kNoRule), 1u);
        EXPECT_EQ(voices().paths, (std::vector<std::string>{"d8|-0-0"}));
    }
    EXPECT_EQ(call_cdecl(kPlay, {kColumns, kY, kRuleC}), 0u) << "a column off the map";
    EXPECT_EQ(call_cdecl(kPlay, {kY, kX, kRuleC}), 0u) << "cell (2, 1) holds nobody";
    write16(ctx, cell(kX, kY) + 7, 0xffff);
    EXPECT_EQ(play(kRuleC), 0u);
    write16(ctx, cell(kX, kY) + 7, 5);
    voices().exists = false;
    text2_calls().clear();
    EXPECT_EQ(play(kRuleC), 1u);
    EXPECT_TRUE(calls_to(kLoad).empty());
}

TEST_F(EntityVoices, ReleaseFreesTheSlotIfAny) {
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_TRUE(calls_to(kFree).empty());
    put32(kSlot, 6);
    EXPECT_EQ(call_cdecl(kRelease, {}), 1u);
    EXPECT_EQ(calls_to(kFree)[0].args[0], 6u);
    EXPECT_EQ(read32(ctx, kSlot), 6u);
    stand_in<kFree>(1, [](CpuContext&) { return 0u; });
    EXPECT_EQ(call_cdecl(kRelease, {}), 0u);
}

}  // namespace
}  // namespace recomp::test
