// The main menu's page builders and the network pages' list routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/menu_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;

// Runs the real page builders and list routines against recording doubles, so a test can check
// three things after a call: which routines ran and in what order, what arguments they got, and
// which words the page left in guest memory. The redraw, option and row routines are replaced
// here. A test that needs another answer plans it by the routine's address.
class MainMenuPages : public MenuTest {
protected:
    MainMenuPages() {
        game_double<screen1_redraw>("screen1_redraw");
        game_double<screen1_main>("screen1_main");
        // The number after the name is how many arguments the double records. Without it, reading
        // args[0] of this call would find nothing.
        game_double<startup_options_apply>("startup_options_apply", 1);
        game_double<providers_fill>("menu_providers_fill");
        game_double<provider_rows_show>("menu_provider_rows_show", 1);
        game_double<sessions_fill>("menu_sessions_fill");
        game_double<session_rows_show>("menu_session_rows_show", 1);
        // Two different values, so a swapped pair would show when the main page hands them to
        // panel_redraw as 10, 20.
        put32(mouse_x, 10);
        put32(mouse_y, 20);
    }
    // The pictures loaded, in order.
    std::vector<uint32_t> pictures() const {
        // Keeps only the first argument of a load, the picture's address. The list is empty when
        // the page loads no picture.
        std::vector<uint32_t> out;
        for (const MenuCall& c : calls_named("panel_picture_load")) out.push_back(c.args[0]);
        return out;
    }
    // Lists the record numbers passed to text_record_select in call order. It looks at the first
    // argument only, so a call that turns a record back on would be listed as well.
    std::vector<uint32_t> deactivated() const {
        std::vector<uint32_t> out;
        for (const MenuCall& c : calls_named("text_record_select")) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(MainMenuPages, MainPageWithoutTheAddOn) {
    put32(add_on, 0);
    // The texts and words set here start out non-empty and non-zero. The page must clear them, and
    // a page that skipped the clearing would fail the checks at the end.
    put_text(progress, "mission");
    put_text(mission_stem, "stem");
    put32(text_input_message, 1);
    put32(draw_callback, 0x1234);
    EXPECT_EQ(call_cdecl(page_main, {}), 1u);
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"net_shutdown", "net_reset_tables", "panel_picture_load",
                                        "startup_options_apply", "strtab_copy", "data_path_fmt",
                                        "game_script_file_run", "text_record_select", "text_record_select",
                                        "text_record_select", "text_record_box_helper_c",
                                        "text_record_box_helper_c", "screen1_redraw", "panel_redraw"}));
    EXPECT_EQ(pictures(), (std::vector<uint32_t>{0x4ca380}));
    // Without the add-on, records 1, 2 and 4 are switched and the box helper is called for 3 and
    // 5. With it, neither routine may run at all.
    EXPECT_EQ(deactivated(), (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(calls_named("text_record_box_helper_c")[0].args, (std::vector<uint32_t>{3, 310, 120}));
    EXPECT_EQ(calls_named("text_record_box_helper_c")[1].args, (std::vector<uint32_t>{5, 340, 160}));
    EXPECT_EQ(calls_named("strtab_copy")[0].args[0], 4u);
    // Compares two recorded addresses instead of a fixed number: the options routine and the
    // string copy must be given the same buffer, wherever it lies.
    EXPECT_EQ(calls_named("strtab_copy")[0].args[1], calls_named("startup_options_apply")[0].args[0]);
    EXPECT_EQ(calls_named("data_path_fmt")[0].args, (std::vector<uint32_t>{5, 0x4ca320}));
    EXPECT_EQ(calls_named("panel_redraw")[0].args, (std::vector<uint32_t>{10, 20}));
    EXPECT_EQ(read32(ctx, page), 0u);
    EXPECT_EQ(read32(ctx, script_a), 7u);
    EXPECT_EQ(read32(ctx, roster_flag), 1u);
    EXPECT_EQ(read32(ctx, text_input_message), 0u);
    EXPECT_EQ(read32(ctx, draw_callback), 0u);
    EXPECT_EQ(get_cstr(progress), "");
    EXPECT_EQ(get_cstr(mission_stem), "");

    put32(add_on, 1);  // the add-on keeps the script's records
    // Needed before the second run. The calls of the first run include text_record_select, so the
    // EXPECT_FALSE checks below would fail on old records.
    forget_calls();
    EXPECT_EQ(call_cdecl(page_main, {}), 1u);
    EXPECT_FALSE(called("text_record_select"));
    EXPECT_FALSE(called("text_record_box_helper_c"));
}

TEST_F(MainMenuPages, MainPageDivertsToTheCreditsWhileASessionSurvives) {
    // The third argument is the double's result. Getting 0x66 back from page_main shows that it
    // returns what the credits page returned and not its own 1.
    game_double<page_credits>("menu_page_credits", 0, 0x66);
    put32(session_active, 1);
    put32(entry_flag, 0);
    // Page 5 is a marker. The main page stores 0 when it builds itself, so a 5 left at the end
    // proves it turned away before that store.
    put32(page, 5);
    EXPECT_EQ(call_cdecl(page_main, {}), 0x66u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_shutdown", "net_reset_tables", "menu_page_credits"}));
    EXPECT_EQ(read32(ctx, entry_flag), 1u);
    EXPECT_EQ(read32(ctx, page), 5u);
}

TEST_F(MainMenuPages, AFailingScriptStopsTheBuilder) {
    // A script that returns 0 is a failure. The plan stays in force for the whole loop, so all
    // eight builders meet it.
    plan(0x43c450).result = 0;
    // Shows which builders store their page number before running the script. page_main, page_12,
    // page_splash and page_credits do, so 0, 12, 13 and 15 remain after the failure; the other
    // four leave the old 9. Moving the store across the script call changes this table.
    struct Case {
        uint32_t builder, page_after;
    } cases[] = {{page_main, 0}, {page_providers, 9}, {page_net_choice, 9}, {page_roster, 9},
                 {page_sessions, 9}, {page_12, 12},   {page_splash, 13},    {page_credits, 15}};
    for (const Case& c : cases) {
        // 9 is the page number of none of the builders in the table, so finding it afterwards
        // means the word was not written.
        put32(page, 9);
        forget_calls();
        EXPECT_EQ(call_cdecl(c.builder, {}), 0u) << std::hex << c.builder;
        // The script has to be the last call: after the failure nothing may be drawn or filled.
        EXPECT_EQ(call_names().back(), "game_script_file_run") << std::hex << c.builder;
        EXPECT_EQ(read32(ctx, page), c.page_after) << std::hex << c.builder;
    }
}

TEST_F(MainMenuPages, NetworkPages) {
    // The field a is the value expected in script_a. It need not equal the page number: the page 2
    // builder leaves 1 there.
    struct Case {
        uint32_t builder, page_number, a;
        std::vector<std::string> calls;
    } cases[] = {
        {page_providers, 1, 0,
         {"panel_picture_load", "data_path_fmt", "game_script_file_run", "menu_providers_fill",
          "menu_provider_rows_show", "screen1_redraw"}},
        {page_net_choice, 2, 1, {"data_path_fmt", "game_script_file_run", "screen1_redraw", "panel_redraw"}},
        {page_sessions, 5, 5,
         {"data_path_fmt", "game_script_file_run", "screen1_redraw", "menu_sessions_fill", "menu_session_rows_show",
          "panel_redraw"}},
    };
    put32(provider_top, 3);
    put32(session_top, 2);
    for (const Case& c : cases) {
        // Set again in each round because the builder before it has just cleared the word.
        // Otherwise later rounds would pass without any clearing.
        put32(draw_callback, 0x1234);
        forget_calls();
        EXPECT_EQ(call_cdecl(c.builder, {}), 1u);
        EXPECT_EQ(call_names(), c.calls);
        EXPECT_EQ(read32(ctx, page), c.page_number);
        EXPECT_EQ(read32(ctx, script_a), c.a);
        EXPECT_EQ(read32(ctx, draw_callback), 0u);
    }
    // After the loop the record holds the calls of page_sessions, the last case, so the provider
    // page is run once more to look at its arguments. The 3 is provider_top, handed on as the
    // first row to show.
    forget_calls();
    call_cdecl(page_providers, {});
    EXPECT_EQ(pictures(), (std::vector<uint32_t>{0x4ca210}));
    EXPECT_EQ(calls_named("menu_provider_rows_show")[0].args[0], 3u);
}

// The page takes side 0's player name as the local name only while a session is active (the word at 0x504608)
// and this machine joined it (session role 2); a side without a player leaves the local name.
TEST_F(MainMenuPages, RosterPageTakesSide0sNameOnAJoiningMachine) {
    // An effect runs in place of the routine, and its return value becomes the call's result. This
    // one writes the local name into the buffer given as first argument.
    plan(0x436710).effect = [](CpuContext& c) {
        write_guest_cstr(c, arg(c, 0), "Local");
        return 1u;
    };
    // net_player_op(side, buffer): each side's player by its own name; side 0 has a player unless the case
    // says otherwise.
    bool side0_has_player = true;
    // The lambda captures by reference, so changing side0_has_player between cases changes the
    // answer without planning the routine again.
    plan(0x436780).effect = [&](CpuContext& c) {
        static const char* const kNames[] = {"Ysolde", "Brannoc", "Tamsin", "Odile"};
        uint32_t side = arg(c, 0);
        // The buffer is emptied before the side is checked. A failed look-up therefore wipes out a
        // name that was already there, which is what the last case depends on.
        write_guest_cstr(c, arg(c, 1), "");
        if (side > 3 || (side == 0 && !side0_has_player)) return 0u;
        write_guest_cstr(c, arg(c, 1), kNames[side]);
        return 1u;
    };
    std::string copied;
    // Takes the text while the call runs and keeps it on the host side, so later writes to the
    // guest buffer cannot alter what is compared.
    plan(0x470e60).effect = [&](CpuContext& c) {
        copied = read_guest_cstr(c, arg(c, 1));
        return 1u;
    };
    // Covers both conditions separately and together. Active 3 with role 2 shows that any non-zero
    // word counts as active, not just 1. The last case meets both conditions but has no player on
    // side 0.
    struct Case {
        uint32_t active, role;
        bool side0_has_player;
        bool takes_side0;
    } cases[] = {
        {0, 0, true, false}, {0, 1, true, false}, {0, 2, true, false},  {1, 0, true, false},
        {1, 1, true, false}, {1, 2, true, true},  {3, 2, true, true},   {1, 2, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "active " << k.active << ", role " << k.role << ", side 0 has a player "
                                        << k.side0_has_player);
        put32(session_active, k.active);
        put32(session_role, k.role);
        side0_has_player = k.side0_has_player;
        // Without this a case whose page copied nothing could pass on the text left by the case
        // before.
        copied.clear();
        forget_calls();
        EXPECT_EQ(call_cdecl(page_roster, {}), 1u);
        // A failed look-up empties the buffer; the string then holds what the look-up left.
        std::string shown = k.takes_side0 ? "Ysolde" : (k.active != 0 && k.role == 2 ? "" : "Local");
        // For active 1, role 2 and no player, the look-up runs, empties the buffer and fails, so
        // the shown text is empty while the local name stays unset. With role 0 or 1 no look-up
        // touches the buffer and "Local" survives.
        EXPECT_EQ(copied, shown);
        std::vector<MenuCall> set = calls_named("net_local_name_set");
        // An ASSERT, since the next step indexes set[0], which must not be reached when the list
        // is empty.
        ASSERT_EQ(set.size(), k.takes_side0 ? 1u : 0u);
        if (k.takes_side0) {
            EXPECT_EQ(set[0].texts[0], "Ysolde");
        }
        EXPECT_EQ(calls_named("strtab_copy")[0].args[0], 41u);
        std::vector<std::string> names = call_names();
        // Compares the last six calls only, because the calls before them differ between cases,
        // for example by net_local_name_set.
        EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
                  (std::vector<std::string>{"net_enum_players", "data_path_fmt", "game_script_file_run",
                                            "screen1_list", "screen1_redraw", "panel_redraw"}));
        EXPECT_EQ(read32(ctx, page), 4u);
        EXPECT_EQ(read32(ctx, script_a), 3u);
    }
}

// Unlike the network pages, which leave draw_callback at 0, this page installs a callback of its
// own. Its page number and script_a are both 12.
TEST_F(MainMenuPages, SidesPage) {
    EXPECT_EQ(call_cdecl(page_12, {}), 1u);
    EXPECT_EQ(pictures(), (std::vector<uint32_t>{0x4ca210}));
    EXPECT_EQ(deactivated(), (std::vector<uint32_t>{1, 2, 3, 8}));
    EXPECT_EQ(calls_named("panel_op_a")[0].args[0], 6u);
    EXPECT_EQ(calls_named("panel_op_b")[0].args[0], 5u);
    EXPECT_EQ(read32(ctx, draw_callback), 0x453e00u);
    EXPECT_EQ(read32(ctx, page), 12u);
    EXPECT_EQ(read32(ctx, script_a), 12u);
    EXPECT_EQ(call_names().back(), "panel_redraw");
}

// The splash works in two stages within one call. It shows the first picture with record 0 off,
// draws a frame and sleeps, then loads the second picture, runs the script and turns the record on
// again. The order matters: a frame drawn after the Sleep would not be on screen during the wait.
TEST_F(MainMenuPages, SplashPage) {
    put32(show_splash, 1);
    put32(record(0), 1);
    EXPECT_EQ(call_cdecl(page_splash, {}), 1u);
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"panel_picture_load", "panel_redraw_all", "text_record_select",
                                        "cursor_set_shape", "screen1_main", "Sleep", "cursor_set_shape",
                                        "panel_picture_load", "data_path_fmt", "game_script_file_run",
                                        "text_record_select", "SetCursorPos", "mouse_read_position",
                                        "panel_redraw"}));
    EXPECT_EQ(pictures(), (std::vector<uint32_t>{0x4ca33c, 0x4ca330}));
    // Sleep counts in milliseconds, so the first picture stands for one and a half seconds.
    EXPECT_EQ(calls_named("Sleep")[0].args[0], 1500u);
    EXPECT_EQ(calls_named("SetCursorPos")[0].args, (std::vector<uint32_t>{320, 430}));
    EXPECT_EQ(read32(ctx, record(0)), 1u) << "record 0 active again";
    // The flag is used up by showing the page; left at 1 it would bring the splash back at the
    // next start of the screen.
    EXPECT_EQ(read32(ctx, show_splash), 0u);
    EXPECT_EQ(read32(ctx, page), 13u);
    EXPECT_EQ(read32(ctx, script_a), 13u);
    EXPECT_EQ(read32(ctx, draw_callback), splash_callback);

    // The callback darkens the band under the button in the panel picture.
    put32(0x50aa54, 3);
    // The callback finds the picture through an index: the word at 0x50aa54 selects an entry of 74
    // bytes, so index 3 lies 222 bytes past the base. The value planted there must come back as
    // the first argument below, and 1280 as the second.
    put32(0x50de54 + 74 * 3, 0x22000000);
    put32(0x50aa60, 1280);
    forget_calls();
    EXPECT_EQ(call_cdecl(splash_callback, {}), 0x55u);
    EXPECT_EQ(calls_named("rect_halve_brightness")[0].args,
              (std::vector<uint32_t>{0x22000000, 1280, 265, 421, 116, 20}));
}

