// A game against the computer started from the set-up page before a mission was chosen: the progress record names
// no mission, so the mission's load makes a new empty one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The mission header's script block and map height and width.
constexpr const char* kScriptBlock = "4fd223";
constexpr const char* kMapHeight = "4fd227";
constexpr const char* kMapWidth = "4fd22b";
// A new mission has no script and a map of 40 x 40 cells.
constexpr uint32_t kNoScript = 0xffffffff, kNewMapCells = 40;
// The new empty mission's making.
constexpr uint32_t kMissionCreateNew = 0x4198e0;

// The set-up page opens with no mission chosen; its start copies the empty choice into the progress record, and
// the unit screen's start loads the mission it names: none, so a new mission is made, with the map of its
// defaults and no script, and the mission screen shows it (no ground objects, no units). The unit screen's
// progress page finds no text file for the empty name.
TEST_F(WholeRun, TheSetUpPagesStartWithoutAChosenMissionMakesANewEmptyMission) {
    std::string script = road_to_set_up() + expect_word(kMissionStem, 0, 0xff) + " profile" +
                         road_start_mission() + expect_word(kProgressStem, 0, 0xff) +
                         expect_word(kScriptBlock, kNoScript) + expect_word(kMapHeight, kNewMapCells) +
                         expect_word(kMapWidth, kNewMapCells) + " move:320,20 frames:10 shot:empty hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, joined({sides_page_callback()}, missing_text_page_reports(2)));
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kMissionCreateNew], 1u);
    expect_reference_picture(out_folder() + "/empty.png", "empty_mission.png");
}

}  // namespace
}  // namespace whole_run
