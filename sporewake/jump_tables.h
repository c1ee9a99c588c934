// The game executable's jump tables whose blocks the translation picks by rank (cpu/jump_table.h): for each, its
// address and entry count, and the blocks it jumps to as an enum in rank order (ascending block address), ending
// in `count`. The table's entries are the game's and are read from its image at run time.
//
//   // the screen mode's step (0x0041c2a8, 7 entries)
//   enum class ScreenStepBlock { idle, menu, mission, count };
//   inline constexpr recomp::JumpTable<ScreenStepBlock> kScreenStep{0x0041c2a8, 7};
//
// Keep the tables in address order.
#pragma once

#include "cpu/jump_table.h"

namespace sporewake {}  // namespace sporewake
