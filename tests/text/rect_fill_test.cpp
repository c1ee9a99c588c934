// Rectangle tint, darken and outline over a 16-bit buffer.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kTint = 0x43f2b0, kDarken = 0x43f430, kOutline = 0x43f4c0;
// A row is 64 bytes, which at two bytes a pixel makes 32 pixels.
constexpr uint32_t kBuffer = 0x2F000000, kPitch = 64, kFormat = 0x512aa0;

class RectFill : public TextTest {
protected:
    RectFill() {
        stand_in<0x461e90>(1, 2);  // two bytes per pixel
        fill(0xffff);
    }
    void fill(uint16_t value) {
        for (uint32_t i = 0; i < 32 * kPitch / 2; ++i) write16(ctx, kBuffer + 2 * i, value);
    }
    uint16_t pixel(uint32_t x, uint32_t y) { return read16(ctx, kBuffer + y * kPitch + 2 * x); }
    // Scans the full 32 by 32 area, so a count equal to a rectangle's own pixels also shows that
    // nothing outside it got that value.
    uint32_t count(uint16_t value) {
        uint32_t n = 0;
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < kPitch / 2; ++x) n += pixel(x, y) == value;
        return n;
    }
};

TEST_F(RectFill, TintKeepsTheBitsOfTheLettersColour) {
    struct Case {
        uint32_t format, colour;
        uint16_t white, result;
    };
    // On a white buffer the result is the kept mask itself: 'G' leaves 0x07e0 in format 1 and
    // 0x03e0 in format 2. A value that is none of the colour letters, such as 0x0320 or 'A'
    // (0x41), serves as the mask directly.
    for (Case c : {Case{1, 'G', 0xffff, 0x07e0}, Case{2, 'G', 0x7fff, 0x03e0}, Case{1, 'R', 0xffff, 0xf800},
                   Case{1, 'B', 0xffff, 0x001f}, Case{2, 'R', 0x7fff, 0x7c00}, Case{1, 0x0320, 0xffff, 0x0320},
                   Case{1, 'A', 0xffff, 'A'}}) {
        put32(kFormat, c.format);
        fill(c.white);
        call_cdecl(kTint, {kBuffer, kPitch, 2, 3, 4, 5, c.colour});
        // The rectangle starts at (2, 3) and is 4 by 5, so (2, 3) and (5, 7) are its corners, (6,
        // 7) and (5, 8) lie just outside, and 20 pixels change.
        EXPECT_EQ(pixel(2, 3), c.result) << c.colour;
        EXPECT_EQ(pixel(5, 7), c.result);
        EXPECT_EQ(pixel(6, 7), c.white);
        EXPECT_EQ(pixel(5, 8), c.white);
        EXPECT_EQ(count(c.result), 20u);
    }
}

TEST_F(RectFill, DarkenHalvesEveryChannel) {
    struct Case {
        uint32_t format;
        uint16_t before, after;
    };
    // 0x0841 holds red 1, green 2 and blue 1. Halving gives 0, 1 and 0, which is 0x0020: the low
    // bit of one channel must not slide into the next.
    for (Case c : {Case{1, 0xffff, 0x7bef}, Case{1, 0x0841, 0x0020}, Case{2, 0x7fff, 0x3def}}) {
        put32(kFormat, c.format);
        fill(c.before);
        call_cdecl(kDarken, {kBuffer, kPitch, 0, 0, 3, 2});
        EXPECT_EQ(pixel(2, 1), c.after);
        EXPECT_EQ(count(c.after), 6u);
    }
}

TEST_F(RectFill, EmptyRectanglesDrawNothing) {
    put32(kFormat, 1);
    // The negative sizes reach the routines as large unsigned words, -1 as 0xFFFFFFFF, so they
    // draw nothing only if read as signed.
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 3}, std::pair{3, -20}}) {
        call_cdecl(kTint, {kBuffer, kPitch, 1, 1, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 'G'});
        call_cdecl(kDarken, {kBuffer, kPitch, 1, 1, static_cast<uint32_t>(w), static_cast<uint32_t>(h)});
    }
    EXPECT_EQ(count(0xffff), 32u * kPitch / 2);
}

TEST_F(RectFill, OutlineDrawsTwoRowsAndTwoColumns) {
    fill(0);
    call_cdecl(kOutline, {kBuffer, kPitch, 3, 4, 4, 2, 0x1234});
    // The far edges lie at x + width and y + height, here 7 and 6, so the outline spans 5 by 3
    // pixels and its border has 12.
    EXPECT_EQ(count(0x1234), 12u);
    for (uint32_t x = 3; x <= 6; ++x) {
        EXPECT_EQ(pixel(x, 4), 0x1234);
        EXPECT_EQ(pixel(x, 6), 0x1234);
    }
    for (uint32_t y = 4; y <= 6; ++y) {
        EXPECT_EQ(pixel(3, y), 0x1234);
        EXPECT_EQ(pixel(7, y), 0x1234);
    }
    fill(0);
    call_cdecl(kOutline, {kBuffer, kPitch, 3, 4, 0, 2, 0x1234});  // width 0: one column
    EXPECT_EQ(count(0x1234), 3u);
}

TEST_F(RectFill, AnotherPixelFormatIsReported) {
    put32(kFormat, 0);
    EXPECT_EQ(reports_of([&] { call_cdecl(kTint, {kBuffer, kPitch, 0, 0, 1, 1, 'G'}); }),
              (std::vector<uint32_t>{1216}));
    // The report does not stop the tint: with format 0 the letter's code is used as the mask.
    EXPECT_EQ(pixel(0, 0), 'G');
    EXPECT_EQ(reports_of([&] { call_cdecl(kDarken, {kBuffer, kPitch, 0, 0, 1, 1}); }),
              (std::vector<uint32_t>{1298}));
}

}  // namespace
}  // namespace recomp::test
