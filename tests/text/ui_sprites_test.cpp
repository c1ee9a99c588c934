// The interface sprite sets: loading, freeing and the drawing target.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoad = 0x473a20, kFree = 0x473d10, kSetTarget = 0x475100;
constexpr uint32_t kSetWords[5] = {0x517b98, 0x517b9c, 0x517ba0, 0x517ba4, 0x517ba8};
// Index i names the same set in all five-element tables, so they must be reordered together. Each
// colour word lies 0x404 bytes above its palette, as in 0x516770 + 0x404 = 0x516b74. The last two
// palettes stand in load order, not address order.
constexpr uint32_t kPalettes[5] = {0x516770, 0x516b78, 0x516f80, 0x517790, 0x517388};
constexpr uint32_t kColourWords[5] = {0x516b74, 0x516f7c, 0x517384, 0x517b94, 0x51778c};
constexpr uint32_t kPaletteFiles[5] = {0x4ccafc, 0x4ccaec, 0x4ccacc, 0x4ccab4, 0x4cca9c};

// Path for which the palette loader's double returns 0. The value 0 matches none of the palette
// names, so by default all palettes load. It is global because the captureless lambda could not
// reach a fixture member.
uint32_t g_missing_palette = 0;

class UiSprites : public TextTest {
protected:
    UiSprites() {
        g_missing_palette = 0;
        // The path is the file name's address.
        stand_in<0x4632b0>(2).effect = [](CpuContext& c) { return arg(c, 1); };
        // Writes the low byte of the path as the handle, so a freed handle can be traced back to
        // its file name.
        stand_in<0x4472f0>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), arg(c, 0) & 0xff);
            return 1u;
        };
        stand_in<0x42b5f0>(4).effect = [](CpuContext& c) { return arg(c, 0) == g_missing_palette ? 0u : 1u; };
        // This double writes no handle, so the colour words keep whatever guest memory held before
        // the load.
        stand_in<0x463a60>(3);
        stand_in<0x44b070>(1);
        put32(0x512aa0, 2);
    }
};

TEST_F(UiSprites, LoadsFiveSetsWithTheirPalettesAndColourTables) {
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    auto palettes = calls_to(0x42b5f0);
    auto tables = calls_to(0x463a60);
    ASSERT_EQ(palettes.size(), 5u);
    ASSERT_EQ(tables.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(palettes[i].args, (std::vector<uint32_t>{kPaletteFiles[i], kPalettes[i], 0, 255}));
        EXPECT_EQ(tables[i].args, (std::vector<uint32_t>{kPalettes[i], kColourWords[i], 2}));
        EXPECT_EQ(calls_to(0x4472f0)[i].args[1], kSetWords[i]);
    }
    EXPECT_EQ(calls_to(0x4632b0)[0].args[0], 4u);
    EXPECT_EQ(calls_to(0x4632b0)[1].args[0], 0u);
}

// Each round loads the set, then its palette, then builds the colour table. A failure at index 3
// therefore leaves four set calls, four palette calls and only three table calls.
TEST_F(UiSprites, AMissingFourthPaletteStopsAfterTheFourthSet) {
    g_missing_palette = kPaletteFiles[3];
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kLoad, {}); }), (std::vector<uint32_t>{212}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(calls_to(0x4472f0).size(), 4u);
    EXPECT_EQ(calls_to(0x42b5f0).size(), 4u);
    EXPECT_EQ(calls_to(0x463a60).size(), 3u);
}

TEST_F(UiSprites, AMissingSetReportsItsLine) {
    // 0x517ba0 is kSetWords[2], so the third set is the one that fails. This effect replaces the
    // one from the constructor and writes no handles.
    text_doubles().plans[0x4472f0].effect = [](CpuContext& c) { return arg(c, 1) == 0x517ba0 ? 0u : 1u; };
    EXPECT_EQ(reports_of([&] { call_cdecl(kLoad, {}); }), (std::vector<uint32_t>{176}));
}

TEST_F(UiSprites, FreeingGoesOnPastARefusal) {
    for (uint32_t i = 0; i < 5; ++i) {
        put32(kSetWords[i], 20 + i);
        put32(kColourWords[i], 30 + i);
    }
    // Handle 22 is the third set. Its refusal gives one report, yet the remaining sets and all
    // colour tables are still freed and the result stays 1.
    text_doubles().plans[0x44b070].effect = [](CpuContext& c) { return arg(c, 0) == 22 ? 0u : 1u; };
    uint32_t result = 0;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kFree, {}); }), (std::vector<uint32_t>{273}));
    EXPECT_EQ(result, 1u);
    std::vector<uint32_t> freed;
    for (const TextCall& c : calls_to(0x44b070)) freed.push_back(c.args[0]);
    EXPECT_EQ(freed, (std::vector<uint32_t>{20, 21, 22, 23, 24, 30, 31, 32, 33, 34}));
    // Freeing leaves the handle in its word, so a nonzero word does not prove that the set is
    // still loaded.
    EXPECT_EQ(read32(ctx, kSetWords[0]), 20u);
}

TEST_F(UiSprites, FreeingAfterAPartialLoadFreesOnlyWhatWasLoaded) {
    // The palette at index 1 fails after its set was loaded, so two set words are filled. Words
    // holding 0 are skipped when freeing.
    g_missing_palette = kPaletteFiles[1];
    put32(kColourWords[4], 0);  // handle 0 belongs to someone else
    call_cdecl(kLoad, {});
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    std::vector<uint32_t> freed;
    for (const TextCall& c : calls_to(0x44b070)) freed.push_back(c.args[0]);
    // the sets' handles are the low bytes of their file names' addresses; colour table 1 was built by a double
    // that wrote nothing
    EXPECT_EQ(freed, (std::vector<uint32_t>{0x40, 0xf4}));
}

TEST_F(UiSprites, SetTargetStoresBufferAndPitch) {
    EXPECT_EQ(call_cdecl(kSetTarget, {0x2F000000, 1280}), 1u);
    // Buffer and pitch are adjacent words that end right where kPalettes[0] begins, at 0x516770.
    EXPECT_EQ(read32(ctx, 0x516768), 0x2F000000u);
    EXPECT_EQ(read32(ctx, 0x51676c), 1280u);
}

}  // namespace
}  // namespace recomp::test
