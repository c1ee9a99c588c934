// Doubles around the creation of entities on the map: the map's size and steps, the world rebuild, the
// animation slots, the cell marks, the stat reset, the nearest-target search and the turn, and the unit
// orders that insert and remove as the mission view does.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/byte_results.h"
#include "support/entity_fixture.h"

namespace recomp::test {

inline constexpr uint32_t kCellEnterable = 0x479c60, kEntityInsert = 0x477830, kCreateOnCell = 0x479cf0;
inline constexpr uint32_t kMapWidthAt = 0x42f670, kMapHeightAt = 0x42f680, kMapStepAt = 0x4308c0,
                          kRuleJAt = 0x47a410, kTableFClearAt = 0x405d00, kRebuildAt = 0x407aa0,
                          kNearestAt = 0x47a8e0, kTurnAt = 0x4792a0, kUnitOrderAAt = 0x472780,
                          kUnitOrderBAt = 0x472920, kRemoveAtCellAt = 0x4779c0, kRefreshAt = 0x4798c0,
                          kCurrentSideAt = 0x43b2c0;
inline constexpr uint32_t kTerrainTypes = 0x4feb80, kTerrainSize = 23;

struct CreationScript {
    uint32_t rule_j = 1, table_f_clear = 1, mark_cells = 1, current_side = 2;
    std::map<uint32_t, uint32_t> nearest;  // the direction answered for each mode; 255 where none is given
    std::vector<std::vector<uint32_t>> nearest_calls, turns, rule_j_calls, refreshes, orders_a, orders_b;
    std::vector<std::vector<uint8_t>> reset_seen;  // each reset record's bytes as the stat reset found them
    std::vector<uint32_t> reset_records;
    uint32_t table_f_clears = 0, rebuilds = 0;
    uint32_t order_a_result = 1;  // 0: the order fails before it inserts
};
inline CreationScript& creation(CpuContext& ctx) { return ctx.host_state().group<CreationScript>(); }

namespace creation_doubles {
inline void map_size(CpuContext& ctx) { return_cdecl(ctx, kMapWidth); }
// The neighbour in each direction, in the order of the map's case blocks; off the map: clamped and 0.
inline void map_step(CpuContext& ctx) {
    static constexpr int kSteps[8][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    uint32_t d = arg(ctx, 0);
    if (d > 7) return return_cdecl(ctx, 0);
    int32_t x = arg_i32(ctx, 1) + kSteps[d][0], y = arg_i32(ctx, 2) + kSteps[d][1];
    int32_t w = static_cast<int32_t>(kMapWidth);
    bool inside = x >= 0 && y >= 0 && x < w && y < w;
    write32(ctx, arg(ctx, 3), static_cast<uint32_t>(x < 0 ? 0 : x >= w ? w - 1 : x));
    write32(ctx, arg(ctx, 4), static_cast<uint32_t>(y < 0 ? 0 : y >= w ? w - 1 : y));
    return_cdecl(ctx, inside ? 1 : 0);
}
inline void rule_j(CpuContext& ctx) {
    creation(ctx).rule_j_calls.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    return_cdecl(ctx, creation(ctx).rule_j);
}
inline void table_f_clear(CpuContext& ctx) {
    ++creation(ctx).table_f_clears;
    return_cdecl(ctx, creation(ctx).table_f_clear);
}
inline void rebuild(CpuContext& ctx) {
    ++creation(ctx).rebuilds;
    return_cdecl(ctx, 1);
}
// The value on the given cell, or without a cell on every cell holding the id (the doubles' entities cover one
// cell).
inline void mark_cells(CpuContext& ctx) {
    if (creation(ctx).mark_cells == 0) return return_cdecl(ctx, 0);
    uint32_t id = arg(ctx, 0) & 0xffff, value = arg(ctx, 1) & 0xffff, c = arg(ctx, 2);
    if (c != 0) write16(ctx, c + 7, static_cast<uint16_t>(value));
    for (uint32_t k = 0; c == 0 && k < kMapWidth * kMapWidth; ++k)
        if (read16(ctx, kMapCells + kCellSize * k + 7) == id)
            write16(ctx, kMapCells + kCellSize * k + 7, static_cast<uint16_t>(value));
    return_cdecl(ctx, 1);
}
// Full strength 9, full points 7, counter25 3 and +61 replaced by 0x44, as the stat reset does from a type.
inline void reset_stats(CpuContext& ctx) {
    uint32_t e = arg(ctx, 0);
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 91; ++i) bytes.push_back(read8(ctx, e + i));
    creation(ctx).reset_seen.push_back(bytes);
    creation(ctx).reset_records.push_back(e);
    write8(ctx, e + 22, 9);
    write8(ctx, e + 21, 7);
    write8(ctx, e + 25, 3);
    write8(ctx, e + 61, 0x44);
    write8(ctx, e + 65, 0);
    return_cdecl(ctx, 0);
}
inline void nearest(CpuContext& ctx) {
    creation(ctx).nearest_calls.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)});
    auto found = creation(ctx).nearest.find(arg(ctx, 2));
    return_cdecl(ctx, found == creation(ctx).nearest.end() ? 255 : found->second);
}
inline void turn(CpuContext& ctx) {
    creation(ctx).turns.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)});
    return_cdecl(ctx, 1);
}
// unit_order_a without the network: the record inserted into the first free record on the cell, -1 giving 0,
// then turned.
inline void unit_order_a(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), record = arg(ctx, 2), direction = arg(ctx, 3);
    creation(ctx).orders_a.push_back({x, y, record, direction});
    if (creation(ctx).order_a_result == 0) return return_cdecl(ctx, 0);
    uint32_t c = call_cdecl_at(ctx, 0x42f730, 0x472800, {x, y});
    if (c == 0) return return_cdecl(ctx, 0);
    if (call_cdecl_at(ctx, kEntityInsert, 0x472810, {record, c, 0xFFFFFFFFu}) == 0xFFFFFFFFu)
        return return_cdecl(ctx, 0);
    call_cdecl_at(ctx, kTurnAt, 0x472820, {x, y, direction, 1});
    return_cdecl(ctx, 1);
}
// unit_order_b without the network: the entity on the cell removed through entity_remove_at_cell.
inline void unit_order_b(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    creation(ctx).orders_b.push_back({x, y});
    return_cdecl(ctx, call_cdecl_at(ctx, kRemoveAtCellAt, 0x472930, {x, y}) != 0 ? 1 : 0);
}
inline void refresh(CpuContext& ctx) {
    creation(ctx).refreshes.push_back({arg(ctx, 0)});
    return_cdecl(ctx, 1);
}
// The side, a byte result: AL over upper bytes that are not the value.
inline void current_side(CpuContext& ctx) {
    return_cdecl(ctx, al_result(static_cast<uint8_t>(creation(ctx).current_side)));
}
}  // namespace creation_doubles

