// The picture builder: frames from the list box's pictures or from a font's characters, trimmed, with their
// anchors, written as a sprite set that the set reader accepts; what a failed build gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "mods/sprite_set.h"
#include "support/game_fixture_picture_builder.h"

namespace recomp::test {
namespace {

using mods::SpriteSet;

const std::string kSetFile = "out\\set.spr", kRecordFile = "out\\set.rec";

TestPicture filled(int32_t width, int32_t height, uint8_t value) {
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), value)};
}
// Nothing is clipped here, so the rectangle must lie inside the picture. A column past the width
// would land in the next row, and a row past the height would write beyond the vector.
void paint(TestPicture& p, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t value) {
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t col = x; col < x + width; ++col) p.pixels[static_cast<size_t>(row * p.width + col)] = value;
}
// A frame's pixels as rows of digits (values above 9 as letters from 'a').
std::vector<std::string> rows_of(const mods::SpriteFrame& f) {
    std::vector<std::string> out;
    for (int32_t row = 0; row < f.record.height; ++row) {
        std::string r;
        for (int32_t col = 0; col < f.record.width; ++col) {
            uint8_t v = f.pixels[static_cast<size_t>(row * f.record.width + col)];
            // Value 20 becomes 'k', since 'a' + 20 - 10 is ten letters after 'a'. Letters last up
            // to value 35.
            r += static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
        }
        out.push_back(r);
    }
    return out;
}

class PictureBuilder : public PictureBuilderTest {
protected:
    // Reads and parses the file anew on each call, so it shows the state after the latest build.
    // It is empty when the reader refuses the bytes, which is why callers assert on it before
    // using a frame.
    std::optional<SpriteSet> set() const { return mods::read_sprite_set(file(kSetFile)); }
    // Everything a build takes is given back, and no slot was written past its pixels.
    void expect_all_given_back() {
        // The world keeps what is still held, so after a build, good or failed, each of these
        // containers must be empty. The overrun count adds up over the builds of one test.
        const BuilderWorld& w = builder_world();
        EXPECT_TRUE(w.slots.empty());
        EXPECT_TRUE(w.blocks.empty());
        EXPECT_FALSE(w.font_held);
        EXPECT_TRUE(w.handles.empty());
        EXPECT_EQ(w.overruns, 0u);
    }
    // Switches the source from the list box to the font. Both codes are included in the range, and
    // rows_below is how many rows under the baseline stay in each frame.
    BuilderParams glyphs(char first, char last, int32_t rows_below) {
        BuilderParams p;
        p.glyphs = 1;
        p.first_code = first;
        p.last_code = last;
        p.rows_below = rows_below;
        return p;
    }
};

