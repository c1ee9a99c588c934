// The mission of scripted events (the ridge, synthetic_script_missions.cpp) played on the mission screen: the
// script's commands and conditions and the event presenters its commands start when the computer's bastion is
// struck, and the mission won and lost by the script's conditions at the end of a turn.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

// The set-up page's mission list, the fourth row: the ridge.
constexpr const char* kRidgeRow = "260,156";
constexpr uint32_t kRidgeStem = 0x67646972;  // "ridg"
// The mission counters the script keeps (the progress record's counters 0, 5, 7 to 10).
constexpr const char* kOutcome = "509f18";          // 0: the player's side's outcome (1 won, 2 lost)
constexpr const char* kStrikeEventDone = "509f34";  // 7: the strike's event has run to its end
constexpr uint32_t kJumpedOver = 0x509f2c, kRemovals = 0x509f38, kStrikes = 0x509f3c, kConditionsHeld = 0x509f40;

// The beacon beside cell (5, 0)'s placed object, the ridge's first scenery object (table B's record 0), whose words
// +38 and +44 only the three object turns of that cell in the strike's event change: the one of 80 frames opens it
// from rest, 12 a frame, +38 by 960 and +44 by -960; the one of a burst then turns +38 by 19 x 51 = 969, and the
// plain one +38 by 969 and +44 by -969. The words (16 bits each) where the three leave them: 2898 and -1929.
std::string expect_turned_beacon() {
    return expect_word("@4fa80c+26", 960 + 969 + 969, 0xffff) + expect_word("@4fa80c+2c", 0x10000 - 960 - 969, 0xffff);
}

// From the program's start to the ridge's mission screen, a game against the computer (run with --addon), the
// rules' draws set (kSteadyDraws); the game's reports shown.
std::string road_to_ridge() {
    return road_to_set_up() + " click:" + kRidgeRow + until_word(kMissionStem, kRidgeStem) + " frames:10" +
           road_start_mission() + kSteadyDraws;
}

// The end of the player's turn that the script decides: the turn screen shows the mission over, a click leads
// to the result screen.
std::string road_mission_over(uint32_t state) {
    return road_turn_screen() + " until:" + kTurnPhase + ",3,ffffffff," + kLongDeadline + " frames:60 shot:over" +
           " click:320,240" + until_word(kModeCurrent, 4) + " frames:60" + expect_word(kSideZeroState, state) +
           " shot:result";
}

// The translated routines the strike's event runs: the commands' primitives and the presenters they start.
struct Routine {
    uint32_t address;
    const char* name;
};
constexpr Routine kStrikeEventRoutines[] = {
    {0x440730, "var_set"}, {0x440d60, "var_add"}, {0x440d80, "var_add_var"}, {0x440db0, "var_sub"},
    {0x440dd0, "var_sub_var"}, {0x440750, "var_copy"}, {0x4407d0, "var_random"}, {0x441a80, "var_count_side"},
    {0x442930, "var_count_rect"}, {0x4429b0, "var_count_group"}, {0x442970, "var_count_group_rect"},
    {0x442830, "var_turn_number"}, {0x4429d0, "var_current_side"}, {0x4429f0, "var_cell_kind"},
    {0x442ac0, "var_cell_terrain"}, {0x442850, "var_cell_height"}, {0x440800, "vars_report"},
    {0x440880, "text_report"}, {0x440790, "counter_add"}, {0x440970, "cond_vars_equal"},
    {0x4409a0, "cond_turn_between"}, {0x4407b0, "cond_progress_equals"}, {0x440a20, "cond_cell_side"},
    {0x440b40, "cond_cell_side_class3"}, {0x440c70, "cond_cell_free"}, {0x4409e0, "cond_tally_removals"},
    {0x440a00, "cond_cell_entity"}, {0x440e00, "goto_label"}, {0x441b90, "camera_save"},
    {0x441d00, "camera_above"}, {0x441aa0, "camera_between"}, {0x441c40, "camera_look_at"},
    {0x40f230, "present_event_d (camera flight)"}, {0x441c00, "camera_restore"}, {0x442a40, "cell_kind_set"},
    {0x442a80, "cell_terrain_set"}, {0x4428b0, "cell_height_set"}, {0x442730, "cells_random_update"},
    {0x410a20, "present_event_l (cell raise)"}, {0x40ff30, "present_event_h (announcement)"},
    {0x4125d0, "present_event_t (lift)"}, {0x412a00, "present_event_u (block slide)"},
    {0x413560, "present_event_x (toggle line)"}, {0x410da0, "present_event_m (object turn)"},
    {0x410f10, "present_event_n"}, {0x411150, "present_event_o"}, {0x4112e0, "present_event_p"},
    {0x413a40, "present_event_y (sweep)"}, {0x414000, "present_event_z"}, {0x413500, "present_event_w"},
    {0x415c70, "present_event_tail_a (sinking object)"}, {0x414a70, "present_event_ac (sinking ground)"},
    {0x415110, "present_event_ad"}, {0x411b00, "present_event_r (descent)"}, {0x411fb0, "present_event_s (flight)"},
    {0x414550, "present_event_aa (falling object)"}, {0x4131c0, "present_event_v (removal)"},
    {0x4419d0, "entity_create"}, {0x4418c0, "entities_create"}, {0x441710, "cell_entity_clear61"},
    {0x440cc0, "group_set_85"}, {0x4410e0, "group_set_fields"}, {0x441f40, "entity_rule_b"},
    {0x441ff0, "cells_event_scan"}, {0x4147d0, "present_event_ab (scenery removal)"},
    {0x442010, "map_objects_step"}, {0x442530, "rule_random_0"}, {0x442550, "rule_random_1"},
    {0x442570, "rule_random_2"}, {0x414360, "present_event_focus (object slide)"},
    {0x442270, "random_cell_event"}, {0x415e90, "present_event_tail_b (approaching effect)"},
    {0x4160f0, "present_event_tail_c (area rain)"}, {0x441270, "view_restore"}, {0x440d50, "selector_set"},
    {0x441020, "next_mission"}, {0x441110, "text_page_set"}, {0x441190, "text_pages_entity"},
    {0x441290, "text_page_show"}, {0x441070, "text_pages_a"}, {0x41df10, "effects_spawn_scripted (the source)"},
    {0x42a660, "spawn_followup_k58 (the source's spark)"},
    {0x42b300, "spawn_effect_k (the debris at the end of a kind-7 effect)"},
    {0x42b3b0, "spawn_event_effect_k68 (the removed scenery's fire)"},
    {0x423770, "spawn_event_effect_k10c (the turned scenery's burst)"},
};