class CreationTest : public EntityTest {
protected:
    CreationTest() {
        using namespace creation_doubles;
        register_function(kMapWidthAt, map_size);
        register_function(kMapHeightAt, map_size);
        register_function(kMapStepAt, map_step);
        register_function(kRuleJAt, rule_j);
        register_function(kTableFClearAt, table_f_clear);
        register_function(kRebuildAt, rebuild);
        register_function(kMarkCellsAt, mark_cells);
        register_function(kResetStatsAt, reset_stats);
        register_function(kNearestAt, nearest);
        register_function(kTurnAt, turn);
        register_function(kUnitOrderAAt, unit_order_a);
        register_function(kUnitOrderBAt, unit_order_b);
        register_function(kRefreshAt, refresh);
        register_function(kCurrentSideAt, current_side);
        for (uint32_t y = 0; y < kMapWidth; ++y)
            for (uint32_t x = 0; x < kMapWidth; ++x) {
                write8(ctx, map_cell(x, y) + 9, static_cast<uint8_t>(x));
                write8(ctx, map_cell(x, y) + 10, static_cast<uint8_t>(y));
                write8(ctx, map_cell(x, y) + 16, 0xff);
            }
        open_table();
    }
    CreationScript& cs() { return creation(ctx); }
    uint16_t on(uint32_t x, uint32_t y) const { return read16(ctx, map_cell(x, y) + 7); }
    void set_terrain_cost(uint32_t terrain, uint8_t cost) { write8(ctx, kTerrainTypes + kTerrainSize * terrain + 1, cost); }
};

}  // namespace recomp::test
