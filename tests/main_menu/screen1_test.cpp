// The main menu's screen: its start with the first page chosen by the entry flags, its leave, full redraw and
// per-frame step, and the two setters.
#include <gtest/gtest.h>

#include <cstring>

#include "support/menu_fixture.h"

namespace recomp::test {
namespace {

using namespace menu_at;

// Tests the screen's own routines with the page builders replaced, so the start can be judged by
// the name of the last builder called. The start, the frame step and the page pick are all steered
// by words in guest memory, which the tests set before a call and read afterwards.
class MainMenuScreen : public MenuTest {
protected:
    MainMenuScreen() {
        // The page builders are the tests' own doubles here.
        game_double<page_main>("menu_page_main");
        game_double<page_roster>("menu_page_roster");
        game_double<page_splash>("menu_page_splash");
        game_double<page_credits>("menu_page_credits");
        game_double<credits_draw>("credits_draw", 2);
    }
    // Copies the eight bytes unchanged into a double. A cast would convert the integer's value
    // instead of reinterpreting its bits.
    double read_double(uint32_t address) {
        uint64_t bits = read64(ctx, address);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

TEST_F(MainMenuScreen, StartLoadsTheMenuAndPlaysItsMusic) {
    put32(cd_state, 2);
    // The list positions are non-zero beforehand, to show that a start puts all three lists back
    // to the top.
    put32(mission_top, 30);
    put32(session_top, 3);
    put32(provider_top, 4);
    put32(unit_screen_word, 1);
    // Fills the low half of the double at 0x514080. It reads as exactly 0.0 later only if the
    // start has written over these four bytes too.
    put32(0x514080, 0x12345678);
    EXPECT_EQ(call_cdecl(screen1_init, {}), 1u);
    // The order is part of the contract: the string table and the panel come before the resources,
    // the music after them, and the page builder last, when all that is loaded.
    EXPECT_EQ(call_names(),
              (std::vector<std::string>{"strtab_load", "strtab_get", "msglog_init", "mission_unload", "panel_init",
                                        "data_path_fmt", "load_resource_file", "data_path_fmt", "text_records_load",
                                        "cursor_reset", "cd_stop", "cd_open", "cd_track_op", "cd_play_track",
                                        "strtab_select", "menu_page_main"}));
    EXPECT_EQ(calls_named("strtab_load")[0].args, (std::vector<uint32_t>{0, 0x4ca270}));
    EXPECT_EQ(calls_named("strtab_get")[0].args[0], 0u);
    EXPECT_EQ(calls_named("panel_init")[0].args[0], 0x4ca210u);
    EXPECT_EQ(calls_named("data_path_fmt")[0].args, (std::vector<uint32_t>{4, 0x4ca1f8}));
    EXPECT_EQ(calls_named("data_path_fmt")[1].args, (std::vector<uint32_t>{4, 0x4ca1ec}));
    // The second argument is the address where the handle is to be stored. The 42 found there is
    // what screen1_leave must later free.
    EXPECT_EQ(calls_named("load_resource_file")[0].args[1], resource_handle);
    EXPECT_EQ(read32(ctx, resource_handle), 42u);
    EXPECT_EQ(calls_named("cd_track_op")[0].texts[0], main_menu_data::kMenuTracks);
    EXPECT_EQ(calls_named("strtab_select")[0].args[0], 0u);
    // The three words are joined with OR, so the result is 0 only if all of them are 0.
    EXPECT_EQ(read32(ctx, mission_top) | read32(ctx, session_top) | read32(ctx, provider_top), 0u);
    EXPECT_EQ(read32(ctx, unit_screen_word), 0u);
    EXPECT_EQ(read_double(0x514078), 1.0);
    EXPECT_EQ(read_double(0x514080), 0.0);
    EXPECT_EQ(read32(ctx, pending), 1u);
}

// States 1 and 2 need a cd_stop before the device is opened; states 0 and 3 go straight to
// cd_open. If the open fails, no track list is set and nothing is played, but the start still
// returns 1 and builds its page.
TEST_F(MainMenuScreen, MusicStepsByTheDeviceState) {
    struct Case {
        uint32_t state, open;
        std::vector<std::string> music;
    } cases[] = {
        {0, 1, {"cd_open", "cd_track_op", "cd_play_track"}},
        {1, 1, {"cd_stop", "cd_open", "cd_track_op", "cd_play_track"}},
        {3, 1, {"cd_open", "cd_track_op", "cd_play_track"}},
        {2, 0, {"cd_stop", "cd_open"}},  // a failing open skips the play list, and the start goes on
    };
    for (const Case& c : cases) {
        put32(cd_state, c.state);
        plan(0x42bd80).result = c.open;
        forget_calls();
        EXPECT_EQ(call_cdecl(screen1_init, {}), 1u) << c.state;
        std::vector<std::string> music;
        // Picks out the names that begin with "cd_". rfind with position 0 matches at the start
        // only, not further inside a name.
        for (const std::string& name : call_names())
            if (name.rfind("cd_", 0) == 0) music.push_back(name);
        EXPECT_EQ(music, c.music) << c.state;
        EXPECT_TRUE(called("menu_page_main"));
    }
}

TEST_F(MainMenuScreen, FailuresOfTheTableThePanelOrTheResourceFailTheStart) {
    struct Case {
        uint32_t key;
        std::string last;
    } cases[] = {{0x470b50, "strtab_load"}, {0x43bf30, "panel_init"}, {0x4472f0, "load_resource_file"}};
    for (const Case& c : cases) {
        // The whole plan is saved and put back, as the next case needs this step to succeed again
        // in order to reach its own, later one.
        MenuPlan saved = plan(c.key);
        // An effect supplies its own result, so it has to go before the planned 0 can count.
        plan(c.key).effect = nullptr;
        plan(c.key).result = 0;
        forget_calls();
        EXPECT_EQ(call_cdecl(screen1_init, {}), 0u) << c.last;
        EXPECT_EQ(call_names().back(), c.last);
        EXPECT_FALSE(called("menu_page_main"));
        plan(c.key) = saved;
    }
}

// The flags are tried in a fixed order: net_return, then show_splash, then entry_flag, and the
// main page if none is set. On the net_return path role 1 leads to screen1_page, and roles 0 and 2
// to the roster. The message log is started only when the splash flag is 0, even if the splash
// page itself is not chosen.
TEST_F(MainMenuScreen, TheEntryFlagsChooseTheFirstPage) {
    struct Case {
        uint32_t net_return, splash, entry, role;
        std::string page;
        bool message_log;
    } cases[] = {
        {1, 1, 1, 2, "menu_page_roster", false},  // the lobby path wins over the splash
        {1, 0, 0, 0, "menu_page_roster", true},
        {1, 0, 1, 1, "screen1_page", true},
        {0, 1, 1, 0, "menu_page_splash", false},
        {0, 0, 5, 0, "menu_page_credits", true},
        {0, 0, 0, 0, "menu_page_main", true},
    };
    for (const Case& c : cases) {
        // All four words are written for each case, since a start may clear some of them and would
        // influence the next case.
        put32(net_return, c.net_return);
        put32(show_splash, c.splash);
        put32(entry_flag, c.entry);
        put32(session_role, c.role);
        forget_calls();
        EXPECT_EQ(call_cdecl(screen1_init, {}), 1u);
        EXPECT_EQ(call_names().back(), c.page) << c.net_return << c.splash << c.entry;
        EXPECT_EQ(called("msglog_init"), c.message_log) << c.net_return << c.splash << c.entry;
        if (c.net_return != 0) {
            // The lobby path uses up all three flags, including the ones it overruled. Otherwise
            // the next start would go to the lobby again.
            EXPECT_EQ(read32(ctx, net_return) | read32(ctx, show_splash) | read32(ctx, entry_flag), 0u);
        }
    }
}

// On the creating machine the set-up words are filled from the progress block before the page is
// shown. The values differ where possible, so a mix-up shows: 6 goes from +0x1e8 to setup_1e8, and
// the byte 2 at +0x11a becomes the argument of progress_slot.
TEST_F(MainMenuScreen, LobbyStartOnTheCreatingMachineLoadsTheSetUpWords) {
    put32(net_return, 1);
    put32(session_role, 1);
    put32(display_path, 3);
    write8(ctx, progress + 0x11a, 2);
    put32(progress + 0x1e8, 6);
    // A single byte in the progress block, but setup_1ec is checked as a full 32-bit word, so the
    // upper bytes must be 0.
    write8(ctx, progress + 0x1ec, 3);
    put32(progress + 0x1f8, 1);
    put32(progress + 0x1f4, 1);
    put32(progress + 0x1f0, 0);
    EXPECT_EQ(call_cdecl(screen1_init, {}), 1u);
    std::vector<std::string> names = call_names();
    std::vector<std::string> tail(names.end() - 6, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"rend_activate_display", "progress_op_f", "progress_update_b",
                                              "progress_slot", "progress_check_a", "screen1_page"}));
    EXPECT_EQ(calls_named("progress_op_f")[0].args, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(calls_named("progress_slot")[0].args[0], 2u);
    EXPECT_EQ(read32(ctx, setup_points), 2500u);
    EXPECT_EQ(read32(ctx, setup_points_fixed), 2500u);
    EXPECT_EQ(read32(ctx, setup_1e8), 6u);
    EXPECT_EQ(read32(ctx, setup_1ec), 3u);
    EXPECT_EQ(read32(ctx, setup_1f8), 1u);
    EXPECT_EQ(read32(ctx, setup_1f4), 1u);
    EXPECT_EQ(read32(ctx, setup_1fc), 30u);
    EXPECT_EQ(read32(ctx, setup_1f0), 0u);

    // With +0x1f0 set the 1f4 word is not taken.
    put32(net_return, 1);
    put32(progress + 0x1f0, 1);
    // With display_path at 0 the display must not be activated; the 3 in the first half led to the
    // call.
    put32(display_path, 0);
    forget_calls();
    call_cdecl(screen1_init, {});
    EXPECT_FALSE(called("rend_activate_display"));
    // The progress block still holds 1 at +0x1f4, so the 0 shows that the word was held back and
    // not merely copied.
    EXPECT_EQ(read32(ctx, setup_1f4), 0u);
    EXPECT_EQ(read32(ctx, setup_1f0), 1u);
}

// Releases the resource, the text records, the panel and string table 0, all of which screen1_init
// had loaded. One failing step must not keep the later ones from running, and the page word stays
// as it was.
TEST_F(MainMenuScreen, LeaveFreesWhatTheStartLoaded) {
    put32(resource_handle, 17);
    put32(page, 4);
    plan(0x44b070).result = 0;  // failures are ignored
    EXPECT_EQ(call_cdecl(screen1_leave, {}), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"tracked_free", "text_records_free", "panel_release",
                                                      "strtab_release"}));
    EXPECT_EQ(calls_named("tracked_free")[0].args[0], 17u);
    EXPECT_EQ(calls_named("strtab_release")[0].args[0], 0u);
    EXPECT_EQ(read32(ctx, page), 4u);
}

// The frame is drawn between display_begin and display_end and only then presented. The drawing
// target and pitch are stored in two places, and the clip is set to the full 640 by 480 before the
// cursor is drawn.
TEST_F(MainMenuScreen, RedrawDrawsTheWholeScreen) {
    put32(pitch, 1280);
    EXPECT_EQ(call_cdecl(screen1_redraw, {}), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"display_begin", "panel_redraw_all", "panel_copy_rect",
                                                      "clip_set_xywh", "cursor_draw", "display_end",
                                                      "display_present"}));
    EXPECT_EQ(read32(ctx, 0x50aa4c), surface);
    EXPECT_EQ(calls_named("clip_set_xywh")[0].args, (std::vector<uint32_t>{0, 0, 640, 480}));
    EXPECT_EQ(read32(ctx, 0x511f34), surface);
    EXPECT_EQ(read32(ctx, 0x511f38), 1280u);
    EXPECT_EQ(calls_named("display_present")[0].args, (std::vector<uint32_t>{1, 1}));
}