// The checks of the strike's event: every routine ran, the conditions that hold there held (11 single ones,
// an or and an inversion, the scout's class on its cell: 14), the jump passed over its command, the bastion
// was struck once.
void expect_strike_event(const RunResult& r) {
    std::map<uint32_t, uint64_t> hits = hit_counts(r.output);
    for (const Routine& routine : kStrikeEventRoutines)
        EXPECT_GT(hits[routine.address], 0u) << routine.name << " did not run";
    std::map<uint32_t, uint32_t> words = peeked_words(r.output);
    EXPECT_EQ(words[kStrikes], 1u);
    EXPECT_EQ(words[kConditionsHeld], 14u);
    EXPECT_EQ(words[kJumpedOver], 0u);
}

// The runner walks to cell (4, 4) and strikes the computer's bastion of cell (6, 4): the script's event of the
// strike counts, draws, tests every kind of condition, moves the camera and starts the event presenters one after
// the other (cells raised, lifted, slid and sunk, objects turned, swept and dropped, units flown in, come down
// from above and removed, rain over an area, an effect approaching from outside the map), creates entities and
// runs the rules that move the map's objects, removes and turns the scenery they spread, sends up sparks from a
// scripted source, then opens its text pages. After two turns the script's condition on the turn and the strike
// gives the player's side the won outcome: the turn screen shows the mission over and the result screen side 0
// won. The rules' draws decide much of what the scene shows (which cells the random updates and moves take, where
// the rain falls, the computer's answers), and the road sets them; the presenters play over frames, which frame
// time makes as many in every run, so the scene once the event has run to its end ("events": the text page over
// the cells and objects the event left) is the same in every run.
TEST_F(WholeRun, TheRidgesScriptPresentsItsEventsWhenTheBastionIsStruckAndWinsAfterTwoTurns) {
    std::string script = road_to_ridge() + " profile" + road_move() + " click:" + kStrikeTarget +
                         until_word(kStrikeEventDone, 1, kLongDeadline) + expect_turned_beacon() +
                         " frames:30 shot:events peek:" +
                         hex_text(kRemovals) + " peek:" + hex_text(kStrikes) + " peek:" + hex_text(kConditionsHeld) +
                         " peek:" + hex_text(kJumpedOver) + " hits:400000" +
                         road_close_page() + road_end_turn() + kSteadyDraws + expect_word(kOutcome, 0) +
                         road_mission_over(3) + expect_word(kOutcome, 1) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    expect_strike_event(r);
    // The game's reports: the sides page's callback on the road, and the faults the ridge's script makes on
    // purpose, so that the game's answer to each is seen: its commands that exist to report (the script's
    // variables, and a text of its own), its announcement of cell (5, 3), which it leaves empty ("P67 5 3 4": the
    // entity lookup of id 0xffff, line 516 of the entity table, then the effect at that entity), and its end of
    // text page 1 before it opened one ("J40 1": line 2653 of the text pages). The presenters find the scenery
    // they act on, the units' walks their sounds: nothing else reports.
    expect_reports(r, joined({sides_page_callback()}, ridge_strike_reports()));
    expect_reference_picture(out_folder() + "/events.png", "script_events_struck.png");
    expect_reference_picture(out_folder() + "/result.png", "script_events_won.png");
}

