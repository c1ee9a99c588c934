// A game folder whose data directory 9 holds no mission file (the missions left on the game's CD): the set-up
// page's mission list looks for them in the same directory under the CD's path, finds none there either, puts
// back the current directory and lists nothing, and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The CD's path, the mission list's search and the list's addition of a row.
constexpr uint32_t kCdPath = 0x438eb0, kMissionListFill = 0x44d440, kPageListAdd = 0x43d6f0;

TEST_F(WholeRun, TheMissionListLooksForTheMissionsUnderTheCdsPathWhenTheGameFolderHoldsNone) {
    for (const auto& entry : fs::directory_iterator(fs::path(game_folder()) / "dir9"))
        if (entry.path().extension() == ".msn") fs::remove(entry.path());
    const std::string script = std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " click:" +
                               kSkirmishButton + until_page("c") + " profile click:" + kSidesStartButton +
                               until_page("a") + " frames:20 hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kMissionListFill], 1u) << "the set-up page's list, filled as the page opens";
    EXPECT_EQ(hits[kCdPath], hits[kMissionListFill]) << "each search looked under the CD's path";
    EXPECT_EQ(hits.count(kPageListAdd), 0u) << "no mission listed";
}

}  // namespace
}  // namespace whole_run
