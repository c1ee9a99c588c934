// A mission played on the mission screen of the synthetic game, by the game's own input: units selected, moved
// and striking, the script's event, the end of a turn with the computer side's moves, the mission's end.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The call counts that the script's "hits" step printed, by guest address.
std::map<uint32_t, uint64_t> hit_counts(const std::string& output) {
    std::map<uint32_t, uint64_t> hits;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("hit ")) continue;
        std::istringstream fields(line.substr(4));
        uint32_t address = 0;
        uint64_t count = 0;
        fields >> std::hex >> address >> std::dec >> count;
        hits[address] = count;
    }
    return hits;
}

// The words that the script's "peek" steps printed, by guest address (the last one printed).
std::map<uint32_t, uint32_t> peeked_words(const std::string& output) {
    std::map<uint32_t, uint32_t> words;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with("peek ")) continue;
        const size_t equals = line.find(" = 0x");
        if (equals == std::string::npos) continue;
        words[static_cast<uint32_t>(std::stoul(line.substr(5, equals - 5), nullptr, 16))] =
            static_cast<uint32_t>(std::stoul(line.substr(equals + 5), nullptr, 16));
    }
    return words;
}

// The script steps that print the units' records: the words with their points and strength (+21, +22) and
// with their cell (+66, +67).
std::string peek_units() {
    std::string steps;
    for (uint32_t id = 0; id < 6; ++id)
        steps += " peek:" + hex_text(entity_at(id) + 20) + " peek:" + hex_text(entity_at(id) + 64);
    return steps;
}
struct UnitState {
    uint32_t strength, x, y;
};
UnitState unit_state(const std::map<uint32_t, uint32_t>& words, uint32_t id) {
    const uint32_t a = words.count(entity_at(id) + 20) ? words.at(entity_at(id) + 20) : 0;
    const uint32_t b = words.count(entity_at(id) + 64) ? words.at(entity_at(id) + 64) : 0;
    return {(a >> 16) & 0xff, (b >> 16) & 0xff, (b >> 24) & 0xff};
}

// An expectation on one byte of an entity's record: the word at the byte's aligned address, its lane masked.
std::string expect_entity_byte(uint32_t id, uint32_t offset, uint32_t value, uint32_t mask = 0xff) {
    const uint32_t at = entity_at(id) + offset, word = at & ~3u, shift = 8 * (at - word);
    return " expect:" + hex_text(word) + "," + hex_text(value << shift) + "," + hex_text(mask << shift);
}

