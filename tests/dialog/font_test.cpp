// The dialog's fonts: measuring, the glyph runs of a game font, and the drawing steps of both fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialog/dialog_fixtures.h"
#include "host/dialog/dialog_font.h"

namespace recomp {
namespace {

using test::block_glyph;
using test::sample_font;

// Checks how text is measured, converted and drawn in the two kinds of DialogFont: the built-in
// one, 8 pixels a character times its scale, and a game font with its own glyphs. The built-in
// fonts have a null GameFont pointer; a game font is built inside a test and must outlive the
// DialogFont that points at it. Drawing goes through push_text, which appends steps to the
// caller's list, so a test that uses the list again clears it first.
const DialogFont kBuiltIn1{false, 1.0f, nullptr};
const DialogFont kBuiltIn2{false, 2.0f, nullptr};

TEST(DialogFont, BuiltInWidthCountsCharacters) {
    EXPECT_EQ(measure_text(kBuiltIn1, "hello"), 40.0f);
    EXPECT_EQ(measure_text(kBuiltIn2, "hello"), 80.0f);
    EXPECT_EQ(measure_text(kBuiltIn1, "caf\u00e9"), 32.0f);
    EXPECT_EQ(measure_text(kBuiltIn1, ""), 0.0f);
    EXPECT_EQ(font_height(kBuiltIn1), 8.0f);
    EXPECT_EQ(font_height(kBuiltIn2), 16.0f);
}

// The built-in font shows é and a tab as question marks, while the codes for a game font keep é as
// 0xE9 and turn U+0100 and above into '?'.
TEST(DialogFont, DebugTextAndGameCodes) {
    EXPECT_EQ(to_debug_text("caf\u00e9 ~!"), "caf? ~!");
    EXPECT_EQ(to_debug_text("tab\there"), "tab?here");
    EXPECT_EQ(collect_text_chars("a\u00e9\u00ff\u0100\U0001F600"),
              (std::vector<uint8_t>{'a', 0xE9, 0xFF, '?', '?'}));
    // Broken UTF-8 never reads past the text: each bad sequence is one replacement character.
    EXPECT_EQ(to_debug_text(std::string_view("a\xC3", 2)), "a?");
    // E2 82 begins a sequence of three bytes, but x follows: the two bytes become one '?', x
    // survives, and the lone FF gives another '?'.
    EXPECT_EQ(to_debug_text("\xE2\x82x\xFF"), "?x?");
    EXPECT_EQ(decode_utf8("\xF0\x9F\x98\x80z"), std::u32string(U"\U0001F600z"));
    EXPECT_EQ(encode_utf8(U"a\u00e9\u20ac\U0001F600"), "a\u00e9\u20ac\U0001F600");
}

TEST(DialogFont, GameFontWidths) {
    GameFont font = sample_font();
    DialogFont game{true, 1.0f, &font};
    EXPECT_EQ(measure_text(game, "  "), 2.0f * (4 + 1));
    EXPECT_EQ(measure_text(game, "Ab"), (6 + 1) + (5 + 1));
    // Above U+00FF: the question mark's glyph.
    EXPECT_EQ(measure_text(game, "\u20ac"), 4.0f + 1);
    // Codes without a glyph take no room.
    EXPECT_EQ(measure_text(game, "1-2"), 0.0f);
    EXPECT_EQ(measure_text(game, ""), 0.0f);
    // The ascent is the largest of the glyphs, 9, and the descent the largest height minus ascent,
    // 11 - 9 = 2; together they make the font height of 11.
    FontMetrics m = game_font_metrics(font);
    EXPECT_EQ(m.ascent, 9);
    EXPECT_EQ(m.descent, 2);
    EXPECT_EQ(font_height(game), 11.0f);
    EXPECT_EQ(game_font_metrics(GameFont{}).ascent, 0);
    EXPECT_EQ(font_height(DialogFont{true, 1.0f, &font}), 11.0f);
}

TEST(DialogFont, GlyphRowBecomesRuns) {
    GameFont font;
    font.glyphs.resize(128);
    GameGlyph g;
    g.width = 5;
    g.height = 2;
    g.ascent = 3;
    g.x_offset = 1;
    g.pixels = {1, 1, 2, 0, 1, 0, 2, 2};  // second row shorter
    font.glyphs['x'] = g;
    font.spacing = 2;
    auto runs = layout_glyphs(font, "xx", 100, 50);
    struct Want {
        int x, y, n, c;
    };
    // The left edge is the pen minus x_offset, 100 - 1 = 99, and the top is the baseline minus the
    // ascent, 50 - 3 = 47. A run ends where the value changes; a 0 draws nothing but takes its
    // column. The pen then moves 5 + 2, so the second x repeats the runs 7 further right.
    const std::vector<Want> want = {{99, 47, 2, 1},  {101, 47, 1, 2}, {103, 47, 1, 1}, {100, 48, 2, 2},
                                    {106, 47, 2, 1}, {108, 47, 1, 2}, {110, 47, 1, 1}, {107, 48, 2, 2}};
    ASSERT_EQ(runs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(runs[i].x, want[i].x) << i;
        EXPECT_EQ(runs[i].y, want[i].y) << i;
        EXPECT_EQ(runs[i].length, want[i].n) << i;
        EXPECT_EQ(runs[i].colour_index, want[i].c) << i;
    }
}

TEST(DialogFont, ZeroWidthGlyphHasRowsOfOnePixel) {
    GameFont font;
    font.glyphs.resize(128);
    GameGlyph g;
    g.width = 0;
    g.height = 3;
    g.ascent = 3;
    g.pixels = {1, 2, 1};
    font.glyphs['i'] = g;
    font.space_width = 3;
    font.spacing = 2;
    auto runs = layout_glyphs(font, "i i", 0, 10);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].y, 7);
    EXPECT_EQ(runs[1].y, 8);
    EXPECT_EQ(runs[1].colour_index, 2);
    EXPECT_EQ(runs[2].y, 9);
    // The pen moved by the spacing only, then by space width + spacing.
    EXPECT_EQ(runs[3].x, 2 + 5);
    DialogFont game{true, 1.0f, &font};
    EXPECT_EQ(measure_text(game, "i"), 2.0f);
}

