// The credits scroller.
#include <gtest/gtest.h>

#include "support/menu_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;

// Runs the scroller one frame at a time and turns its recorded drawing calls into text and rule
// lists. Arguments that are the same for each line are checked while collecting, so the tests
// compare only what varies.
class Credits : public MenuTest {
protected:
    Credits() {
        put32(pixel_format, 2);
        // With no delay left, each frame also moves the credits up by one.
        put32(credits_delay, 0);
    }
    void lines(std::initializer_list<std::string> texts) {
        // The credits start at entry 161 of the string table, so the n-th text given here, counted
        // from zero, becomes entry 161 + n.
        uint32_t index = 161;
        for (const std::string& t : texts) strings()[index++] = t;
    }
    void draw(int32_t y) {
        // The position is set before each frame because the frame itself changes it. Lines are
        // laid out from the value set here, not from the moved one.
        put32(credits_y, static_cast<uint32_t>(y));
        forget_calls();
        EXPECT_EQ(call_cdecl(credits_draw, {surface, 1280}), 1u);
    }
    struct Text {
        uint32_t font;
        std::string text;
        int32_t y;
        uint32_t colour, shadow;
    };
    std::vector<Text> texts() const {
        std::vector<Text> out;
        for (const MenuCall& c : calls_named("bitmap_font_draw_text")) {
            EXPECT_EQ(c.args[2], 600u);
            EXPECT_EQ(c.args[9], 2u);
            // The position is turned back into a signed number, since lines leaving at the top
            // have a negative y.
            out.push_back({c.args[0], c.texts[1], static_cast<int32_t>(c.args[3]), c.args[5], c.args[6]});
        }
        return out;
    }
    struct Rule {
        int32_t row;
        uint32_t length, colour;
    };
    std::vector<Rule> rules() const {
        std::vector<Rule> out;
        for (const MenuCall& c : calls_named("draw_line")) {
            EXPECT_EQ(c.args[0], surface);
            EXPECT_EQ(c.args[1], 599u);
            EXPECT_EQ(c.args[3], 0u);
            EXPECT_EQ(c.args[6], 1280u);
            EXPECT_EQ(c.args[7], 2u);
            out.push_back({static_cast<int32_t>(c.args[2]), c.args[4], c.args[5]});
        }
        return out;
    }
};

