// Trails of sprites laid step by step from the shooter's gun node toward a point above the target cell's object:
// a dense, motionless kind-70 trail closed by a kind-71 sprite, or six kind-63 sprites re-aimed at every step
// and flying on, closed by a kind-64 sprite.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The spacing and speed factors (game data).
constexpr uint32_t kTrailSpacing = 0x4b12f8, kFlySpeed = 0x4b1300, kFlyGap = 0x4b1308;

// The shooter's point (with the gun node) and the target cell's object, as the burst shot finds them.
bool find_points(CpuContext& ctx, uint32_t here, Point& p, Point& ob) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return false;
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return false;
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return false;
    p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return false;
    ob = object_position(ctx, target_object);
    return true;
}

Effect trail_sprite(Point at, int32_t kind, int32_t life, Point v, int32_t delay) {
    return {.at = at, .a = 5, .kind = kind, .life = life, .v = v, .param = 8, .delay = delay};
}

}  // namespace

// int __cdecl spawn_shot_k70_k71(int sx, int sy, int tx, int ty, int unused)
GUEST_FUNCTION(0x428200, spawn_shot_k70_k71) {
    Point p, ob;
    if (!find_points(ctx, here, p, ob)) return fail_lookup(ctx);
    int32_t n = quotient(axis_distance(p, ob), 320) - 1;
    set_done_flag(ctx, n <= 0 ? 1 : 0);
    Direction g = direction(ctx, here, p, raised(ob, 800));
    Point at = p;
    int32_t i = 0;
    for (; i < n; ++i) {
        make(ctx, here, trail_sprite(at, 70, 20, {}, i / 5));
        at = plus(at, scaled(ctx, here, g, kTrailSpacing));
    }
    make(ctx, here, trail_sprite(at, 71, 20, {}, i / 5));
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_k63_k64(int sx, int sy, int tx, int ty, int unused)
GUEST_FUNCTION(0x428570, spawn_shot_k63_k64) {
    Point p, ob;
    if (!find_points(ctx, here, p, ob)) return fail_lookup(ctx);
    int32_t n = quotient(axis_distance(p, ob), 3200) - 1;
    if (n > 0) {
        set_done_flag(ctx, 0);
    } else {
        n = 1;
        set_done_flag(ctx, 1);
    }
    Point t = raised(ob, 800);
    if (place(ctx, here, p, 5, 10, 8) == 0) {
        effects_report(ctx, here);
        return fail_lookup(ctx);
    }
    Point at = p;
    Direction g;
    for (int32_t k = 0; k < 6; ++k) {
        g = direction(ctx, here, at, t);
        make(ctx, here, trail_sprite(at, 63, n, scaled(ctx, here, g, kFlySpeed), 0));
        at = plus(at, scaled(ctx, here, g, kFlyGap));
    }
    make(ctx, here, trail_sprite(at, 64, n, scaled(ctx, here, g, kFlySpeed), 0));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
