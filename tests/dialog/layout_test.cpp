// Where the dialog's parts go, and what one frame draws: the built-in look, game fonts on a plain panel, and the
// game's dialog picture. Every drawing step stays inside the 640 x 480 picture, whatever the texts.
#include <gtest/gtest.h>

#include <string>

#include "dialog/dialog_fixtures.h"
#include "host/dialog/dialog_draw.h"
#include "host/dialog/dialog_layout.h"

namespace recomp {
namespace {

using test::sample_style;

// Checks the geometry that layout_dialog computes and the steps that dialog_draw_ops makes from
// it, for three looks: no style, a style with fonts, and a style with a picture. The layout comes
// first and is then passed to the drawing together with the labels, the selected button and the
// style it was made from. Helpers replay the list of steps, because a fill has no colour of its
// own but takes the one set before it. The last tests use texts far too long for the picture and
// mainly check bounds.
std::string word(char c, size_t n) { return std::string(n, c); }

void expect_rect(const DialogRect& r, float x, float y, float w, float h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
}

TEST(DialogLayout, BuiltInThreeLines) {
    const std::string text = word('a', 50) + " " + word('b', 50) + "\n" + word('c', 50);
    // The a and b words with their space are 101 characters, 808 wide, far more than fits in the
    // panel, so each word gets its own line. The newline counts as a blank between words.
    DialogLayout l = layout_dialog("Give up?", text, nullptr);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_FALSE(l.picture);
    // From the top: margin 20, title 16, gap 20, three lines of 12, gap 20, buttons 32, margin 20,
    // which makes 164. Centred, the panel starts at (480 - 164) / 2 = 158.
    expect_rect(l.panel, 90, 158, 460, 164);
    EXPECT_EQ(l.title, "Give up?");
    EXPECT_EQ(l.title_x, 320 - 64);
    EXPECT_EQ(l.title_y, 178);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(l.lines[i].x, 110);
        EXPECT_EQ(l.lines[i].y, 214 + 12 * float(i));
    }
    EXPECT_EQ(l.lines[1].text, word('b', 50));
    expect_rect(l.first_button, 140, 270, 160, 32);
    expect_rect(l.second_button, 340, 270, 160, 32);
}

TEST(DialogLayout, WrapsGreedilyAtTheWrapWidth) {
    const DialogFont text_font{false, 1.0f, nullptr};
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // At 8 pixels a character, 420 holds 52 characters. A run of spaces, tabs and newlines becomes
    // one space and vanishes at either end. A word wider than the limit is not broken; it gets its
    // own line, with no empty line before it.
    const std::vector<Case> cases = {
        {word('a', 26) + " " + word('b', 25), {word('a', 26) + " " + word('b', 25)}},  // 416 wide
        {word('a', 26) + " " + word('b', 26), {word('a', 26), word('b', 26)}},        // 424 would not fit
        {"  one \n\t two  ", {"one two"}},
        {"", {}},
        {" \n\t ", {}},
        {"hi " + word('x', 100) + " there", {"hi", word('x', 100), "there"}},
        {word('x', 60), {word('x', 60)}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_text(text_font, c.text, 420.0f), c.lines) << c.text;
}

TEST(DialogLayout, EmptyTextHasNoLines) {
    DialogLayout l = layout_dialog("", "", nullptr);
    EXPECT_TRUE(l.lines.empty());
    // The title's row and both gaps stay even when the texts are empty: 20 + 16 + 20 + 20 + 32 +
    // 20 = 128, which is centred at 176.
    expect_rect(l.panel, 90, 176, 460, 128);
    EXPECT_EQ(l.first_button.y, 176 + 20 + 16 + 20 + 20);
    EXPECT_EQ(l.title_x, 320);
}

TEST(DialogLayout, LongTitleStaysRightOfTheMargin) {
    DialogLayout l = layout_dialog(word('T', 40), "x", nullptr);
    // At scale 2 the title is 40 x 16 = 640 wide and would start at 0 if centred; it is held at
    // the panel's left edge plus the margin, 90 + 20.
    EXPECT_EQ(l.title_x, 110);
}

TEST(DialogLayout, WideWordOverflowsThePanel) {
    DialogLayout l = layout_dialog("t", "a " + word('w', 70) + " b", nullptr);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1].text, word('w', 70));
    // The line starts at 110 and is 560 wide, so it ends at 670, past the panel's right edge at
    // 550.
    EXPECT_GT(l.lines[1].x + 8 * 70, l.panel.x + l.panel.w);
}

