// The set-up road's page builders: the name pages, the search page and the game set-up page with its callback.
#include <gtest/gtest.h>

#include "main_menu2/menu2_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;
using namespace menu2_at;

class SetupPages : public Menu2Test {};

// The three simple builders share one path: they format the script's path, run it, store the page
// number and redraw. The two name pages also fetch the player's name in between.
TEST_F(SetupPages, NamePagesAndSearchPage) {
    struct Case {
        uint32_t builder, page_number, a;
        std::vector<std::string> calls;
    } cases[] = {
        {page_host, 3, 2,
         {"data_path_fmt", "game_script_file_run", "settings_player_name", "screen1_redraw", "panel_redraw"}},
        {page_join, 7, 2,
         {"data_path_fmt", "game_script_file_run", "settings_player_name", "screen1_redraw", "panel_redraw"}},
        {page_search, 6, 6, {"data_path_fmt", "game_script_file_run", "screen1_redraw", "panel_redraw"}},
    };
    for (const Case& c : cases) {
        // Page 9, callback 0x1234 and the text "old" match none of the values a builder stores, so
        // the checks below can tell a store from a leftover.
        put32(page, 9);
        put32(draw_callback, 0x1234);
        put_record(0, true, "old");
        forget_calls();
        EXPECT_EQ(call_cdecl(c.builder, {}), 1u);
        EXPECT_EQ(call_names(), c.calls);
        EXPECT_EQ(read32(ctx, page), c.page_number);
        EXPECT_EQ(read32(ctx, script_a), c.a);
        EXPECT_EQ(read32(ctx, draw_callback), 0u);
        // The search page never asks for the player's name, so record 0 must still hold "old"
        // there.
        EXPECT_EQ(record_text(0), c.page_number == 6 ? "old" : "Ada");
    }
    // An empty settings name gives an empty name field; a long one is cut to the record's room.
    put_text(settings_name, "");
    call_cdecl(page_host, {});
    EXPECT_EQ(record_text(0), "");
    put_text(settings_name, std::string(150, 'n'));
    call_cdecl(page_join, {});
    // Of the 150 characters, 98 arrive in the record.
    EXPECT_EQ(record_text(0), std::string(98, 'n'));
}

TEST_F(SetupPages, AFailingScriptKeepsThePageExceptOnPage10) {
    // The script run now reports failure, and a builder must then return 0 and make no further
    // call.
    plan(0x43c450).result = 0;
    for (uint32_t builder : {page_host, page_join, page_search, screen1_page}) {
        put32(page, 9);
        forget_calls();
        EXPECT_EQ(call_cdecl(builder, {}), 0u);
        EXPECT_EQ(call_names().back(), "game_script_file_run");
        // The set-up page stores its number 10 before it runs the script, while the others store
        // theirs after it has succeeded and so leave the 9.
        EXPECT_EQ(read32(ctx, page), builder == screen1_page ? 10u : 9u);
    }
    // This holds because screen1_page is the last builder in the list; its callback, too, is
    // stored although the script failed.
    EXPECT_EQ(read32(ctx, draw_callback), setup_draw_callback);
}

TEST_F(SetupPages, SetupPageWithAndWithoutAMission) {
    game_double<mission_rows_show>("menu_mission_rows_show", 1);
    for (bool mission : {false, true}) {
        put_text(progress, mission ? "m07" : "");
        // Record 21 starts in the state opposite to the one wanted: active without a mission,
        // where a select call must follow, and inactive with one, where it must end up active.
        put_record(21, !mission, "text");
        put_record(22, true, "second");
        put32(draw_callback, 0);
        forget_calls();
        EXPECT_EQ(call_cdecl(screen1_page, {}), 1u);
        std::vector<std::string> expected{"data_path_fmt", "game_script_file_run", "panel_op_c", "menu_setup_show"};
        if (!mission) expected.push_back("text_record_select");
        expected.insert(expected.end(), {"text_record_select", "screen1_redraw", "menu_missions_fill",
                                         "menu_mission_rows_show", "panel_redraw"});
        EXPECT_EQ(call_names(), expected);
        EXPECT_EQ(calls_named("panel_op_c")[0].args, (std::vector<uint32_t>{2, 134}));
        EXPECT_EQ(calls_named("menu_mission_rows_show")[0].args[0], 0u);
        // Record 22 is selected in both rounds and always after record 21, hence the look at the
        // last call.
        EXPECT_EQ(calls_named("text_record_select").back().args[0], 22u);
        if (!mission) EXPECT_EQ(calls_named("text_record_select")[0].args[0], 21u);
        else EXPECT_TRUE(active(21));
        EXPECT_EQ(read32(ctx, page), 10u);
        EXPECT_EQ(read32(ctx, script_a), 10u);
        EXPECT_EQ(read32(ctx, draw_callback), setup_draw_callback);
    }
}

TEST_F(SetupPages, DrawCallbackDrawsPage10sFrame) {
    game_double<page_frame_draw>("menu_page_frame_draw", 1);
    call_cdecl(setup_draw_callback, {});
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_page_frame_draw"}));
    EXPECT_EQ(calls_named("menu_page_frame_draw")[0].args[0], 10u);
}

}  // namespace
}  // namespace recomp::test
