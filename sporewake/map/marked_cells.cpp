// The mission editor's changes to the marked cells (mark 2): an object kind (some kinds raise or flatten the
// cell and its object), a terrain, a step of the kind, a step of the objects' heights.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr int32_t kRaise = 3200;
constexpr uint8_t kRaisedTerrain = 2, kFlatTerrain = 1;

bool raised_kind(uint32_t kind) {
    return kind == 0x1f || kind == 0x21 || kind == 0x33 || kind == 0x35 || kind == 0x37 || kind == 0x39 ||
           kind == 0x3b;
}
bool flat_kind(uint32_t kind) {
    return kind == 0x1e || kind == 0x20 || kind == 0x32 || kind == 0x34 || kind == 0x36 || kind == 0x38 ||
           kind == 0x3a;
}

// Calls visit(cell) for every marked cell, rows outer, columns inner.
template <typename Visit>
void for_marked_cells(CpuContext& ctx, Visit visit) {
    for (uint32_t y = 0; y < map_rows(ctx); ++y) {
        for (uint32_t x = 0; x < map_columns(ctx); ++x) {
            uint32_t c = map_cell_xy(ctx, x, y);
            if (read8(ctx, c + cell::kMark) == kSelectedMark) visit(c);
        }
    }
}

// The cell's placed object, or 0 for a cell whose object the engine could not make.
uint32_t cell_object(CpuContext& ctx, uint32_t return_to, uint32_t c) {
    return call_cdecl_at(ctx, kTableDGet, return_to, {read16(ctx, c + cell::kObjectId)});
}

}  // namespace

// void __cdecl map_set_kind_where_marked(int kind)
GUEST_FUNCTION(0x42ef10, map_set_kind_where_marked) {
    uint32_t kind = arg(ctx, 0);
    for_marked_cells(ctx, [&](uint32_t c) {
        write8(ctx, c + cell::kObjectKind, static_cast<uint8_t>(kind));
        if (raised_kind(kind)) {
            uint32_t r = cell_object(ctx, here, c);
            write32(ctx, c + cell::kHeight, read32(ctx, c + cell::kHeight) + kRaise);
            if (r != 0) write32(ctx, object_z_word(r), read32(ctx, object_z_word(r)) + kRaise);
            write8(ctx, c + cell::kTerrain, kRaisedTerrain);
        } else if (flat_kind(kind)) {
            uint32_t r = cell_object(ctx, here, c);
            write32(ctx, c + cell::kHeight, 0);
            if (r != 0) write32(ctx, object_z_word(r), 0);
            write8(ctx, c + cell::kTerrain, kFlatTerrain);
        }
    });
    return_cdecl_void(ctx);
}

// void __cdecl map_set_terrain_where_marked(int terrain)
GUEST_FUNCTION(0x42f010, map_set_terrain_where_marked) {
    uint8_t terrain = static_cast<uint8_t>(arg(ctx, 0));
    for_marked_cells(ctx, [&](uint32_t c) { write8(ctx, c + cell::kTerrain, terrain); });
    return_cdecl_void(ctx);
}

// int __cdecl map_adjust_kind_where_marked(int delta): a kind that would fall below 0 stays; there is no upper
// limit (the byte wraps).
GUEST_FUNCTION(0x42f070, map_adjust_kind_where_marked) {
    int32_t delta = arg_i32(ctx, 0);
    uint32_t result = 0;
    for_marked_cells(ctx, [&](uint32_t c) {
        int32_t v = static_cast<int32_t>(read8(ctx, c + cell::kObjectKind) + static_cast<uint32_t>(delta));
        if (v >= 0) write8(ctx, c + cell::kObjectKind, static_cast<uint8_t>(v));
        result = 1;
    });
    return_cdecl(ctx, result);
}

// int __cdecl map_raise_marked_objects(int delta): the objects' z only, not the cells' heights.
GUEST_FUNCTION(0x42f100, map_raise_marked_objects) {
    uint32_t delta = arg(ctx, 0);
    uint32_t result = 0;
    for_marked_cells(ctx, [&](uint32_t c) {
        uint32_t r = cell_object(ctx, here, c);
        if (r != 0) write32(ctx, object_z_word(r), read32(ctx, object_z_word(r)) + delta);
        result = 1;
    });
    return_cdecl(ctx, result);
}

}  // namespace sporewake
