// A mission played on the mission screen of the synthetic game, by the game's own input: units selected, moved
// and striking, the script's event, the end of a turn with the computer side's moves, the mission's end.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {


// The routines whose calls prove the steps of the road, besides those of whole_run.h.
constexpr uint32_t kEffectAlloc = 0x420950;     // effect_alloc
constexpr uint32_t kEffectUpdate = 0x41e500;    // effect_update
constexpr uint32_t kEffectsDraw = 0x41e490;     // effects_draw
constexpr const char* kTextPageActive = "50b2b0";

// On the mission screen of a game against the computer, a click on the runner of cell (1, 3) selects it in the
// place of the lancer selected at the start; a click near the north-west corner of cell (4, 4), inside the
// cell's reach marks, opens the cell menu with the button's press and picks the menu's north-west option with
// its release: the runner walks its path to cell (4, 4), paying a point per cell (12 to 8). A click on the
// bastion of cell (6, 4), two cells away and marked as a target of the runner's rifle, strikes it: the shot's
// effects fly and are drawn, the rules take 1 or 2 of its 20 strength points and the strike costs the runner
// a point; the strike runs the mission script with the struck cell, whose event opens the mission's text page
// A1 and looks at the struck cell.
TEST_F(WholeRun, AUnitIsSelectedWalksItsPathAndStrikesAnEnemyWhoseStrikeFiresTheScriptedEvent) {
    std::string script = road_to_mission_screen() + " profile" + road_move();
    script += expect_entity_byte(kRunnerOneId, 66, 4) + expect_entity_byte(kRunnerOneId, 67, 4);
    script += expect_entity_byte(kRunnerOneId, 21, 8) + " shot:moved" + road_strike();
    script += expect_entity_byte(kRunnerOneId, 21, 7) + expect_entity_byte(kBastionTwoId, 22, 0x12, 0xfe);
    script += std::string(" expect:") + kTextPageActive + ",1 expect:" + kSelectedUnit + "," +
              hex_text(kRunnerOneId) + ",ffff shot:struck hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_road_ended(r);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_EQ(hits[kPathWalk], 1u) << "the walk";
    EXPECT_EQ(hits[kStrikeRule], 1u) << "the strike";
    EXPECT_EQ(hits[kTakeDamage], 1u) << "the damage";
    EXPECT_EQ(hits[kShotSpawner], 1u) << "the shot";
    EXPECT_GT(hits[kEffectAlloc], 0u);
    EXPECT_GT(hits[kEffectUpdate], hits[kEffectAlloc]) << "the effects were not moved on";
    EXPECT_GT(hits[kEffectsDraw], 0u);
    EXPECT_EQ(hits[kTextPageRead], 1u) << "the event's text page";
    EXPECT_EQ(hits[kCameraLookAt], 1u) << "the event's camera";
    expect_reference_picture(out_folder() + "/moved.png", "mission_moved.png");
    expect_reference_picture(out_folder() + "/struck.png", "mission_struck.png");
}

// After the first moves the player ends the turn with the head-up display's button: the turn screen takes over,
// the end of the turn runs the mission script and, at the round's end, the computer's side acts by its standing
// orders (the action sequence of side 255): its runner walks towards the player's units and its units strike
// them, the rules taking strength from the player's side. Then the second turn begins on the mission screen. The
// road sets the rules' draws (the mission screen seeds them with the clock), so the outcome is the same in every
// run: the player's runner destroyed, the computer's runner beside the player's lancer (expect_first_turn), whose
// strength the picture shows lowered on the unit panel.
TEST_F(WholeRun, TheEndOfATurnLetsTheComputersSideActAndTheNextTurnBeginsOnTheMissionScreen) {
    RunResult r = run(road_first_turn(), "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_first_turn(r);
    expect_reference_picture(out_folder() + "/turn2.png", "mission_turn2.png");
}

// The player ends two turns: at the end of the second (the turn counter becomes 3) the mission script gives the
// player's side the outcome of a won mission, the end of the turn decides the mission and the turn screen shows
// it over; a click leads to the mission result screen, which scores the mission (side 0 won, state 3). Its
// menu choice goes back to the main menu, whose credits page's quit button ends the game with its own exit
// status. The result page's figures and best units, which come from the rules' draws, are those of the road's
// draws. The game's data holds all the road reads: nothing reports on the way but the sides page's callback.
TEST_F(WholeRun, TheMissionsGoalEndsItOnTheResultScreenWhichLeadsBackToTheMainMenuAndTheGameQuits) {
    RunResult r = run(road_goal(), "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_goal(r);
    expect_reference_picture(out_folder() + "/over.png", "turn_mission_over.png");
    expect_reference_picture(out_folder() + "/result.png", "mission_result_won.png");
}

}  // namespace
}  // namespace whole_run
