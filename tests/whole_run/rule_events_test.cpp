// The rules' own events in a game against the computer: the computer's round sets off a timed charge among the
// player's units and carries its runner onto a held cell; the player's workers push crates and use the objects
// on the cells they face with the unit panel's button.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "whole_run/synthetic_rule_missions.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The first unit records and the map's cells (8 x 6), dumped into NAME.bin and NAME_cells.bin of the run's output
// folder.
constexpr uint32_t kDumpedUnits = 12, kMapCells = 48, kCellSize = 23;
std::string dump_state(const std::string& name) {
    return " dump:" + name + ",@" + kEntityTablePointer + "," + hex_text(kDumpedUnits * kEntitySize) + " dump:" +
           name + "_cells,@4feb6c," + hex_text(kMapCells * kCellSize);
}
std::vector<uint8_t> read_dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A unit's bytes and a cell's in the dumps.
constexpr uint32_t kPoints = 21, kStrength = 22, kX = 66, kY = 67;
constexpr uint32_t kCellObjectKind = 11, kCellTerrain = 13, kCellModelState = 16, kCellModelBKind = 18,
                   kCellModelBState = 19;
constexpr uint8_t kMine = 2, kLinkB = 4, kNoModel = 0xff;
struct Dump {
    std::vector<uint8_t> units, cells;
    uint8_t unit(uint32_t id, uint32_t offset) const { return units.at(kEntitySize * id + offset); }
    uint8_t cell(uint32_t x, uint32_t y, uint32_t offset) const { return cells.at(kCellSize * (8 * y + x) + offset); }
};
Dump read_state(const std::string& out, const std::string& name) {
    Dump d{read_dump(out + "/" + name + ".bin"), read_dump(out + "/" + name + "_cells.bin")};
    EXPECT_EQ(d.units.size(), kDumpedUnits * kEntitySize);
    EXPECT_EQ(d.cells.size(), kMapCells * kCellSize);
    d.units.resize(kDumpedUnits * kEntitySize);
    d.cells.resize(kMapCells * kCellSize);
    return d;
}

// The routines whose calls prove the events.
constexpr uint32_t kAreaBlast = 0x4702c0;        // rules_entity_interaction: a charge or a mine goes off
constexpr uint32_t kTimedCountdown = 0x40b2d0;   // sequence_step_d: the computer's round counts the charges down
constexpr uint32_t kPairedMove = 0x470150;       // rules_entity_move_to_paired_cell
constexpr uint32_t kLostOnHeldCell = 0x416840;   // present_event_tail_f
constexpr uint32_t kSingleSprite = 0x4297f0;     // spawn_effect_g: the burning of a removal at a low effect level
constexpr uint32_t kSpriteSparks = 0x429390;     // spawn_followup_k40: the sparks the single sprite ends in
constexpr const char* kEffectLevel = "512a00";   // the settings' effect level (1 to 3)
constexpr uint32_t kLeapMove = 0x46ef50, kLeap = 0x411460;  // rules_entity_script_action, present_event_q
constexpr uint32_t kLinkBRelease = 0x470ab0, kCellBlast = 0x4157b0;  // rules_cells_kind4_event, present_event_ae
constexpr uint32_t kActAhead = 0x46dc60, kPush = 0x46d530, kPushSoundStart = 0x416470, kPushSoundEnd = 0x416a90;
constexpr uint32_t kUseText = 0x410780, kCellLift = 0x416ad0, kModelPlaced = 0x416cf0, kCellRemade = 0x46d170;
constexpr uint32_t kMineCleared = 0x416de0;  // present_event_tail_j
constexpr uint32_t kScriptedSource = 0x41df10, kScriptedSourceUpdate = 0x41e1a0;

// The charge mission's units: the player's two runners and lancer, the computer's runner and bastion, the charge.
enum ChargeUnit : uint32_t { kWestRunner, kEastRunner, kCornerLancer, kAwayRunner, kAwayBastion, kLeaper, kCharge };

