// The picture refresh of the view area and the ready bar.
#include <gtest/gtest.h>

#include "support/game_fixture_turn_screen.h"

namespace recomp::test {
namespace {

using namespace turn_at;

// Tests two drawing functions that share only the base fixture. kLoadPicture reads a 640 x 480
// picture of one byte per pixel into a temporary block and converts its view area through the
// colour table into the background. kReadyBar turns the share of entities at full points into a
// value and draws it as 22 cells. Refresh runs the translated block functions, so their records
// can be inspected, while ReadyBar doubles the drawing calls and reads the bar back from their
// arguments.
constexpr uint32_t kLoadPicture = 0x47ea90, kReadyBar = 0x47da00;
constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kTrackedSet = 0x44b110,
                   kConvert = 0x463b70, kBmpLoadPixels = 0x42b800, kDataPath = 0x4632b0;
constexpr uint32_t kCountOfSide = 0x477bf0, kFullPoints = 0x477fb0, kSamplePlay = 0x436ef0,
                   kBarHidden = 0x43b240, kClip = 0x447b80, kFontTarget = 0x439be0, kFrameX = 0x4461c0,
                   kColourTable = 0x447bb0, kSpriteDraw = 0x4475d0;

class Refresh : public TurnScreenTest {
protected:
    Refresh() {
        // The translated code of these functions runs here, so the tests can check the block
        // records it leaves behind.
        for (uint32_t a : {kTrackedAlloc, kTrackedFree, kTrackedSet, kConvert}) use_translation(a);
        bind_crt_import(0x5256c8, "msvcrt.dll", "malloc");
        bind_crt_import(0x52563c, "msvcrt.dll", "free");
        // The background picture (handle 3, 640 x 480 at 2 bytes) and its colour table (handle 4).
        put_tracked(kBackground, kBackgroundPixels, 1280, 480, 1280);
        put_tracked(kColours, kColourTable, 512, 0, 0);
        put32(background, kBackground);
        put32(background_colours, kColours);
        // 0xAAAA marks a pixel that was not written. The colour table below yields only 0x1000 to
        // 0x10FF, so the two cannot be confused.
        for (uint32_t i = 0; i < 640 * 480; ++i) write16(ctx, kBackgroundPixels + 2 * i, 0xAAAA);
        for (uint32_t v = 0; v < 256; ++v) write16(ctx, kColourTable + 2 * v, static_cast<uint16_t>(0x1000 + v));
        answer(kDataPath, 0x0e200000);
        put_text(0x4ccf4c, "turn picture");
        effect(kBmpLoadPixels, [](CpuContext& c) {  // pixel (x, y) holds (x + 3y) mod 256
            uint32_t to = arg(c, 1);
            for (uint32_t y = 0; y < 480; ++y)
                for (uint32_t x = 0; x < 640; ++x) write8(c, to + 640 * y + x, static_cast<uint8_t>(x + 3 * y));
            return 1u;
        });
    }
    // The used word of every tracked record.
    std::vector<uint32_t> used() const {
        // Covers 101 records of 74 bytes, each with its used word first.
        std::vector<uint32_t> out;
        for (uint32_t h = 0; h <= 100; ++h) out.push_back(read32(ctx, 0x50de50 + 74 * h));
        return out;
    }
    static constexpr uint32_t kBackground = 3, kColours = 4;
    static constexpr uint32_t kBackgroundPixels = 0x0c000000, kColourTable = 0x0c200000;
};

TEST_F(Refresh, TheViewAreaComesThroughTheColourTableAndTheRestStays) {
    EXPECT_EQ(call_cdecl(kLoadPicture, {}), 1u);
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            // The view area is columns 60 to 579 and rows 34 to 373, both ends included. Its first
            // pixel (60, 34) holds 60 + 3 x 34 = 162 and must come out as 0x10A2.
            bool inside = y >= 34 && y <= 373 && x >= 60 && x <= 579;
            uint16_t want = inside ? static_cast<uint16_t>(0x1000 + static_cast<uint8_t>(x + 3 * y)) : 0xAAAA;
            ASSERT_EQ(read16(ctx, kBackgroundPixels + 1280 * y + 2 * x), want) << x << "," << y;
        }
    }
    EXPECT_EQ(calls_to(kDataPath)[0].args[0], 0u);
    EXPECT_EQ(calls_to(kDataPath)[0].args[1], 0x4c1a10u);
    // The temporary block (the first free record) is given back, with its size and tag recorded.
    EXPECT_EQ(read32(ctx, 0x50de50), 0u);
    // The size stays readable after the block is given back; 307200 is 640 x 480 at one byte per
    // pixel.
    EXPECT_EQ(read32(ctx, 0x50de50 + 8), 307200u);
    EXPECT_EQ(get_cstr(0x50de50 + 24), "turn picture");
}

TEST_F(Refresh, AMissingFileLeavesTheTrackedTableAsItWas) {
    answer(kBmpLoadPixels, 0);
    world().effects.erase(kBmpLoadPixels);
    std::vector<uint32_t> before = used();
    EXPECT_EQ(call_cdecl(kLoadPicture, {}), 0u);
    // The block was taken before the load failed, so it has to be given back on this path too.
    EXPECT_EQ(used(), before);
    // Pixel (100, 100) lies inside the view area and would have changed if the conversion had run.
    EXPECT_EQ(read16(ctx, kBackgroundPixels + 1280 * 100 + 200), 0xAAAA);
    EXPECT_EQ(count(kConvert), 0u);
}