TEST_F(PictureBuilder, TwoFramesMakeOneFileTheSetReaderAccepts) {
    TestPicture a = filled(10, 3, 0), b = filled(4, 4, 0);
    // The values run from 1 to 30 here and from 100 to 115 in the second picture, so a swapped,
    // shifted or shortened frame shows up in the pixel comparison.
    for (size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = static_cast<uint8_t>(1 + i);
    for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<uint8_t>(100 + i);
    builder_world().pictures = {{"a.bmp", a}, {"b.bmp", b}};
    put_list({"a.bmp", "b.bmp"});
    BuilderParams p;
    // Trimming has to be turned off, or the first pixel's value would be taken as the key and the
    // frames would no longer equal the pictures.
    p.trim = 0;
    ASSERT_EQ(build(p), 1u);

    std::vector<uint8_t> bytes = file(kSetFile);
    // A header of 20 bytes, two records of 36 and 30 + 16 pixels make 138. The pixels therefore
    // start at 20 + 72 = 92.
    EXPECT_EQ(bytes.size(), 138u);
    EXPECT_FALSE(has_file(kRecordFile)) << "the record file is deleted";
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->header.mark, 255u);
    EXPECT_EQ(s->header.frame_count, 2u);
    EXPECT_EQ(s->header.file_size, 138u);
    EXPECT_EQ(s->header.records_offset, 20u);
    EXPECT_EQ(s->header.pixels_offset, 92u);
    ASSERT_EQ(s->frames.size(), 2u);
    const struct {
        int32_t width, height;
        // The offset counts from the start of the pixel section and not from the start of the
        // file, so the second frame begins at 30, the size of the first.
        uint32_t pixel_offset, pixel_size;
        const TestPicture* picture;
    } expected[] = {{10, 3, 0, 30, &a}, {4, 4, 30, 16, &b}};
    for (int32_t n = 0; n < 2; ++n) {
        const mods::SpriteFrame& f = s->frames[static_cast<size_t>(n)];
        EXPECT_EQ(f.record.frame_kind, 2) << n;
        EXPECT_EQ(f.record.frame_index, n);
        EXPECT_EQ(f.record.width, expected[n].width);
        EXPECT_EQ(f.record.height, expected[n].height);
        EXPECT_EQ(f.record.pixel_offset, expected[n].pixel_offset);
        EXPECT_EQ(f.record.pixel_size, expected[n].pixel_size);
        EXPECT_EQ(f.pixels, expected[n].picture->pixels);
    }
    // Each frame shown in the preview's corner and stretched over the preview rectangle.
    ASSERT_EQ(builder_world().previews.size(), 2u);
    EXPECT_EQ(builder_world().previews[1][0], 100);
    // The captured corner is 16 pixels wide, so this is row 1, column 3. In the 4-wide second
    // picture that is pixel 4 + 3 = 7, with value 100 + 7.
    EXPECT_EQ(builder_world().previews[1][16 + 3], 107);
    std::vector<std::string> stretches = calls_of("StretchBlt");
    ASSERT_EQ(stretches.size(), 2u);
    // The arguments are logged in hexadecimal: the target is 200 by 100 (c8 by 64), and the source
    // is the first picture's own 10 by 3 (a by 3).
    EXPECT_EQ(stretches[0], "StretchBlt 7e5d0000 0 0 c8 64 7e5e0000 0 0 a 3 cc0020");
    expect_all_given_back();
}

TEST_F(PictureBuilder, TheSourcesEndAtAFolderEntryOrTheListsEnd) {
    builder_world().pictures = {{"a.bmp", filled(2, 2, 5)}, {"b.bmp", filled(3, 1, 6)}, {"c.bmp", filled(1, 1, 7)}};
    const struct {
        // A bracketed name or ".." stops the list even with a good picture after it, so c.bmp must
        // not become a frame in the first two cases.
        std::vector<std::string> entries;
        uint32_t frames;
    } cases[] = {{{"a.bmp", "b.bmp", "[sub]", "c.bmp"}, 2},
                 {{"a.bmp", "b.bmp", "..", "c.bmp"}, 2},
                 {{"a.bmp", "b.bmp", "c.bmp"}, 3},
                 {{"a.bmp"}, 1}};
    for (const auto& c : cases) {
        put_list(c.entries);
        // Drops the calls of the case before, or the header reads counted below would add up over
        // the cases.
        take_calls();
        BuilderParams p;
        p.trim = 0;
        ASSERT_EQ(build(p), 1u) << c.entries.size();
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->frames.size(), c.frames);
        for (uint32_t n = 0; n < c.frames; ++n) EXPECT_EQ(s->frames[n].record.frame_index, static_cast<int32_t>(n));
        // One header read per frame shows that the entries after the folder are not even opened.
        EXPECT_EQ(calls_of("bmp_read_header").size(), c.frames);
    }
    expect_all_given_back();
}

TEST_F(PictureBuilder, AnEmptyListOrAFolderFirstFailsBeforeAnyFrame) {
    for (const std::vector<std::string>& entries :
         {std::vector<std::string>{}, std::vector<std::string>{"[sub]", "a.bmp"}, std::vector<std::string>{".x"}}) {
        // The third list holds ".x": a leading dot is enough to count as a folder entry. With no
        // picture ahead of it the build fails with 0, where a folder after a picture merely ends
        // the list.
        put_list(entries);
        take_calls();
        EXPECT_EQ(build(BuilderParams{}), 0u);
        EXPECT_TRUE(calls_of("bmp_read_header").empty());
        expect_all_given_back();
    }
}