TEST(DialogLayout, GameFontsOnAPlainPanel) {
    GameDialogStyle style = sample_style(false);
    DialogLayout l = layout_dialog("Quit", "Give up the mission", &style);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FALSE(l.picture);
    // D = 11 + 3, E = 11: H = 14 + 11 + 112.
    expect_rect(l.panel, 90, 171, 460, 137);
    // "Quit" is 7 + 6 + 6 + 6 = 25 wide, and 320 - 12.5 is cut to 307.
    EXPECT_EQ(l.title_x, 307);
    EXPECT_EQ(l.title_y, 191);
    EXPECT_EQ(l.lines[0].x, 110);
    // The title's top at 191, its height 11 and the gap of 20 give 222; the buttons follow after
    // the line's 14 and another 20, at 256.
    EXPECT_EQ(l.lines[0].y, 222);
    expect_rect(l.first_button, 140, 256, 160, 32);
    expect_rect(l.second_button, 340, 256, 160, 32);
}

TEST(DialogLayout, GameLookInsideThePicture) {
    GameDialogStyle style = sample_style(true);
    DialogLayout l = layout_dialog("Quit", "Give up the mission", &style);
    EXPECT_TRUE(l.picture);
    expect_rect(l.panel, 120, 90, 400, 300);
    ASSERT_EQ(l.lines.size(), 1u);
    // Text area from (150, 140), 340 wide, centre 320; line height 14, button height 19; free space
    // 220 - (38 + 14 + 10) = 158.
    EXPECT_EQ(l.lines[0].y, 140 + 79);
    // The line is 112 wide, so it starts 56 left of the centre.
    EXPECT_EQ(l.lines[0].x, 320 - 56);
    // With a picture the buttons are stacked. The first lies 14 + 10 below the line's top, 219 +
    // 24 = 243, and the second 19 below that. They leave 6 pixels of the area free on either side:
    // 340 - 12 = 328.
    expect_rect(l.first_button, 156, 243, 328, 19);
    expect_rect(l.second_button, 156, 262, 328, 19);
    EXPECT_EQ(l.title_x, 307);
    // title_line counts from the picture's top and marks the middle of the title, so half the font
    // height, 11 / 2 cut to 5, is taken off.
    EXPECT_EQ(l.title_y, 90 + 25 - 5);
}

TEST(DialogLayout, GameLookWithTooMuchTextStartsAtTheAreaTop) {
    GameDialogStyle style = sample_style(true);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "Word ";
    DialogLayout l = layout_dialog("Quit", text, &style);
    ASSERT_GT(l.lines.size(), 3u);
    // 200 words of 30 pixels, spaces included, do not fit in 340 x 220. Half of a negative free
    // space would put the first line above the area, so the start is held at the area's top, 90 +
    // 50.
    EXPECT_EQ(l.lines[0].y, 140);
}

// What the steps draw: each fill with the colour set before it.
struct Fill {
    DialogRect rect;
    uint8_t r, g, b, a;
};
// A colour step holds until the next one, so the current colour is carried along and copied into
// each fill. The glyph rows of game fonts are fills too and appear in the result.
std::vector<Fill> fills_of(const std::vector<DialogOp>& ops) {
    std::vector<Fill> fills;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    for (const DialogOp& op : ops) {
        if (op.kind == DialogOp::colour) {
            r = op.r, g = op.g, b = op.b, a = op.a;
        } else if (op.kind == DialogOp::fill) {
            fills.push_back(Fill{{op.x, op.y, op.w, op.h}, r, g, b, a});
        }
    }
    return fills;
}
// Finds the first fill with exactly these bounds, or null. The result points into the given vector
// and must not be used after that vector is gone.
const Fill* fill_at(const std::vector<Fill>& fills, float x, float y, float w, float h) {
    for (const Fill& f : fills) {
        if (f.rect.x == x && f.rect.y == y && f.rect.w == w && f.rect.h == h) return &f;
    }
    return nullptr;
}
size_t count(const std::vector<DialogOp>& ops, DialogOp::Kind kind) {
    return size_t(std::count_if(ops.begin(), ops.end(), [&](const DialogOp& op) { return op.kind == kind; }));
}

