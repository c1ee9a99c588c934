// The add-on campaign played on from one mission to the next: its first mission won, the result screen's
// continue, and the unit screen of the mission that the won mission's header names next.
#include <gtest/gtest.h>

#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// A new game of the add-on campaign up to its first mission's screen, as the lost campaign's road takes it.
std::string road_to_first_mission() {
    return std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + road_campaign_item() +
           road_campaign_mission(52);
}

// The first mission's goal: the rules' draws set (kSteadyDraws), the runner strikes the lancer of cell (4, 2)
// (ten seconds of the mission screen's frames for the strike's presentation); the end of the turn saves the
// campaign and goes back to the main menu, the saved campaign is loaded and the turn screen plays on: the end of
// the turn decides the mission, won.
std::string road_to_won_mission() {
    return road_to_first_mission() + kSteadyDraws + " click:" + kGoalLancer + " frames:300" +
           expect_word(kModeCurrent, 3) + save_and_load("AB") + until_word(kTurnPhase, 3, kLongDeadline) +
           " frames:300";
}

// The add-on campaign's first mission is won when the player's runner strikes the lancer of cell (4, 2): the
// turn screen shows the mission over and a click leads to the result screen, which scores the player's side as
// won (state 2) and offers to continue. Continue makes the mission that the won mission's header names next (the
// add-on's second, mission number 3) the one to play: the turn screen loads it and leads to the unit screen,
// which opens on the campaign's map for that mission.
TEST_F(WholeRun, TheResultScreensContinueAfterAWonCampaignMissionLeadsToTheNextMissionsUnitScreen) {
    std::string script = road_to_won_mission() + " shot:over click:320,240" + until_word(kModeCurrent, 4) +
                         " frames:60" + expect_word(kSideZeroState, 2) + " move:" + kContinueChoice +
                         " frames:20 shot:won click:" + kContinueChoice + until_word(kModeCurrent, 2) +
                         until_word(kUnitPage, 6) + " frames:125" + expect_word(kMissionByte, 3) + " shot:next quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_no_reports(r);
    expect_road_ended(r);
    expect_reference_picture(out_folder() + "/over.png", "campaign_mission_won.png");
    expect_reference_picture(out_folder() + "/won.png", "campaign_result_won.png");
    expect_reference_picture(out_folder() + "/next.png", "campaign_next_map.png");
}

}  // namespace
}  // namespace whole_run