TEST_F(PictureBuilder, AnUnreadablePictureEndsTheBuildWithTheFramesMadeSoFar) {
    builder_world().pictures = {{"a.bmp", filled(2, 2, 5)}};
    BuilderParams p;
    p.trim = 0;
    // A missing picture ends the list instead of failing the build, so the result is still 1 and
    // the set holds the frame made before it.
    put_list({"a.bmp", "missing.bmp"});
    ASSERT_EQ(build(p), 1u);
    ASSERT_TRUE(set());
    EXPECT_EQ(set()->frames.size(), 1u);
    // One header, one record and the four pixels of the 2 by 2 picture.
    EXPECT_EQ(file(kSetFile).size(), 20u + 36u + 4u);

    // With the missing picture first, a.bmp is never reached, and the result is a valid set of no
    // frames.
    put_list({"missing.bmp", "a.bmp"});
    ASSERT_EQ(build(p), 1u);
    EXPECT_EQ(file(kSetFile).size(), 20u) << "the shorter set leaves none of the old bytes";
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->header.frame_count, 0u);
    // Without records the pixel section starts right after the 20 header bytes.
    EXPECT_EQ(s->header.pixels_offset, 20u);
    expect_all_given_back();
}

TEST_F(PictureBuilder, TrimmingCutsToTheContentAndMakesTheKeyTransparent) {
    // 8 x 6 of 20 with a 2 x 3 block of 9 at (3, 2) and a 1 at (4, 3).
    TestPicture picture = filled(8, 6, 20);
    paint(picture, 3, 2, 2, 3, 9);
    paint(picture, 4, 3, 1, 1, 1);
    builder_world().pictures = {{"a.bmp", picture}};
    put_list({"a.bmp"});
    const struct {
        // -1 asks for the value of the picture's first pixel. Other values are cut to their low
        // byte: 0x114 is 276, and its low byte is 0x14, or 20.
        int32_t key;
        // The anchor is the reference point less the cut: with the content starting at column 3
        // and row 2, the reference (10, 10) gives (7, 8). With key 9 the border itself is content,
        // nothing is cut and the anchor stays (10, 10).
        int32_t width, height, anchor_x, anchor_y;
        // Pixels equal to the key become 0 inside the frame as well. With key 9 the block turns to
        // zeros and its 1 remains, while the surrounding 20s print as 'k'.
        std::vector<std::string> rows;
    } cases[] = {{-1, 2, 3, 7, 8, {"99", "91", "99"}},   // the first pixel's value
                 {0x114, 2, 3, 7, 8, {"99", "91", "99"}},  // its low byte, 20
                 {9, 8, 6, 10, 10, {"kkkkkkkk", "kkkkkkkk", "kkk00kkk", "kkk01kkk", "kkk00kkk", "kkkkkkkk"}}};
    for (const auto& c : cases) {
        BuilderParams p;
        p.key = c.key;
        // A reference other than zero makes the effect of the cut visible in both anchors.
        p.reference_x = 10;
        p.reference_y = 10;
        ASSERT_EQ(build(p), 1u) << c.key;
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->frames.size(), 1u);
        const mods::SpriteFrame& f = s->frames[0];
        EXPECT_EQ(f.record.width, c.width) << c.key;
        EXPECT_EQ(f.record.height, c.height) << c.key;
        EXPECT_EQ(f.record.anchor_x, c.anchor_x) << c.key;
        EXPECT_EQ(f.record.anchor_y, c.anchor_y) << c.key;
        EXPECT_EQ(rows_of(f), c.rows) << c.key;
    }
}

TEST_F(PictureBuilder, TheRoundFlagWidensAFrameWithTheColumnsToItsRight) {
    // Content 5 columns wide from column 2 of a 12-wide picture; to its right the picture goes on with the key.
    TestPicture picture = filled(12, 2, 0);
    // One value per column shows that the content keeps its place at the left when the frame
    // grows.
    for (int32_t i = 0; i < 5; ++i) paint(picture, 2 + i, 0, 1, 2, static_cast<uint8_t>(1 + i));
    builder_world().pictures = {{"a.bmp", picture}};
    put_list({"a.bmp"});
    const struct {
        // Rounding takes the width from 5 to 8 by copying three more columns of the picture, 7 to
        // 9, which hold the key and so come out as 0.
        uint32_t round;
        int32_t width;
        std::vector<std::string> rows;
    } cases[] = {{0, 5, {"12345", "12345"}}, {1, 8, {"12345000", "12345000"}}};
    for (const auto& c : cases) {
        BuilderParams p;
        p.round = c.round;
        ASSERT_EQ(build(p), 1u);
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->frames[0].record.width, c.width) << c.round;
        EXPECT_EQ(rows_of(s->frames[0]), c.rows) << c.round;
    }
    expect_all_given_back();
}

