// One shell from the shooter toward the target cell's object, with a flight life from the distance: a kind-6
// or kind-77 model aimed along its first step, or a kind-22 sprite; the kind-77 shell adds a flash at the muzzle.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The step scale (game data) and the shells' model names.
constexpr uint32_t kShellStep = 0x4b12c8;
constexpr uint32_t kShellModel6 = 0x4c2484, kShellModel77 = 0x4c24bc;

struct Shell {
    int32_t name, render_class, kind, lift_unit, param;
    bool from_node;  // raised by 160 and moved to the firing node; else the raised object itself
    bool aimed;      // angles from the first step; else the sprite row 3
    bool flash;
};
constexpr Shell kShell6{static_cast<int32_t>(kShellModel6), 0, 6, 40, 0, true, true, false};
constexpr Shell kShell77{static_cast<int32_t>(kShellModel77), 0, 77, 40, 0, true, true, true};
constexpr Shell kShell22{kSpriteName, 2, 22, 80, 15, false, false, false};

void fire_shell(CpuContext& ctx, uint32_t here, const Shell& k) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    Point p = raised(s.position, wrap_add(s.height, k.from_node ? 160 : 0));
    if (k.from_node && !firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, 0, ht)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point t = raised(object_position(ctx, target_object), ht);
    Direction g = direction(ctx, here, p, t);
    int32_t life = quotient(axis_distance(p, t), 800) - 2;
    set_done_flag(ctx, life <= 0 ? 1 : 0);
    Point v = scaled(ctx, here, g, kShellStep);
    Aim a;
    if (k.aimed) a = aim(ctx, here, p, plus(p, v));
    int32_t lift = wrap_mul(k.lift_unit, magnitude(quotient(life, 2)));
    if (life > 0) {
        Effect e{.name = k.name, .render_class = k.render_class, .at = plus(p, v), .kind = k.kind, .life = life,
                 .v = {v.x, v.y, wrap_add(v.z, lift)}, .param = k.param};
        if (k.aimed) {
            e.a = a.elevation;
            e.c = a.heading;
        } else {
            e.a = 3;
        }
        make(ctx, here, e);
    }
    if (k.flash) place(ctx, here, p, 4, 20, 8);
    return_cdecl(ctx, 1);
}

}  // namespace

// int __cdecl spawn_shot_k6b(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x425ca0, spawn_shot_k6b) { fire_shell(ctx, here, kShell6); }
// int __cdecl spawn_shot_k77(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x426b70, spawn_shot_k77) { fire_shell(ctx, here, kShell77); }
// int __cdecl spawn_shot_k22(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x4268b0, spawn_shot_k22) { fire_shell(ctx, here, kShell22); }

}  // namespace sporewake::effects