TEST_F(MainMenuPages, CreditsPage) {
    // The entry flag decides whether record 1 is switched: with 1 it is, with 0 text_record_select
    // is not called at all. The rest of the page is the same for both.
    for (uint32_t entry : {0u, 1u}) {
        put32(entry_flag, entry);
        // Values other than the expected 410 and 0, so that the resets are visible in both rounds.
        put32(credits_y, 5);
        put32(credits_delay, 7);
        put32(show_splash, 1);
        put32(cd_state, 0);
        forget_calls();
        EXPECT_EQ(call_cdecl(page_credits, {}), 1u);
        EXPECT_EQ(calls_named("cd_track_op")[0].texts[0], shared_texts::number_text_value(main_menu_data::kCreditsTracksNumber));
        EXPECT_EQ(pictures(), (std::vector<uint32_t>{0x4ca35c}));
        EXPECT_EQ(deactivated(), entry ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
        EXPECT_EQ(read32(ctx, credits_y), 410u);
        EXPECT_EQ(read32(ctx, credits_delay), 0u);
        EXPECT_EQ(read32(ctx, show_splash), 0u);
        EXPECT_EQ(read32(ctx, page), 15u);
        EXPECT_EQ(read32(ctx, script_a), 15u);
        std::vector<std::string> names = call_names();
        // Checks only the tail, since the part before it has an extra text_record_select when the
        // entry flag is 1.
        EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
                  (std::vector<std::string>{"screen1_redraw", "SetCursorPos", "mouse_read_position",
                                            "panel_redraw"}));
    }
}