TEST_F(PictureBuilder, ARoundedRowPastThePicturesEndReadsNothingBeyondIt) {
    // 6 x 2 with content in columns 1 to 5 of both rows: rounded to 8, each row takes two further bytes, from the
    // next row for the first and from nothing (transparent) for the last.
    TestPicture picture = filled(6, 2, 0);
    // The content touches the right edge, so a widened row has no columns of its own left to take.
    paint(picture, 1, 0, 5, 2, 4);
    builder_world().pictures = {{"a.bmp", picture}};
    put_list({"a.bmp"});
    BuilderParams p;
    p.round = 1;
    p.key = 0;
    ASSERT_EQ(build(p), 1u);
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames[0].record.width, 8);
    // In the 12-byte picture the first row copies bytes 1 to 8: five 4s, the 0 that starts the
    // second row, then two of its 4s. The second row wants bytes 7 to 14, and the three from 12 on
    // do not exist and read as 0.
    EXPECT_EQ(rows_of(s->frames[0]), (std::vector<std::string>{"44444044", "44444000"}));
    expect_all_given_back();
}

TEST_F(PictureBuilder, AllKeyGivesTheEmptyFiveByFiveFrame) {
    // Size 2 is smaller than the 5 by 5 frame, so the frame cannot be a cut from the picture: its
    // 25 zeros are made up.
    for (int32_t size : {8, 2}) {
        builder_world().pictures = {{"a.bmp", filled(size, size, 6)}};
        put_list({"a.bmp"});
        // The default parameters trim and take the key from the first pixel, so a picture of one
        // value has no content at all.
        ASSERT_EQ(build(BuilderParams{}), 1u);
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        const mods::SpriteFrame& f = s->frames[0];
        EXPECT_EQ(f.record.width, 5);
        EXPECT_EQ(f.record.height, 5);
        EXPECT_EQ(f.record.anchor_x, 3);
        EXPECT_EQ(f.record.anchor_y, 3);
        EXPECT_EQ(f.pixels, std::vector<uint8_t>(25, 0)) << size;
    }
    expect_all_given_back();
}

TEST_F(PictureBuilder, GlyphFramesReachTheRowsKeptBelowTheBaseline) {
    const struct {
        // Ink is a rectangle of rows and columns on the drawing surface, its bottom row and right
        // column excluded: 320 to 326 is 6 columns.
        TestInk ink;
        int32_t rows_below;
        // The baseline is row 160. The anchor is 160 less the ink's top row, and the height adds
        // the rows kept below: ink from 150 with three rows gives 10 and 13, ink from 140 gives 20
        // and 23.
        int32_t width, height, anchor_y;
    } cases[] = {{{150, 160, 320, 326}, 3, 6, 13, 10},   // ink from row 150, three rows kept below
                 {{150, 160, 320, 326}, 0, 6, 10, 10},   // down to row 159: the anchor is the height
                 {{140, 170, 321, 324}, 3, 3, 23, 20}};  // ink lower than the rows kept is cut off
    for (const auto& c : cases) {
        builder_world().inks = {{'A', c.ink}};
        ASSERT_EQ(build(glyphs('A', 'A', c.rows_below)), 1u);
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->frames.size(), 1u);
        const mods::SpriteFrame& f = s->frames[0];
        EXPECT_EQ(f.record.width, c.width) << c.ink.top << " " << c.rows_below;
        EXPECT_EQ(f.record.height, c.height);
        EXPECT_EQ(f.record.anchor_x, 0);
        EXPECT_EQ(f.record.anchor_y, c.anchor_y);
        // Ink reaches at most the last row kept. In the third case it runs to row 170 but is cut
        // at 163, leaving 163 - 140 = 23 inked rows; in the first it stops at 160, and the three
        // rows below are 0.
        int32_t ink_rows = std::min(c.ink.bottom, 160 + c.rows_below) - c.ink.top;
        for (int32_t row = 0; row < f.record.height; ++row)
            EXPECT_EQ(rows_of(f)[static_cast<size_t>(row)], std::string(static_cast<size_t>(c.width),
                                                                         row < ink_rows ? '1' : '0'))
                << row;
    }
    // Each of the three builds draws its character once, and the list is not cleared between them.
    EXPECT_EQ(builder_world().drawn, (std::vector<std::string>{"A", "A", "A"}));
    expect_all_given_back();
}

