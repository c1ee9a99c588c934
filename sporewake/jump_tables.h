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

namespace sporewake {

// The screen-mode switch's request table (0x0042e868, 14 entries, index request code - 4): the seven screen
// blocks in the order of their code (modes 8, 5, 6, 2, 4, 1, 3), then the restore block, then the block of
// unserved codes.
enum class ModeRequestBlock { screen8, screen5, screen6, screen2, screen4, screen1, screen3, restore, unserved, count };
inline constexpr recomp::JumpTable<ModeRequestBlock> kModeRequestTable{0x0042e868, 14};

// The script reader's blank classes (target table 0x00440274, 4 entries, picked through the 24-byte index table at
// 0x00440284 by character - 9). The block that ends the skipping is laid after the blocks that skip a blank, so
// the table's highest target means "not blank" and every lower target skips the character.
inline constexpr uint32_t kBlankClassTargets = 0x00440274, kBlankClassEntries = 4, kBlankClassIndex = 0x00440284;

// The data-directory copy (0x00463268, 15 entries): one block per directory, 0 to 14.
enum class DataPathBlock {
    dir0, dir1, dir2, dir3, dir4, dir5, dir6, dir7, dir8, dir9, dir10, dir11, dir12, dir13, dir14, count
};
inline constexpr recomp::JumpTable<DataPathBlock> kDataPathTable{0x00463268, 15};

// The virtual-key classes (target table 0x0047ef48, 12 entries, picked through the 31-byte index table at
// 0x0047ef78 by key - 16): one block per class written, then the default, which keeps the class 7 written
// before the switch.
enum class VirtualKeyBlock {
    class3, class4, class6, class7, class8, class9, class10, class11, class12, class13, class30, keep, count
};
inline constexpr recomp::JumpTable<VirtualKeyBlock> kVirtualKeyTable{0x0047ef48, 12};
inline constexpr uint32_t kVirtualKeyIndex = 0x0047ef78;

// The control-code classes (target table 0x0047f008, 6 entries, picked through the 20-byte index table at
// 0x0047f020 by code - 8): one block per class, then the default, which writes the code's own low byte.
enum class ControlKeyBlock { class0, class1, class2, class4, class5, own_code, count };
inline constexpr recomp::JumpTable<ControlKeyBlock> kControlKeyTable{0x0047f008, 6};
inline constexpr uint32_t kControlKeyIndex = 0x0047f020;

}  // namespace sporewake
