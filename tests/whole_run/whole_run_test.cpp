// The whole program on the synthetic game: the loader, the C start-up and game_winmain, run headless as a child
// process with an automation script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/checked_files.h"
#include "whole_run/synthetic_game.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// WinMain's set-up steps in the order it takes them, as far as the run on the synthetic game reaches today.
const std::vector<std::string> kStartUpOrder = {
    "acquire_single_instance_mutex", "data_dirs_init", "ddraw_surface_slots_clear", "gdi_slots_clear",
    "font_work_slots_clear", "bitmap_font_slots_clear", "cd_drive_find", "cd_drive_find", "net_lobby_settings",
    "screen_rect_save_bmp", "bitmap_fonts_load", "text_var_table_b_clear", "text_var_table_a_clear",
    "run_script_file", "create_game_window", "strtab_load", "strtab_load", "strtab_select",
    "detect_directx_version", "net_lobby_settings", "sound_init", "bind_engine_library", "display_init",
    "cd_audio_init", "frame_state_create", "hud_bitmaps_load", "world_tables_create", "cursor_load", "fonts_load",
    "options_init", "switch_mode", "run_mode_entry",
};
// The steps whose result 0 would end WinMain.
const std::vector<std::string> kMustSucceed = {
    "acquire_single_instance_mutex", "net_lobby_settings", "screen_rect_save_bmp", "bitmap_fonts_load",
    "run_script_file", "create_game_window", "strtab_load", "sound_init", "bind_engine_library", "cd_audio_init",
    "frame_state_create", "hud_bitmaps_load", "world_tables_create", "cursor_load", "fonts_load", "options_init",
    "switch_mode",
};
// The start-up keeps the wall clock, as a player's.
TEST_F(WholeRun, TheStartUpRunsWinMainsStepsInOrderOnTheSyntheticGame) {
    RunResult r = run("wait:2 quit", "", kHeadless, RunClock::wall);
    expect_no_reports(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.crash_log, "");
    SCOPED_TRACE(r.output);
    EXPECT_NE(r.output.find("7 modules loaded"), std::string::npos);
    EXPECT_EQ(r.output.find("the runtime doesn't have"), std::string::npos) << "an import no service serves";
    // Every data file the road opens is there and reads: no message box of the object framework's archive, no
    // report of a failure the game goes on after (such as the start-up check's of an object data file).
    EXPECT_EQ(r.output.find("message box: "), std::string::npos);
    EXPECT_EQ(r.output.find("debug_report("), std::string::npos);

    // WinMain's own steps in their order, each that returned with its result.
    std::vector<std::string> order;
    for (const StepCall& c : step_calls(r.output)) {
        if (c.depth != 0) continue;
        order.push_back(c.name);
        if (c.returned && std::find(kMustSucceed.begin(), kMustSucceed.end(), c.name) != kMustSucceed.end()) {
            EXPECT_NE(c.result, 0u) << c.name << " failed";
        }
    }
    ASSERT_GE(order.size(), kStartUpOrder.size()) << "the run stopped before " << kStartUpOrder[order.size()];
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(kStartUpOrder.size())),
              kStartUpOrder);

}

// The main menu's first frame, saved by the script at the first poll of the message loop, equals the reference
// picture made from the synthetic data (the splash menu's page picture with its box, its button and the
// button's label in the synthetic font).
TEST_F(WholeRun, TheMainMenusFirstFrameEqualsTheReferencePicture) {
    RunResult r = run("shot:menu quit");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    ASSERT_NE(r.output.find("saved as menu.png"), std::string::npos);
    expect_reference_picture(out_folder() + "/menu.png", "main_menu.png");
}

// Where the menu script puts the buttons the run clicks: the main page's credits button (record 5, moved by the
// page's builder to 340, 160) and the credits page's quit button (record 0 at 60, 420); faces 160 x 30.
constexpr const char* kCreditsButton = "420,175";
constexpr const char* kQuitButton = "140,435";