TEST(DialogDraw, BuiltInLookSteps) {
    DialogLayout l = layout_dialog("Title", "Some text", nullptr);
    auto ops = dialog_draw_ops(l, {"Yes", "No"}, 1, nullptr, true, false);
    ASSERT_GE(ops.size(), 4u);
    // The order matters: the clear uses the colour step before it, the game's picture comes next,
    // and blending is turned off just before the frame is presented.
    EXPECT_EQ(ops[1].kind, DialogOp::clear);
    EXPECT_EQ(ops[0].a, 255);
    EXPECT_EQ(ops[2].kind, DialogOp::game_picture);
    EXPECT_EQ(ops.back().kind, DialogOp::present);
    EXPECT_EQ(ops[ops.size() - 2].kind, DialogOp::blend_off);
    auto fills = fills_of(ops);
    const Fill* dim = fill_at(fills, 0, 0, 640, 480);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->a, 150);
    const Fill* panel = fill_at(fills, l.panel.x, l.panel.y, l.panel.w, l.panel.h);
    ASSERT_TRUE(panel);
    EXPECT_EQ((std::array<int, 4>{panel->r, panel->g, panel->b, panel->a}), (std::array<int, 4>{20, 24, 32, 235}));
    const Fill* first = fill_at(fills, 140, l.first_button.y, 160, 32);
    const Fill* second = fill_at(fills, 340, l.second_button.y, 160, 32);
    ASSERT_TRUE(first && second);
    EXPECT_EQ((std::array<int, 3>{first->r, first->g, first->b}), (std::array<int, 3>{60, 66, 82}));
    EXPECT_EQ((std::array<int, 3>{second->r, second->g, second->b}), (std::array<int, 3>{230, 180, 70}));
    EXPECT_EQ(count(ops, DialogOp::line), 4u);

    // Texts: title at scale 2 in (255, 220, 120), the line, then the labels centred in their buttons.
    std::vector<const DialogOp*> texts;
    for (const DialogOp& op : ops) {
        if (op.kind == DialogOp::debug_text) texts.push_back(&op);
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->w, 2.0f);
    EXPECT_EQ(texts[0]->r, 255);
    EXPECT_EQ(texts[1]->text, "Some text");
    EXPECT_EQ(texts[1]->r, 230);
    EXPECT_EQ(texts[2]->text, "Yes");
    EXPECT_EQ(texts[2]->x, 140 + 68);  // (160 - 24) / 2
    EXPECT_EQ(texts[2]->y, l.first_button.y + 12);
    EXPECT_EQ(texts[2]->r, 230);
    // "No" is 16 wide, so it starts (160 - 16) / 2 = 72 into its button. It is the selected one,
    // and its text is dark on the bright fill.
    EXPECT_EQ(texts[3]->x, 340 + 72);
    EXPECT_EQ(texts[3]->r, 20);
}

TEST(DialogDraw, OpenGlOverlayStartsTransparentAndDoesNotPresent) {
    DialogLayout l = layout_dialog("Title", "Some text", nullptr);
    auto ops = dialog_draw_ops(l, {"Yes", "No"}, 0, nullptr, false, false);
    EXPECT_EQ(ops[0].kind, DialogOp::colour);
    EXPECT_EQ(ops[0].a, 0);
    EXPECT_EQ(ops[1].kind, DialogOp::clear);
    EXPECT_EQ(count(ops, DialogOp::game_picture), 0u);
    EXPECT_EQ(count(ops, DialogOp::present), 0u);
    auto fills = fills_of(ops);
    // The selection is 0 this time, so the bright fill with red 230 has to be on the first button.
    const Fill* first = fill_at(fills, 140, l.first_button.y, 160, 32);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->r, 230);
}

