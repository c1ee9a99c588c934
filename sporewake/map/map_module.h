// Shared pieces of the map's translations: the map globals, the MapCell and TerrainType layouts, the inlined
// accessors of the cell array, the neighbours the map calls and the report of a failed check.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/guest_calls.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

// --- Map globals ----------------------------------------------------------------------------------------------
inline constexpr uint32_t kMapHandle = 0x4feb68, kMapCellsPtr = 0x4feb6c, kMapCellTotal = 0x4feb70,
                          kMapRows = 0x4feb74, kMapColumns = 0x4feb78;
inline constexpr uint32_t kTerrainTypes = 0x4feb80, kTerrainSize = 23, kTerrainCount = 11;
// The cell block: room for 1764 cells whatever the map's size.
inline constexpr uint32_t kMapCellSize = 23, kMapCellCapacity = 1764, kMapBlockBytes = kMapCellSize * kMapCellCapacity;
// The mission header's map size (height, width in cells).
inline constexpr uint32_t kHeaderMapHeight = 0x4fd227, kHeaderMapWidth = 0x4fd22b;

// MapCell fields.
namespace cell {
inline constexpr uint32_t kMark = 0, kHeight = 1, kObjectId = 5, kEntityId = 7, kX = 9, kY = 10, kObjectKind = 11,
                          kMoveLeft = 12, kTerrain = 13, kModelAKind = 14, kModelASlot = 15, kModelAState = 16,
                          kModelBSlot = 17, kModelBKind = 18, kModelBState = 19, kObjectModelSlot = 20;
}
inline constexpr uint8_t kNoSlot = 0xff, kNoState = 0xff, kPlainMark = 1, kSelectedMark = 2, kHighlightMark = 3;
inline constexpr uint16_t kNoEntityId = 0xffff;
// TerrainType fields.
namespace terrain {
inline constexpr uint32_t kClass = 0, kMoveCost = 1, kName = 3;
}
inline constexpr uint8_t kImpassable = 0xff;

// TableDRecord: the world position of a cell's placed object.
namespace table_d {
inline constexpr uint32_t kX = 16, kY = 20, kZ = 24;
}
inline constexpr uint32_t kMapTableBCount = 0x4fa7b4;
inline constexpr uint32_t kTableEKind = 65;

// --- The inlined accessors ------------------------------------------------------------------------------------
inline uint32_t map_cells(const recomp::CpuContext& ctx) { return read32(ctx, kMapCellsPtr); }
inline uint32_t map_cell_total(const recomp::CpuContext& ctx) { return read32(ctx, kMapCellTotal); }
inline uint32_t map_rows(const recomp::CpuContext& ctx) { return read32(ctx, kMapRows); }
inline uint32_t map_columns(const recomp::CpuContext& ctx) { return read32(ctx, kMapColumns); }
inline uint32_t map_cell(const recomp::CpuContext& ctx, uint32_t index) {
    return map_cells(ctx) + kMapCellSize * index;
}
inline uint32_t map_cell_xy(const recomp::CpuContext& ctx, uint32_t x, uint32_t y) {
    return map_cell(ctx, y * map_columns(ctx) + x);
}
// A cell at signed coordinates inside the map (signed tests against the width and height), or 0.
inline uint32_t map_cell_inside(const recomp::CpuContext& ctx, int32_t x, int32_t y) {
    if (x < 0 || x >= static_cast<int32_t>(map_columns(ctx)) || y < 0 || y >= static_cast<int32_t>(map_rows(ctx)))
        return 0;
    return map_cell_xy(ctx, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}
// The terrain record of a cell (no range test on the terrain byte, as the game's inlined accessors).
inline uint32_t cell_terrain_record(const recomp::CpuContext& ctx, uint32_t c) {
    return kTerrainTypes + kTerrainSize * read8(ctx, c + cell::kTerrain);
}
inline uint8_t cell_move_cost(const recomp::CpuContext& ctx, uint32_t c) {
    return read8(ctx, cell_terrain_record(ctx, c) + terrain::kMoveCost);
}
inline uint32_t object_z_word(uint32_t record) { return record + table_d::kZ; }
// |a - b| of two heights on 32 bits, as the game computes it (the difference wraps).
inline int32_t height_distance(int32_t a, int32_t b) {
    int32_t d = static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    return d < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(d)) : d;
}

// --- Neighbours -----------------------------------------------------------------------------------------------
inline constexpr uint32_t kMapTrackedAlloc = 0x44af30, kMapTrackedFree = 0x44b070, kMapDebugReport = 0x453e00,
                          kRandomReal = 0x4638e0, kRandomIntB = 0x463870;
inline constexpr uint32_t kTableDClear = 0x404aa0, kTableDAdd = 0x404ae0, kTableDGet = 0x404c40,
                          kTableBGet = 0x404c70, kTableEGet = 0x404c00, kTableEMark = 0x406960,
                          kTableEOpB = 0x4069c0, kTableBEngineUpdate = 0x404e30;
inline constexpr uint32_t kEntityById = 0x477ae0, kProgressCheckC = 0x43b1f0;
inline constexpr uint32_t kMapEmptyString = 0x4fa524;
// This module's own functions that its other functions call.
inline constexpr uint32_t kMapCreate = 0x42eb70, kMapFill = 0x42ec20, kMapMarksReset = 0x42ee90,
                          kMapCellAt = 0x42f730, kMapCellSetByte0 = 0x42f780, kMapCellUpdateA = 0x42f840,
                          kMapCellUpdateB = 0x42fa70, kMapCellUpdateE = 0x42fcb0, kMapProbeObjectHeight = 0x42f300,
                          kMapClearModelSlots = 0x4310b0, kMapModelStatesClear = 0x42ed30,
                          kMapMarkSideZone = 0x4310f0, kMapReplaceObjectKind = 0x432130,
                          kMapMarksClear = 0x431e00, kMapMarkObjectKind = 0x431350;
// TrackedAllocTable entry h: its block address.
inline constexpr uint32_t map_tracked_block(uint32_t handle) { return 0x50de50 + 74 * handle + 4; }

// A table E slot from table_e_op_b, or -1.
inline uint32_t table_e_place(recomp::CpuContext& ctx, uint32_t return_to, uint32_t name, uint32_t x, uint32_t y,
                              uint32_t z, uint8_t marker, uint8_t kind) {
    return call_cdecl_at(ctx, kTableEOpB, return_to,
                         {name, x, y, z, 0, 0, 0, 0, 0, 0, 0, 0, 0, marker, kind});
}

// --- Reports --------------------------------------------------------------------------------------------------
// The common report format and the map's source-file texts. The expression texts of the checks are not known;
// the reports pass 0 in their place (the hook reads nothing).
inline constexpr uint32_t kMapReportFormat = 0x4bfb5c, kMapSource = 0x4c2c70, kCellTextSource = 0x4c2ed8;
inline void map_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line, uint32_t source = kMapSource) {
    call_cdecl_at(ctx, kMapDebugReport, return_to, {kMapReportFormat, 0, line, source});
}

}  // namespace sporewake
