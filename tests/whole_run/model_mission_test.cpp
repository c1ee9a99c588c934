// The striders' mission: its units wear framework models, whose scene instances the world's scene makes when
// the mission is loaded, placed and turned where the units stand; the scene feed plays the strider's idle
// animation on the first of them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/synthetic_model_mission.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

TEST_F(WholeRun, TheStridersOfTheMissionStandInTheirFrameworkModelsAndPlayTheirIdleAnimation) {
    RunResult r = run(" profile " + road_to_mission(kModelMission) + " frames:120 shot:striders hits:400000 quit",
                      "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace whole_run
