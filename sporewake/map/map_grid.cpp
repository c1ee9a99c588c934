// The map grid: the cell block's life (create, fill, free), the accessors of the cell array and the terrain
// types, the cell lookup by byte coordinates, the mark setters and the step from a cell to a neighbour.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The block's tag and the model name of every cell's placed object.
constexpr uint32_t kBlockTag = 0x4c2ca8, kCellModelName = 0x4c2cd4;
constexpr int32_t kCellWorldSize = 3200;
// Cells whose height lies this far or farther from the reference take no area mark; -1 means any height.
constexpr int32_t kAreaHeightReach = 1600, kAnyHeight = -1;
constexpr uint8_t kAreaMarkFirst = 0x50, kAreaMarkLast = 0x5e;

// A map of rows x columns fits the block when neither is negative and the cells number at most 1764. Larger
// sizes (a mission file's header, the developer dialog's 50 x 50) are refused: the game would lay them past the
// block's end.
bool map_size_fits(int32_t rows, int32_t columns) {
    if (rows < 0 || columns < 0) return false;
    return static_cast<int64_t>(rows) * columns <= static_cast<int64_t>(kMapCellCapacity);
}

}  // namespace

// int __cdecl map_create(void): the size from the mission header, the cell block, then map_fill. A size that
// does not fit the block is refused like a failed allocation, and the map is left without cells.
GUEST_FUNCTION(0x42eb70, map_create) {
    int32_t rows = read_i32(ctx, kHeaderMapHeight), columns = read_i32(ctx, kHeaderMapWidth);
    if (!map_size_fits(rows, columns)) {
        write32(ctx, kMapRows, 0);
        write32(ctx, kMapColumns, 0);
        write32(ctx, kMapCellTotal, 0);
        map_report(ctx, here, 120);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kMapRows, static_cast<uint32_t>(rows));
    write32(ctx, kMapColumns, static_cast<uint32_t>(columns));
    write32(ctx, kMapCellTotal, static_cast<uint32_t>(rows * columns));
    if (call_cdecl_at(ctx, kMapTrackedAlloc, here, {kMapHandle, kMapBlockBytes, kBlockTag}) == 0) {
        map_report(ctx, here, 120);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kMapCellsPtr, read32(ctx, map_tracked_block(read32(ctx, kMapHandle))));
    call_cdecl_at(ctx, kMapFill, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl map_free(void)
GUEST_FUNCTION(0x42ebf0, map_free) {
    if (call_cdecl_at(ctx, kMapTrackedFree, here, {read32(ctx, kMapHandle)}) == 0) map_report(ctx, here, 159);
    return_cdecl(ctx, 1);
}

// void __cdecl map_fill(void): world table D emptied, then every cell its start values and a placed object of
// its own at (3200 x, 3200 y, 0). A cell whose object the engine cannot make keeps the id 0xffff (no object).
GUEST_FUNCTION(0x42ec20, map_fill) {
    call_cdecl_at(ctx, kTableDClear, here, {});
    GuestLocals id(ctx, 4);
    for (uint32_t y = 0; y < map_rows(ctx); ++y) {
        for (uint32_t x = 0; x < map_columns(ctx); ++x) {
            write16(ctx, id.at, 0xffff);
            call_cdecl_at(ctx, kTableDAdd, here,
                          {kCellModelName, kCellWorldSize * x, kCellWorldSize * y, 0, 0, 0, 0, x, y, id.at});
            uint32_t c = map_cell_xy(ctx, x, y);
            write8(ctx, c + cell::kMark, kPlainMark);
            write16(ctx, c + cell::kEntityId, kNoEntityId);
            write8(ctx, c + cell::kX, static_cast<uint8_t>(x));
            write8(ctx, c + cell::kY, static_cast<uint8_t>(y));
            write8(ctx, c + cell::kObjectKind, 0);
            write8(ctx, c + cell::kMoveLeft, 0);
            write8(ctx, c + cell::kTerrain, 0);
            write16(ctx, c + cell::kObjectId, read16(ctx, id.at));
            write8(ctx, c + cell::kModelAState, kNoState);
            write8(ctx, c + cell::kModelAKind, 0);
            write8(ctx, c + cell::kModelASlot, kNoSlot);
            write8(ctx, c + cell::kModelBKind, 0);
            write8(ctx, c + cell::kModelBState, kNoState);
            write8(ctx, c + cell::kModelBSlot, kNoSlot);
        }
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_marks_reset(void)
GUEST_FUNCTION(0x42ee90, map_marks_reset) {
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        write8(ctx, c + cell::kMark, kPlainMark);
        write8(ctx, c + cell::kMoveLeft, 0);
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_fill_mark(int value)
GUEST_FUNCTION(0x42eec0, map_fill_mark) {
    uint8_t value = static_cast<uint8_t>(arg(ctx, 0));
    for (uint32_t y = 0; y < map_rows(ctx); ++y)
        for (uint32_t x = 0; x < map_columns(ctx); ++x) write8(ctx, map_cell_xy(ctx, x, y) + cell::kMark, value);
    return_cdecl_void(ctx);
}

// The accessors the game inlines at its call sites.
GUEST_FUNCTION(0x42f650, map_cells_get) { return_cdecl(ctx, map_cells(ctx)); }
GUEST_FUNCTION(0x42f660, map_cell_count) { return_cdecl(ctx, map_cell_total(ctx)); }
GUEST_FUNCTION(0x42f670, map_width) { return_cdecl(ctx, map_columns(ctx)); }
GUEST_FUNCTION(0x42f680, map_height) { return_cdecl(ctx, map_rows(ctx)); }

// TerrainType* __cdecl terrain_type(int t): only the low byte counts.
GUEST_FUNCTION(0x42f690, terrain_type) {
    uint8_t t = static_cast<uint8_t>(arg(ctx, 0));
    return_cdecl(ctx, t < kTerrainCount ? kTerrainTypes + kTerrainSize * t : 0);
}

// int __cdecl cell_terrain_b(MapCell* cell): the move cost of the cell's terrain.
GUEST_FUNCTION(0x42f6b0, cell_terrain_b) { return_cdecl(ctx, cell_move_cost(ctx, arg(ctx, 0))); }

// int __cdecl cell_terrain_a(MapCell* cell): the class of the cell's terrain.
GUEST_FUNCTION(0x42f6d0, cell_terrain_a) {
    return_cdecl(ctx, read8(ctx, cell_terrain_record(ctx, arg(ctx, 0)) + terrain::kClass));
}

// int __cdecl terrain_type_set(int t, const TerrainType* source): copies nothing for t outside 0..10.
GUEST_FUNCTION(0x42f6f0, terrain_type_set) {
    int32_t t = arg_i32(ctx, 0);
    uint32_t source = arg(ctx, 1);
    if (t >= 0 && t < static_cast<int32_t>(kTerrainCount)) {
        uint32_t record = kTerrainTypes + kTerrainSize * static_cast<uint32_t>(t);
        for (uint32_t i = 0; i < kTerrainSize; ++i) write8(ctx, record + i, read8(ctx, source + i));
    }
    return_cdecl(ctx, 1);
}

// MapCell* __cdecl map_cell_at(int x, int y): coordinates taken as bytes.
GUEST_FUNCTION(0x42f730, map_cell_at) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff;
    if (x >= map_columns(ctx) || y >= map_rows(ctx)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, map_cell_xy(ctx, x, y));
}

// int __cdecl cell_set_byte0(MapCell* cell, int value)
GUEST_FUNCTION(0x42f780, cell_set_byte0) {
    write8(ctx, arg(ctx, 0) + cell::kMark, static_cast<uint8_t>(arg(ctx, 1)));
    return_cdecl(ctx, 1);
}

// void __cdecl map_cell_set_mark(int x, int y, int value)
GUEST_FUNCTION(0x42f790, map_cell_set_mark) {
    uint32_t c = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    if (c != 0) write8(ctx, c + cell::kMark, static_cast<uint8_t>(arg(ctx, 2)));
    return_cdecl_void(ctx);
}

// void __cdecl map_cell_set_area_mark(int x, int y, int reference_height, int value): the first area mark a
// cell receives stays until the marks are reset.
GUEST_FUNCTION(0x42f7d0, map_cell_set_area_mark) {
    int32_t reference = arg_i32(ctx, 2);
    uint32_t c = map_cell_inside(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1));
    if (c == 0) return return_cdecl_void(ctx);
    if (height_distance(read_i32(ctx, c + cell::kHeight), reference) >= kAreaHeightReach && reference != kAnyHeight)
        return return_cdecl_void(ctx);
    uint8_t mark = read8(ctx, c + cell::kMark);
    if (mark >= kAreaMarkFirst && mark <= kAreaMarkLast) return return_cdecl_void(ctx);
    write8(ctx, c + cell::kMark, static_cast<uint8_t>(arg(ctx, 3)));
    return_cdecl_void(ctx);
}

// int __cdecl map_step_in_direction(int direction, int x, int y, int* nx, int* ny, int diagonals): only the
// first coordinate found outside the map is pulled back to its border.
GUEST_FUNCTION(0x4308c0, map_step_in_direction) {
    uint32_t direction = arg(ctx, 0);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    uint32_t out_x = arg(ctx, 3), out_y = arg(ctx, 4);
    bool diagonals = arg(ctx, 5) != 0;
    if (direction > 7) {
        map_report(ctx, here, 3055);
        return return_cdecl(ctx, 0);
    }
    int32_t dx = 0, dy = 0;
    bool diagonal = false;
    switch (jump_block(ctx, kDirectionStepTable, direction)) {
        case DirectionStepBlock::west: dx = -1; break;
        case DirectionStepBlock::south: dy = 1; break;
        case DirectionStepBlock::east: dx = 1; break;
        case DirectionStepBlock::north: dy = -1; break;
        case DirectionStepBlock::south_west: dx = -1, dy = 1, diagonal = true; break;
        case DirectionStepBlock::north_west: dx = -1, dy = -1, diagonal = true; break;
        case DirectionStepBlock::north_east: dx = 1, dy = -1, diagonal = true; break;
        case DirectionStepBlock::south_east: dx = 1, dy = 1, diagonal = true; break;
        case DirectionStepBlock::count: break;
    }
    if (diagonal && !diagonals) return return_cdecl(ctx, 0);
    int32_t nx = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(dx));
    int32_t ny = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(dy));
    write32(ctx, out_x, static_cast<uint32_t>(nx));
    write32(ctx, out_y, static_cast<uint32_t>(ny));
    int32_t columns = static_cast<int32_t>(map_columns(ctx)), rows = static_cast<int32_t>(map_rows(ctx));
    if (nx < 0) {
        write32(ctx, out_x, 0);
        return return_cdecl(ctx, 0);
    }
    if (ny < 0) {
        write32(ctx, out_y, 0);
        return return_cdecl(ctx, 0);
    }
    if (nx >= columns) {
        write32(ctx, out_x, static_cast<uint32_t>(columns - 1));
        return return_cdecl(ctx, 0);
    }
    if (ny >= rows) {
        write32(ctx, out_y, static_cast<uint32_t>(rows - 1));
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
