// A mission whose file holds scenery objects (world table B) on the map beside its units: beacons, and an object
// whose model the load finds by its code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "whole_run/synthetic_game.h"

namespace whole_run {

// The stem of the mission (kind 2: off the list of a game against the computer).
inline constexpr const char* kSceneryMission = "scenery";

// A scenery object as the mission file stores it: its engine model, its world position, its three angles and
// its model's code (letter byte, number byte), by which the load finds the model again; 0xff, 0xff for a model
// of no code, whose stored handle the load keeps.
struct SyntheticScenery {
    uint32_t model;
    int32_t x, y, z;
    uint16_t angles[3];
    uint8_t code[2] = {0xff, 0xff};
};
// The engine model that the coded scenery object's code names: "L", the number, the letter and the missions'
// resource set.
inline constexpr const char* kCodedSceneryModel = "L7asyn";
// The scenery objects of the mission of that stem (none for another mission).
const std::vector<SyntheticScenery>& synthetic_scenery(const std::string& stem);

// The missions before it, followed by it.
std::vector<SyntheticMission> with_scenery_mission(std::vector<SyntheticMission> missions);

// Lays the scenery objects of the mission of that stem into its file's world piece (table B's count in the world
// block at `world_at`, the records after the block).
void put_scenery(std::vector<uint8_t>& file, size_t world_at, const std::string& stem);

}  // namespace whole_run
