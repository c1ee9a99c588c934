// Bitmap font slots, and drawing and measuring one line of text.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoad = 0x439440, kFree = 0x439550, kFontsLoad = 0x439d60, kGet = 0x439e20,
                   kSetTarget = 0x439be0, kLineHeight = 0x439b80, kDrawText = 0x439610, kDrawGlyph = 0x4399c0,
                   kDrawDbcs = 0x439890, kMeasure = 0x439c60, kCharWidth = 0x439b10;
// Ten slots of 28 bytes, seven words each: used flag, file handle, width of a space, spacing,
// target pixels, target pitch, line height. font() writes them in this order.
constexpr uint32_t kSlots = 0x5056b0;
constexpr uint32_t kSpriteDrawC = 0x447900, kPutPixel = 0x463c40;
constexpr uint32_t kFile = 0x2F000000, kText = 0x2F100000, kOut = 0x2F200000, kGlyph = 0x2F300000;
constexpr uint32_t kFileHandle = 40;
constexpr uint32_t kPixels = 0x2E000000, kPitch = 1280;

class BitmapText : public TextTest {
protected:
    BitmapText() {
        stand_in<kSpriteDrawC>(10);
        stand_in<kPutPixel>(6);
        // A glyph file of 40 frames: glyph g is g + 2 wide, with offsets 1 and 9; 'A' (glyph 33) 6 wide and
        // 'B' (glyph 34) 7 wide.
        put32(kFile + 4, 40);
        // The frame records start at offset 32 and take 36 bytes each, so 40 of them end at 32 +
        // 1440 = 1472, inside the 2000 bytes tracked below.
        put32(kFile + 12, 32);
        put32(kFile + 16, 32 + 36 * 40);
        for (uint32_t g = 0; g < 40; ++g) {
            uint32_t frame = kFile + 32 + 36 * g;
            // A glyph's number is its character code less 32: 'A' is 65, so 33.
            put32(frame + 4, g == 33 ? 6 : g == 34 ? 7 : g + 2);
            put32(frame + 8, 12);
            put32(frame + 28, 1);
            put32(frame + 32, 9);
        }
        put_tracked(kFileHandle, kFile, 2000);
        font(3, 4, 1, 15);
    }
    void font(uint32_t n, uint32_t space, uint32_t spacing, uint32_t line_height) {
        uint32_t slot = kSlots + 28 * n;
        put_words(slot, {1, kFileHandle, space, spacing, kPixels, kPitch, line_height});
    }
    uint32_t measure(uint32_t font_number, const std::string& text) {
        put_cstr(kText, text);
        // A value no measurement gives, so a call that returns 1 without writing the width is
        // noticed.
        put32(kOut, 0xdeadbeef);
        EXPECT_EQ(call_cdecl(kMeasure, {font_number, kText, kOut}), 1u);
        return read32(ctx, kOut);
    }
    // Draws with font 3 at y 50. The glyph offsets are taken off the pen position, so a glyph
    // lands at x - 1 and y - 9 = 41.
    uint32_t draw(const std::string& text, uint32_t x, uint32_t align) {
        put_cstr(kText, text);
        return call_cdecl(kDrawText, {3, kText, x, 50, 0, 0xffff, 0x632c, 7, 8, align});
    }
};

TEST_F(BitmapText, GlyphsAroundASpaceMeasureTheirWidthsWithTheSpacing) {
    // A is 6 + 1, the space 4 + 1 and B 7 + 1: 7 + 5 + 8 = 20. The spacing after the last glyph
    // counts too.
    EXPECT_EQ(measure(3, "A B"), 20u);
    EXPECT_EQ(measure(3, ""), 0u);
    // The tab adds nothing here, not even spacing: 7 + 8 = 15.
    EXPECT_EQ(measure(3, "A\tB"), 15u);
    EXPECT_EQ(call_cdecl(kCharWidth, {3, ' '}), 5u);
    EXPECT_EQ(call_cdecl(kCharWidth, {3, 9}), 0u);
    EXPECT_EQ(call_cdecl(kCharWidth, {3, 'A'}), 7u);
}

TEST_F(BitmapText, ACodePastTheFramesOfTheFileHasNoGlyph) {
    // Code 72 is glyph 40, one past the last frame, 39.
    EXPECT_EQ(call_cdecl(kCharWidth, {3, 32 + 40}), 0u);
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(measure(3, "A\xf0" "B"), 15u);
    draw("\xf0", 10, 0);
    EXPECT_TRUE(calls_to(kSpriteDrawC).empty());
}

