// The test values of action control's game data: the switch tables of the per-frame step, the event sample and
// the action presenter, the threshold of the random viewpoint, and the texts they hand on. This file and
// game_fixture_action.cpp are the one place that knows them, and the only place that maps kinds to branches.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::action_data {

// Lays down every table and text below.
void put_action_data(CpuContext& ctx);

// The message table (0x202..0x206): left released, nothing, right pressed, right released, nothing.
// The event sample's groups: entity type t (0..6) takes group block t of the game's order; types 7..68 take the
// failure block.
inline constexpr uint32_t kGroupTypes = 7;

// The action's kind switch: each branch block and the impact block of a kind are set by route_kind; every kind
// starts on the default branch, without an impact branch and without a group sound.
void route_kind(CpuContext& ctx, uint32_t kind, uint32_t branch_block, uint32_t impact_block = 0x40da07);
void route_group_sound(CpuContext& ctx, uint32_t kind, uint32_t group_block);
// The mark-to-block table: 0x5A block A, 0x5B block B, 0x5C block C, 0x5D block D.

// The threshold of the random viewpoint (the double at 0x4b11d0).
inline constexpr double kViewpointThreshold = 3.0;

// Texts.
inline constexpr const char* kCaptionFormat = "%s %s %d %s";  // 0x4c11d4
inline constexpr const char* kKindSoundFormat = "%s.w";       // 0x4c11c4
inline constexpr const char* kValueFormat = "%d";             // 0x4c11cc
inline constexpr const char* kMarkText = shared_texts::kMarkTextValue;  // 0x4c11d0
// The name text at a guest address of the sound names: "n" and the address's hex digits.
std::string sound_name(uint32_t address);

}  // namespace recomp::test::action_data
