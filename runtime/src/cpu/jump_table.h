// Jump tables of the game's images whose blocks a translation picks by rank.
//
// A guest switch often ends in `jmp [table + index*4]`. Where the translation knows the blocks the table jumps
// to but not their addresses, it keeps the game's mapping: it reads the entry at run time and takes the rank of
// that target among the table's distinct targets, ascending by address, as the block's number. Each module lists
// such tables in its jump_tables.h, each with an enum of its blocks in rank order ending in `count`:
//
//   enum class ScreenStep { idle, menu, mission, count };
//   inline constexpr recomp::JumpTable<ScreenStep> kScreenStep{0x0041c2a8, 7};
//   ...
//   switch (jump_block(ctx, kScreenStep, mode)) { case ScreenStep::idle: ... }
//
// The table's entries are read once per run; a table whose distinct targets do not number as the enum's blocks,
// or an index past its entries, stops the run.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

template <typename Block>
struct JumpTable {
    uint32_t address;  // the first entry
    uint32_t entries;  // how many 4-byte entries the table has
};

// The rank of entry `index`'s target among the distinct targets of the `entries`-entry table at `table`, which
// must number `blocks`.
uint32_t jump_table_rank(CpuContext& ctx, uint32_t table, uint32_t entries, uint32_t blocks, uint32_t index);

template <typename Block>
Block jump_block(CpuContext& ctx, const JumpTable<Block>& table, uint32_t index) {
    return static_cast<Block>(
        jump_table_rank(ctx, table.address, table.entries, static_cast<uint32_t>(Block::count), index));
}

}  // namespace recomp
