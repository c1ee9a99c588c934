// The clip rectangle, the three clipped blitters and the content-bounds search.
#include <gtest/gtest.h>

#include "support/draw_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kClipSetXywh = 0x447b20, kClipGet = 0x447b50, kClipSetLtrb = 0x447b80,
                   kSetColourTable = 0x447bb0, kDraw = 0x4475d0, kDrawB = 0x447760, kDrawC = 0x447900,
                   kContentBounds = 0x447410;
// Guest addresses 64 KiB or more apart, so the 512-byte table, the 24 bytes of results and the
// 100-byte image can't run into one another.
constexpr uint32_t kSet = 0x20010000, kDest = 0x20100000, kTable = 0x20020000, kOut = 0x20030000,
                   kImage = 0x20040000;
// Bytes per row of a 64-pixel-wide destination, at one and at two bytes a pixel.
constexpr uint32_t kPitch8 = 64, kPitch16 = 128;

class Blitters : public DrawTest {
protected:
    Blitters() {
        set_display(1, 0, 1);
        // Colour table: value v becomes 0x1000 + v.
        for (uint32_t v = 0; v < 256; ++v) write16(ctx, kTable + 2 * v, static_cast<uint16_t>(0x1000 + v));
        // The call keeps the table's address, not a null check or a count, so the 256 entries have
        // to be in guest memory before a 16-bit draw.
        call_cdecl(kSetColourTable, {kTable});
    }
    // Left and top are inside the rectangle, right and bottom are the first column and row outside
    // it.
    void clip(int32_t l, int32_t t, int32_t r, int32_t b) {
        call_cdecl(kClipSetLtrb, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)});
    }
    // Number of non-zero bytes of the 8-bit 64 x 64 destination.
    int drawn8() {
        // A pixel drawn with value 0 isn't counted, so sprites measured this way use non-zero
        // values.
        int n = 0;
        for (uint8_t b : get_bytes(kDest, kPitch8 * 64)) n += b != 0;
        return n;
    }
    // Clears the 8192 bytes of the 16-bit layout, which also covers the 4096 of the 8-bit one.
    void clear_dest() { fill_guest(ctx, kDest, 0, kPitch16 * 64); }
    uint8_t at8(uint32_t x, uint32_t y) { return read8(ctx, kDest + x + y * kPitch8); }
    uint16_t at16(uint32_t x, uint32_t y) { return read16(ctx, kDest + 2 * x + y * kPitch16); }
};

TEST_F(Blitters, FramesTouchingTheClipEdgesFromOutsideDrawNothingAndOneEndingAtRightMinusOneIsWhole) {
    put_sprite_set(kSet, {{4, 3, std::vector<uint8_t>(12, 7)}});
    clip(10, 10, 50, 40);
    struct Case {
        int32_t x, y;
        int drawn;
    } cases[] = {{6, 20, 0}, {20, 7, 0}, {50, 20, 0}, {20, 40, 0}, {46, 20, 12}, {20, 37, 12}, {47, 20, 9}};
    for (const Case& c : cases) {
        clear_dest();
        for (uint32_t blitter : {kDraw, kDrawB, kDrawC}) {
            // One list serves three signatures: the plain blitter needs the first six values, and
            // the recolouring one paints pixel value 7 with its fourth colour, the last 7.
            std::initializer_list<uint32_t> args = {kSet, 0, kDest, kPitch8, uint32_t(c.x), uint32_t(c.y), 0, 7, 7, 7};
            EXPECT_EQ(call_cdecl(blitter, args), 1u);
            // The keyed blitter takes 7, the value of every pixel here, as its key and so draws
            // none. All three return 1 even when nothing is visible.
            EXPECT_EQ(drawn8(), blitter == kDrawB ? 0 : c.drawn) << c.x << "," << c.y << " " << std::hex << blitter;
            clear_dest();
        }
    }
}

TEST_F(Blitters, AFrameOverhangingEveryEdgeDrawsTheClipAreaFromTheMatchingSourcePixels) {
    std::vector<uint8_t> pixels(36);
    // The pixel at column x, row y holds 1 + x + 6y, so a value read back tells which source pixel
    // it came from: 21 is column 2, row 3.
    for (uint32_t i = 0; i < 36; ++i) pixels[i] = static_cast<uint8_t>(1 + i);
    put_sprite_set(kSet, {{6, 6, pixels}});
    clip(2, 3, 4, 5);
    call_cdecl(kDraw, {kSet, 0, kDest, kPitch8, 0, 0});
    EXPECT_EQ(drawn8(), 4);
    EXPECT_EQ(at8(2, 3), 1 + 2 + 3 * 6);
    EXPECT_EQ(at8(3, 3), 1 + 3 + 3 * 6);
    EXPECT_EQ(at8(2, 4), 1 + 2 + 4 * 6);
    EXPECT_EQ(at8(3, 4), 1 + 3 + 4 * 6);
    // A clip rectangle with right <= left draws nothing.
    clear_dest();
    clip(4, 0, 4, 64);
    call_cdecl(kDraw, {kSet, 0, kDest, kPitch8, 0, 0});
    EXPECT_EQ(drawn8(), 0);
}