// Adds no doubles for the fill and show routines, so the real ones run here.
class MainMenuLists : public MenuTest {};

// A provider's row number is not its index once a type has been skipped. With four providers and
// type 1 unusable, rows 0, 1 and 2 hold indices 0, 2 and 3, and the seven rows left hold 999. With
// eleven usable ones, index 10 is dropped.
TEST_F(MainMenuLists, ProviderRowsKeepTenAndSkipUnusableTypes) {
    // The page word lies directly behind the ten row words. An eleventh row would overwrite this 1
    // with 10, which the check after the loop over the rows would catch.
    put32(page, 1);
    struct Case {
        int32_t count;
        std::vector<uint32_t> usable;
        std::vector<uint32_t> rows;
    } cases[] = {
        {4, {0, 2, 3}, {0, 2, 3}},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        put32(provider_count, static_cast<uint32_t>(c.count));
        std::vector<uint32_t> usable = c.usable;
        plan(0x436600).effect = [usable](CpuContext& cx) {
            uint32_t i = arg(cx, 0);
            return std::find(usable.begin(), usable.end(), i) != usable.end() ? 1u : 0u;
        };
        plan(0x4367f0).effect = [](CpuContext& cx) {
            write_guest_cstr(cx, arg(cx, 1), "type " + std::to_string(arg(cx, 0)));
            return 1u;
        };
        std::vector<std::string> added;
        // Records the texts in the order they are added. It has to return 1, because
        // providers_fill gives up when the list refuses a row.
        plan(0x43d6f0).effect = [&](CpuContext& cx) {
            added.push_back(read_guest_cstr(cx, arg(cx, 1)));
            return 1u;
        };
        forget_calls();
        EXPECT_EQ(call_cdecl(providers_fill, {}), 1u);
        for (uint32_t row = 0; row < 10; ++row) {
            uint32_t expected = row < c.rows.size() ? c.rows[row] : 999;
            EXPECT_EQ(read32(ctx, provider_rows + 4 * row), expected) << row;
        }
        EXPECT_EQ(read32(ctx, page), 1u) << "the word after the rows is the page";
        ASSERT_EQ(added.size(), c.rows.size());
        for (size_t k = 0; k < added.size(); ++k) EXPECT_EQ(added[k], "type " + std::to_string(c.rows[k]));
        EXPECT_EQ(calls_named("panel_list_a")[0].args[0], 1u);
        EXPECT_EQ(call_names().back(), "panel_redraw");
    }
}