TEST_F(MainMenuScreen, FrameStepByPage) {
    put32(pitch, 1280);
    // The calls of a plain frame, shared by the checks for page 0 and page 4.
    const std::vector<std::string> drawing = {"display_begin", "panel_copy_rect", "options_draw_b",
                                              "bitmap_font_get", "options_draw_a", "text_page_show",
                                              "cursor_draw", "display_end", "display_present"};
    put32(page, 0);
    EXPECT_EQ(call_cdecl(screen1_main, {}), 1u);
    EXPECT_EQ(call_names(), drawing);
    EXPECT_EQ(calls_named("options_draw_a")[0].args, (std::vector<uint32_t>{surface, 1280, 0x100}));
    EXPECT_EQ(calls_named("text_page_show")[0].args, (std::vector<uint32_t>{surface, 1280, 1}));

    put32(page, 15);
    forget_calls();
    call_cdecl(screen1_main, {});
    ASSERT_EQ(calls_named("credits_draw").size(), 1u);
    EXPECT_EQ(calls_named("credits_draw")[0].args, (std::vector<uint32_t>{surface, 1280}));
    // Index 2 is directly after panel_copy_rect, so the credits lie over the panel picture but
    // under whatever is drawn later, such as the cursor.
    EXPECT_EQ(call_names()[2], "credits_draw");

    // Page 4: a message handled by the network handler suppresses the frame.
    put32(page, 4);
    plan(0x44fdf0).result = 1;
    forget_calls();
    EXPECT_EQ(call_cdecl(screen1_main, {}), 1u);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"menu_roster_receive"}));
    plan(0x44fdf0).result = 0;
    forget_calls();
    call_cdecl(screen1_main, {});
    // With no message handled, the frame is drawn as usual, with the receive call as the one
    // extra.
    EXPECT_EQ(call_names().size(), drawing.size() + 1);
}

