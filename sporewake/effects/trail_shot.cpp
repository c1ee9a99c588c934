// Volleys of sprite chains from the shooter's firing node toward the target cell's object: nine sprites moving
// together, the head of kind 73 and the rest of kind 74; a target too close for a flight is hit at once.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The speed factor (game data).
constexpr uint32_t kChainSpeed = 0x4b1278;

}  // namespace

// int __cdecl spawn_shot_b(int sx, int sy, int tx, int ty, u8 count, s8 step, const char* node)
GUEST_FUNCTION(0x424250, spawn_shot_b) {
    uint32_t count = arg(ctx, 4) & 0xff, step = arg(ctx, 5) & 0xff, node = arg(ctx, 6);
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, s.height, ht)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, node, p)) return fail_lookup(ctx);
    Point t = raised(object_position(ctx, target_object), ht);
    Direction g = direction(ctx, here, p, t);
    int32_t n = quotient(axis_distance(p, t), 2400) - 1;
    int32_t life = n > 0 ? n : 0;
    set_done_flag(ctx, n > 0 ? 0 : 1);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t vx = wrap_sub(draw(ctx, here, -80, 160), scaled(ctx, here, g.x, kChainSpeed));
        int32_t vy = wrap_sub(draw(ctx, here, -80, 160), scaled(ctx, here, g.y, kChainSpeed));
        int32_t vz = wrap_sub(draw(ctx, here, -40, 80), scaled(ctx, here, g.z, kChainSpeed));
        Point v{vx, vy, vz};
        Point s8{quotient(vx, 8), quotient(vy, 8), quotient(vz, 8)};
        int32_t delay = static_cast<int32_t>((step * i) & 0xff);
        Point q = p;
        for (int32_t k = 8; k >= 0; --k) {
            q = plus(q, s8);
            make(ctx, here, {.at = q, .a = 1, .kind = k == 0 ? 73 : 74, .life = life & 0xff, .v = v, .param = 10 - k,
                             .delay = delay});
        }
    }
    if (read32(ctx, kDoneFlag) == 1) {
        int32_t r = draw(ctx, here, 5, 15);
        place(ctx, here, t, 1, r, 8);
        spawn(ctx, here, kSpawnK72, {t.x, t.y, t.z, 20, 30});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
