// Colour tables, converters and the pixel, outline, line, enlargement and darkening routines.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kBuild = 0x463a60, kConvertRow = 0x463b30, kConvertRect = 0x463b70,
                   kConvertKeyed = 0x463bc0, kPack = 0x463c10, kPutPixel = 0x463c40, kFrameRect = 0x463cc0,
                   kLine = 0x463d80, kScale = 0x463ea0, kDarken = 0x463f00;
// These are guest addresses inside the emulated memory, so the tests reach them through the read
// and write helpers and never as host pointers.
constexpr uint32_t kPalette = 0x20010000, kHandle = 0x20011000, kBuffer = 0x20100000, kSource = 0x20200000,
                   kTable = 0x20020000;
// Table of 74-byte records indexed by handle. The block's address is read at offset 4 of a record
// and its size at offset 8.
constexpr uint32_t kTrackedTable = 0x50de50;

class Pixels : public DrawTest {
protected:
    // Darkening takes no format argument and follows the display, so each test starts on the
    // 16-bit display of format 1.
    Pixels() { set_display(2, 1); }
    // Counts non-zero bytes, not pixels: a 16-bit 0xFFFF adds 2, and a 16-bit value with one zero
    // byte adds only 1.
    int count_set(uint32_t size) {
        int n = 0;
        for (uint8_t b : get_bytes(kBuffer, size)) n += b != 0;
        return n;
    }
};

TEST_F(Pixels, ColourTablesOfBothFormatsEndInZero) {
    // The 256 four-byte entries start four bytes into the palette.
    for (uint32_t i = 0; i < 256; ++i) put32(kPalette + 4 + 4 * i, 0x00FFFFFF);
    put32(kPalette + 4 + 4 * 1, 0x00080408);
    struct Case {
        uint32_t format;
        // Entry 1 holds the parts 8, 4, 8. In 5-6-5 bits each part becomes 1, so 0x0800 + 0x0020 +
        // 0x0001 = 0x0821. In 5-5-5 bits the 4 drops to 0, which leaves 0x0400 + 0x0001 = 0x0401.
        uint16_t white, other;
    } cases[] = {{1, 0xFFFF, 0x0821}, {2, 0x7FFF, 0x0401}};
    for (const Case& c : cases) {
        EXPECT_EQ(call_cdecl(kBuild, {kPalette, kHandle, c.format}), 1u);
        uint32_t table = read32(ctx, kTrackedTable + 74 * read32(ctx, kHandle) + 4);
        // 256 entries of two bytes each.
        EXPECT_EQ(read32(ctx, kTrackedTable + 74 * read32(ctx, kHandle) + 8), 512u);
        EXPECT_EQ(read16(ctx, table), c.white);
        EXPECT_EQ(read16(ctx, table + 2), c.other);
        EXPECT_EQ(read16(ctx, table + 2 * 254), c.white);
        // The palette has white at entry 255 as well, so this zero is set by the builder and does
        // not come from the palette.
        EXPECT_EQ(read16(ctx, table + 2 * 255), 0u);
    }
    // An 8-bit format takes the block and writes no entry.
    put32(kHandle, 0xEEEE);
    EXPECT_EQ(call_cdecl(kBuild, {kPalette, kHandle, 0}), 0u);
    // The preset value is gone, so a handle is stored even when the routine answers 0.
    EXPECT_NE(read32(ctx, kHandle), 0xEEEEu);
}

TEST_F(Pixels, PackAndPutPixel) {
    EXPECT_EQ(call_cdecl(kPack, {255, 255, 255}), 0xFFFFu);
    EXPECT_EQ(call_cdecl(kPack, {8, 4, 8}), 0x0821u);
    struct Case {
        uint32_t format, colour;
        uint32_t address;
        uint32_t width;
        // The colour comes in as 5-6-5. Format 2 turns white into 0x7FFF, format 1 stores it
        // unchanged, and format 0 keeps the low byte, 0x34 of 0x1234. The pitch of 64 is in bytes,
        // so a 16-bit row holds 32 pixels.
        uint32_t want;
    } cases[] = {{2, 0xFFFF, kBuffer + 2 * (3 + 2 * 32), 2, 0x7FFF},
                 {1, 0xFFFF, kBuffer + 2 * (3 + 2 * 32), 2, 0xFFFF},
                 {0, 0x1234, kBuffer + 3 + 2 * 64, 1, 0x34}};
    for (const Case& c : cases) {
        fill_guest(ctx, kBuffer, 0, 4096);
        call_cdecl(kPutPixel, {kBuffer, 3, 2, c.colour, 64, c.format});
        EXPECT_EQ(c.width == 2 ? read16(ctx, c.address) : read8(ctx, c.address), c.want) << c.format;
        // The byte count proves that no neighbouring pixel was touched.
        EXPECT_EQ(count_set(4096), c.width == 2 ? (c.want > 0xFF ? 2 : 1) : 1) << c.format;
    }
}

