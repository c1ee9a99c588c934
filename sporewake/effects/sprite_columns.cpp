// Columns of 200 additive sprites over a cell's placed object, released ten per frame over twenty frames.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kColumnSprites = 200, kPerFrame = 10;
constexpr int32_t kSpacing = 16, kSpread = 1600, kAimRise = 3200;

// trunc(coordinate + random_int (-1600, 3200)): the draw added to the coordinate before the conversion.
int32_t spread(CpuContext& ctx, uint32_t here, int32_t coordinate) {
    draw_raw(ctx, here, -kSpread, 2 * kSpread);
    st(ctx, 0) += static_cast<double>(coordinate);
    return crt_ftol(ctx, here);
}

struct Point {
    int32_t x, y, z;
};
Point position_of(CpuContext& ctx, uint32_t object) {
    return {read_i32(ctx, object + kObjectX), read_i32(ctx, object + kObjectY), read_i32(ctx, object + kObjectZ)};
}

}  // namespace

// int __cdecl spawn_shot_k65(int x1, int y1, int x2, int y2): a kind-65 column over the first cell, each sprite
// keeping a point over the second cell in its velocity words.
GUEST_FUNCTION(0x42a120, spawn_shot_k65) {
    uint32_t cell_a = call_cdecl_at(ctx, kMapCellAt, here, {arg(ctx, 0), arg(ctx, 1)});
    uint32_t cell_b = cell_a == 0 ? 0 : call_cdecl_at(ctx, kMapCellAt, here, {arg(ctx, 2), arg(ctx, 3)});
    uint32_t object_a = cell_b == 0 ? 0 : call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell_a + kCellObject)});
    uint32_t object_b =
        object_a == 0 ? 0 : call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell_b + kCellObject)});
    if (object_b == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    Point a = position_of(ctx, object_a), b = position_of(ctx, object_b);
    for (uint32_t i = 0; i < kColumnSprites; ++i) {
        int32_t aim_y = spread(ctx, here, b.y);
        int32_t aim_x = spread(ctx, here, b.x);
        int32_t y = spread(ctx, here, a.y);
        int32_t x = spread(ctx, here, a.x);
        int32_t rise = kSpacing * static_cast<int32_t>(i);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, wrap_add(a.z, rise), 5, 0, 0, 65, 70, aim_x,
                                 aim_y, wrap_sub(wrap_add(b.z, kAimRise), rise), 5,
                                 static_cast<int32_t>(i / kPerFrame)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k66(int x, int y): a kind-66 column over the cell.
GUEST_FUNCTION(0x42a2f0, spawn_event_effect_k66) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    Point a = position_of(ctx, object);
    for (uint32_t i = 0; i < kColumnSprites; ++i) {
        int32_t y = spread(ctx, here, a.y);
        int32_t x = spread(ctx, here, a.x);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, wrap_add(a.z, kSpacing * static_cast<int32_t>(i)),
                                 5, 0, 0, 66, 20, 0, 0, 0, 5, static_cast<int32_t>(i / kPerFrame)});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
