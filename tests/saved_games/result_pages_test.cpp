// The mission result screen's pages and choices.
#include "saved_games/result_fixture.h"

namespace recomp::test {
namespace {

// Doubles the redraw and the pages a choice can lead to, so that a click's target shows up as a
// recorded call. A test that needs a real page calls translated for it first.
class ResultPages : public ResultTest {
protected:
    ResultPages() {
        game_double<0x45d7a0>("screen4_main_entry");
        game_double<0x45e5a0>("screen4_show_quit_page");
        game_double<0x45dc60>("screen4_show_results");
        put32(code, 0);
    }
    // The results page with records 0 to 3 as the script leaves them (all active).
    uint32_t show_results() {
        // From here on the results page is the real one for the rest of the test, no longer the
        // recording double.
        translated(result_at::show_results);
        // The text_record_select double writes 0 into a record it is given, so starting from 1
        // shows which records the page picked.
        for (uint32_t i = 0; i < 4; ++i) put32(0x508bc0 + 119 * i, 1);
        return call_cdecl(result_at::show_results, {});
    }
    // The second argument is the address where the click writes its code; the return value is
    // separate from it.
    uint32_t click(uint32_t record) { return call_cdecl(result_at::screen4_click, {record, code}); }
    static constexpr uint32_t code = 0x7C900000;
};

// Each row gives a status, the page's result, the four records' words afterwards and whether the
// page was redrawn. Status 4, for instance, returns 1 with records 1 and 2 cleared, while statuses
// 0 and 1 return 0 without a redraw.
TEST_F(ResultPages, SinglePlayerChoicesByStatus) {
    sides(4, {0});
    write8(ctx, result_at::game_kind, 1);
    struct Case {
        uint32_t status, result;
        uint32_t active[4];
        bool redrawn;
    } cases[] = {
        {2, 1, {1, 1, 0, 1}, true},  {3, 1, {1, 0, 1, 1}, true}, {4, 1, {1, 0, 0, 1}, true},
        {5, 1, {1, 0, 0, 1}, true},  {1, 0, {1, 1, 0, 1}, false}, {0, 0, {1, 1, 1, 1}, false},
        {6, 1, {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        // The calls of the row before must go, or a redraw recorded there would count for this
        // status too.
        forget_calls();
        side_status(0, c.status);
        EXPECT_EQ(show_results(), c.result) << c.status;
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(record_active(i), c.active[i]) << c.status << " record " << i;
        EXPECT_EQ(called("screen4_main_entry"), c.redrawn) << c.status;
        EXPECT_EQ(read32(ctx, result_at::page), 0u);
        EXPECT_EQ(read32(ctx, result_at::script_a), 0u);
        EXPECT_EQ(read32(ctx, result_at::draw_callback), result_at::draw_results);
        if (c.status == 4) {
            EXPECT_EQ(calls_named("panel_op_c")[0].args, (std::vector<uint32_t>{2, 15}));
        }
        if (c.status == 5) {
            EXPECT_EQ(calls_named("panel_op_b")[0].args, (std::vector<uint32_t>{2}));
        }
    }
}

TEST_F(ResultPages, OtherKindsOnlyOfferTheMenu) {
    sides(4, {0, 1});
    // Unlike the single player rows above, these kinds have just record 3 checked as cleared;
    // records 0 and 1 keep their 1.
    for (uint8_t kind : {2, 3, 4, 7}) {
        write8(ctx, result_at::game_kind, kind);
        EXPECT_EQ(show_results(), 1u);
        EXPECT_EQ(record_active(0), 1u);
        EXPECT_EQ(record_active(3), 0u);
        EXPECT_EQ(record_active(1), 1u) << "as the script left it";
    }
}

TEST_F(ResultPages, AFailedScriptLeavesThePageHalfBuilt) {
    // With this routine giving 0 the results page and the quit page both return 0, and neither
    // gets as far as a usable page.
    plan(0x43c450).result = 0;
    EXPECT_EQ(show_results(), 0u);
    EXPECT_FALSE(called("screen4_main_entry"));
    translated(result_at::show_quit);
    EXPECT_EQ(call_cdecl(result_at::show_quit, {}), 0u);
    // The page number is already 1 although the page failed, while the draw callback is 0, so
    // nothing may take the page number as a sign that the page was built.
    EXPECT_EQ(read32(ctx, result_at::page), 1u);
    EXPECT_EQ(read32(ctx, result_at::draw_callback), 0u);
}

TEST_F(ResultPages, QuitAndNoticePages) {
    translated(result_at::show_quit);
    EXPECT_EQ(call_cdecl(result_at::show_quit, {}), 1u);
    EXPECT_EQ(read32(ctx, result_at::page), 1u);
    EXPECT_EQ(read32(ctx, result_at::script_a), 1u);
    EXPECT_EQ(call_cdecl(result_at::show_notice, {}), 1u);
    EXPECT_EQ(read32(ctx, result_at::page), 2u);
    EXPECT_EQ(read32(ctx, result_at::script_a), 2u);
    EXPECT_TRUE(called("screen4_main_entry"));
    EXPECT_TRUE(called("panel_redraw"));
}

// Rows are page, game kind, record, result and code. Record 0 on page 0 opens the quit page for
// kind 1, but for kind 2 returns 0xFFFFFFFF with code 4. Going back to the results page also
// returns 0xFFFFFFFF, yet leaves the code at 0, so the two values have to be checked together.
TEST_F(ResultPages, Choices) {
    sides(4, {0});
    put_text(0x4fced0, "next_mission");
    put_text(result_at::progress, "this_mission");
    write8(ctx, result_at::own_side, 2);
    struct Case {
        uint32_t page, kind, record, result, code;
        const char* callee;
    } cases[] = {
        {0, 1, 0, 1, 0, "screen4_show_quit_page"},
        {0, 2, 0, 0xFFFFFFFFu, 4, ""},
        {0, 1, 1, 0xFFFFFFFFu, 16, ""},
        {0, 1, 2, 0xFFFFFFFFu, 16, "progress_entries_update"},
        {0, 1, 3, 1, 0, "switch_mode"},
        {0, 1, 4, 0, 0, ""},
        {0, 1, 0xFFFFFFFFu, 0, 0, ""},
        {1, 1, 0, 0xFFFFFFFFu, 4, ""},
        {1, 1, 1, 0xFFFFFFFFu, 0, "screen4_show_results"},
        {1, 1, 2, 0xFFFFFFFFu, 16, "progress_entries_update"},
        {2, 1, 0, 0xFFFFFFFFu, 0, "screen4_show_results"},
        {2, 3, 3, 1, 0, "switch_mode"},
        {3, 1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        forget_calls();
        // A code left by the row before would hide a click that writes none.
        put32(code, 0);
        put32(result_at::page, c.page);
        write8(ctx, result_at::game_kind, static_cast<uint8_t>(c.kind));
        EXPECT_EQ(click(c.record), c.result) << c.page << " " << c.record;
        EXPECT_EQ(read32(ctx, code), c.code) << c.page << " " << c.record;
        // An empty callee means that the row checks no call.
        if (*c.callee) {
            EXPECT_TRUE(called(c.callee)) << c.page << " " << c.record << " " << c.callee;
        }
    }
}

TEST_F(ResultPages, ContinueTakesTheNextMissionAndPlayAgainKeepsIt) {
    put_text(0x4fced0, "next_mission");
    put_text(result_at::progress, "this_mission");
    write8(ctx, result_at::own_side, 2);
    // Record 2 keeps the mission name in the progress record; record 1 below replaces it with the
    // text at 0x4fced0. Both set own_side from 2 to 0, which is why it is put back to 2 between
    // them.
    EXPECT_EQ(click(2), 0xFFFFFFFFu);
    EXPECT_EQ(get_cstr(result_at::progress), "this_mission");
    EXPECT_EQ(read8(ctx, result_at::own_side), 0u);
    EXPECT_EQ(calls_named("entity_store_copy_group")[0].args, (std::vector<uint32_t>{1, 0}));
    write8(ctx, result_at::own_side, 2);
    EXPECT_EQ(click(1), 0xFFFFFFFFu);
    EXPECT_EQ(get_cstr(result_at::progress), "next_mission");
    EXPECT_EQ(read8(ctx, result_at::own_side), 0u);
    // A header text without its NUL stays inside the record's 261-byte field.
    for (uint32_t i = 0; i < 300; ++i) write8(ctx, 0x4fced0 + i, 'h');
    // A mark on the first byte behind the field, whose bytes are 0 to 260: of the 300 letters 260
    // are copied, the NUL takes the last byte, and the mark must survive.
    write8(ctx, result_at::progress + 261, 0x5a);
    click(1);
    EXPECT_EQ(get_cstr(result_at::progress), std::string(260, 'h'));
    EXPECT_EQ(read8(ctx, result_at::progress + 261), 0x5au);
}

TEST_F(ResultPages, SavedGamesChoiceOpensTheScreenOverThisOne) {
    // Zero beforehand, so that the 11 read below comes from this click.
    put32(0x4fea50, 0);
    EXPECT_EQ(click(3), 1u);
    // The whole list is compared, so an added, dropped or reordered call fails here; the saved
    // games' mode has to be set before the switch.
    EXPECT_EQ(call_names(), (std::vector<std::string>{"cursor_select", "screen4_main_entry", "screen4_main_entry",
                                                      "saved_games_set_mode", "switch_mode"}));
    EXPECT_EQ(calls_named("saved_games_set_mode")[0].args[0], 0u);
    EXPECT_EQ(read32(ctx, 0x4fea50), 11u);
    EXPECT_EQ(read32(ctx, code), 0u);
}

}  // namespace
}  // namespace recomp::test