// The mission begins in a round whose end the computer's side sits out; at the end of the second round the
// computer's sequence counts the charge down (strength 1: it goes off, and its class passes the blast on to the
// player's runners beside it, which it destroys), the computer's runner steps onto a cell that leads to the
// map's held corner, where it is lost, and its leaper leaps across the map towards the player's lancer. The
// third round's end releases the cell model that the first laid.
TEST_F(WholeRun, TheComputersRoundSetsOffTheChargeAndLosesItsRunnerOnTheHeldCorner) {
    RunResult r = run(road_to_mission(kChargeMission) + dump_state("before") + " shot:start" +
                          road_end_turn() + " profile" + road_end_turn() + expect_word(kEffectLevel, 2) +
                          dump_state("after") + " shot:after" + road_end_turn() + dump_state("third") +
                          " hits:400000 quit",
                      "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    // The reports of the road: those of the charge's blast, which the synthetic charge mission's countdown sets off.
    expect_reports(r, joined({sides_page_callback()}, charge_blast_reports()));

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kActionSequence], 2u) << "the computer's side did not act in both rounds";
    EXPECT_EQ(hits[kTimedCountdown], 2u);
    EXPECT_EQ(hits[kAreaBlast], 1u) << "the charge did not go off";
    EXPECT_EQ(hits[kPairedMove], 1u);
    EXPECT_EQ(hits[kLostOnHeldCell], 1u) << "the runner was not lost on the held corner";
    EXPECT_GT(hits[kSingleSprite], 0u) << "the runner's removal burns with a single sprite at the middle effect level";
    EXPECT_GT(hits[kSpriteSparks], 0u) << "the single sprite ends in sparks";
    EXPECT_EQ(hits[kLeapMove], 1u);
    EXPECT_EQ(hits[kLeap], 1u) << "the leaper did not leap";

    const Dump before = read_state(out_folder(), "before"), after = read_state(out_folder(), "after");
    EXPECT_EQ(before.unit(kCharge, kStrength), 1);
    EXPECT_EQ(before.unit(kCharge, kX), 2);
    EXPECT_EQ(before.unit(kCharge, kY), 5);
    for (uint32_t id : {kWestRunner, kEastRunner, kCharge, kAwayRunner}) {
        EXPECT_NE(before.unit(id, kStrength), 0) << "unit " << id;
        EXPECT_EQ(after.unit(id, kStrength), 0) << "unit " << id;
    }
    for (uint32_t id : {kCornerLancer, kAwayBastion, kLeaper})
        EXPECT_EQ(after.unit(id, kStrength), before.unit(id, kStrength)) << "unit " << id;
    // The leaper landed beside the lancer, beyond the four cells its points walk.
    EXPECT_EQ(after.unit(kLeaper, kX), 1);
    EXPECT_EQ(after.unit(kLeaper, kY), 1);
    EXPECT_EQ(after.unit(kLeaper, kPoints), 0);
    // The corner still holds the lancer; the runner's walk ended on a cell of terrain 9.
    EXPECT_EQ(after.unit(kCornerLancer, kX), 0);
    EXPECT_EQ(after.cell(after.unit(kAwayRunner, kX), after.unit(kAwayRunner, kY), kCellTerrain), 9);
    // The first end of a turn laid a cell model of link B, kind 2, on cell (1, 2); the second round's end made
    // it kind 1, the third's released it with a blast.
    const Dump third = read_state(out_folder(), "third");
    EXPECT_EQ(after.cell(1, 2, kCellModelBState), kLinkB);
    EXPECT_EQ(after.cell(1, 2, kCellModelBKind), 1);
    EXPECT_EQ(third.cell(1, 2, kCellModelBState), kNoModel);
    EXPECT_EQ(hits[kLinkBRelease], 2u) << "one a round's end";
    EXPECT_EQ(hits[kCellBlast], 1u);
    expect_reference_picture(out_folder() + "/start.png", "rule_charge_start.png");
    // The cell model stands at a drawn offset from its cell's middle, the same in every run on frame time.
    expect_reference_picture(out_folder() + "/after.png", "rule_charge_after.png");
}

