// The add-on campaign's side mission: the map page of its second mission offers, beside that mission's place, a
// place of its own, whose mission is played and won; its continue leads to the campaign's closing scene, which
// gives way to the main menu.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/campaign_roads.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The add-on campaign map's place of code 54 as the map page of mission number 3 shows it (the place of code 53
// is picked from the middle of the view to its right).
constexpr const char* kSidePlace = "200,205";
// The model scene's words: playing and its kind; the scene's time per millisecond (an f32 of the game's data).
constexpr const char* kSceneRunning = "514274";
constexpr const char* kSceneKind = "514284";
constexpr const char* kSceneTimeFactor = "4b157c";
// The screen's scene page opener and closer, the model scene's open, start and close, and the main menu's entry
// flag (the credits at its next start).
constexpr uint32_t kScenePageOpen = 0x456fc0, kScenePageClose = 0x457180, kSceneOpen = 0x4653e0,
                   kSceneStart = 0x465b70, kSceneClose = 0x465c00, kMainMenuEntryFlag = 0x44bc60;

// A new game of the add-on campaign: its first mission is won and continued with the unit screen of mission
// number 3, whose map marks the places of codes 53 and 54. The place of 54 is chosen instead of the second
// mission's: its mission (number 4) opens on the turn that places the player's units, ended at once, and is won
// in its first turn of play; the result screen shows the player's side as the side that won. Its continue leads
// to mission number 255, whose unit screen opens on the closing scene (kind 1) over the whole screen instead of
// the map page. The scene's clock stands still (its time per millisecond is 0) for a picture of its first frame,
// then runs so fast that the next frame ends the clip. The scene's end leaves the screen without closing the
// scene: the main menu is told to open on the credits, and does.
TEST_F(WholeRun, TheAddOnCampaignsSideMissionIsChosenOnItsMapWonAndFollowedByTheClosingScene) {
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
                         road_campaign_mission(52) + expect_word(kTurnCounter, 0x100, 0xff00) + win_and_continue("AB") +
                         until_word(kUnitPage, 6) + " frames:125" + expect_word(kMissionByte, 3) +
                         " move:320,205 frames:25 click:320,205" + until_word(kMapSelection, 53) +
                         road_campaign_mission(54, kSidePlace) + place_units_and_play("CD") + win_mission("GH") +
                         " poke:" + kSceneTimeFactor + ",0 profile move:" + kContinueChoice + " frames:20 click:" +
                         kContinueChoice + until_word(kSceneRunning, 1) + " frames:10" +
                         expect_word(kMissionByte, 255) + expect_word(kUnitPage, 8) + expect_word(kSceneKind, 1) +
                         " shot:closing_scene poke:" + kSceneTimeFactor + ",49742400" + until_word(kModeCurrent, 1) +
                         until_word(kMenuPage, 15) + " hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (uint32_t routine : {kScenePageOpen, kScenePageClose, kSceneOpen, kSceneStart, kMainMenuEntryFlag})
        EXPECT_EQ(hits[routine], 1u) << hex_text(routine);
    EXPECT_EQ(hits[kSceneClose], 0u);
    expect_reference_picture(out_folder() + "/closing_scene.png", "closing_scene.png");
}

}  // namespace
}  // namespace whole_run
