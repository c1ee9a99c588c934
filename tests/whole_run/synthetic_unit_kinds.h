// The weapons of the synthetic game's unit kinds: action entries of their own, each presented by another branch
// of the action's kind switch and impact switch and striking an area of another pattern, and the battles in
// which the computer's side strikes with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "whole_run/synthetic_game.h"

namespace whole_run {

// An action entry of the units' kinds: its number, its name, the block of the kind switch that presents its
// strikes, the block of the impact switch at the struck cell and the pattern of the struck area (0 to 12: the
// rules' patterns A to M); the effect spawners that the two blocks call first (0: none).
struct UnitKindEntry {
    uint8_t entry;
    const char* name;
    uint32_t branch, impact;
    uint8_t pattern;
    uint32_t branch_spawner, impact_spawner;
};
const std::vector<UnitKindEntry>& unit_kind_entries();

// The entity types of the battles' targets: each reacts to a strike with other effects (the class and the kind
// of its type: class 16 a spread, 12 a sound, 13 an effect, kind 3 a spread over its cell, neither a beam).
struct UnitKindTarget {
    uint8_t type;
    const char* name;
    uint8_t type_class, kind;
};
const std::vector<UnitKindTarget>& unit_kind_targets();

// The start-up script's definitions of those entries and types (commands R74, R75 and R77).
std::vector<std::string> unit_kind_definitions();
// Lays the tables that the entries' scans, areas and presentations read.
void put_unit_kind_tables(recomp::CpuContext& ctx);
// The gunners' framework model and their action animation, which the presentation of each of their strikes
// starts: their names in the executable (laid after the name builders' switches, which send every type to their
// failure) and their files.
void add_gunner_animation(SyntheticGame& game);

// The battles: missions kept off the list of a game against the computer (kind 2), each with four of the
// player's targets on the ridge in the middle of the map and twelve of the computer's gunners around them, every
// gunner armed with another entry of unit_kind_entries(). kUnitKindBattles[n] is the stem of battle n.
inline constexpr const char* kUnitKindBattles[] = {"kinds1", "kinds2"};
// The missions before them, followed by the battles.
std::vector<SyntheticMission> with_unit_kind_missions(std::vector<SyntheticMission> missions);
// The entries of battle n's gunners, in the order of their entity ids (from 4 on).
std::vector<UnitKindEntry> unit_kind_battle_entries(size_t n);

}  // namespace whole_run