TEST(DialogDraw, GameLookDrawsThePictureAndNoButtonFills) {
    GameDialogStyle style = sample_style(true);
    DialogLayout l = layout_dialog("Quit", "Give up", &style);
    auto ops = dialog_draw_ops(l, {"Yes", "No"}, 1, &style, false, true);
    ASSERT_EQ(count(ops, DialogOp::style_picture), 1u);
    auto pic = std::find_if(ops.begin(), ops.end(), [](const DialogOp& op) { return op.kind == DialogOp::style_picture; });
    EXPECT_EQ(pic->x, 120);
    EXPECT_EQ(pic->y, 90);
    EXPECT_EQ(pic->w, 400);
    EXPECT_EQ(pic->sx, 0);
    auto fills = fills_of(ops);
    EXPECT_FALSE(fill_at(fills, l.panel.x, l.panel.y, l.panel.w, l.panel.h));
    EXPECT_FALSE(fill_at(fills, l.first_button.x, l.first_button.y, l.first_button.w, l.first_button.h));
    EXPECT_EQ(count(ops, DialogOp::line), 0u);
    // The selected label in the selected colour, the other in the button font's colour; glyphs are fills.
    bool saw_selected = false, saw_plain = false;
    for (const Fill& f : fills) {
        // Glyph runs are one pixel high, which tells them from larger fills such as the dimming.
        // The buttons touch, so a row at the first one's bottom edge already belongs to the
        // second.
        if (f.rect.h != 1) continue;
        if (f.rect.y >= l.second_button.y && f.rect.y < l.second_button.y + l.second_button.h) {
            saw_selected = saw_selected || (f.r == 255 && f.g == 255 && f.b == 0);
        } else if (f.rect.y >= l.first_button.y && f.rect.y < l.first_button.y + l.first_button.h) {
            saw_plain = saw_plain || (f.r == 180 && f.g == 180 && f.b == 180);
        }
    }
    EXPECT_TRUE(saw_selected);
    EXPECT_TRUE(saw_plain);

    // Without a texture the panel is plain.
    auto plain = dialog_draw_ops(l, {"Yes", "No"}, 1, &style, false, false);
    EXPECT_EQ(count(plain, DialogOp::style_picture), 0u);
    EXPECT_TRUE(fill_at(fills_of(plain), l.panel.x, l.panel.y, l.panel.w, l.panel.h));
}

TEST(DialogDraw, GameFontsWithoutPictureMarkTheSelectedButton) {
    GameDialogStyle style = sample_style(false);
    DialogLayout l = layout_dialog("Quit", "Give up", &style);
    auto ops = dialog_draw_ops(l, {"Yes", "No"}, 0, &style, false, false);
    auto fills = fills_of(ops);
    const Fill* first = fill_at(fills, 140, l.first_button.y, 160, 32);
    const Fill* second = fill_at(fills, 340, l.second_button.y, 160, 32);
    ASSERT_TRUE(first && second);
    // The selected button has the lighter fill, and the frame has 8 lines, twice as many as the
    // built-in look.
    EXPECT_EQ(first->r, 88);
    EXPECT_EQ(second->r, 44);
    EXPECT_EQ(count(ops, DialogOp::line), 8u);
}

TEST(DialogDraw, PictureLargerThanTheScreenIsCut) {
    GameDialogStyle style = sample_style(true);
    // Width, height and pixels change together, so that the buffer still holds width x height
    // entries.
    style.picture->width = 900;
    style.picture->height = 500;
    style.picture->pixels.assign(900 * 500, 0xFF000000u);
    DialogLayout l = layout_dialog("Quit", "Give up", &style);
    // Centring a picture larger than the screen gives a negative corner: (640 - 900) / 2 = -130
    // and (480 - 500) / 2 = -10.
    EXPECT_EQ(l.panel.x, -130);
    EXPECT_EQ(l.panel.y, -10);
    auto ops = dialog_draw_ops(l, {"Yes", "No"}, 1, &style, false, true);
    auto pic = std::find_if(ops.begin(), ops.end(), [](const DialogOp& op) { return op.kind == DialogOp::style_picture; });
    ASSERT_NE(pic, ops.end());
    EXPECT_EQ(pic->x, 0);
    EXPECT_EQ(pic->y, 0);
    EXPECT_EQ(pic->w, 640);
    EXPECT_EQ(pic->h, 480);
    // What lies off the screen is skipped in the source: drawing starts at 0 instead of -130, so
    // reading starts at column 130, and in the same way at row 10.
    EXPECT_EQ(pic->sx, 130);
    EXPECT_EQ(pic->sy, 10);
}

