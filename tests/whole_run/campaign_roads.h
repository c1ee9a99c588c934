// The steps of a campaign's road that several whole runs share beyond those of whole_run.h: a won mission, a
// won mission continued with the next, and a turn that places the units.
#pragma once

#include <cstdint>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {

// The mission over picture's click; the progress record's outcome code of side 0.
inline constexpr const char* kMissionOver = "320,240";
inline constexpr const char* kSideZeroOutcome = "509f18";

// A won mission, from its mission screen in a turn of play: the runner strikes the lancer of cell (4, 2) (ten
// seconds of frames for the strike's presentation), which gives side 0 the outcome of a won mission; the end of
// the turn saves the campaign, and the loaded campaign's turn screen decides the mission, won; the mission over
// picture leads to the result screen, which shows side 0 as the side that won.
inline std::string win_mission(const char* name) {
    return std::string(" click:") + kGoalLancer + " frames:300" + expect_word(kSideZeroOutcome, 3) +
           save_and_load(name) + until_word(kTurnPhase, 3, kLongDeadline) + " frames:300 click:" + kMissionOver +
           until_word(kModeCurrent, 4) + " frames:60" + expect_word(kSideZeroState, 2);
}

// A won mission whose result screen's continue leads to the next mission's unit screen.
inline std::string win_and_continue(const char* name) {
    return win_mission(name) + " move:" + kContinueChoice + " frames:20 click:" + kContinueChoice +
           until_word(kModeCurrent, 2);
}

// A mission whose first turn places the player's units, from its start on the mission screen: that turn is
// ended at once with the runner where the mission put it, and the end begins the first turn of play; the
// campaign is saved in the first row under `name` on the way.
inline std::string place_units_and_play(const char* name) {
    return expect_word(kTurnCounter, 0, 0xff00) + expect_word(kSelectedUnit, 0xffff, 0xffff) + save_and_load(name) +
           until_word(kModeCurrent, 3) + " frames:90" + expect_word(kTurnCounter, 0x100, 0xff00) +
           expect_word(kSelectedUnit, 0, 0xffff) + expect_word(kSideZeroOutcome, 0);
}

}  // namespace whole_run