// The width used for centring counts the tab as 1, unlike kMeasure, which gives 15 for the same
// text; with 15 the start would be 100 - 7 = 93. The pen ignores the tab, so B follows A directly
// at 92 + 7.
TEST_F(BitmapText, ATabMovesNoPenButWidensACentredText) {
    EXPECT_EQ(draw("A\tB", 100, 1), 1u);
    auto calls = calls_to(kSpriteDrawC);
    ASSERT_EQ(calls.size(), 2u);
    // measured 7 + 1 + 8 = 16, so the text starts at 92; each glyph is placed by its offsets (1, 9)
    EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{kFile, 33, kPixels, kPitch, 91, 41, 0xffff, 0x632c, 7, 8}));
    EXPECT_EQ(calls[1].args[1], 34u);
    EXPECT_EQ(calls[1].args[4], 92u + 7 - 1);
}

TEST_F(BitmapText, AlignmentMovesTheStartByTheMeasuredWidth) {
    struct Case {
        uint32_t align, first_x;
    };
    // "A B" is 20 wide
    for (Case c : {Case{0, 99}, Case{1, 89}, Case{2, 79}, Case{7, 99}}) {
        // Without this, index 0 would still be the first glyph of the previous case.
        clear_calls();
        draw("A B", 100, c.align);
        EXPECT_EQ(calls_to(kSpriteDrawC)[0].args[4], c.first_x) << c.align;
    }
    clear_calls();
    draw("A", 100, 1);  // odd width 7: moves left by 3
    EXPECT_EQ(calls_to(kSpriteDrawC)[0].args[4], 100u - 3 - 1);
}

// A refused call returns 0, reports a number particular to the check that failed, and leaves its
// output word alone. Font 0xFFFFFFFF is outside the table; 2 is inside it, but the fixture fills
// only slot 3.
TEST_F(BitmapText, BadFontsAndTextsAreRefused) {
    uint32_t result = 1;
    put_cstr(kText, "A");
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDrawText, {0xFFFFFFFFu, kText, 0, 0, 0, 0, 0, 0, 0, 0}); }),
              (std::vector<uint32_t>{1068}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDrawText, {2, kText, 0, 0, 0, 0, 0, 0, 0, 0}); }),
              (std::vector<uint32_t>{1068}));
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDrawText, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }),
              (std::vector<uint32_t>{1074}));
    // 77 must survive: a refused measurement writes no width.
    put32(kOut, 77);
    EXPECT_EQ(call_cdecl(kMeasure, {2, kText, kOut}), 0u);
    EXPECT_EQ(read32(ctx, kOut), 77u);
    // kOut holds the pen's x for kDrawGlyph, which must not advance when the font is refused.
    put32(kOut, 5);
    EXPECT_EQ(reports_of([&] { call_cdecl(kDrawGlyph, {kOut, 0, 0xFFFFFFFFu, 'A', 0, 0, 0, 0}); }),
              (std::vector<uint32_t>{1350}));
    EXPECT_EQ(read32(ctx, kOut), 5u);
    EXPECT_TRUE(calls_to(kSpriteDrawC).empty());
}

TEST_F(BitmapText, InTheDoubleByteLanguageKnownPairsAreTwelvePixelGlyphs) {
    set_double_byte(true);
    // 0x82a0 is a glyph; "A" 0x82 0x00-like pairs that the lookup does not know are single bytes.
    EXPECT_EQ(measure(3, "\x82\xa0" "A"), 12u + 7u);
    EXPECT_EQ(measure(3, "A\x82"), 7u);  // a lead byte before the end is not paired with the NUL
    set_double_byte(false);
    // As single bytes these are glyphs 98 and 128, both past the last frame.
    EXPECT_EQ(measure(3, "\x82\xa0"), 0u);  // codes past the file's frames have no glyph
}

TEST_F(BitmapText, ADoubleByteGlyphIsDrawnBitByBitInsideTheClipLessItsLeftColumnAndTopRow) {
    put_words(0x50c220, {10, 41, 600, 400});  // left 10, top 41
    put32(0x512aa0, 1);
    // row 0: pixels 0 and 11; row 1: pixel 0
    put_bytes(kGlyph, {0x80, 0x10, 0x80, 0x00});
    put32(kOut, 10);
    // Row 0 lies 10 above the y given: 51 puts it at 41, and 52 below puts it at 42.
    call_cdecl(kDrawDbcs, {kOut, 51, 3, 0x1234, kGlyph});
    // row 0 lies at y 41, the clip's top row: not drawn; row 1 at x 10, the clip's left column: not drawn
    EXPECT_TRUE(calls_to(kPutPixel).empty());
    // The pen advances by 12 even though every pixel was clipped.
    EXPECT_EQ(read32(ctx, kOut), 22u);
    put32(kOut, 20);
    call_cdecl(kDrawDbcs, {kOut, 52, 3, 0x1234, kGlyph});
    auto calls = calls_to(kPutPixel);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{kPixels, 20, 42, 0x1234, kPitch, 1}));
    EXPECT_EQ(calls[1].args[1], 31u);
    EXPECT_EQ(calls[2].args[2], 43u);
}

