// The instant beam: the impact burst at the target, then a row of motionless kind-1 segments from the shooter
// along the line of fire, one more for every 2400 units of distance.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The segment scale (game data) and the segment model.
constexpr uint32_t kSegmentStep = 0x4b1278;
constexpr uint32_t kSegmentModel = 0x4c24c8;

}  // namespace

// int __cdecl spawn_shot_c(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x426f90, spawn_shot_c) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, s.height, ht)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point o2 = object_position(ctx, target_object);
    Point t = raised(o2, ht);
    spawn(ctx, here, kSpawnEffectI, {t.x, t.y, wrap_add(t.z, 800), 0});
    Direction g = direction(ctx, here, p, t);
    int32_t n = quotient(wrap_sub(axis_distance(s.position, o2), 3200), 2400);
    set_done_flag(ctx, 1);
    Aim a = aim(ctx, here, p, minus(p, scaled(ctx, here, g, kSegmentStep)));
    if (n >= 1)
        for (int32_t i = 0; i <= n; ++i)
            make(ctx, here, {.name = static_cast<int32_t>(kSegmentModel), .render_class = 0,
                             .at = minus(p, scaled_step(ctx, here, g, i, kSegmentStep)), .a = a.elevation,
                             .c = a.heading, .kind = 1, .life = 4});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