TEST_F(PictureBuilder, GlyphDrawingAndPreviewPalette) {
    builder_world().inks = {{'A', {150, 160, 320, 322}}};
    BuilderParams p = glyphs('A', 'A', 0);
    p.bold = 1;
    p.italic = 1;
    p.font_height = 24;
    ASSERT_EQ(build(p), 1u);
    std::vector<std::string> font = calls_of("font_slot_create");
    ASSERT_EQ(font.size(), 1u);
    // In hexadecimal, 18 is the height of 24, 2bc is the weight 700 for bold, and the 1 after it
    // is the italic switch.
    EXPECT_NE(font[0].find(" 18 0 2bc 1 0 0 "), std::string::npos) << font[0];
    std::vector<std::string> text_out = calls_of("font_slot_text_out");
    ASSERT_EQ(text_out.size(), 1u);
    EXPECT_TRUE(text_out[0].starts_with("font_slot_text_out 3 7e5e0001 ")) << text_out[0];
    // The character is drawn at column 320 (140) and row 160 (a0), the baseline row from which
    // frame heights and anchors are counted.
    EXPECT_TRUE(text_out[0].ends_with(" 140 a0")) << text_out[0];
    EXPECT_EQ(calls_of("SetTextColor"), (std::vector<std::string>{"SetTextColor 7e5e0001 ffffff"}));
    EXPECT_EQ(calls_of("SetBkColor"), (std::vector<std::string>{"SetBkColor 7e5e0001 0"}));
    EXPECT_EQ(calls_of("SetBkMode"), (std::vector<std::string>{"SetBkMode 7e5e0001 1"}));
    EXPECT_EQ(calls_of("SetTextAlign"), (std::vector<std::string>{"SetTextAlign 7e5e0001 18"}));
    ASSERT_EQ(builder_world().palettes.size(), 1u);
    const std::vector<uint32_t>& palette = builder_world().palettes[0];
    EXPECT_EQ(palette[0], 0u);
    // The first five entries after 0 are strong colours, so that low pixel values such as ink and
    // effect colours can be told apart in the preview. Higher entries are greys of their own
    // index.
    EXPECT_EQ(std::vector<uint32_t>(palette.begin() + 1, palette.begin() + 6),
              (std::vector<uint32_t>{0x0000ff, 0x00ff00, 0xff0000, 0xff00ff, 0xffff00}));
    EXPECT_EQ(palette[7], 0x070707u);
    EXPECT_EQ(palette[254], 0xfefefeu);
    // The last entry breaks the grey run: it is 0 and not 0xffffff.
    EXPECT_EQ(palette[255], 0u);
    // Characters have no bitmap file, so no palette is loaded from one.
    EXPECT_TRUE(calls_of("bmp_load_palette").empty());
    expect_all_given_back();
}

TEST_F(PictureBuilder, ASpaceGivesTheEmptyFrame) {
    builder_world().inks = {{'A', {150, 160, 320, 326}}};
    // No ink is staged for the space, so the drawn surface is blank. The three rows kept below do
    // not enlarge the frame: it is the same 5 by 5 one that an all-key picture gives.
    ASSERT_EQ(build(glyphs(' ', ' ', 3)), 1u);
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    const mods::SpriteFrame& f = s->frames[0];
    EXPECT_EQ(f.record.width, 5);
    EXPECT_EQ(f.record.height, 5);
    EXPECT_EQ(f.record.anchor_x, 3);
    EXPECT_EQ(f.record.anchor_y, 3);
    EXPECT_EQ(f.pixels, std::vector<uint8_t>(25, 0));
    expect_all_given_back();
}

TEST_F(PictureBuilder, OneFramePerCharacterCode) {
    builder_world().inks = {{'A', {150, 160, 320, 322}}, {'B', {150, 160, 320, 323}}, {'C', {150, 160, 320, 324}}};
    const struct {
        char first, last;
        // Codes from 'C' down to 'A' still draw the first character, so a glyph build never has an
        // empty range.
        std::vector<std::string> drawn;
    } cases[] = {{'A', 'C', {"A", "B", "C"}}, {'B', 'B', {"B"}}, {'C', 'A', {"C"}}};  // a last code below: one
    for (const auto& c : cases) {
        builder_world().drawn.clear();
        ASSERT_EQ(build(glyphs(c.first, c.last, 0)), 1u);
        EXPECT_EQ(builder_world().drawn, c.drawn);
        std::optional<SpriteSet> s = set();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->frames.size(), c.drawn.size());
        for (size_t n = 0; n < c.drawn.size(); ++n) {
            EXPECT_EQ(s->frames[n].record.frame_index, static_cast<int32_t>(n));
            // The staged inks are 2, 3 and 4 columns wide for A, B and C, so the width tells which
            // character a frame came from.
            EXPECT_EQ(s->frames[n].record.width, 2 + (c.drawn[n][0] - 'A'));
        }
    }
    expect_all_given_back();
}

