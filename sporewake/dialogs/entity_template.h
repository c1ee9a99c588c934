// The entity template's place and the fields of an entity record that the entity editor reads and writes.
#pragma once

#include <cstdint>

#include "sporewake/dialogs/dialog_controls.h"

namespace sporewake::dialogs {

inline constexpr uint32_t kEntityTemplate = 0x5142c8;
// Fields, by offset.
inline constexpr uint32_t kName = 0, kNameRoom = 21, kPoints = 21, kStrength = 22, kExperience = 23,
                          kRefillPool = 24, kByte25 = 25, kRefillValues = 26, kDef42Flags = 33, kDef42Count = 21,
                          kStat54 = 54, kStat55 = 55, kByte61 = 61, kDef67Index = 63, kX = 66, kY = 67,
                          kByte68 = 68, kSide = 69, kDirection = 70, kCurrentMode = 71, kCurrentModeValue = 72,
                          kRestoreMode = 73, kRestoreModeValue = 74, kType = 76, kByte77 = 77, kGroup = 78,
                          kByte85 = 85;

// The entity types (100 of 126 bytes: +0 side, +6 def67 index, +8 name), the Def67 records (50 of 67 bytes:
// +0 used, +1 name, +57 the byte an entity takes at +61) and the Def42 records (21 of 42 bytes: +2 name).
inline constexpr uint32_t kEntityTypeTable = 0x51c020, kEntityTypeSize = 126, kTypeName = 8, kEntityTypeCount = 100;
inline constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67Count = 50;
inline constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42;

inline constexpr uint32_t kEntityTemplateSetType = 0x469700;

}  // namespace sporewake::dialogs