TEST_F(Blitters, ZeroIsTransparentAndSixteenBitPixelsComeFromTheColourTable) {
    put_sprite_set(kSet, {{3, 1, {0, 5, 255}}});
    clip(0, 0, 64, 64);
    put32(kDest, 0x99);  // under the transparent pixel
    call_cdecl(kDraw, {kSet, 0x100, kDest, kPitch8, 0, 0});  // only the frame argument's low byte counts
    EXPECT_EQ(get_bytes(kDest, 3), (std::vector<uint8_t>{0x99, 5, 255}));
    set_display(2, 1);
    clear_dest();
    // If value 0 were looked up, 0xDEAD would appear at (1, 2) instead of the cleared 0.
    write16(ctx, kTable, 0xDEAD);  // value 0 is never looked up
    call_cdecl(kDraw, {kSet, 0, kDest, kPitch16, 1, 2});
    EXPECT_EQ(at16(1, 2), 0u);
    EXPECT_EQ(at16(2, 2), 0x1005u);
    EXPECT_EQ(at16(3, 2), 0x10FFu);
}

TEST_F(Blitters, TheKeyedBlitterTakesItsKeyFromTheFirstVisiblePixel) {
    put_sprite_set(kSet, {{3, 2, {0, 255, 4, 9, 0, 9}}});
    clip(0, 0, 64, 64);
    // The last argument, 255, isn't the key: the 255 in the first row is still drawn.
    call_cdecl(kDrawB, {kSet, 0, kDest, kPitch8, 0, 0, 255});
    EXPECT_EQ(get_bytes(kDest, 3), (std::vector<uint8_t>{0, 255, 4}));
    EXPECT_EQ(get_bytes(kDest + kPitch8, 3), (std::vector<uint8_t>{9, 0, 9}));
    // Cut on its left edge: the first visible pixel is 255, so 255 is the key and 0 is drawn (as 0).
    clear_dest();
    // A non-zero background tells a skipped pixel, which stays 0x77, from a drawn 0.
    fill_guest(ctx, kDest, 0x77, 16);
    fill_guest(ctx, kDest + kPitch8, 0x77, 16);
    // With the frame at x = 10, its column 0 is cut. What remains is 255, 4 above 0, 9.
    clip(11, 0, 64, 64);
    call_cdecl(kDrawB, {kSet, 0, kDest, kPitch8, 10, 0, 0});
    EXPECT_EQ(get_bytes(kDest + 11, 2), (std::vector<uint8_t>{0x77, 4}));
    EXPECT_EQ(get_bytes(kDest + kPitch8 + 11, 2), (std::vector<uint8_t>{0, 9}));
}

TEST_F(Blitters, TheRecolouringBlitterFollowsItsPixelClassesOnBothDepths) {
    put_sprite_set(kSet, {{5, 1, {0, 1, 2, 3, 9}}});
    clip(0, 0, 64, 64);
    // At 8 bits, pixel values 1, 2 and 3 take the first, second and third colour, any other
    // non-zero value here (9) the fourth.
    std::initializer_list<uint32_t> args = {kSet, 0, kDest, kPitch8, 0, 0, 0x11, 0x22, 0x33, 0x44};
    call_cdecl(kDrawC, args);
    EXPECT_EQ(get_bytes(kDest, 5), (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0x44}));
    struct Case {
        uint32_t format, c1, c2;
        uint16_t want1, want2;
    } cases[] = {{1, 0xFFFF, 0x1234, 0xFFFF, 0x1234}, {2, 0xFFFF, 0xF81F, 0x7FFF, 0x7C1F}};
    for (const Case& c : cases) {
        set_display(2, c.format);
        clear_dest();
        call_cdecl(kDrawC, {kSet, 0, kDest, kPitch16, 0, 0, c.c1, c.c2, 0x3333, 0x4444});
        EXPECT_EQ(at16(0, 0), 0u);
        EXPECT_EQ(at16(1, 0), c.want1) << c.format;
        EXPECT_EQ(at16(2, 0), c.want2) << c.format;
        EXPECT_EQ(at16(3, 0), 0u) << "value 3 draws nothing at 16 bits";
        // At 16 bits, value 9 takes the second colour, so 0x3333 and 0x4444 go unused.
        EXPECT_EQ(at16(4, 0), c.want2) << c.format;
    }
}

