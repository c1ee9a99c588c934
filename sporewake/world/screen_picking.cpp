// Picking world records on the screen: each record's position projected through the camera, those inside a
// window around the point kept, and the nearest returned (the first of equals wins).
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTransformPoint = 0x403960, kIntDistance = 0x44ae10, kMapCellAt = 0x42f730;
constexpr uint32_t kRingRecords = 0x4fa52c, kRingRecordSize = 64, kRingRecordCount = 9;
constexpr uint32_t kCellX = 0x44, kCellY = 0x45, kCellEntity = 7, kNoEntity = 0xffff, kNoCellLine = 3446;

enum class Distance { euclidean, manhattan };

struct Window {
    int32_t sx, sy, limit_x, limit_y;
};

// The record's distance from the point when its projection lies inside the window.
bool within(CpuContext& ctx, uint32_t record, const Window& w, Distance kind, uint32_t& d, uint32_t here) {
    int32_t sx = 0, sy = 0;
    {
        GuestLocals screen(ctx, 8);
        if (call_cdecl_at(ctx, kTransformPoint, here, {record + world_object::kX, screen.at}) == 0) return false;
        sx = read_i32(ctx, screen.at);
        sy = read_i32(ctx, screen.at + 4);
    }
    int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(w.sx) - static_cast<uint32_t>(sx));
    int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(w.sy) - static_cast<uint32_t>(sy));
    auto magnitude = [](int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); };
    if (!(static_cast<int64_t>(magnitude(dx)) < w.limit_x && static_cast<int64_t>(magnitude(dy)) < w.limit_y))
        return false;
    if (kind == Distance::euclidean)
        d = call_cdecl_at(ctx, kIntDistance, here,
                          {static_cast<uint32_t>(w.sx), static_cast<uint32_t>(w.sy), static_cast<uint32_t>(sx),
                           static_cast<uint32_t>(sy)});
    else
        d = magnitude(dx) + magnitude(dy);
    return true;
}

Window window_args(CpuContext& ctx) { return {arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg_i32(ctx, 3)}; }

// Whether table D's record i is a candidate under the cell filter. A record whose cell lies off the map is
// reported; with the filter on it is skipped, since its cell cannot be read.
bool passes_cell_filter(CpuContext& ctx, uint32_t record, bool filter, uint32_t here) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, record + kCellX), read8(ctx, record + kCellY)});
    if (cell == 0) world_report(ctx, here, kNoCellLine);
    if (!filter) return true;
    if (cell == 0) return false;
    uint8_t mark = read8(ctx, cell);
    if (mark != 0 && mark != 1) return true;
    return read16(ctx, cell + kCellEntity) != kNoEntity;
}

}  // namespace

// RingRecord* __cdecl record64_pick(int sx, int sy, int limit_x, int limit_y, int* index, unsigned* distance)
GUEST_FUNCTION(0x406ca0, record64_pick) {
    Window w = window_args(ctx);
    uint32_t index_out = arg(ctx, 4), distance_out = arg(ctx, 5);
    write32(ctx, index_out, 0);
    write32(ctx, distance_out, 0);
    uint32_t result = 0, best = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < kRingRecordCount; ++i) {
        uint32_t record = kRingRecords + kRingRecordSize * i, d = 0;
        if (!within(ctx, record, w, Distance::euclidean, d, here) || d >= best) continue;
        best = d;
        result = record;
        write32(ctx, index_out, i);
        write32(ctx, distance_out, d);
    }
    return_cdecl(ctx, result);
}

// TableDRecord* __cdecl table_d_pick(int sx, int sy, int limit_x, int limit_y, int filter, int* index)
GUEST_FUNCTION(0x406d70, table_d_pick) {
    Window w = window_args(ctx);
    bool filter = arg(ctx, 4) != 0;
    uint32_t index_out = arg(ctx, 5);
    write32(ctx, index_out, 0);
    uint32_t result = 0, best = 0xFFFFFFFFu;
    int32_t count = read_i32(ctx, kTableDCount);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t record = read32(ctx, kTableDRecords) + kTableDSize * static_cast<uint32_t>(i), d = 0;
        if (!passes_cell_filter(ctx, record, filter, here)) continue;
        if (!within(ctx, record, w, Distance::manhattan, d, here) || d >= best) continue;
        best = d;
        result = record;
        write32(ctx, index_out, static_cast<uint32_t>(i));
    }
    return_cdecl(ctx, result);
}

// TableBRecord* __cdecl table_b_pick(int sx, int sy, int limit_x, int limit_y, int* index)
GUEST_FUNCTION(0x406e70, table_b_pick) {
    Window w = window_args(ctx);
    uint32_t index_out = arg(ctx, 4);
    uint32_t result = 0, best = 0xFFFFFFFFu;
    int32_t count = read_i32(ctx, kTableBCount);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t record = read32(ctx, kTableBRecords) + kTableBSize * static_cast<uint32_t>(i), d = 0;
        if (!within(ctx, record, w, Distance::manhattan, d, here) || d >= best) continue;
        best = d;
        result = record;
        write32(ctx, index_out, static_cast<uint32_t>(i));
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake
