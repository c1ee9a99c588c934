// The add-on campaign's side mission: the map page of its second mission offers, beside that mission's place, a
// place of its own, whose mission is played and won.
#include <gtest/gtest.h>

#include <string>

#include "whole_run/campaign_roads.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The add-on campaign map's place of code 54 as the map page of mission number 3 shows it (the place of code 53
// is picked from the middle of the view to its right).
constexpr const char* kSidePlace = "200,205";

// A new game of the add-on campaign: its first mission is won and continued with the unit screen of mission
// number 3, whose map marks the places of codes 53 and 54. The place of 54 is chosen instead of the second
// mission's: its mission (number 4) opens on the turn that places the player's units, ended at once, and is won
// in its first turn of play; the result screen shows the player's side as the side that won.
TEST_F(WholeRun, TheAddOnCampaignsSideMissionIsChosenOnItsMapAndWon) {
    std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" +
                         kCampaignButton + until_word(kModeCurrent, 2) + until_word(kUnitPage, 6) + " frames:75" +
                         start_mission(52) + expect_word(kTurnCounter, 0x100, 0xff00) + win_and_continue("AB") +
                         until_word(kUnitPage, 6) + " frames:125" + expect_word(kMissionByte, 3) +
                         " move:320,205 frames:25 click:320,205" + until_word(kMapSelection, 53) +
                         start_mission(54, kSidePlace) + place_units_and_play("CD") + win_mission("GH") + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace whole_run
