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
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kButtonPosition], 1u);
    EXPECT_EQ(hits[kGoalsChoose], 1u);
    // The missions offered to two sides.
    expect_reference_picture(out_folder() + "/setup.png", "mission_list_two_sides.png");
}

}  // namespace
}  // namespace whole_run
