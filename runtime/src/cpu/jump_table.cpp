/*
 * Turns an index into a guest jump table into the rank of its target among the table's distinct
 * targets. With a host present, a table is read from guest memory on its first lookup and kept in
 * the host state for later ones; without a host, each lookup reads it again.
 */
#include "cpu/jump_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/memory.h"
#include "host/mod/host_state.h"

namespace recomp {
namespace {

// Per table: its entries' targets, and the distinct ones in ascending order.
struct TableTargets {
    std::vector<uint32_t> entries;
    std::vector<uint32_t> distinct;
};

struct JumpTableCache {
    std::unordered_map<uint32_t, TableTargets> tables;
};

TableTargets read_table(const CpuContext& ctx, uint32_t table, uint32_t entries, uint32_t blocks) {
    TableTargets t;
    t.entries.reserve(entries);
    for (uint32_t i = 0; i < entries; ++i) t.entries.push_back(read32(ctx, table + 4 * i));
    t.distinct = t.entries;
    std::sort(t.distinct.begin(), t.distinct.end());
    t.distinct.erase(std::unique(t.distinct.begin(), t.distinct.end()), t.distinct.end());
    // The rank is used as a block number, so with a different count of distinct targets the
    // numbers would no longer match the blocks.
    if (t.distinct.size() != blocks)
        fail("the jump table at " + hex8(table) + " jumps to " + std::to_string(t.distinct.size()) +
             " places, but its translation has " + std::to_string(blocks) + " blocks");
    return t;
}

uint32_t rank_of(const TableTargets& t, uint32_t index) {
    uint32_t target = t.entries[index];
    // Entries 0x30, 0x10, 0x30, 0x20 give distinct targets 0x10, 0x20, 0x30, so index 0 has rank 2
    // and index 3 has rank 1.
    return static_cast<uint32_t>(std::lower_bound(t.distinct.begin(), t.distinct.end(), target) - t.distinct.begin());
}

}  // namespace

uint32_t jump_table_rank(CpuContext& ctx, uint32_t table, uint32_t entries, uint32_t blocks, uint32_t index) {
    if (index >= entries)
        fail("the jump table at " + hex8(table) + " has " + std::to_string(entries) + " entries, not an entry " +
             std::to_string(index));
    if (!ctx.host) return rank_of(read_table(ctx, table, entries, blocks), index);
    auto& tables = ctx.host_state().group<JumpTableCache>().tables;
    auto it = tables.find(table);
    if (it == tables.end()) it = tables.emplace(table, read_table(ctx, table, entries, blocks)).first;
    // The cache is keyed by address alone, so a hit must also agree with this caller's sizes.
    if (it->second.entries.size() != entries || it->second.distinct.size() != blocks)
        fail("the jump table at " + hex8(table) + " is read as two different tables");
    return rank_of(it->second, index);
}

}  // namespace recomp
