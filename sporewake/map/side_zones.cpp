// The side zones: the object kinds 1..4 on the cells of the zones of sides 0..3. Written into the map's corner
// triangles, exchanged at random, marked for a side (mark side + 70) and counted.
#include "cpu/registration.h"
#include "sporewake/map/map_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The zone size factor: a corner triangle reaches this share of the map's smaller side.
constexpr uint32_t kZoneFactor = 0x4b13d8;
constexpr uint32_t kProgressCounter105 = 0x509e1d;
constexpr uint8_t kZoneMarkBase = 70, kSwapHold = 0xff;

void corner_kind(CpuContext& ctx, uint32_t x, uint32_t y, uint8_t kind) {
    uint32_t c = map_cell_xy(ctx, x, y);
    if (read8(ctx, c + cell::kTerrain) < 2) write8(ctx, c + cell::kObjectKind, kind);
}

void replace_kind(CpuContext& ctx, uint32_t return_to, uint32_t from, uint32_t to) {
    call_cdecl_at(ctx, kMapReplaceObjectKind, return_to, {from, to});
}
void exchange(CpuContext& ctx, uint32_t return_to, uint32_t a, uint32_t b) {
    replace_kind(ctx, return_to, a, kSwapHold);
    replace_kind(ctx, return_to, b, a);
    replace_kind(ctx, return_to, kSwapHold, b);
}

}  // namespace

// int __cdecl map_mark_corner_zones(void)
GUEST_FUNCTION(0x431170, map_mark_corner_zones) {
    int32_t w = static_cast<int32_t>(map_columns(ctx)), h = static_cast<int32_t>(map_rows(ctx));
    uint32_t m = static_cast<uint32_t>(h) <= static_cast<uint32_t>(w) ? static_cast<uint32_t>(h)
                                                                        : static_cast<uint32_t>(w);
    for (int32_t x = 0; x < w; ++x) {
        fpu_push(ctx, static_cast<double>(m) * read_f64(ctx, kZoneFactor));
        int32_t n = crt_ftol(ctx, here);
        for (int32_t y = 0; y < h && x + y < n; ++y) {
            uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
            uint32_t fx = static_cast<uint32_t>(w - 1 - x), fy = static_cast<uint32_t>(h - 1 - y);
            corner_kind(ctx, ux, uy, 1);
            corner_kind(ctx, fx, fy, 2);
            corner_kind(ctx, fx, uy, 3);
            corner_kind(ctx, ux, fy, 4);
        }
    }
    return_cdecl(ctx, 1);
}

// void __cdecl map_swap_side_zones(void)
GUEST_FUNCTION(0x432030, map_swap_side_zones) {
    uint32_t r = call_cdecl_at(ctx, kRandomIntB, here, {0, 3, 0, kMapEmptyString});
    switch (r) {
        case 1: exchange(ctx, here, 1, 2), exchange(ctx, here, 3, 4); break;
        case 2: exchange(ctx, here, 1, 3), exchange(ctx, here, 2, 4); break;
        case 3: exchange(ctx, here, 1, 4), exchange(ctx, here, 2, 4); break;
        default: break;
    }
    return_cdecl_void(ctx);
}

// void __cdecl map_replace_object_kind(int from, int to): on the cells whose mark is 1.
GUEST_FUNCTION(0x432130, map_replace_object_kind) {
    uint32_t from = arg(ctx, 0);
    uint8_t to = static_cast<uint8_t>(arg(ctx, 1));
    for (uint32_t y = 0; y < map_rows(ctx); ++y) {
        for (uint32_t x = 0; x < map_columns(ctx); ++x) {
            uint32_t c = map_cell_xy(ctx, x, y);
            if (read8(ctx, c + cell::kMark) == kPlainMark && read8(ctx, c + cell::kObjectKind) == from)
                write8(ctx, c + cell::kObjectKind, to);
        }
    }
    return_cdecl_void(ctx);
}

// int __cdecl map_mark_side_zone(int side): the zone cells open to the side get mark side + 70, every other
// cell mark 1. Whether all zones are open is asked of progress_check_c for each cell.
GUEST_FUNCTION(0x4310f0, map_mark_side_zone) {
    uint8_t side = static_cast<uint8_t>(arg(ctx, 0));
    for (int32_t i = 0; i < static_cast<int32_t>(map_cell_total(ctx)); ++i) {
        uint32_t c = map_cell(ctx, static_cast<uint32_t>(i));
        uint8_t kind = read8(ctx, c + cell::kObjectKind);
        bool zone = call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0
                        ? kind >= 1 && kind <= 4 && read16(ctx, c + cell::kEntityId) == kNoEntityId
                        : kind == static_cast<uint8_t>(side + 1);
        write8(ctx, c + cell::kMark, zone ? static_cast<uint8_t>(side + kZoneMarkBase) : kPlainMark);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl map_marks_refresh(int side)
GUEST_FUNCTION(0x4312d0, map_marks_refresh) {
    if (read8(ctx, kProgressCounter105) == 0)
        call_cdecl_at(ctx, kMapMarkSideZone, here, {arg(ctx, 0)});
    else
        call_cdecl_at(ctx, kMapMarksReset, here, {});
    return_cdecl(ctx, 1);
}

// int __cdecl map_scan_c(int side): the zone cells marked for the side (any side's when all zones are open,
// then only those without an entity).
GUEST_FUNCTION(0x42fe30, map_scan_c) {
    uint32_t side_mark = arg(ctx, 0) + kZoneMarkBase;
    uint32_t count = 0;
    for (uint32_t i = 0; i < map_cell_total(ctx); ++i) {
        uint32_t c = map_cell(ctx, i);
        uint8_t mark = read8(ctx, c + cell::kMark);
        bool counted = call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0
                           ? mark >= kZoneMarkBase && mark <= kZoneMarkBase + 3 &&
                                 read16(ctx, c + cell::kEntityId) == kNoEntityId
                           : mark == side_mark;
        if (counted) ++count;
    }
    return_cdecl(ctx, count);
}

}  // namespace sporewake