TEST(DialogFont, ExtremeGlyphValuesSaturate) {
    GameFont font;
    font.glyphs.resize(128);
    // Pen minus offset, baseline minus ascent and height minus ascent would all pass the top of
    // int32_t here. Signed overflow is undefined in C++, so each has to stop at the maximum.
    font.glyphs['a'] = block_glyph(2, 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min());
    auto runs = layout_glyphs(font, "a", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(runs[0].y, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(game_font_metrics(font).descent, std::numeric_limits<int32_t>::max());
}

// A plain cast of NaN or of a float out of range is undefined in C++; to_i32 gives 0 for NaN and
// the nearer limit for the others.
TEST(DialogFont, FloatToIntegerTowardZero) {
    EXPECT_EQ(to_i32(3.9f), 3);
    EXPECT_EQ(to_i32(-3.9f), -3);
    EXPECT_EQ(to_i32(std::nanf("")), 0);
    EXPECT_EQ(to_i32(1e20f), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(to_i32(-1e20f), std::numeric_limits<int32_t>::min());
}

TEST(DialogFont, BuiltInTextStep) {
    std::vector<DialogOp> ops;
    push_text(ops, kBuiltIn2, "Hi \u00e9", {1, 2, 3}, 100, 40);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, DialogOp::debug_text);
    // Positions of debug text are divided by the scale, which the step carries in w: 100 / 2 = 50
    // and 40 / 2 = 20.
    EXPECT_EQ(ops[0].x, 50.0f);
    EXPECT_EQ(ops[0].y, 20.0f);
    EXPECT_EQ(ops[0].w, 2.0f);
    EXPECT_EQ(ops[0].text, "Hi ?");
    EXPECT_EQ((std::array<int, 3>{ops[0].r, ops[0].g, ops[0].b}), (std::array<int, 3>{1, 2, 3}));
    ops.clear();
    push_text(ops, kBuiltIn1, "", {1, 2, 3}, 0, 0);
    EXPECT_TRUE(ops.empty());
}

TEST(DialogFont, BuiltInTextKeepsOnlyWhatReachesThePicture) {
    const std::string long_word(100000, 'w');
    std::vector<DialogOp> ops;
    push_text(ops, kBuiltIn1, long_word, {}, -20, 10);
    ASSERT_EQ(ops.size(), 1u);
    // Characters 2 to 82 cover x from -4 to 644.
    EXPECT_EQ(ops[0].x, -4.0f);
    EXPECT_EQ(ops[0].text.size(), 81u);
    ops.clear();
    // These texts just miss the picture: y 480 is below the last row, a top of -8 ends at 0, x 640
    // is past the right edge, and three characters from -24 end at 0. A NaN position draws nothing
    // either.
    push_text(ops, kBuiltIn1, long_word, {}, 10, 480);
    push_text(ops, kBuiltIn1, long_word, {}, 10, -8);
    push_text(ops, kBuiltIn1, long_word, {}, 640, 10);
    push_text(ops, kBuiltIn1, "abc", {}, -24, 10);
    push_text(ops, kBuiltIn1, "abc", {}, std::nanf(""), 10);
    EXPECT_TRUE(ops.empty());
}

TEST(DialogFont, GameTextStepsAreCutToThePicture) {
    GameFont font = sample_font({9, 8, 7});
    DialogFont game{true, 1.0f, &font};
    std::vector<DialogOp> ops;
    push_text(ops, game, "A", {9, 8, 7}, 10.7f, 20.2f);
    // One colour step, then 11 rows of 6 pixels; the baseline is 20 + 9, the glyph's top 9 above it.
    ASSERT_EQ(ops.size(), 12u);
    EXPECT_EQ(ops[0].kind, DialogOp::colour);
    EXPECT_EQ(ops[0].r, 9);
    EXPECT_EQ(ops[1].kind, DialogOp::fill);
    EXPECT_EQ(ops[1].x, 10.0f);
    EXPECT_EQ(ops[1].y, 20.0f);
    EXPECT_EQ(ops[1].w, 6.0f);
    EXPECT_EQ(ops[1].h, 1.0f);

    ops.clear();
    // Glyphs 11 high from y 475 keep rows 475 to 479, and the first A, from x -3, keeps 3 of its 6
    // pixels.
    push_text(ops, game, std::string(5000, 'A'), {}, -3, 475);
    for (const DialogOp& op : ops) {
        if (op.kind != DialogOp::fill) continue;
        EXPECT_GE(op.x, 0.0f);
        EXPECT_LE(op.x + op.w, 640.0f);
        EXPECT_GE(op.y, 0.0f);
        EXPECT_LT(op.y, 480.0f);
    }
    // The loop would also pass on an empty list, so this makes sure something was drawn.
    EXPECT_FALSE(ops.empty());
}

}  // namespace
}  // namespace recomp