// With all 101 records marked as used no block can be had, so the function answers 0 before it
// tries to load the picture.
TEST_F(Refresh, NoBlockForThePictureAnswers0) {
    for (uint32_t h = 0; h <= 100; ++h) put32(0x50de50 + 74 * h, 1);
    EXPECT_EQ(call_cdecl(kLoadPicture, {}), 0u);
    EXPECT_EQ(count(kBmpLoadPixels), 0u);
    EXPECT_EQ(read16(ctx, kBackgroundPixels + 1280 * 100 + 200), 0xAAAA);
}

class ReadyBar : public TurnScreenTest {
protected:
    ReadyBar() {
        put_progress(3, 4, 1);
        put_tracked(5, kSet, 0, 0, 0);
        put_tracked(6, kColours, 0, 0, 0);
        put32(sprites, 5);
        put32(sprite_colours, 6);
        put32(sound_a, 9);
        // The frame width is also the step from one cell to the next: cell i stands at 59 + 21 x
        // i, the last one at 500.
        answer(kFrameX, 21);
        answer(kBarHidden, 0);
    }
    // The frames drawn, in order, with their x; all on row 406.
    std::vector<std::pair<uint32_t, uint32_t>> cells() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const TurnCall& c : calls_to(kSpriteDraw)) {
            EXPECT_EQ(c.args[0], kSet);
            EXPECT_EQ(c.args[2], screen);
            EXPECT_EQ(c.args[3], 1280u);
            EXPECT_EQ(c.args[5], 406u);
            out.emplace_back(c.args[1], c.args[4]);
        }
        return out;
    }
    // Frame 0 is a filled cell and frame 1 an empty one.
    size_t filled() const {
        size_t n = 0;
        for (auto [frame, x] : cells()) n += frame == 0;
        return n;
    }
    static constexpr uint32_t kSet = 0x0d000000, kColours = 0x0d100000;
};

// The value is 21 x full / entities, rounded down: 3 of 7 gives 63 / 7 = 9, and no entities give 0
// without a division. One cell more than the value is filled, so a value of 0 still shows one.
TEST_F(ReadyBar, TheShareOfEntitiesAtFullPointsFillsTheCells) {
    struct Case {
        uint32_t entities, full, value;
    } cases[] = {{3, 1, 7}, {0, 0, 0}, {5, 0, 0}, {4, 4, 21}, {7, 3, 9}};
    for (const Case& c : cases) {
        forget_calls();
        // Starting from 0 makes each nonzero value a change, and a change is what plays the
        // sample.
        put32(bar_value, 0);
        answer(kCountOfSide, c.entities);
        answer(kFullPoints, c.full);
        EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
        EXPECT_EQ(read32(ctx, bar_value), c.value);
        auto drawn = cells();
        ASSERT_EQ(drawn.size(), 22u);
        EXPECT_EQ(filled(), c.value + 1);
        for (uint32_t i = 0; i < 22; ++i) {
            EXPECT_EQ(drawn[i].first, i <= c.value ? 0u : 1u);
            EXPECT_EQ(drawn[i].second, 59 + 21 * i);
        }
        EXPECT_EQ(count(kSamplePlay), c.value != 0 ? 1u : 0u);
        EXPECT_EQ(calls_to(kCountOfSide)[0].args[0], 1u);
    }
    EXPECT_EQ(calls_to(kClip)[0].args[2], 639u);
    EXPECT_EQ(calls_to(kFontTarget)[0].args[0], font_base);
    EXPECT_EQ(calls_to(kColourTable)[0].args[0], kColours);
    EXPECT_EQ(calls_to(kFrameX)[0].args[1], kSet);
}

// The new value is 21 x 4 / 21 = 4. The first call still draws the old 10 as 11 filled cells and
// plays the sample; the second draws 5 cells and stays silent because the value no longer changes.
TEST_F(ReadyBar, AFallShowsOneCallLater) {
    put32(bar_value, 10);
    answer(kCountOfSide, 21);
    answer(kFullPoints, 4);
    EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
    EXPECT_EQ(filled(), 11u);
    EXPECT_EQ(count(kSamplePlay), 1u);
    EXPECT_EQ(calls_to(kSamplePlay)[0].args[0], 9u);
    forget_calls();
    EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
    EXPECT_EQ(filled(), 5u);
    EXPECT_EQ(count(kSamplePlay), 0u);
}

// Turn 0 and a hidden bar both answer 1 without drawing, and the stored value stays 0.
TEST_F(ReadyBar, NothingBeforeTheFirstRoundOrWhileHidden) {
    put_progress(3, 0, 1);
    answer(kCountOfSide, 3);
    answer(kFullPoints, 3);
    EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
    EXPECT_EQ(count(kSpriteDraw), 0u);
    EXPECT_EQ(count(kSamplePlay), 0u);
    put_progress(3, 2, 1);
    answer(kBarHidden, 1);
    EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
    EXPECT_EQ(count(kSpriteDraw), 0u);
    EXPECT_EQ(read32(ctx, bar_value), 0u);
}

// The new value is 10, so this is a fall and the stored 40 is drawn first. It would fill 41 cells,
// but drawing stops at 22.
TEST_F(ReadyBar, ASavedValuePastTheBarDrawsNoMoreThan22Cells) {
    put32(bar_value, 40);
    answer(kCountOfSide, 2);
    answer(kFullPoints, 1);
    EXPECT_EQ(call_cdecl(kReadyBar, {1, screen, 1280}), 1u);
    EXPECT_EQ(cells().size(), 22u);
    EXPECT_EQ(filled(), 22u);
}

}  // namespace
}  // namespace recomp::test
