// The steps of a campaign's road that several whole runs share: a mission started from the unit screen's map
// page, the end of a turn through a saved and loaded campaign, and a won mission continued with the next.
#pragma once

#include <cstdint>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {

// The campaign map's place (the one the current mission's object set marks) and the mission page's start
// button; the lancer of cell (4, 2) in the mission screen's first camera of a turn; the saved-games screen's
// first row and the main menu's saved campaigns item; the mission over picture's click; the result page's
// continue.
inline constexpr const char* kMapPlace = "320,205";
inline constexpr const char* kBriefingStart = "500,435";
inline constexpr const char* kGoalLancer = "255,258";
inline constexpr const char* kFirstSlot = "300,135";
inline constexpr const char* kSavedCampaigns = "320,255";
inline constexpr const char* kMissionOver = "320,240";
inline constexpr const char* kContinueChoice = "320,432";
// The unit screen's mission byte (the header's mission number); the saved-games screen's use word; the progress
// record's outcome code of side 0 and its side 0 state (+0x20 of its entry: 2 a side that won).
inline constexpr const char* kMissionByte = "510c58";
inline constexpr const char* kSavedGamesUse = "50c76c";
inline constexpr const char* kSideZeroOutcome = "509f18";
inline constexpr const char* kSideZeroState = "509f68";

// The end of a campaign's turn on the mission screen: the campaign is saved in the first row under `name`, the
// main menu's saved campaigns item loads it and the turn screen plays the end of the turn.
inline std::string save_and_load(const char* name) {
    return std::string(" click:") + kEndTurnButton + until_word(kModeCurrent, 5) + " frames:60" +
           expect_word(kSavedGamesUse, 3) + " move:" + kFirstSlot + " frames:6 click:" + kFirstSlot +
           " frames:6 type:" + name + " frames:6 key:9" + until_word(kModeCurrent, 1) + " frames:40 move:" +
           kSavedCampaigns + " frames:6 click:" + kSavedCampaigns + until_word(kModeCurrent, 5) +
           " frames:20 move:" + kFirstSlot + " frames:6 click:" + kFirstSlot + until_word(kModeCurrent, 6);
}

// From the unit screen's map page, the place at `place` selected (its mission of code `code` loaded), and the
// mission page's start.
inline std::string start_mission(uint32_t code, const char* place = kMapPlace) {
    return std::string(" move:") + place + " frames:25 click:" + place + until_word(kMapSelection, code) +
           " frames:25 click:" + place + until_word(kUnitPage, 1) + " frames:75 move:" + kBriefingStart +
           " frames:25 click:" + kBriefingStart + until_word(kModeCurrent, 3) + " frames:90";
}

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