TEST_F(Blitters, FramesOfWidthOrHeightZeroDrawNothing) {
    put_sprite_set(kSet, {{0, 5, {}}, {5, 0, {}}});
    clip(0, 0, 64, 64);
    for (uint32_t frame : {0u, 1u})
        for (uint32_t blitter : {kDraw, kDrawB, kDrawC}) {
            // An empty frame still counts as success, so the result is 1.
            EXPECT_EQ(call_cdecl(blitter, {kSet, frame, kDest, kPitch8, 0, 0, 0, 1, 1, 1, 1}), 1u);
            EXPECT_EQ(drawn8(), 0);
        }
}

TEST_F(Blitters, TheClipRectangleIsSetAndRead) {
    call_cdecl(kClipSetXywh, {0, 0, 640, 480});
    EXPECT_EQ(call_cdecl(kClipGet, {kOut}), kOut);
    EXPECT_EQ(get_bytes(kOut, 16), get_bytes(0x50c220, 16));
    EXPECT_EQ(read32(ctx, kOut + 8), 640u);
    EXPECT_EQ(read32(ctx, kOut + 12), 480u);
    // A non-zero origin shows that right and bottom are stored, not width and height: 5 + 10 = 15
    // and 6 + 20 = 26.
    call_cdecl(kClipSetXywh, {5, 6, 10, 20});
    EXPECT_EQ(read32(ctx, 0x50c228), 15u);
    EXPECT_EQ(read32(ctx, 0x50c22c), 26u);
    EXPECT_EQ(call_cdecl(kSetColourTable, {0x1234}), 0x1234u);
    EXPECT_EQ(read32(ctx, 0x50c230), 0x1234u);
}

TEST_F(Blitters, ContentBoundsOfOnePixel) {
    fill_guest(ctx, kImage, 9, 100);
    // One pixel at column 3, row 7 differs from the background value 9.
    write8(ctx, kImage + 7 * 10 + 3, 1);
    for (uint32_t align4 : {0u, 1u}) {
        std::initializer_list<uint32_t> args = {kImage, 9, align4, 0, 0, 10, 10, 5, 5, kOut, kOut + 4, kOut + 8,
                                                kOut + 12, kOut + 16, kOut + 20};
        EXPECT_EQ(call_cdecl(kContentBounds, args), 1u);
        EXPECT_EQ(read_i32(ctx, kOut), 3);
        EXPECT_EQ(read_i32(ctx, kOut + 4), 7);
        // Aligning rounds the width up to a multiple of 4, here 1 to 4; the height stays 1.
        EXPECT_EQ(read_i32(ctx, kOut + 8), align4 ? 4 : 1);
        EXPECT_EQ(read_i32(ctx, kOut + 12), 1);
        // The last two results are the point (5, 5) relative to the bounds' corner (3, 7): 5 - 3 =
        // 2 and 5 - 7 = -2, hence the signed reads.
        EXPECT_EQ(read_i32(ctx, kOut + 16), 2);
        EXPECT_EQ(read_i32(ctx, kOut + 20), -2);
    }
}

TEST_F(Blitters, ContentBoundsOfABackgroundImageAnswerZeroAndWriteNothing) {
    fill_guest(ctx, kImage, 9, 100);
    fill_guest(ctx, kOut, 0xEE, 24);
    std::initializer_list<uint32_t> args = {kImage, 9, 1, 0, 0, 10, 10, 5, 5, kOut, kOut + 4, kOut + 8,
                                            kOut + 12, kOut + 16, kOut + 20};
    EXPECT_EQ(call_cdecl(kContentBounds, args), 0u);
    EXPECT_EQ(get_bytes(kOut, 24), std::vector<uint8_t>(24, 0xEE));
    // A wider spread: columns 2 to 6, rows 1 to 8.
    write8(ctx, kImage + 1 * 10 + 4, 0);
    // Content is whatever differs from the background argument, so 0 counts. Left, top, right and
    // bottom each come from different pixels, and none of the three sits at the corner of the
    // bounds.
    write8(ctx, kImage + 8 * 10 + 2, 0);
    write8(ctx, kImage + 5 * 10 + 6, 0);
    EXPECT_EQ(call_cdecl(kContentBounds, args), 1u);
    // Little-endian left 2, top 1, width 8, height 8. Columns 2 to 6 are 5 wide, which aligning
    // rounds up to 8; rows 1 to 8 are 8 high.
    EXPECT_EQ(get_bytes(kOut, 16), (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
}

}  // namespace
}  // namespace recomp::test