TEST_F(Pixels, TheFrameRectangleIncludesItsFarEdges) {
    fill_guest(ctx, kBuffer, 0, 32 * 32);
    call_cdecl(kFrameRect, {kBuffer, 10, 10, 3, 2, 0xFF, 32, 0});
    // Width 3 and height 2 reach x = 13 and y = 12: two rows of 4 pixels plus 2 side pixels on row
    // 11 make 10, and the inside stays empty.
    EXPECT_EQ(count_set(32 * 32), 10);
    for (uint32_t x = 10; x <= 13; ++x) {
        EXPECT_EQ(read8(ctx, kBuffer + x + 10 * 32), 0xFFu);
        EXPECT_EQ(read8(ctx, kBuffer + x + 12 * 32), 0xFFu);
    }
    EXPECT_EQ(read8(ctx, kBuffer + 10 + 11 * 32), 0xFFu);
    EXPECT_EQ(read8(ctx, kBuffer + 13 + 11 * 32), 0xFFu);
}

TEST_F(Pixels, LinesInFourDirections) {
    struct Case {
        uint32_t x, y, direction, length;
        int drawn;
        uint32_t first, last;  // offsets of the end pixels
    } cases[] = {{5, 5, 0, 3, 3, 5 + 5 * 32, 3 + 5 * 32},   {5, 5, 0, 6, 0, 0, 0},
                 {5, 5, 1, 3, 3, 5 + 5 * 32, 7 + 5 * 32},   {5, 5, 1, 0, 0, 0, 0},
                 {5, 5, 2, 3, 3, 5 + 5 * 32, 5 + 3 * 32},   {5, 5, 2, 6, 0, 0, 0},
                 {5, 5, 3, 4, 4, 5 + 5 * 32, 5 + 8 * 32},   {5, 5, 4, 3, 0, 0, 0},
                 {5, 5, 0, 5, 5, 5 + 5 * 32, 1 + 5 * 32}};
    // Directions 0 to 3 run left, right, up and down, and the start pixel counts towards the
    // length. From x = 5 a leftward length of 5 ends at x = 1, while 6 draws nothing at all
    // instead of a shortened line. Direction 4 and length 0 draw nothing either.
    for (const Case& c : cases) {
        fill_guest(ctx, kBuffer, 0, 32 * 32);
        call_cdecl(kLine, {kBuffer, c.x, c.y, c.direction, c.length, 0x7, 32, 0});
        EXPECT_EQ(count_set(32 * 32), c.drawn) << c.direction << " " << c.length;
        if (c.drawn != 0) {
            EXPECT_EQ(read8(ctx, kBuffer + c.first), 7u);
            EXPECT_EQ(read8(ctx, kBuffer + c.last), 7u);
        }
    }
}

TEST_F(Pixels, ConvertersAndTheKeyedOneLeavingKeyPixels) {
    for (uint32_t v = 0; v < 256; ++v) write16(ctx, kTable + 2 * v, static_cast<uint16_t>(0x100 + v));
    // A zero entry for value 7 separates the converters: the plain ones write 0 for it, the keyed
    // one must leave the old 0xABAB.
    write16(ctx, kTable + 2 * 7, 0);
    put_bytes(kSource, {1, 7, 3, 4, 7, 6});
    fill_guest(ctx, kBuffer, 0xAB, 64);
    EXPECT_EQ(call_cdecl(kConvertRow, {kSource, kBuffer, kTable, 3}), 1u);
    EXPECT_EQ(read16(ctx, kBuffer + 2), 0u);
    EXPECT_EQ(read16(ctx, kBuffer + 4), 0x103u);
    // The count is in pixels, so the fourth one keeps its fill.
    EXPECT_EQ(read16(ctx, kBuffer + 6), 0xABABu);
    fill_guest(ctx, kBuffer, 0xAB, 64);
    // After the table come source pitch 3, target pitch 16 in bytes, width 3, height 2 and key 7.
    // The second source row is 4, 7, 6, so its middle pixel is skipped.
    EXPECT_EQ(call_cdecl(kConvertKeyed, {kSource, kBuffer, kTable, 3, 16, 3, 2, 7}), 1u);
    EXPECT_EQ(read16(ctx, kBuffer), 0x101u);
    EXPECT_EQ(read16(ctx, kBuffer + 2), 0xABABu);
    EXPECT_EQ(read16(ctx, kBuffer + 16 + 2), 0xABABu);
    EXPECT_EQ(read16(ctx, kBuffer + 16 + 4), 0x106u);
    fill_guest(ctx, kBuffer, 0xAB, 64);
    EXPECT_EQ(call_cdecl(kConvertRect, {kSource, kBuffer, kTable, 3, 16, 3, 2}), 1u);
    // The second row starts one target pitch further on and takes source byte 3, whose value 4
    // maps to 0x104.
    EXPECT_EQ(read16(ctx, kBuffer + 16), 0x104u);
    EXPECT_EQ(read16(ctx, kBuffer + 6), 0xABABu);
}