TEST_F(Credits, StylesAndAdvances) {
    // The first character selects the style and is not drawn. '3', an unknown character and an
    // empty line draw nothing but still take 15 rows, which is why "Name" stands at 175: 130 + 30
    // for the '2' line + 15 for the hidden one.
    lines({"0Title", "1Role", "2Big", "3Hidden", "4Name", "xOther", "", "0Last", "#END", "0After"});
    draw(100);
    EXPECT_EQ(calls_named("limit_frame_rate")[0].args, (std::vector<uint32_t>{20, 20}));
    EXPECT_EQ(calls_named("clip_set_xywh")[0].args, (std::vector<uint32_t>{0, 0, 640, 400}));
    ASSERT_EQ(calls_named("bitmap_font_set_target").size(), 2u);
    EXPECT_EQ(calls_named("bitmap_font_set_target")[0].args, (std::vector<uint32_t>{0x100, surface, 1280}));
    EXPECT_EQ(calls_named("bitmap_font_set_target")[1].args, (std::vector<uint32_t>{0x101, surface, 1280}));

    std::vector<Text> t = texts();
    ASSERT_EQ(t.size(), 5u);
    // y: Title 100, Role 115, Big 130, Hidden 160, Name 175, Other 190, empty 205, Last 220.
    EXPECT_EQ(t[0].font, 0x101u);
    EXPECT_EQ(t[0].text, "Title");
    EXPECT_EQ(t[0].y, 100);
    EXPECT_EQ(t[0].colour, 0xffffu);
    EXPECT_EQ(t[0].shadow, 0x632cu);
    EXPECT_EQ(t[1].font, 0x101u);
    EXPECT_EQ(t[1].y, 115);
    EXPECT_EQ(t[1].colour, 0x94b2u);
    EXPECT_EQ(t[1].shadow, 0x3186u);
    EXPECT_EQ(t[2].font, 0x100u);
    EXPECT_EQ(t[2].text, "Big");
    EXPECT_EQ(t[2].y, 130);
    EXPECT_EQ(t[3].text, "Name");
    EXPECT_EQ(t[3].y, 175) << "the '2' line advanced 30";
    EXPECT_EQ(t[3].font, 0x100u);
    EXPECT_EQ(t[4].text, "Last");
    EXPECT_EQ(t[4].y, 220);

    std::vector<Rule> r = rules();
    // A '0' line has two rules, at y + 1 and y + 3, and a '1' line has one at y + 1; the other
    // styles have none. Title, Role and Last thus give 2 + 1 + 2.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].row, 101);
    EXPECT_EQ(r[0].length, 40u);
    EXPECT_EQ(r[0].colour, 0x94b2u);
    EXPECT_EQ(r[1].row, 103);
    EXPECT_EQ(r[2].row, 116);
    EXPECT_EQ(r[2].length, 32u);
    EXPECT_EQ(r[2].colour, 0x632cu);
    EXPECT_EQ(r[3].row, 221);
    EXPECT_EQ(r[4].row, 223);

    // Entries 161 to the end marker, not past it.
    std::vector<uint32_t> asked;
    for (const MenuCall& c : calls_named("strtab_get")) asked.push_back(c.args[0]);
    EXPECT_EQ(asked.front(), 161u);
    EXPECT_EQ(asked.back(), 169u);
}

TEST_F(Credits, RulesOnlyInsideTheClip) {
    struct Case {
        int32_t y;
        std::vector<int32_t> rows;
    } cases[] = {{-1, {2}}, {-3, {}}, {-2, {1}}, {396, {397, 399}}, {397, {398}}, {399, {}}};
    lines({"0Title", "#END"});
    for (const Case& c : cases) {
        draw(c.y);
        std::vector<int32_t> rows;
        for (const Rule& rule : rules()) rows.push_back(rule.row);
        EXPECT_EQ(rows, c.rows) << c.y;
        EXPECT_EQ(texts().size(), 1u) << "the text goes to the clip";
    }
}

TEST_F(Credits, WithoutAnEndMarkerTheTableEndsAt400) {
    lines({"4A"});
    draw(10);
    std::vector<MenuCall> asked = calls_named("strtab_get");
    // Entries 161 to 400 inclusive make 240 lookups, so the bound holds even if no marker is
    // found.
    ASSERT_EQ(asked.size(), 240u);
    EXPECT_EQ(asked.back().args[0], 400u);
}

TEST_F(Credits, DelayThenOnePixelPerFrame) {
    lines({"#END"});
    put32(credits_delay, 2);
    draw(410);
    // A delay of 2 holds the first frame still. The second frame counts it down to 0 and moves at
    // once, from 410 to 409.
    EXPECT_EQ(read32(ctx, credits_delay), 1u);
    EXPECT_EQ(read_i32(ctx, credits_y), 410);
    put32(credits_y, 410);
    forget_calls();
    call_cdecl(credits_draw, {surface, 1280});
    EXPECT_EQ(read32(ctx, credits_delay), 0u);
    EXPECT_EQ(read_i32(ctx, credits_y), 409) << "the frame the delay runs out moves";
    // These frames are called directly because draw() would set the position again. The delay must
    // stay at 0 and not wrap below it, or the scrolling would stop.
    for (int32_t expected : {408, 407, 406}) {
        call_cdecl(credits_draw, {surface, 1280});
        EXPECT_EQ(read_i32(ctx, credits_y), expected);
        EXPECT_EQ(read32(ctx, credits_delay), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