TEST_F(MainMenuLists, ProviderFailures) {
    // Read as signed this is -1, which means failure: providers_fill returns 0 right after the
    // enumeration, without touching the list. A count of 0 is no failure and gives an empty list.
    put32(provider_count, 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(providers_fill, {}), 0u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"net_providers_enumerate"}));

    put32(provider_count, 3);
    plan(0x43d6f0).result = 0;  // the list refuses the first row
    forget_calls();
    EXPECT_EQ(call_cdecl(providers_fill, {}), 0u);
    // One call means that the loop ended at the first refusal instead of trying the remaining
    // providers.
    EXPECT_EQ(calls_named("panel_list_b").size(), 1u);
    EXPECT_FALSE(called("panel_redraw"));
}

// Of three sessions, number 1 has no name to give and is skipped, so "game 0" and "game 2" are
// added. In contrast to the provider list, a refused row neither stops the loop nor changes the
// result of 1.
TEST_F(MainMenuLists, SessionsFill) {
    plan(0x4366a0).result = 3;
    plan(0x4366c0).effect = [](CpuContext& c) {
        if (arg(c, 0) == 1) return 0u;
        write_guest_cstr(c, arg(c, 1), "game " + std::to_string(arg(c, 0)));
        return 1u;
    };
    std::vector<std::string> added;
    plan(0x43d6f0).effect = [&](CpuContext& c) {
        added.push_back(read_guest_cstr(c, arg(c, 1)));
        return 0u;  // failures ignored
    };
    EXPECT_EQ(call_cdecl(sessions_fill, {}), 1u);
    EXPECT_EQ(calls_named("net_enum_sessions")[0].args[0], 1u);
    EXPECT_EQ(added, (std::vector<std::string>{"game 0", "game 2"}));
}

