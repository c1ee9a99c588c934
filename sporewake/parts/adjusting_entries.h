// The node classes' adjusting entries that run from the game's code (adjusting_entries.cpp).
#pragma once

#include <cstdint>
#include <optional>

#include "cpu/context.h"

namespace sporewake::parts {

// The stretches of the executable that hold the node classes' adjusting entries among their routines: those of
// the node classes' tables, and those of the node parts.
struct AdjustingStretch {
    uint32_t begin, end;
};
inline constexpr AdjustingStretch kAdjustingStretches[] = {{0x493f80, 0x495870}, {0x4a5560, 0x4a5740}};
inline constexpr uint32_t kAdjustingEntrySize = 16;

inline bool in_adjusting_stretch(uint32_t address) {
    for (const AdjustingStretch& s : kAdjustingStretches) {
        if (address >= s.begin && address < s.end) return true;
    }
    return false;
}

// What an entry does: `this` less the displacement word before it (when by_displacement), less distance, then
// on to target.
struct AdjustingEntry {
    bool by_displacement = false;
    int32_t distance = 0;
    uint32_t target = 0;
};

// The entry whose code begins at `at`, or nothing when the bytes there are not an adjusting entry.
std::optional<AdjustingEntry> read_adjusting_entry(const recomp::CpuContext& ctx, uint32_t at);

// Runs the entry at target (a call's return address on the stack, `this` in ecx): true when it was one.
bool run_adjusting_entry(recomp::CpuContext& ctx, uint32_t target);

}  // namespace sporewake::parts