// Every step of a frame lies within the picture.
void expect_inside(const std::vector<DialogOp>& ops) {
    for (const DialogOp& op : ops) {
        switch (op.kind) {
            case DialogOp::fill:
            case DialogOp::style_picture:
                EXPECT_GE(op.x, 0);
                EXPECT_GE(op.y, 0);
                EXPECT_LE(op.x + op.w, 640);
                EXPECT_LE(op.y + op.h, 480);
                EXPECT_GT(op.w, 0);
                EXPECT_GT(op.h, 0);
                break;
            case DialogOp::line:
                // A line keeps its second end point in w and h, so these are positions and not
                // sizes, and both ends must lie on a pixel of the picture.
                for (float x : {op.x, op.w}) EXPECT_TRUE(x >= 0 && x < 640) << x;
                for (float y : {op.y, op.h}) EXPECT_TRUE(y >= 0 && y < 480) << y;
                break;
            case DialogOp::debug_text: {
                // The scale is in w, and x and y are multiplied by it to get pixels. Debug text is
                // cut by whole characters, so one at an edge may stick out by less than its own
                // size: at scale 1 a text must end before 648.
                const float scale = op.w;
                EXPECT_GT(op.x * scale + 8 * scale, 0);
                EXPECT_LT(op.x * scale, 640);
                EXPECT_LT(op.x * scale + 8 * scale * float(op.text.size()), 640 + 8 * scale);
                EXPECT_GT(op.y * scale + 8 * scale, 0);
                EXPECT_LT(op.y * scale, 480);
                break;
            }
            default: break;
        }
    }
}

TEST(DialogSafety, HugeTextsAndLabelsStayInsideThePicture) {
    std::string many_lines_text;
    for (int i = 0; i < 600; ++i) many_lines_text += "several words on many lines ";
    const std::string& many_lines = many_lines_text;
    const std::string long_word = word('W', 30000);
    const std::string long_label = word('L', 5000);
    const GameDialogStyle with_picture = sample_style(true), fonts_only = sample_style(false);
    // The cast gives the null pointer the same type as the other two, which the braced list needs.
    // Three styles, two texts and two modes make 12 frames.
    for (const GameDialogStyle* style : {static_cast<const GameDialogStyle*>(nullptr), &fonts_only, &with_picture}) {
        for (const std::string* text : {&many_lines, &long_word}) {
            // The long text is the title as well, so the title's row is put to the same test.
            DialogLayout l = layout_dialog(*text, *text, style);
            for (bool processor : {true, false}) {
                expect_inside(dialog_draw_ops(l, {long_label, long_label}, 0, style, processor, true));
            }
        }
    }
}

TEST(DialogSafety, LabelWiderThanTheButtonIsCentredAndCut) {
    DialogLayout l = layout_dialog("t", "x", nullptr);
    auto ops = dialog_draw_ops(l, {word('Y', 100), "No"}, 0, nullptr, true, false);
    expect_inside(ops);
    const DialogOp* label = nullptr;
    for (const DialogOp& op : ops) {
        // Neither the title nor the text has a Y, so a match can only be the label.
        if (op.kind == DialogOp::debug_text && !op.text.empty() && op.text[0] == 'Y') label = &op;
    }
    ASSERT_TRUE(label);
    // Centred at 220: starts at 220 - 400 = -180, so the first 22 characters lie left of the picture.
    EXPECT_EQ(label->x, -180 + 8 * 22);
    // The 78 characters that remain end at -180 + 800 = 620, so nothing is cut on the right.
    EXPECT_EQ(label->text.size(), 78u);
}

}  // namespace
}  // namespace recomp
