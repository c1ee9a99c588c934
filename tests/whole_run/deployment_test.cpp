// The deployment of a new game of two sides: in the mission screen's first turn (turn counter 0) the unit panel
// takes a unit that stands on a marked cell of the side's zone back into the group's store, places the store's
// selected unit on an empty marked cell, and takes the placed unit back again, through the game's own panel and
// store code, in the 3dfx build and in the software build.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

constexpr const char* kTwoSidesButton = "320,235";  // the sides page's record 5
// The unit panel's selected unit (-1: the store is empty) and the first record of the entity store's group 0
// (the first side's): its name's first four letters, "RUNN" once the runner is stored, 0 when the store is empty.
constexpr const char* kPanelSelected = "514064";
constexpr const char* kFirstStoreRecord = "51f2a0";
constexpr uint32_t kRunnerName = 0x4e4e5552;
// The map cells (a block of the guest heap whose address the word at 4feb6c holds; 23 bytes a cell, 8 a row): a
// cell's mark, its first byte (70 in the first side's deployment zone), and its entity word at +7, 0xffff for none.
// The runner of the first side stands on cell (1, 3); cell (1, 2) beside it is empty; both lie in the zone.
std::string cell_byte(uint32_t x, uint32_t y, uint32_t offset) {
    return "@4feb6c+" + hex_text(23 * (8 * y + x) + offset);
}
constexpr uint32_t kZoneMark = 70, kNoEntity = 0xffff;
// Where the first turn's camera shows the two cells.
constexpr const char* kRunnerCell = "358,113";
constexpr const char* kEmptyCell = "358,165";
// The store's take-back of a cell and its placement.
constexpr uint32_t kCollectCell = 0x478f20, kDeploy = 0x478d10;

// An "expect" of the cell's mark and of its entity.
std::string expect_cell(uint32_t x, uint32_t y, uint32_t entity) {
    return expect_word(cell_byte(x, y, 0).c_str(), kZoneMark, 0xff) +
           expect_word(cell_byte(x, y, 7).c_str(), entity, 0xffff);
}
// The panel and the store after a step: the runner in the store and selected, or the store empty.
std::string expect_stored(bool stored) {
    return expect_word(kPanelSelected, stored ? 0 : 0xffffffff) +
           expect_word(kFirstStoreRecord, stored ? kRunnerName : 0);
}

struct Build {
    const char* name;
    std::string switches, environment;
};

TEST_F(WholeRun, ADeployedUnitTakenBackReturnsToThePanel) {
    const Build builds[] = {
        {"3dfx", "--addon --renderer=Glide --scale=1", std::string(kHeadless) + " RECOMP_GLIDE=cpu"},
        {"software", "--addon", kHeadless}};
    for (const Build& build : builds) {
        SCOPED_TRACE(build.name);
        const std::string script =
            road_to_sides_page() + " click:" + kTwoSidesButton + " frames:10 click:" + kSidesStartButton +
            until_page("a") + road_first_row() + " click:" + kSetUpStart + until_word(kModeCurrent, 6) +
            " frames:60 key:13" + until_word(kModeCurrent, 2) + " frames:50 click:" + kUnitsStart +
            until_word(kModeCurrent, 3) + " frames:60" +
            // The deployment: the first turn, the runner on its cell, the store empty.
            expect_word(kTurnCounter, 0, 0xff00) + expect_stored(false) +
            expect_cell(1, 3, kRunnerOneId) +
            expect_cell(1, 2, kNoEntity) +
            // A click on the runner takes it back: its cell is empty, the panel shows it.
            " profile click:" + kRunnerCell + " frames:30" + expect_stored(true) +
            expect_cell(1, 3, kNoEntity) +
            // A click on the empty cell places it there, a unit of the side again (the entity table's free id 1).
            " click:" + kEmptyCell + " frames:30" + expect_stored(false) +
            expect_cell(1, 2, kRunnerOneId) +
            // A click on it takes it back once more.
            " click:" + kEmptyCell + " frames:30" + expect_stored(true) +
            expect_cell(1, 2, kNoEntity) + " hits:400000 quit";
        RunResult r = run(script, build.switches, build.environment);
        SCOPED_TRACE(r.output);
        // No report of the store's refused group (0x478f20 line 2465) nor of the panel's failed take-back
        // (0x463380 line 374) or placement (line 470).
        expect_reports(r, {sides_page_callback(2)});
        expect_road_ended(r);
        std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
        EXPECT_EQ(hits[kCollectCell], 2u);
        EXPECT_EQ(hits[kDeploy], 1u);
    }
}

}  // namespace
}  // namespace whole_run