// Starting at row 7, the records from 0 on receive rows 7, 8, 9 and so on. Row 9 fails and row 10
// answers without writing, yet records 2 and 3 both end up empty, so old text never stays behind
// there. Record 5 gets no row and keeps "old", but is still redrawn.
TEST_F(MainMenuLists, RowsShowFiveRecordsAndRedrawSix) {
    for (uint32_t routine : {provider_rows_show, session_rows_show}) {
        for (uint32_t k = 0; k < 6; ++k) put_text(record(k) + 0x14, "old");
        // Marks the first word of the record that follows record 0. Text running over the end of
        // record 0 would destroy it.
        put32(record(1), 0x11223344);
        plan(0x43d770).effect = [](CpuContext& c) {
            uint32_t row = arg(c, 1);
            if (row == 9) return 0u;                   // no such row
            if (row == 10) return 1u;                  // answered without writing
            write_guest_cstr(c, arg(c, 2), "row " + std::to_string(row) + std::string(200, 'x'));
            return 1u;
        };
        forget_calls();
        EXPECT_EQ(call_cdecl(routine, {7}), 1u);
        // The row text is 205 characters long and is cut to 98, the most a record takes here.
        EXPECT_EQ(record_text(0), ("row 7" + std::string(200, 'x')).substr(0, 98));
        EXPECT_EQ(record_text(1), ("row 8" + std::string(200, 'x')).substr(0, 98));
        EXPECT_EQ(record_text(2), "");
        EXPECT_EQ(record_text(3), "");
        EXPECT_EQ(record_text(5), "old");
        EXPECT_EQ(read32(ctx, record(1)), 0x11223344u) << "a long row stays inside its record";
        std::vector<uint32_t> drawn;
        for (const MenuCall& c : calls_named("panel_script_text_a")) drawn.push_back(c.args[0]);
        EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(calls_named("panel_list_c")[0].args[0], 1u);
    }
}

}  // namespace
}  // namespace recomp::test