TEST_F(PictureBuilder, AGlyphBelowTheRowsKeptCopiesNoRows) {
    // A has ink, but from row 170 down, below the baseline at 160 with no rows kept. Its height
    // would be 160 - 170, below zero, and is held at 0. That differs from a blank character, which
    // gets the 5 by 5 frame.
    builder_world().inks = {{'A', {170, 175, 320, 322}}, {'B', {150, 160, 320, 322}}};
    ASSERT_EQ(build(glyphs('A', 'B', 0)), 1u);
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->frames.size(), 2u);
    EXPECT_EQ(s->frames[0].record.height, 0);
    EXPECT_EQ(s->frames[0].record.pixel_size, 0u);
    // The first frame adds no pixels, so both frames have offset 0 and the reader still has to
    // accept the set.
    EXPECT_EQ(s->frames[1].record.pixel_offset, 0u);
    EXPECT_EQ(s->frames[1].record.height, 10);
    EXPECT_EQ(calls_of("tracked_alloc").size(), 1u) << "no block for the empty frame";
    expect_all_given_back();
}

TEST_F(PictureBuilder, TheEffectsRunBeforeTrimming) {
    builder_world().inks = {{'A', {150, 152, 320, 322}}};
    BuilderParams p = glyphs('A', 'A', 0);
    p.outline = 1;
    p.colour1 = 2;
    ASSERT_EQ(build(p), 1u);
    std::optional<SpriteSet> s = set();
    ASSERT_TRUE(s);
    const mods::SpriteFrame& f = s->frames[0];
    // The ink is 2 by 2. The ring adds a column on either side and rows 149 and 152, so trimming
    // first would have given width 2 and anchor 10 instead of 4 and 160 - 149 = 11.
    EXPECT_EQ(f.record.width, 4);
    EXPECT_EQ(f.record.anchor_y, 11) << "the ring's top row is row 149";
    EXPECT_EQ(rows_of(f)[0], "0220");
    EXPECT_EQ(rows_of(f)[1], "2112");
    EXPECT_EQ(rows_of(f)[3], "0220");
    // Row 4 of the frame is row 153, below the ring, and rows down to the baseline stay in the
    // frame although they are blank.
    EXPECT_EQ(rows_of(f)[4], "0000");
}

TEST_F(PictureBuilder, AFailedBuildGivesBackWhatItTook) {
    builder_world().pictures = {{"a.bmp", filled(3, 3, 5)}, {"b.bmp", filled(2, 2, 6)}};
    builder_world().inks = {{'A', {150, 160, 320, 322}}};
    const struct {
        bool glyph_mode;
        const char* neighbour;
        // The number of the call to fail, counted from 1 in each build. The first gdi_slot_create
        // is the preview's and the second the first picture's, so failing the third stops the
        // build with one frame already made.
        unsigned call;
    } cases[] = {{false, "gdi_slot_create", 1},  {false, "gdi_slot_create", 3},   {false, "file_open_write", 1},
                 {false, "file_open_write", 2},  {false, "file_write", 1},        {false, "file_write", 2},
                 {false, "file_write", 3},       {false, "bmp_load_pixels", 2},   {false, "tracked_alloc", 2},
                 {false, "gdi_slot_free", 1},    {false, "file_join", 1},         {false, "file_write", 6},
                 {true, "font_slot_create", 1},  {true, "gdi_slot_create", 2},    {true, "font_slot_text_out", 2},
                 {true, "tracked_alloc", 1}};
    for (const auto& c : cases) {
        builder_world().fail_at = {{c.neighbour, c.call}};
        // The counters run on over builds, so without this a case would fail at a wrong call or
        // not at all.
        builder_world().counts.clear();
        put_list({"a.bmp", "b.bmp"});
        // The range 'A' to 'B' gives two characters, which the case failing the second
        // font_slot_text_out needs.
        BuilderParams p = c.glyph_mode ? glyphs('A', 'B', 0) : BuilderParams{};
        EXPECT_EQ(build(p), 0u) << c.neighbour << " " << c.call;
        // The check sits in a helper, so its failures need the trace to tell which case they
        // belong to.
        SCOPED_TRACE(std::string(c.neighbour) + " " + std::to_string(c.call));
        expect_all_given_back();
    }
}