TEST_F(Pixels, ZeroCountsDrawNothing) {
    fill_guest(ctx, kBuffer, 0, 256);
    fill_guest(ctx, kSource, 0x11, 256);
    call_cdecl(kConvertRow, {kSource, kBuffer, kSource, 0});
    call_cdecl(kConvertRect, {kSource, kBuffer, kSource, 16, 16, 0, 4});
    call_cdecl(kConvertRect, {kSource, kBuffer, kSource, 16, 16, 4, 0});
    call_cdecl(kConvertKeyed, {kSource, kBuffer, kSource, 16, 16, 0, 4, 0});
    call_cdecl(kScale, {kSource, kBuffer, 16, 32, 0, 4});
    // The width counts source bytes, and 3 is less than the 4 bytes of a pair of 16-bit pixels, so
    // nothing is drawn.
    call_cdecl(kScale, {kSource, kBuffer, 16, 32, 3, 4});
    call_cdecl(kScale, {kSource, kBuffer, 16, 32, 8, 0});
    EXPECT_EQ(count_set(256), 0);
    // Darkening would not show on a zeroed buffer, so it gets one filled with 0xFF.
    fill_guest(ctx, kBuffer, 0xFF, 256);
    call_cdecl(kDarken, {kBuffer, 32, 0, 0, 0, 4});
    call_cdecl(kDarken, {kBuffer, 32, 0, 0, 4, 0});
    EXPECT_EQ(get_bytes(kBuffer, 256), std::vector<uint8_t>(256, 0xFF));
}

TEST_F(Pixels, ScaleDoublesBothWays) {
    // Little-endian order puts pixel 0xAAAA first. Four source bytes become eight in each of two
    // target rows, 16 bytes apart.
    put32(kSource, 0xBBBBAAAA);
    EXPECT_EQ(call_cdecl(kScale, {kSource, kBuffer, 4, 16, 4, 1}), call_cdecl(kScale, {kSource, kBuffer, 4, 16, 4, 1}));
    for (uint32_t row : {0u, 16u})
        EXPECT_EQ(get_bytes(kBuffer + row, 8), (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB}));
}

TEST_F(Pixels, DarkeningHalvesSixteenBitPixelsAndLeavesEightBitDisplays) {
    for (uint32_t i = 0; i < 8; ++i) write16(ctx, kBuffer + 2 * i, 0xFFFF);
    call_cdecl(kDarken, {kBuffer, 16, 1, 0, 2, 1});
    EXPECT_EQ(read16(ctx, kBuffer), 0xFFFFu);
    // 0xFFFF shifted right gives 0x7FFF; clearing bits 10 and 4, where red and green would spill
    // into the next part, gives 0x7BEF.
    EXPECT_EQ(read16(ctx, kBuffer + 2), 0x7BEFu);
    EXPECT_EQ(read16(ctx, kBuffer + 4), 0x7BEFu);
    EXPECT_EQ(read16(ctx, kBuffer + 6), 0xFFFFu);
    set_display(2, 2);
    call_cdecl(kDarken, {kBuffer, 16, 3, 0, 1, 1});
    // With 5-5-5 bits the spill lands in bits 9 and 4 instead, so 0x7FFF becomes 0x7DEF.
    EXPECT_EQ(read16(ctx, kBuffer + 6), 0x7DEFu);
    set_display(1, 0);
    // An 8-bit display yields one report and unchanged pixels.
    std::vector<Report> reports = reports_of([&] { call_cdecl(kDarken, {kBuffer, 16, 0, 0, 8, 1}); });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(read16(ctx, kBuffer), 0xFFFFu);
}

}  // namespace
}  // namespace recomp::test
