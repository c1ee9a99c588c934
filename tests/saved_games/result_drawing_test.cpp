// The results page's drawing: places by rank, the lines, the labels that may be absent, the best units.
#include <algorithm>
#include <string>
#include <vector>

#include "saved_games/result_fixture.h"

namespace recomp::test {
namespace {

// Runs the results page against recording doubles, so each test checks which calls the page made,
// in what order and with which arguments, and no pixels are compared. The constructor picks game
// kind 2, the ranked layout; the single-player tests overwrite it with 1 before drawing.
class ResultDrawing : public ResultTest {
protected:
    ResultDrawing() {
        // The numbers are the argument counts to record: the tests below compare seven values for
        // a row and two for the best units. With both routines doubled, the lines and texts
        // recorded come from the page itself.
        game_double<0x45e690>("screen4_draw_stat_row", 7);
        game_double<0x45eb90>("screen4_draw_best_units", 2);
        write8(ctx, result_at::game_kind, 2);
    }
    // Keeps call order, which is side order rather than rank order, so element n belongs to the
    // nth side present.
    std::vector<int32_t> row_ys() const {
        std::vector<int32_t> out;
        for (const MenuCall& c : calls_named("screen4_draw_stat_row")) out.push_back(static_cast<int32_t>(c.args[1]));
        return out;
    }
    // Also in call order, so an expected list fixes the sequence of the lines as well as their
    // places.
    std::vector<int32_t> line_ys() const {
        std::vector<int32_t> out;
        for (const MenuCall& c : calls_named("draw_line")) out.push_back(static_cast<int32_t>(c.args[2]));
        return out;
    }
};

TEST_F(ResultDrawing, FourSidesByRank) {
    sides(4, {0, 1, 2, 3});
    side_total(0, 10);
    side_total(1, 40);
    side_total(2, 30);
    side_total(3, 20);
    call_cdecl(result_at::draw_results, {});
    // Totals 10, 40, 30, 20 rank the sides 4th, 1st, 2nd, 3rd. The places from the top are 80,
    // 160, 230 and 300, so side 0 gets 300 and side 1 gets 80.
    EXPECT_EQ(row_ys(), (std::vector<int32_t>{300, 80, 160, 230}));
    EXPECT_EQ(line_ys(), (std::vector<int32_t>{121, 122, 342, 343}));
    // The counter line and the mission's name at y 360; the best units under them.
    EXPECT_EQ(calls_named("screen4_draw_best_units")[0].args, (std::vector<uint32_t>{320, 360}));
}

TEST_F(ResultDrawing, TwoOfFourSides) {
    sides(4, {1, 3});
    side_total(1, 5);
    side_total(3, 50);
    call_cdecl(result_at::draw_results, {});
    // Places depend on the sides present, not on the count of 4: two sides use 140 and 220. Side 3
    // leads with 50 and takes 140.
    EXPECT_EQ(row_ys(), (std::vector<int32_t>{220, 140}));
    EXPECT_EQ(line_ys(), (std::vector<int32_t>{181, 182, 262, 263}));
}

TEST_F(ResultDrawing, EqualTotalsPutTheHigherSideFirst) {
    sides(4, {0, 2});
    side_total(0, 25);
    side_total(2, 25);
    call_cdecl(result_at::draw_results, {});
    EXPECT_EQ(row_ys(), (std::vector<int32_t>{220, 140}));
}

TEST_F(ResultDrawing, OneSideDrawsNoLineUnderTheFirstPlace) {
    sides(2, {0});
    call_cdecl(result_at::draw_results, {});
    EXPECT_EQ(row_ys(), (std::vector<int32_t>{110}));
    // With two or more sides there is a pair of lines under the first place and another under the
    // last; here only the closing pair remains.
    EXPECT_EQ(line_ys(), (std::vector<int32_t>{162, 163}));
}

TEST_F(ResultDrawing, AbsentLabelsDrawAsEmptyTexts) {
    sides(4, {0, 1});
    side_status(0, 9);  // no valid status: no label
    side_total(1, 3);
    EXPECT_EQ(call_cdecl(result_at::status_label, {0}), 0u);
    EXPECT_EQ(call_cdecl(result_at::status_label, {2}), 0u);
    call_cdecl(result_at::draw_results, {});
    // A row receives the null label as it is, while a text drawn directly must get a real pointer,
    // even for an empty text.
    for (const MenuCall& c : calls_named("screen4_draw_stat_row")) EXPECT_EQ(c.args[2], 0u);
    for (const MenuCall& c : calls_named("bitmap_font_draw_text")) EXPECT_NE(c.args[1], 0u);
}

TEST_F(ResultDrawing, StatusLabels) {
    sides(4, {0});
    for (uint32_t i = 14; i < 20; ++i) strings()[i] = "status " + std::to_string(i);
    // Statuses 1 to 5 select string 13 + status. Status 5 moves on to string 19 when the planned
    // call returns 1, and statuses outside that range give a null label, written here as "".
    struct Case {
        uint32_t status, check_c;
        std::string label;
    } cases[] = {{1, 0, "status 14"}, {2, 0, "status 15"}, {3, 0, "status 16"}, {4, 0, "status 17"},
                 {5, 0, "status 18"}, {5, 1, "status 19"}, {0, 0, ""},         {6, 0, ""}};
    for (const Case& c : cases) {
        side_status(0, c.status);
        plan(0x43b1f0).result = c.check_c;
        uint32_t text = call_cdecl(result_at::status_label, {0});
        EXPECT_EQ(text == 0 ? std::string() : get_cstr(text), c.label) << c.status;
    }
}

TEST_F(ResultDrawing, SinglePlayerLayout) {
    write8(ctx, result_at::game_kind, 1);
    sides(4, {0});
    side_status(0, 2);
    strings()[15] = "Won";
    // The eight entries are interleaved between two rows: the even ones (100, 102, 104, 106) go to
    // the first and the odd ones to the second.
    for (uint32_t i = 0; i < 8; ++i) put32(result_at::entries + 4 * i, 100 + i);
    call_cdecl(result_at::draw_results, {});
    auto rows = calls_named("screen4_draw_stat_row");
    ASSERT_EQ(rows.size(), 2u);
    // The label pointer is compared with itself, which leaves it open and pins the other six
    // arguments.
    EXPECT_EQ(rows[0].args, (std::vector<uint32_t>{85, 195, rows[0].args[2], 100, 102, 104, 106}));
    EXPECT_EQ(rows[1].args, (std::vector<uint32_t>{85, 260, rows[1].args[2], 101, 103, 105, 107}));
    EXPECT_EQ(line_ys(), (std::vector<int32_t>{298, 299, 167, 168, 130, 131}));
    EXPECT_EQ(calls_named("bitmap_font_draw_text")[0].texts[1], "Won");
    EXPECT_EQ(calls_named("screen4_draw_best_units")[0].args, (std::vector<uint32_t>{320, 320}));
}

// The single player's points and unit credits, each beside a counter of the mission. The credits are a byte
// that the accessor leaves in AL over what the text drawn before it left in eax.
TEST_F(ResultDrawing, SinglePlayerPointsAndCredits) {
    // Fills the upper bytes of eax, so the credits print as 7 only if the page uses the low byte
    // alone; the full register would hold 0xabcdef07.
    plan(0x439610).result = 0xabcdef01;  // bitmap_font_draw_text
    write8(ctx, result_at::game_kind, 1);
    sides(4, {0});
    side_status(0, 2);
    put32(0x509eec, 4660);      // side 0's points
    write8(ctx, 0x509efc, 7);   // side 0's unit credits
    put32(0x509f40, 12);        // counters 10 and 11
    put32(0x509f44, 3);
    call_cdecl(result_at::draw_results, {});
    std::vector<std::string> texts;
    for (const MenuCall& c : calls_named("bitmap_font_draw_text")) texts.push_back(c.texts[1]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "4660/12"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "7/3"), texts.end());
}

class BestUnits : public ResultTest {
protected:
    // Fills one 91-byte record of the entity table, found by id: id 7 starts 637 bytes in.
    void unit(uint32_t id, const std::string& name, uint8_t rank, uint8_t side) {
        uint32_t r = result_at::entity_table + 91 * id;
        put_text(r, name);
        write8(ctx, r + 22, 5);
        write8(ctx, r + 69, side);
        write8(ctx, r + 83, rank);
        write8(ctx, r + 79, 1);  // an old mark: cleared by the pick
    }
};

TEST_F(BestUnits, PickedByTheirByteThenDrawn) {
    sides(2, {0, 1});
    unit(4, "Archer", 9, 1);
    unit(7, "Brute", 12, 0xff);
    unit(9, "Clerk", 12, 0);
    unit(11, "Drake", 3, 5);
    call_cdecl(result_at::pick_best_units, {});
    // Two units share the top byte of 12, and the lower id comes first. Archer's 9 is left out
    // because just two are kept.
    EXPECT_EQ(read16(ctx, result_at::best_ids), 7u);
    EXPECT_EQ(read16(ctx, result_at::best_ids + 2), 9u);
    EXPECT_EQ(get_cstr(result_at::best_units), "Brute");
    // The pick copies whole records, so the second copy starts 91 bytes after the first.
    EXPECT_EQ(get_cstr(result_at::best_units + 91), "Clerk");
    strings()[43] = "Best units";
    call_cdecl(result_at::draw_best_units, {320, 100});
    auto drawn = calls_named("bitmap_font_draw_text");
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].texts[1], "Best units");
    // Side 0xff is written as "nobody". The first unit stands 15 below the heading's y of 100, the
    // next 12 further down.
    EXPECT_EQ(drawn[1].texts[1], "Brute 12 nobody");
    EXPECT_EQ(drawn[1].args[3], 115u);
    EXPECT_EQ(drawn[2].texts[1], "Clerk 12 Side 0");
    EXPECT_EQ(drawn[2].args[3], 127u);
}

TEST_F(BestUnits, ASideWithoutNameAndAnEmptyCopy) {
    sides(2, {0, 1});
    unit(3, "Scout", 4, 3);  // side 3 is past the side count: no name
    call_cdecl(result_at::pick_best_units, {});
    // With one candidate the second id becomes 0xffff and byte 22 of its copy is zero; drawing
    // then yields just the heading and one unit.
    EXPECT_EQ(read16(ctx, result_at::best_ids + 2), 0xffffu);
    EXPECT_EQ(read8(ctx, result_at::best_units + 91 + 22), 0u);
    call_cdecl(result_at::draw_best_units, {320, 100});
    auto drawn = calls_named("bitmap_font_draw_text");
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].texts[1], "Scout 4");
}

}  // namespace
}  // namespace recomp::test