TEST_F(PictureBuilder, AFailedBuildKeepsWhatItWrote) {
    builder_world().pictures = {{"a.bmp", filled(3, 3, 5)}};
    put_list({"a.bmp"});
    // The writes before it are the header and the frame's pixels, which is why both files hold
    // something when the build stops.
    builder_world().fail_at = {{"file_write", 3}};  // the first frame's record
    BuilderParams p;
    p.trim = 0;
    EXPECT_EQ(build(p), 0u);
    std::vector<uint8_t> record = file(kRecordFile);
    ASSERT_EQ(record.size(), 20u) << "the provisional header";
    EXPECT_EQ(record[0], 255);
    // The mark is in place from the start, while this byte is still 0.
    EXPECT_EQ(record[4], 0);
    // The files are left on disk and not joined: the .spr file has just the nine pixels of the 3
    // by 3 picture and is no readable set.
    EXPECT_EQ(file(kSetFile), std::vector<uint8_t>(9, 5)) << "the pixels, without header";
}

TEST_F(PictureBuilder, AFontThatCannotBeDeletedIsOnlyReported) {
    builder_world().inks = {{'A', {150, 160, 320, 322}}};
    builder_world().fail_at = {{"font_slot_delete", 1}};
    // By the time the font is deleted the set is finished, so this failure leaves the result at 1,
    // unlike a failing gdi_slot_free. The delete is not tried a second time.
    EXPECT_EQ(build(glyphs('A', 'A', 0)), 1u);
    ASSERT_TRUE(set());
    EXPECT_EQ(calls_of("font_slot_delete").size(), 1u);
}

TEST_F(PictureBuilder, PicturesNoSlotCanHoldAreRefused) {
    for (int32_t height : {0, -3}) {
        // The picture can be found but has no usable height. That fails the build with 0, whereas
        // a picture that cannot be found ends it with 1.
        builder_world().pictures = {{"a.bmp", {4, height, {}}}};
        put_list({"a.bmp"});
        take_calls();
        EXPECT_EQ(build(BuilderParams{}), 0u) << height;
        // The refusal comes before a slot is asked for, so no zero or negative size gets that far.
        EXPECT_EQ(calls_of("gdi_slot_create").size(), 1u) << "only the preview's";
        expect_all_given_back();
    }
}

TEST_F(PictureBuilder, ALargePictureIsClippedToThePreview) {
    // Larger than the preview's slot in both directions, so an unclipped copy would be counted
    // among the overruns.
    TestPicture picture = filled(700, 500, 3);
    builder_world().pictures = {{"a.bmp", picture}};
    put_list({"a.bmp"});
    BuilderParams p;
    p.trim = 0;
    ASSERT_EQ(build(p), 1u);
    EXPECT_EQ(builder_world().previews.at(0)[0], 3);
    // Clipping concerns the preview alone: the file still receives all 350000 pixels.
    EXPECT_EQ(file(kSetFile).size(), 20u + 36u + 700u * 500u);
    expect_all_given_back();
}

TEST_F(PictureBuilder, ABasePathTooLongForItsNamesIsRefused) {
    builder_world().pictures = {{"a.bmp", filled(2, 2, 5)}};
    put_list({"a.bmp"});
    BuilderParams p;
    p.base_path = std::string(260, 'x');
    EXPECT_EQ(build(p), 0u);
    // The length is checked before either file is opened, so a refusal leaves nothing behind.
    EXPECT_TRUE(builder_world().files.empty());
    // The longest base path accepted. With its extension the file name is 263 characters long.
    p.base_path = std::string(259, 'x');
    EXPECT_EQ(build(p), 1u);
    EXPECT_TRUE(has_file(p.base_path + ".spr"));
    expect_all_given_back();
}

}  // namespace
}  // namespace recomp::test
