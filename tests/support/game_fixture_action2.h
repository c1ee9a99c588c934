// The test values of the game data that the action sequence, its actions and the event presenters read: the
// sequence's mode and stage tables, the engage tables, the presenters' step tables, factors and texts. This file
// and game_fixture_action2.cpp are the one place that knows them.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::action2_data {

// Lays down every table and text below.
void put_action2_data(CpuContext& ctx);

// The sample name at a name text's address: "w" and the address's hex digits.
std::string sample_name(uint32_t address);

// The sequence's mode table: action_mode m (0..10) takes mode_branch(m) of this order.
inline constexpr uint32_t kModeBranches[9] = {0x409a1b, 0x409e1a, 0x409f1c, 0x409f8d, 0x409ffe,
                                              0x40a08d, 0x40a10b, 0x40a175, 0x40a28b};
// Modes 0..8 take branches 0..8; modes 9 and 10 the last branch.
void route_mode(CpuContext& ctx, uint32_t mode, uint32_t branch);

// The block slide's direction tables: 0 up (y - 1), 1 down, 2 left (x - 1), 3 right.
// The factor of cell_score_far_from_enemies (the double at 0x4b11a0).
inline constexpr double kFarFactor = 2.0;

// The leap's speed factor (the double at 0x4b11d8).
inline constexpr double kLeapFactor = 480.0;

// The event text page's file (0x4c1304, a stem of data directory 5's language folder, to which the page reader
// adds ".txt"), and the model of the table B object that an entity's flight leaves at its start (0x4c13f8).
inline constexpr uint32_t kEventPageFile = 0x4c1304, kFlightStartModel = 0x4c13f8;
inline constexpr const char* kEventPageFileText = "events";
inline constexpr const char* kFlightStartModelText = "launch";

// Format texts of the announcements.
inline constexpr const char* kRestoredFormat = shared_texts::kCopyFormatText;  // 0x4c12b4
inline constexpr const char* kStrengthFormat = "%s %s %d";  // 0x4c12d0
inline constexpr const char* kCountFormat = "%s %d";        // 0x4c12f4

}  // namespace recomp::test::action2_data