TEST_F(BitmapText, SlotsLoadIntoTheFirstFreeAndAFullTableRefusesSilently) {
    for (uint32_t n = 0; n < 10; ++n) put32(kSlots + 28 * n, 0);
    // Stands in for the file load: stores handle 60 through its second argument and returns 1 for
    // success.
    stand_in<0x4472f0>(2).effect = [](CpuContext& c) {
        write32(c, arg(c, 1), 60);
        return 1u;
    };
    for (uint32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(call_cdecl(kLoad, {kOut, kText, 15, 5, 1}), 1u);
        EXPECT_EQ(read32(ctx, kOut), n);
    }
    // Stays empty: a full table returns 0 without any report, unlike the other refusals.
    std::vector<uint32_t> lines;
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kLoad, {kOut, kText, 15, 5, 1}); }), lines);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read32(ctx, kSlots + 28 * 4 + 4), 60u);
    EXPECT_EQ(read32(ctx, kSlots + 28 * 4 + 8), 5u);
    EXPECT_EQ(read32(ctx, kSlots + 28 * 4 + 24), 15u);
}

// The slot is marked used and its number written out before the file is read, and a failed read
// undoes neither. The caller gets 0 but the slot stays taken.
TEST_F(BitmapText, AnUnreadableFileKeepsTheSlotUsed) {
    put32(kSlots, 0);
    stand_in<0x4472f0>(2, 0);
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kLoad, {kOut, kText, 12, 4, 1}); }), (std::vector<uint32_t>{936}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_EQ(read32(ctx, kSlots), 1u);
}

TEST_F(BitmapText, FreeingTargetsAndLineHeights) {
    use_tracked_doubles();
    EXPECT_EQ(call_cdecl(kLineHeight, {3}), 15u);
    set_double_byte(true);
    // The double-byte language gives 12 whatever the slot's own line height, here 15.
    EXPECT_EQ(call_cdecl(kLineHeight, {3}), 12u);
    EXPECT_EQ(call_cdecl(kSetTarget, {3, 0x1000, 64}), 1u);
    EXPECT_EQ(read32(ctx, kSlots + 28 * 3 + 16), 0x1000u);
    EXPECT_EQ(call_cdecl(kFree, {3}), 1u);
    EXPECT_EQ(calls_to(0x44b070)[0].args, (std::vector<uint32_t>{kFileHandle}));
    uint32_t result = 1;
    // Freeing cleared the slot, so a second free is refused as unused; 10 is the first number past
    // the table and gets a different report.
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kFree, {3}); }), (std::vector<uint32_t>{977}));
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kFree, {10}); }), (std::vector<uint32_t>{967}));
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kSetTarget, {3, 0x2000, 64}); }), (std::vector<uint32_t>{1503}));
    // The refused call left the target set before the free in place.
    EXPECT_EQ(read32(ctx, kSlots + 28 * 3 + 16), 0x1000u);
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kSetTarget, {0xFFFFFFFFu, 0x2000, 64}); }),
              (std::vector<uint32_t>{1493}));
    // Two words hold the numbers of the global fonts. kGet indexes them, and gives 0xFFFFFFFF for
    // an index outside 0 and 1.
    put_words(0x5057e8, {3, 5});
    EXPECT_EQ(call_cdecl(kGet, {1}), 5u);
    EXPECT_EQ(call_cdecl(kGet, {2}), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kGet, {0xFFFFFFFFu}), 0xFFFFFFFFu);
}

TEST_F(BitmapText, TheGlobalFontsLoadFromDataDirectoryFour) {
    stand_in<0x4632b0>(2, 0x513f3b);
    // Replacing kLoad as well leaves only the arguments to check; the slot table is not involved.
    stand_in<kLoad>(5);
    EXPECT_EQ(call_cdecl(kFontsLoad, {}), 1u);
    auto loads = calls_to(kLoad);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].args, (std::vector<uint32_t>{0x5057e8, 0x513f3b, 12, 4, 1}));
    // The second font's number goes to the next word, so the two loads fill the pair that kGet
    // reads.
    EXPECT_EQ(loads[1].args[0], 0x5057ecu);
    EXPECT_EQ(calls_to(0x4632b0)[1].args, (std::vector<uint32_t>{4, 0x4c41b0}));
    // With loads now failing, the whole call gives a single report, not one for each font.
    text_doubles().plans[kLoad].result = 0;
    EXPECT_EQ(reports_of([&] { call_cdecl(kFontsLoad, {}); }), (std::vector<uint32_t>{1625}));
}

}  // namespace
}  // namespace recomp::test
