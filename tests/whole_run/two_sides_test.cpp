// A game against the computer for two sides at one machine: the sides page's choice of two sides marks the
// first two players' names, its start names both sides in the progress record, and the set-up page then lists
// the missions that several sides may play and places the values of such a game; its start after a chosen
// mission begins the new game, whose start deals out the mission goals to the sides.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kTwoSidesButton = "320,235";  // the sides page's record 5
// The set-up values' placing of the mission's text record, and the mission goals dealt out to the sides.
constexpr uint32_t kButtonPosition = 0x43acd0, kGoalsChoose = 0x45f830;

TEST_F(WholeRun, TwoSidesAtOneMachineSeeTheMissionsOfSeveralSidesAndStartWithTheirGoalsDealtOut) {
    std::string script = road_to_sides_page() + " click:" + kTwoSidesButton +
                         " frames:10 profile click:" + kSidesStartButton + until_page("a") + " shot:setup" +
                         road_first_row() + " click:" + kSetUpStart + " frames:1 hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback(2)});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kButtonPosition], 1u);
    EXPECT_EQ(hits[kGoalsChoose], 1u);
    // The missions offered to two sides.
    expect_reference_picture(out_folder() + "/setup.png", "mission_list_two_sides.png");
}

// The goals dealt out are shown on the unit screen's progress page before the mission starts: each side's name
// with its two goals. Each side then plays its first turn on the mission screen and ends it; the round's end
// judges every side's goals, and the next turn begins with the sides' standings set by them.
constexpr uint32_t kGoalsDraw = 0x45fa00, kGoalText = 0x45fc10, kLossPercent = 0x45fc80, kHoldsSites = 0x45fce0,
                   kGoalsCheck = 0x45fdb0;
// The sides' goal kinds, a byte each (the first side's two, then the second's), and the second side's state in
// the progress record (after the first side's, one tally of 40 bytes on).
constexpr const char* kGoalKinds = "512590";
constexpr const char* kSideOneState = "509f90";

std::string road_side_turn() {
    return std::string(" click:") + kUnitsStart + until_word(kModeCurrent, 3) + " frames:60" + road_turn_screen() +
           " frames:120 key:13";
}

TEST_F(WholeRun, TwoSidesSeeTheirGoalsOnTheProgressPageAndTheRoundsEndJudgesThem) {
    std::string script = road_to_sides_page() + " click:" + kTwoSidesButton + " frames:10 click:" +
                         kSidesStartButton + until_page("a") + road_first_row() + " profile click:" + kSetUpStart +
                         until_word(kModeCurrent, 6) +
                         // The deal is a random draw, whose outcome depends on the frames before it; the road
                         // sets the deal it shows and judges before the unit screen opens. North: outlast the rival
                         // (kind 7), hold its sites (5); South: break the north (1), outlast.
                         " poke:" + kGoalKinds + "," + hex_text(0x07010507) + " frames:60 key:13" +
                         until_word(kModeCurrent, 2) + " frames:50 shot:goals" +
                         expect_word(kGoalKinds, 0x07010507) + road_side_turn() + until_word(kModeCurrent, 2) +
                         " frames:50" + road_side_turn() + until_word(kModeCurrent, 3) + " frames:60" +
                         expect_word(kTurnCounter, 0x100, 0xff00) +
                         // The north holds every site of its own (the map has none of another side): one goal
                         // reached; the south's goals are not, the north has lost nothing and the late goal waits.
                         expect_word(kSideZeroState, 2) + expect_word(kSideOneState, 1) + " hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback(2)});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_GE(hits[kGoalsDraw], 1u);
    EXPECT_GE(hits[kGoalText], 4u);
    EXPECT_EQ(hits[kGoalsCheck], 2u);
    EXPECT_GE(hits[kLossPercent], 1u);
    EXPECT_EQ(hits[kHoldsSites], 1u);
    // The two sides' names and goals on the progress page.
    expect_reference_picture(out_folder() + "/goals.png", "two_sides_goals.png");
}

}  // namespace
}  // namespace whole_run