// The routines whose calls prove the steps of the road.
constexpr uint32_t kPathWalk = 0x46e220;        // logic_state_machine_c: the unit's walk along its path
constexpr uint32_t kStrikeRule = 0x46b450;      // rules_resolve_strike
constexpr uint32_t kTakeDamage = 0x46c960;      // rules_entity_take_damage
constexpr uint32_t kShotSpawner = 0x423d80;     // spawn_shot_k69: the volley of the units' strikes
constexpr uint32_t kEffectAlloc = 0x420950;     // effect_alloc
constexpr uint32_t kEffectUpdate = 0x41e500;    // effect_update
constexpr uint32_t kEffectsDraw = 0x41e490;     // effects_draw
constexpr uint32_t kTextPageRead = 0x43e740;    // text_pages_read_a, the script's command A02
constexpr uint32_t kCameraLookAt = 0x441c40;    // script_cmd_camera_look_at, the script's command L50
constexpr const char* kTextPageActive = "50b2b0";
constexpr uint32_t kTurnEnd = 0x47d600;         // turn_end_process
constexpr uint32_t kActionSequence = 0x409940;  // run_action_sequence: a side's units act by their orders
constexpr uint32_t kEngage = 0x40a750;          // sequence_step_c: a unit of the sequence engages a target
// The units of the road: the player's lancer, runner and bastion (ids 0 to 2, side 0) and the computer's
// (ids 3 to 5); the computer's runner starts on cell (7, 1).
constexpr uint32_t kLancerOneId = 0, kBastionOneId = 2, kRunnerTwoId = 4;
// The result screen's word of side 0's state (ProgressRecord +0x230 + 0x20) and its choice of the main menu; the
// add-on's main page's credits button and the credits page's quit button.
constexpr const char* kSideZeroState = "509f68";
constexpr Rect kRadar = {516, 388, 636, 472};
constexpr const char* kResultMenuChoice = "130,432";
constexpr const char* kAddOnCreditsButton = "320,295";
constexpr const char* kCreditsQuitButton = "140,435";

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
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);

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
// rules' draws differ from run to run (the mission screen seeds them with the clock): whether the computer's
// runner survives the answer of the player's lancer decides which of two pictures the turn shows, and the
// radar's marks, which show the units' strength, are not compared.
TEST_F(WholeRun, TheEndOfATurnLetsTheComputersSideActAndTheNextTurnBeginsOnTheMissionScreen) {
    std::string script = road_to_mission_screen() + road_move_and_strike() + road_close_page() + peek_units() +
                         " profile click:" + kEndTurnButton + " wait:0.5 expect:" + kModeCurrent + ",6 wait:30";
    script += std::string(" expect:") + kModeCurrent + ",3 expect:" + kTurnCounter + ",200,ff00" + peek_units() +
              " shot:turn2 hits:400000 quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.status, 0);

    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    EXPECT_GE(hits[kTurnEnd], 2u) << "the end of the turn and the next round";
    EXPECT_EQ(hits[kActionSequence], 1u) << "the computer's side did not act";
    EXPECT_GT(hits[kEngage], 0u);
    EXPECT_GT(hits[kStrikeRule], 0u) << "the computer's side struck nothing";
    EXPECT_GT(hits[kTakeDamage], 0u);

    // The computer's runner has left its cell, and the player's side has lost strength.
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    const UnitState runner = unit_state(words, kRunnerTwoId);
    EXPECT_FALSE(runner.x == 7 && runner.y == 1) << "the computer's runner did not move";
    uint32_t strength = 0;
    for (uint32_t id : {kLancerOneId, kRunnerOneId, kBastionOneId}) strength += unit_state(words, id).strength % 255;
    EXPECT_LT(strength, 10u + 6u + 20u) << "the computer's side took no strength";
    expect_reference_picture(out_folder() + "/turn2.png",
                             runner.strength == 0 ? "mission_turn2_runner_lost.png" : "mission_turn2.png",
                             {kRadar});
}

// The player ends two turns: at the end of the second (the turn counter becomes 3) the mission script gives the
// player's side the outcome of a won mission, the end of the turn decides the mission and the turn screen shows
// it over; a click leads to the mission result screen, which scores the mission (side 0 won, state 3). Its
// menu choice goes back to the main menu, whose credits page's quit button ends the game with its own exit
// status. The result page's figures and best units come from the rules' draws and are not compared.
TEST_F(WholeRun, TheMissionsGoalEndsItOnTheResultScreenWhichLeadsBackToTheMainMenuAndTheGameQuits) {
    std::string script = road_to_mission_screen() + road_move_and_strike() + road_close_page() + road_end_turn();
    script += std::string(" expect:") + kModeCurrent + ",3 expect:" + kTurnCounter + ",200,ff00" + road_end_turn();
    script += std::string(" expect:") + kModeCurrent + ",6 expect:" + kTurnPhase + ",3 expect:" + kTurnCounter +
              ",300,ff00 shot:over click:320,240 wait:3 expect:" + kModeCurrent + ",4 expect:" + kSideZeroState +
              ",3 shot:result click:" + kResultMenuChoice + " wait:2 expect:" + kModeCurrent + ",1 expect:" +
              kMenuPage + ",0 click:" + kAddOnCreditsButton + " wait:1 expect:" + kMenuPage +
              ",f click:" + kCreditsQuitButton + " wait:20 expect:" + kMenuPage + ",ffffffff";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_NE(r.output.find("the game exited with code 1"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    expect_reference_picture(out_folder() + "/over.png", "turn_mission_over.png");
    expect_reference_picture(out_folder() + "/result.png", "mission_result_won.png",
                             {{200, 172, 400, 192}, {470, 148, 565, 172}, {180, 236, 460, 270}});
}

}  // namespace
}  // namespace whole_run
