// Missions in which the rules' own events happen: a timed charge that goes off among the player's units, a
// walker carried onto a held cell, a leap; crates pushed into a bog and onto a mine, the objects that units use.
// Their scripts lay the ground when the mission is read or a turn ends.
#pragma once

#include <string>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// The stems of the missions (kind 2: off the list of a game against the computer).
inline constexpr const char* kChargeMission = "charge";
inline constexpr const char* kWorksMission = "works";
inline constexpr const char* kSpringMission = "spring";

// The missions before them, followed by these.
std::vector<SyntheticMission> with_rule_missions(std::vector<SyntheticMission> missions);
// The script of a mission of that stem, or "" for another mission.
std::string rule_mission_script(const std::string& stem);
// The start-up script's definitions before them, followed by those of the missions' entity types (R77).
std::vector<std::string> with_rule_mission_definitions(std::vector<std::string> lines);

}  // namespace whole_run
