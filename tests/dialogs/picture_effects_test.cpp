// The picture builder's effect passes and glyph steps, over pixel buffers of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sporewake/dialogs/picture_effects.h"

namespace recomp::test {
namespace {

using sporewake::dialogs::PictureEffects;

// A picture drawn as rows of digits.
struct Picture {
    uint32_t width;
    std::vector<uint8_t> pixels;
    // The first row sets the width, so there must be at least one row, not empty, and the others
    // must be as long. Only digits can be drawn, since a value is the character less '0'.
    explicit Picture(std::initializer_list<std::string> rows) : width(static_cast<uint32_t>(rows.begin()->size())) {
        for (const std::string& row : rows)
            for (char c : row) pixels.push_back(static_cast<uint8_t>(c - '0'));
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < pixels.size(); i += width) {
            std::string row;
            for (size_t j = 0; j < width; ++j) row += static_cast<char>('0' + pixels[i + j]);
            out.push_back(row);
        }
        return out;
    }
};

// Takes the picture by value, so the shared kDot and the other originals stay as drawn and can be
// compared with the result.
std::vector<std::string> after(Picture p, const PictureEffects& e) {
    sporewake::dialogs::apply_effects(p.pixels, p.width, e);
    return p.rows();
}

const Picture kDot{"0000000", "0000000", "0000000", "0001000", "0000000", "0000000", "0000000"};

TEST(PictureEffects, OneOutlineRingTouchesTheFourSidesOnly) {
    EXPECT_EQ(after(kDot, {.outline = 1, .colour1 = 2}),
              (std::vector<std::string>{"0000000", "0000000", "0002000", "0021200", "0002000", "0000000", "0000000"}));
}

TEST(PictureEffects, ASecondRingTakesTheDiagonalsAndTwoStepsOut) {
    // The second ring follows the same four-side rule but treats the first ring as content. The
    // pixel diagonal to the dot touches two pixels of colour 2, so it takes colour 3 and the shape
    // becomes a diamond.
    EXPECT_EQ(after(kDot, {.outline = 1, .colour1 = 2, .colour2 = 3}),
              (std::vector<std::string>{"0000000", "0003000", "0032300", "0321230", "0032300", "0003000", "0000000"}));
}

TEST(PictureEffects, OutlinesNeedTheSwitchAndSkipAZeroColour) {
    EXPECT_EQ(after(kDot, {.outline = 0, .colour1 = 2}), kDot.rows());
    // With colour 0 the first ring is left out altogether, and the second then grows straight from
    // the ink, one step out.
    EXPECT_EQ(after(kDot, {.outline = 1, .colour1 = 0, .colour2 = 3}),
              after(kDot, {.outline = 1, .colour1 = 3}));
}

TEST(PictureEffects, CornerFillTakesTheInnerCornerOfAnL) {
    Picture l{"00000", "01000", "01000", "01110", "00000"};
    // The filled pixel has ink to its left and below it. The pixel to its right has ink below but
    // only the new 4 at its left and stays 0, so a fill does not set off another.
    EXPECT_EQ(after(l, {.colour1 = 9, .colour2 = 4, .corners = 1}),
              (std::vector<std::string>{"00000", "01000", "01400", "01110", "00000"}));
    // The fill uses colour 2, yet a zero colour 1 turns the whole pass off.
    EXPECT_EQ(after(l, {.colour1 = 0, .colour2 = 4, .corners = 1}), l.rows());
}

TEST(PictureEffects, TheEdgePassRaisesInk) {
    Picture dot{"00000", "00000", "00100", "00000", "00000"};
    // Colour 1 goes above the ink, colour 2 below it, and colour 3 to the other six neighbours.
    EXPECT_EQ(after(dot, {.colour1 = 5, .colour2 = 6, .colour3 = 7, .edge = 1}),
              (std::vector<std::string>{"00000", "07570", "07170", "07670", "00000"}));
}

TEST(PictureEffects, TheEdgePassSkipsNeighboursOutsideThePicture) {
    Picture corners{"0001", "0000", "1001"};
    // Pixel 3's up-right neighbour is pixel 0 (by index); its row above and the last row's row below are skipped.
    auto rows = after(corners, {.colour1 = 5, .colour2 = 6, .colour3 = 7, .edge = 1});
    // With width 4 the ink is at pixels 3, 8 and 11. Pixel 7 lies below 3 and above 11 and ends as
    // 5, so the colour for "above" wins there.
    EXPECT_EQ(rows, (std::vector<std::string>{"7071", "5775", "1771"}));
}

TEST(PictureEffects, ContentAtARowsEndCountsForTheNextRowsFirstPixel) {
    Picture wrap{"0000", "0001", "0000", "0000"};
    // Neighbours are found by index: the ink is pixel 7, so pixel 8, the first of the next row,
    // sees it as its left neighbour and takes the ring.
    EXPECT_EQ(after(wrap, {.outline = 1, .colour1 = 2}), (std::vector<std::string>{"0002", "0021", "2002", "0000"}));
}

TEST(PictureEffects, TheOutlineKeepsTheGamesBoundsNearThePicturesStart) {
    // Pixel 0 takes the ring from its right neighbour; pixel 5, under the ink, is not reached: a pixel looks up
    // only when its index is above W + 1.
    Picture p{"0100", "0000"};
    // W + 1 is 5 here, and pixel 5 is not above it. Pixel 2 gets its colour by looking left.
    EXPECT_EQ(after(p, {.outline = 1, .colour1 = 2}), (std::vector<std::string>{"2120", "0000"}));
}

TEST(GlyphSteps, InkIsEverythingButTheFirstPixelsValue) {
    Picture p{"7707", "7977"};
    sporewake::dialogs::ink_glyph(p.pixels);
    // The step writes 1 for values that differ, the 0 as well as the 9, and leaves the background
    // at 7 instead of clearing it.
    EXPECT_EQ(p.rows(), (std::vector<std::string>{"7717", "7177"}));
}

TEST(GlyphSteps, RowsReachTheBaselineAndTheRowsKeptBelow) {
    struct Case {
        // The height is 160 - top + below and the anchor 160 - top, so ink starting at row 159
        // makes a frame of a single row.
        int32_t top, below, height, anchor;
    } cases[] = {{150, 3, 13, 10}, {150, 0, 10, 10}, {159, 0, 1, 1}};
    for (const Case& c : cases) {
        auto r = sporewake::dialogs::glyph_rows(c.top, c.below);
        EXPECT_EQ(r.height, c.height) << c.top;
        EXPECT_EQ(r.anchor_y, c.anchor) << c.top;
    }
}

}  // namespace
}  // namespace recomp::test
