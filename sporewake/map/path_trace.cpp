// The route to a chosen cell: a climb from the destination back to the unit through the marked range, always to
// the neighbour with the most points left, and the check that a diagonal step has both side cells free.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapStepInDirection = 0x4308c0, kMapNeighboursCheck = 0x4303e0, kEntityRuleD = 0x479c60;
constexpr uint8_t kPathMark = 100, kNoDirection = 0xff;
constexpr int32_t kStepBudget = 300, kHeightUnit = 1600;

struct SidePair {
    uint32_t first, second;
};

SidePair side_pair(CpuContext& ctx, uint32_t diagonal) {
    switch (jump_block(ctx, kDiagonalSidesTable, diagonal - 4)) {
        case DiagonalSidesBlock::sides_0_1: return {0, 1};
        case DiagonalSidesBlock::sides_0_3: return {0, 3};
        case DiagonalSidesBlock::sides_2_1: return {2, 1};
        case DiagonalSidesBlock::sides_2_3: return {2, 3};
        case DiagonalSidesBlock::count: break;
    }
    return {0, 1};
}

// A cell's step value: its points left in sixteenths, a diagonal one a sixteenth less (not below 0).
uint16_t step_value(const CpuContext& ctx, uint32_t c, bool diagonal) {
    uint16_t v = static_cast<uint16_t>(read8(ctx, c + cell::kMoveLeft) * 16);
    if (diagonal) v = v < 2 ? 0 : static_cast<uint16_t>(v - 1);
    return v;
}

}  // namespace

// int __cdecl map_neighbours_check(int d, int x, int y, int id)
GUEST_FUNCTION(0x4303e0, map_neighbours_check) {
    uint32_t d = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2), id = arg(ctx, 3) & 0xffff;
    if (d < 4 || d > 7) return return_cdecl(ctx, 0);
    SidePair pair = side_pair(ctx, d);
    GuestLocals out(ctx, 8);
    uint32_t result = 1;
    const uint32_t directions[2] = {pair.first, pair.second}, lines[2] = {2680, 2701};
    for (int i = 0; i < 2; ++i) {
        if (call_cdecl_at(ctx, kMapStepInDirection, here, {directions[i], x, y, out.at, out.at + 4, 1}) == 0)
            continue;
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {read32(ctx, out.at), read32(ctx, out.at + 4)});
        if (c == 0) {
            map_report(ctx, here, lines[i]);
            return return_cdecl(ctx, 0);
        }
        if (call_cdecl_at(ctx, kEntityRuleD, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY), id}) == 0)
            result = 0;
    }
    return_cdecl(ctx, result);
}

// int __cdecl map_trace_path(int tx, int ty, int sx, int sy, int* others, int* steps)
GUEST_FUNCTION(0x4305e0, map_trace_path) {
    uint32_t tx = arg(ctx, 0), ty = arg(ctx, 1), sx = arg(ctx, 2), sy = arg(ctx, 3);
    uint32_t others = arg(ctx, 4), steps = arg(ctx, 5);
    write32(ctx, others, 0);
    write32(ctx, steps, 0);
    int32_t budget = kStepBudget;
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {sx, sy});
    if (c == 0) {
        map_report(ctx, here, 2795);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, c + cell::kMark, kPathMark);

    // The entity on the unit's own cell, read as the game's inlined lookup reads it.
    uint32_t unit_cell = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    GuestLocals out(ctx, 8);
    uint32_t cx = sx, cy = sy;
    while (!(cx == tx && cy == ty) && budget > 0) {
        uint32_t current = call_cdecl_at(ctx, kMapCellAt, here, {cx, cy});
        if (current == 0) {
            map_report(ctx, here, 2815);
            return return_cdecl(ctx, 0);
        }
        uint16_t best = step_value(ctx, current, false);
        uint32_t best_direction = kNoDirection, bx = 0, by = 0, best_cell = 0;
        int32_t height = read_i32(ctx, current + cell::kHeight);
        for (uint32_t direction = 0; direction < 8; ++direction) {
            if (call_cdecl_at(ctx, kMapStepInDirection, here, {direction, cx, cy, out.at, out.at + 4, 1}) == 0)
                continue;
            uint32_t nx = read32(ctx, out.at), ny = read32(ctx, out.at + 4);
            uint32_t n = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
            if (n == 0) {
                map_report(ctx, here, 2851);
                return return_cdecl(ctx, 0);
            }
            if (height_distance(read_i32(ctx, n + cell::kHeight), height) / kHeightUnit >= 2) continue;
            bool diagonal = direction >= 4;
            if (diagonal && call_cdecl_at(ctx, kMapNeighboursCheck, here, {direction, cx, cy, kNoEntityId}) == 0)
                continue;
            uint16_t v = step_value(ctx, n, diagonal);
            if (v < best) continue;
            best = v;
            best_direction = direction;
            bx = nx;
            by = ny;
            best_cell = n;
        }
        if (best_direction == kNoDirection) {
            map_report(ctx, here, 2976);
            return return_cdecl(ctx, 0);
        }
        write32(ctx, steps, read32(ctx, steps) + 1);
        write8(ctx, best_cell + cell::kMark, kPathMark);
        uint16_t id = read16(ctx, best_cell + cell::kEntityId);
        if (id != kNoEntityId && (unit_cell == 0 || id != read16(ctx, unit_cell + cell::kEntityId)))
            write32(ctx, others, read32(ctx, others) + 1);
        --budget;
        cx = bx;
        cy = by;
    }
    if (budget == 0) return return_cdecl(ctx, 0);
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t cell_i = map_cell(ctx, i);
        if (read8(ctx, cell_i + cell::kMark) == kPathMark) continue;
        write8(ctx, cell_i + cell::kMark, kPlainMark);
        write8(ctx, cell_i + cell::kMoveLeft, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