// The frame step fills the session list in both rounds, but shows the rows again only if the
// number of sessions differs between its readings. The rows then start at session_top, here 3, so
// the player's place in the list is kept.
TEST_F(MainMenuScreen, NetworkGamesPageRefreshesItsRowsWhenTheCountChanged) {
    game_double<sessions_fill>("menu_sessions_fill");
    game_double<session_rows_show>("menu_session_rows_show", 1);
    put32(page, 5);
    put32(session_top, 3);
    for (bool changed : {false, true}) {
        uint32_t count = 4;
        // In the second round successive readings give 4, then 5, which stands for a session
        // appearing during the step. In the first round they stay at 4.
        plan(0x4366a0).effect = [&](CpuContext&) { return changed ? count++ : count; };
        forget_calls();
        call_cdecl(screen1_main, {});
        EXPECT_EQ(calls_named("net_enum_sessions").size(), 2u);
        EXPECT_EQ(calls_named("net_enum_sessions")[0].args[0], 0u);
        EXPECT_EQ(called("menu_sessions_fill"), true);
        EXPECT_EQ(called("menu_session_rows_show"), changed);
        if (changed) {
            EXPECT_EQ(calls_named("menu_session_rows_show")[0].args[0], 3u);
        }
    }
}

TEST_F(MainMenuScreen, Setters) {
    // set_word has no result of its own, so eax must come through unchanged. set_entry_flag, by
    // contrast, returns the value it stored, 0 included.
    ctx.eax = 0x77;
    EXPECT_EQ(call_cdecl(set_word, {}), 0x77u);
    EXPECT_EQ(read32(ctx, show_splash), 1u);
    EXPECT_EQ(call_cdecl(set_entry_flag, {5}), 5u);
    EXPECT_EQ(read32(ctx, entry_flag), 5u);
    EXPECT_EQ(call_cdecl(set_entry_flag, {0}), 0u);
    EXPECT_EQ(read32(ctx, entry_flag), 0u);
    ctx.eax = 0x99;
    EXPECT_EQ(call_cdecl(set_net_return, {}), 0x99u);
    EXPECT_EQ(read32(ctx, net_return), 1u);
}

}  // namespace
}  // namespace recomp::test
