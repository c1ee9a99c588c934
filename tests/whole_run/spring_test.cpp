// A mission whose ground holds a spring: the mission screen's start refreshes the acting side's units on it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/synthetic_rule_missions.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The spring mission's units: the player's worker on the spring and runner off it.
constexpr uint32_t kWorkerOnSpring = 0, kRunnerOffSpring = 1;
// A unit's nerve (byte 25): a unit of the start-up script's types begins at 255.
constexpr uint32_t kNerve = 25, kFullNerve = 255, kSpringNerveCost = 2;
// The unit panel's lock word, which the mission screen's set-up frees (1) as its last step.
constexpr const char* kUnitPanelFree = "5162d4";
// The refresh of the units on a spring, and the announcement at a unit's cell that shows each.
constexpr uint32_t kSpringRefresh = 0x4706a0, kCellAnnouncement = 0x40f8f0;

// The mission's script lays a spring (terrain of class 6) under the player's worker when the mission is read.
// The mission screen's start refreshes the units of the acting side (the player's) that stand on a spring: the
// worker loses 2 of its nerve and gets its points back, and the announcement at its cell shows it (an effect, a
// sound, the camera's flight to a close view, a message and the camera's circle around the unit). The runner
// off the spring keeps its nerve. The set-up then ends as it does for any mission.
TEST_F(WholeRun, TheMissionScreensStartRefreshesTheUnitOnTheSpring) {
    std::string script = "profile " + road_to_mission(kSpringMission) + until_word(kUnitPanelFree, 1) +
                         " frames:60" + expect_entity_byte(kWorkerOnSpring, kNerve, kFullNerve - kSpringNerveCost) +
                         expect_entity_byte(kRunnerOffSpring, kNerve, kFullNerve) +
                         " move:320,20 frames:10 shot:spring hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kSpringRefresh], 1u);
    EXPECT_EQ(hits[kCellAnnouncement], 1u);
    expect_reference_picture(out_folder() + "/spring.png", "rule_spring_start.png");
}

}  // namespace
}  // namespace whole_run