// The player ends the first turn without striking the bastion: the script's condition on the strikes' counter
// gives the player's side the lost outcome, the turn screen shows the mission over and the result screen side 0
// lost.
TEST_F(WholeRun, TheRidgesScriptLosesTheMissionWhenTheFirstTurnEndsWithoutAStrike) {
    RunResult r = run(road_to_ridge() + road_mission_over(4) + expect_word(kOutcome, 2) + " quit", "--addon");
    SCOPED_TRACE(r.output);
    expect_reports(r, {sides_page_callback()});
    expect_clean_road(r);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    expect_reference_picture(out_folder() + "/result.png", "script_events_lost.png");
}

// The result screen's "again" and the road on through the turn screen and the unit screen's progress page to
// the mission screen of the mission played again.
constexpr const char* kAgainButton = "500,432";
std::string road_play_again() {
    return std::string(" move:") + kAgainButton + " frames:20 click:" + kAgainButton + until_word(kModeCurrent, 6) +
           until_word(kModeCurrent, 2) + " frames:50 click:" + kUnitsStart + until_word(kModeCurrent, 3) +
           " frames:30";
}

// The ridge given up and played again (the result screen's "again", the turn screen, the unit screen's progress
// page and its start): the mission is read a second time in one run of the program, and its read defines nothing
// that the first read defined (the game defines an action entry or an item once, and reports a second definition
// of it); nothing reports but the sides page's callback.
TEST_F(WholeRun, TheRidgePlayedAgainAfterItWasGivenUpIsReadWithoutAReport) {
    constexpr const char* kGiveUpButton = "30,328";
    std::string script = road_to_ridge() + " move:" + kGiveUpButton + " frames:15 click:" + kGiveUpButton +
                         until_word(kModeCurrent, 4) + " frames:30" + expect_word(kSideZeroState, 5) +
                         road_play_again() + expect_word(kProgressStem, kRidgeStem) + " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    expect_reports(r, {sides_page_callback()});
}

// The ridge lost, then played again: the counters of the first play (its outcome code 2, the lost one, which every
// end of a turn reads) carry over into the second, which its own play decides. The second play strikes the bastion
// (the strike's event runs to its end, counter 7, its strike counted in counter 9) and ends its first turn: the
// mission goes on into the second turn on the mission screen, its outcome still open.
TEST_F(WholeRun, TheRidgeLostAndPlayedAgainIsJudgedByItsOwnPlay) {
    std::string script = road_to_ridge() + road_mission_over(4) + expect_word(kOutcome, 2) + road_play_again() +
                         expect_word(kProgressStem, kRidgeStem) + kSteadyDraws + road_move() + " click:" +
                         kStrikeTarget + until_word(kStrikeEventDone, 1, kLongDeadline) + " frames:30" +
                         expect_word(hex_text(kStrikes).c_str(), 1) + expect_word(kOutcome, 0) + road_close_page() +
                         road_end_turn() + expect_word(kTurnCounter, 0x200, 0xff00) + expect_word(kOutcome, 0) +
                         " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    expect_reports(r, joined({sides_page_callback()}, ridge_strike_reports()));
}

// The ridge won, then played again: its first play leaves the won outcome code (1) and its strike counted (counter
// 9), and the second play ends its first turn without a strike, which its own play gives the lost outcome.
TEST_F(WholeRun, TheRidgeWonAndPlayedAgainIsLostWhenItsFirstTurnEndsWithoutAStrike) {
    std::string script = road_to_ridge() + road_move() + " click:" + kStrikeTarget +
                         until_word(kStrikeEventDone, 1, kLongDeadline) + " frames:30" + road_close_page() +
                         road_end_turn() + kSteadyDraws + road_mission_over(3) + expect_word(kOutcome, 1) +
                         expect_word(hex_text(kStrikes).c_str(), 1) + road_play_again() +
                         expect_word(kProgressStem, kRidgeStem) + road_mission_over(4) + expect_word(kOutcome, 2) +
                         " quit";
    RunResult r = run(script, "--addon");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    expect_reports(r, joined({sides_page_callback()}, ridge_strike_reports()));
}

}  // namespace
}  // namespace whole_run
