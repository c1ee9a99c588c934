// A unit's walk ordered and watched in the close view.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The mission view's mode (1 the close view) and the head-up display's close-view button.
constexpr const char* kViewMode = "5106d8";
constexpr const char* kCloseButton = "30,236";
// The cell one step ahead of the runner in its close view (its reach's mark on the ground).
constexpr const char* kCellAhead = "325,268";
// A unit's row (byte 67).
constexpr uint32_t kRow = 67;
// The walk's steps presented in the close view and in the other views.
constexpr uint32_t kCloseStep = 0x40ea30, kViewStep = 0x40ebb0;

// The runner selected, the close-view button puts the camera in its place; a click on the marked cell ahead
// orders the walk there, and the walk is presented step by step as the close view shows it, the camera going
// along with the unit ("walked": the runner one row on, a bastion before it), not as the other views do.
TEST_F(WholeRun, TheRunnersWalkIsShownInTheCloseView) {
    std::string script = road_to_mission_screen() + " click:" + kRunnerOne + " until:" + kSelectedUnit + "," +
                         hex_text(kRunnerOneId) + ",ffff frames:30 click:" + kCloseButton + " frames:30 until:" +
                         kViewMode + ",1 frames:30" + expect_entity_byte(kRunnerOneId, kRow, 3) +
                         " profile click:" + kCellAhead + " frames:180" + expect_entity_byte(kRunnerOneId, kRow, 4) +
                         expect_word(kViewMode, 1) + " move:320,20 frames:10 shot:walked hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kCloseStep], 1u);
    EXPECT_EQ(hits[kViewStep], 0u);
    expect_reference_picture(out_folder() + "/walked.png", "close_walk.png");
}

}  // namespace
}  // namespace whole_run