// The first message builds the main page; a click on its credits button shows the credits page, and a click
// on the credits' quit button ends the game by its own way out: the message loop ends, game_shutdown runs and
// WinMain answers 1, the game's exit status after a quit.
TEST_F(WholeRun, TheScriptMovesThroughTwoMenuPagesAndQuits) {
    const std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 shot:main click:" +
                               kCreditsButton + until_page("f") + " changed:main,5 shot:credits click:" + kQuitButton +
                               " until:" + kMenuPage + ",ffffffff";
    RunResult r = run(script);
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    EXPECT_EQ(r.crash_log, "");
    EXPECT_NE(r.output.find("expect 50fdf8 = 0x0: ok"), std::string::npos) << "the main page was not shown";
    EXPECT_NE(r.output.find("expect 50fdf8 = 0xf: ok"), std::string::npos) << "the credits page was not shown";
    EXPECT_NE(r.output.find("from main: ok"), std::string::npos) << "the screen did not change with the page";
    EXPECT_EQ(r.output.find("expect failed"), std::string::npos) << "the run went on after the quit";
    EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_NE(r.output.find("the game exited with code 1"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    bool shut_down = false;
    for (const StepCall& c : step_calls(r.output)) shut_down |= c.depth == 0 && c.name == "game_shutdown" && c.returned;
    EXPECT_TRUE(shut_down) << "WinMain did not shut the game down";
    expect_reference_picture(out_folder() + "/main.png", "main_page.png");
}

// The add-on's main page offers the network game (item 1 at 240, 120): it prepares a game of kind 2 and shows
// the connection types (page 1). The network services of this system offer no connection type, so the list's
// five rows stay empty and choosing one does nothing; its scrolling buttons (records 5 and 6) keep the page.
constexpr const char* kNetworkButton = "320,135";
constexpr const char* kProvidersDown = "540,187";
constexpr const char* kProvidersUp = "540,75";
constexpr const char* kFirstProviderRow = "260,72";
// The connection types' page builder, the list's filling and its rows shown.
constexpr uint32_t kProvidersPage = 0x44c580, kProvidersFill = 0x44c410, kProviderRows = 0x44c4e0;

TEST_F(WholeRun, TheNetworkGameShowsTheConnectionTypesWithNoneOffered) {
    std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 profile click:" +
                         kNetworkButton + until_page("1") + expect_word(kGameKind, 2, 0xff) + " click:" +
                         kFirstProviderRow + " frames:10 click:" + kProvidersDown + " frames:10 click:" +
                         kProvidersUp + " frames:10" + expect_word(kMenuPage, 1) +
                         " move:320,20 frames:10 shot:providers hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kProvidersPage], 1u);
    EXPECT_EQ(hits[kProvidersFill], 1u);
    EXPECT_GE(hits[kProviderRows], 1u);
    expect_reference_picture(out_folder() + "/providers.png", "network_providers.png");
}

// The game against the computer reaches the set-up page's mission list: the add-on's main page offers it (item
// 2 at 240, 160), the sides page's start button (record 10 at 240, 380) builds page 10, whose list search reads
// the header of every mission file of data directory 9 and lists the missions whose kind the rules offer to a
// game of kind 3 with one side: of the twelve files, those of kind 2 (the campaigns' later missions and maps) and
// the file too short for a header stay out. The list box sorts its rows; a title of table 4 shows without its
// "#" and the file name it is keyed by, the reference picture shows the four rows.
// Text records 0 to 3, the list's first rows: the first four characters of each title.
constexpr const char* kRowTexts[] = {"508bd4", "508c4b", "508cc2", "508d39"};
constexpr const char* kRowStarts[] = {"62726148", "6e697754", "6f646461", "67646972"};  // "Harb", "Twin", "addo", "ridg"

TEST_F(WholeRun, TheMissionListShowsTheTitlesOfTheMissionFilesItOffers) {
    // A file the search finds whose header can't be read: shorter than a header.
    recomp::test::write_whole_file(std::filesystem::path(game_folder()) / "dir9" / "broken.msn",
                                   std::string(kMissionHeaderSize / 2, 'Z'));
    std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 click:" +
                         kSkirmishButton + until_page("c") + " profile click:" + kSidesStartButton + until_page("a") +
                         " hits:400000";
    for (size_t row = 0; row < 4; ++row) script += std::string(" expect:") + kRowTexts[row] + "," + kRowStarts[row];
    script += " shot:missions quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    EXPECT_EQ(r.crash_log, "");
    EXPECT_NE(r.output.find("expect 50fdf8 = 0xc: ok"), std::string::npos) << "the sides page was not shown";
    EXPECT_NE(r.output.find("expect 50fdf8 = 0xa: ok"), std::string::npos) << "the set-up page was not shown";
    EXPECT_EQ(r.output.find("expect failed"), std::string::npos);
    // Every one of the files (the missions and a broken one) had its header read; four titles went into the list.
    EXPECT_NE(r.output.find("hit 419520 " + std::to_string(synthetic_missions().size() + 1) + "\n"), std::string::npos)
        << "mission_header_peek";
    EXPECT_NE(r.output.find("hit 43d6f0 4\n"), std::string::npos) << "page_list_add";
    EXPECT_EQ(r.status, 0);
    // The broken file's header read was reported, and the sides page's callback.
    expect_reports(r, {sides_page_callback(),
                       {"game error from 0x419520: ", 1, "the header read of the file too short for a header"}});
    expect_reference_picture(out_folder() + "/missions.png", "mission_list.png");
}

// From the mission list to the mission screen: a click on the list's first row chooses the mission of
// "_C_101" (its stem goes to the menu's word at 0x50fb90), the set-up page's start button (record 20 at 420,
// 420) asks for the turn screen (request 16). Its first turn opens with the turn announcement, which moves on by
// itself in a game of one side and asks for the unit screen; the unit screen opens its progress page with the
// mission's text page over its 3D view of the map; its map button (record 2 at 240, 420) opens the map overview
// (page 10, the whole map from high above under the head-up display), whose start button (record 0 at 420, 420)
// asks for the mission screen (request 7). The mission screen draws the map's cells and the units in its 3D view through
// the software engine's span buffer, with the head-up display and the unit panel of the first unit around it.
// Each unit of the mission file in the entity table: its cell and side (the word at +66: x, y, its own id,
// side), its type (+76) and its strength after the load set the full values of its type (+22). The game's data
// holds all the road reads: nothing reports on the way but the sides page's callback.
struct UnitAfterLoad {
    uint32_t x, y, side, type, strength;
};
constexpr UnitAfterLoad kUnitsAfterLoad[] = {{1, 1, 0, 1, 10},    {1, 3, 0, 2, 6},    {0, 4, 0, 3, 15},
                                             {6, 2, 0xff, 1, 10}, {7, 1, 0xff, 2, 6}, {6, 4, 0xff, 3, 20}};

TEST_F(WholeRun, AGameAgainstTheComputerGoesFromTheMissionListToTheMissionScreensThreeDimensionalView) {
    std::string script = std::string("move:20,20 frames:10 expect:") + kMenuPage + ",0 click:" +
                         kSkirmishButton + until_page("c") + " click:" + kSidesStartButton + until_page("a") + " click:" + kFirstRow +
                         " until:" + kMissionStem + "," + kStemStart + " frames:10 click:" + kSetUpStart + " until:" +
                         kModeCurrent + ",2 frames:50 expect:" + kProgressStem + "," + kStemStart +
                         " shot:units click:" + kUnitsMapButton + " until:" + kUnitPage + ",a frames:25" +
                         " shot:overview click:" + kUnitsStart + " until:" + kModeCurrent + ",3 frames:60 expect:" +
                         kSelectedUnit + ",0,ffff";
    for (size_t i = 0; i < std::size(kUnitsAfterLoad); ++i) {
        const UnitAfterLoad& u = kUnitsAfterLoad[i];
        const uint32_t id = static_cast<uint32_t>(i);
        script += " expect:" + entity_word(id, 66) + "," + hex_text(u.x | u.y << 8 | id << 16 | u.side << 24);
        script += " expect:" + entity_word(id, 76) + "," + hex_text(u.type) + ",ff";
        script += " expect:" + entity_word(id, 22) + "," + hex_text(u.strength) + ",ff";
    }
    // The pointer moved where it rests: the mission screen takes the map's cell nearest to it as the cursor's
    // cell, whose marks the overlay draws (the picture the saved games' loads are compared with is taken so).
    script += " move:500,435 frames:15 shot:mission quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    EXPECT_EQ(r.crash_log, "");
    EXPECT_EQ(r.output.find("no recompiled code"), std::string::npos);
    EXPECT_EQ(r.output.find("doesn't have"), std::string::npos);
    EXPECT_EQ(r.output.find("expect failed"), std::string::npos);
    EXPECT_NE(r.output.find("expect 4fea54 = 0x2: ok"), std::string::npos) << "the unit screen was not shown";
    EXPECT_NE(r.output.find("expect 4fea54 = 0x3: ok"), std::string::npos) << "the mission screen was not shown";
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    expect_reference_picture(out_folder() + "/units.png", "unit_screen.png");
    expect_reference_picture(out_folder() + "/overview.png", "unit_screen_overview.png");
    expect_reference_picture(out_folder() + "/mission.png", "mission_screen.png");
}

}  // namespace
}  // namespace whole_run
