// Effects at regular steps along a level line from a cell's placed object: a trail of kind-62 sprites ending in
// a burst, and kind-1 model columns stepping away from a stack of kind-51 sprites.
#include <string>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

// The step factors (game data).
constexpr uint32_t kTrailStep = 0x4b12b8, kStackOffset = 0x4b1270, kColumnStep = 0x4b12e0;
constexpr uint32_t kColumnModel = 0x4c24c8;
// The direction cases of spawn_event_effect_k51_k1: a jump table of four block addresses (game data).
constexpr uint32_t kDirectionTable = 0x428bd4;
constexpr uint32_t kSouthBlock = 0x428a29, kNorthBlock = 0x428a30, kWestBlock = 0x428a35, kEastBlock = 0x428a3a;
constexpr int32_t kTrailHeight = 3200;

struct Point {
    int32_t x, y, z;
};
Point position_of(CpuContext& ctx, uint32_t object) {
    return {read_i32(ctx, object + kObjectX), read_i32(ctx, object + kObjectY), read_i32(ctx, object + kObjectZ)};
}

// trunc(value x factor) through _ftol.
int32_t scaled(CpuContext& ctx, uint32_t here, double value, uint32_t factor) {
    fpu_push(ctx, value * read_f64(ctx, factor));
    return crt_ftol(ctx, here);
}

// geometry_between_points (from, to, &gx, &gy, &gz, 1): the direction as three doubles.
struct Direction {
    double x, y, z;
};
Direction direction(CpuContext& ctx, uint32_t here, Point from, Point to) {
    GuestLocals out(ctx, 24);
    call_cdecl_at(ctx, kGeometryBetweenPoints, here,
                  {static_cast<uint32_t>(from.x), static_cast<uint32_t>(from.y), static_cast<uint32_t>(from.z),
                   static_cast<uint32_t>(to.x), static_cast<uint32_t>(to.y), static_cast<uint32_t>(to.z), out.at,
                   out.at + 8, out.at + 16, 1});
    return {read_f64(ctx, out.at), read_f64(ctx, out.at + 8), read_f64(ctx, out.at + 16)};
}

}  // namespace

// int __cdecl spawn_effect_f(int x1, int y1, int x2, int y2, int n): a trail of 2n - 1 kind-62 sprites at height
// 3200 from the first cell's object toward the second's, one per frame, then six sprites bursting at its end.
//
// The game's trail loop runs once and then while its count is below 2n - 1 compared unsigned, so a length below
// 1 would run it about four billion times: such a length makes the trail of length 1 here.
GUEST_FUNCTION(0x428bf0, spawn_effect_f) {
    uint32_t cell1 = call_cdecl_at(ctx, kMapCellAt, here, {arg(ctx, 0), arg(ctx, 1)});
    uint32_t cell2 = cell1 == 0 ? 0 : call_cdecl_at(ctx, kMapCellAt, here, {arg(ctx, 2), arg(ctx, 3)});
    uint32_t object1 = cell2 == 0 ? 0 : call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell1 + kCellObject)});
    uint32_t object2 = object1 == 0 ? 0 : call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell2 + kCellObject)});
    if (object2 == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    int32_t n = arg_i32(ctx, 4);
    uint32_t trail = n < 1 ? 1u : 2u * static_cast<uint32_t>(n) - 1u;
    Point from = position_of(ctx, object1), to = position_of(ctx, object2);
    to.z = from.z;
    Direction g = direction(ctx, here, from, to);
    int32_t sx = scaled(ctx, here, g.x, kTrailStep), sy = scaled(ctx, here, g.y, kTrailStep);
    int32_t px = wrap_add(from.x, sx), py = wrap_add(from.y, sy);
    uint32_t i = 0;
    do {
        px = wrap_add(px, sx);
        py = wrap_add(py, sy);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, px, py, kTrailHeight, 0, 3, 0, 62, 7, 0, 0, 0, 25,
                                 static_cast<int32_t>(i)});
        ++i;
    } while (i < trail);
    for (uint32_t j = 0; j < 6; ++j) {
        bool even = j % 2 == 0;
        int32_t delay = static_cast<int32_t>((i + j / 2) & 0xff);
        int32_t vy = draw(ctx, here, -3000, 6000);
        int32_t vx = draw(ctx, here, -3000, 6000);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, px, py, kTrailHeight, even ? 0 : 2, even ? 3 : 0,
                                 0, 62, 7, vx, vy, 800, 30, delay});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k51_k1(int x, int y, u8 direction, u8 count): three kind-51 sprites stacked
// beside the cell's object, then `count` columns of three kind-1 models stepping along the direction.
GUEST_FUNCTION(0x428990, spawn_event_effect_k51_k1) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    Point o = position_of(ctx, object);
    int32_t zb = wrap_sub(o.z, 2400);
    int32_t a = 0, c = 0;
    uint8_t d = static_cast<uint8_t>(arg(ctx, 2));
    if (d <= 3) {
        uint32_t block = read32(ctx, kDirectionTable + 4u * d);
        switch (block) {
            case kSouthBlock: c = 1; break;
            case kNorthBlock: c = -1; break;
            case kWestBlock: a = -1; break;
            case kEastBlock: a = 1; break;
            default: fail("the direction table of spawn_event_effect_k51_k1 names " + hex8(block) + ", which is no case");
        }
    }
    Point base{o.x, o.y, zb}, target{wrap_add(o.x, 100 * a), wrap_add(o.y, 100 * c), zb};
    Direction g = direction(ctx, here, base, target);
    int32_t elevation = 0, heading = 0;
    {
        GuestLocals span(ctx, 8);
        call_cdecl_at(ctx, kEngineMapSpan, here,
                      {static_cast<uint32_t>(base.x), static_cast<uint32_t>(base.y), static_cast<uint32_t>(zb),
                       static_cast<uint32_t>(target.x), static_cast<uint32_t>(target.y), static_cast<uint32_t>(zb), 0,
                       span.at, span.at + 4});
        elevation = read_i32(ctx, span.at);
        heading = read_i32(ctx, span.at + 4);
    }
    for (int32_t k = 0; k < 3; ++k) {
        int32_t x = wrap_sub(o.x, scaled(ctx, here, g.x, kStackOffset));
        int32_t y = wrap_sub(o.y, scaled(ctx, here, g.y, kStackOffset));
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, wrap_add(zb, 800 * k), 5, 0, 0, 51, 16, 0, 0,
                                 0, 10, 0});
    }
    uint8_t count = static_cast<uint8_t>(arg(ctx, 3));
    Point p = base;
    for (uint32_t step = 0; step < count; ++step) {
        p.x = wrap_sub(p.x, scaled(ctx, here, g.x, kColumnStep));
        p.y = wrap_sub(p.y, scaled(ctx, here, g.y, kColumnStep));
        p.z = wrap_sub(p.z, scaled(ctx, here, g.z, kColumnStep));
        for (int32_t k = 0; k < 3; ++k)
            alloc_effect(ctx, here, {static_cast<int32_t>(kColumnModel), 0, p.x, p.y, wrap_add(p.z, 800 * k), elevation, 0,
                                     heading, 1, 9, 0, 0, 0, 0, 0});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