// The charge's first turn ended (its end lays the cell model of link B on cell (1, 2) and marks it laid in
// counter 6), then the mission given up and played again (the result screen's "again", the turn screen, the unit
// screen's progress page and its start): the mission is read anew, without the cell model, and the counters of the
// first play carry over into the second, whose own first end of a turn lays the cell model again.
TEST_F(WholeRun, TheChargePlayedAgainLaysItsCellModelAgainAtItsOwnFirstEndOfATurn) {
    constexpr const char *kGiveUpButton = "30,328", *kAgainButton = "500,432";
    constexpr const char* kLinkLaid = "509f30";  // counter 6
    RunResult r = run(road_to_mission(kChargeMission) + road_end_turn() + dump_state("first") +
                          expect_word(kLinkLaid, 1) + " move:" + kGiveUpButton + " frames:15 click:" + kGiveUpButton +
                          until_word(kModeCurrent, 4) + " frames:30" + expect_word(kSideZeroState, 5) + " move:" +
                          kAgainButton + " frames:20 click:" + kAgainButton + until_word(kModeCurrent, 6) +
                          until_word(kModeCurrent, 2) + " frames:50 click:" + kUnitsStart +
                          until_word(kModeCurrent, 3) + " frames:30" + dump_state("again") + road_end_turn() +
                          dump_state("second") + expect_word(kLinkLaid, 1) + " quit",
                      "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);
    const Dump first = read_state(out_folder(), "first"), again = read_state(out_folder(), "again"),
               second = read_state(out_folder(), "second");
    EXPECT_EQ(first.cell(1, 2, kCellModelBState), kLinkB);
    EXPECT_EQ(again.cell(1, 2, kCellModelBState), kNoModel) << "the mission read anew";
    EXPECT_EQ(second.cell(1, 2, kCellModelBState), kLinkB) << "the second play's first end of a turn";
}

// The works' units: the nine workers, the two crates, the computer's bastion.
enum WorksUnit : uint32_t {
    kPushToBog, kPushToMine, kLift, kPlant, kGuard, kCount, kDrop, kRemake, kClearMine, kCrateOne, kCrateTwo
};
constexpr uint32_t kWorkers = 9;

// The end of the first turn lays two mines and five scripted effect sources, each with its lasting model. In the
// second turn (the first lets no unit act) the first worker is selected with a click and each worker in turn
// presses the panel's button of the cell ahead (key 'H'), which spends its one point and selects the next.
TEST_F(WholeRun, ThePlayersWorkersPushCratesAndUseTheObjectsAhead) {
    std::string road = road_to_mission(kWorksMission) + " profile" + road_end_turn() + dump_state("before") +
                       " shot:start click:318,203 until:" + kSelectedUnit + ",0,ffff frames:30";
    // Each press waits for the next worker's selection (the nearest with points, the lower id on a tie), the last
    // for its worker's points spent.
    constexpr uint32_t kOrder[kWorkers] = {kPushToBog, kPushToMine, kLift, kPlant, kGuard, kCount, kRemake, kDrop,
                                           kClearMine};
    for (uint32_t i = 0; i + 1 < kWorkers; ++i)
        road += std::string(" type:H until:") + kSelectedUnit + "," + hex_text(kOrder[i + 1]) + ",ffff frames:120";
    road += " type:H frames:120";
    RunResult r = run(road + dump_state("after") + " shot:after hits:400000 quit", "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kPush], 2u);
    EXPECT_EQ(hits[kPushSoundStart], 2u);
    EXPECT_EQ(hits[kPushSoundEnd], 2u);
    EXPECT_EQ(hits[kUseText], 2u) << "the guard's and the counter's objects";
    EXPECT_EQ(hits[kCellLift], 2u);
    EXPECT_EQ(hits[kModelPlaced], 1u);
    EXPECT_EQ(hits[kCellRemade], 1u);
    EXPECT_EQ(hits[kAreaBlast], 1u) << "the crate pushed onto the mine";
    EXPECT_EQ(hits[kMineCleared], 1u);
    EXPECT_EQ(hits[kScriptedSource], 5u) << "five sources placed";
    EXPECT_GT(hits[kScriptedSourceUpdate], 0u);

    const Dump before = read_state(out_folder(), "before"), after = read_state(out_folder(), "after");
    for (uint32_t id = 0; id < kWorkers; ++id) {
        EXPECT_EQ(before.unit(id, kPoints), 1) << "worker " << id;
        EXPECT_EQ(after.unit(id, kX), before.unit(id, kX)) << "worker " << id;
    }
    for (uint32_t id = 0; id < kWorkers; ++id) EXPECT_EQ(after.unit(id, kPoints), 0) << "worker " << id;
    // The first crate was pushed two cells west into the bog and sank; the second one cell onto the mine, which
    // went off and destroyed it. The other mine was cleared.
    EXPECT_EQ(after.unit(kCrateOne, kStrength), 0);
    EXPECT_EQ(after.unit(kCrateOne, kX), 0);
    EXPECT_NE(before.unit(kCrateTwo, kStrength), 0);
    EXPECT_EQ(after.unit(kCrateTwo, kStrength), 0);
    EXPECT_EQ(after.unit(kCrateTwo, kX), 1);
    EXPECT_EQ(after.unit(kCrateTwo, kY), 1);
    for (auto [x, y] : {std::pair<uint32_t, uint32_t>{1, 1}, {5, 5}}) {
        EXPECT_EQ(before.cell(x, y, kCellModelState), kMine) << x << "," << y;
        EXPECT_EQ(after.cell(x, y, kCellModelState), kNoModel) << x << "," << y;
    }
    // The objects used: the lifted cells keep kinds 37 and 36, the placed model kind 71, the protection and the
    // counter are used up; the remade cell is a cell of terrain 1 with kind 26.
    EXPECT_EQ(after.cell(2, 2, kCellObjectKind), 37);
    EXPECT_EQ(after.cell(5, 3, kCellObjectKind), 36);
    EXPECT_EQ(after.cell(2, 3, kCellObjectKind), 71);
    EXPECT_EQ(after.cell(2, 4, kCellObjectKind), 0);
    EXPECT_EQ(after.cell(2, 5, kCellObjectKind), 0);
    EXPECT_EQ(after.cell(5, 4, kCellObjectKind), 26);
    EXPECT_EQ(after.cell(5, 4, kCellTerrain), 1);
    EXPECT_EQ(after.unit(kGuard, 51), 1) << "the guard is protected";
    EXPECT_EQ(after.unit(kGuard, 58), 4) << "for four turns";
    expect_reference_picture(out_folder() + "/start.png", "rule_works_start.png");
    // The cell model placed on the object used ahead stands at a drawn offset from its cell's middle, the same in
    // every run on frame time.
    expect_reference_picture(out_folder() + "/after.png", "rule_works_after.png");
}

}  // namespace
}  // namespace whole_run
