// Shots drawn as lines of model effects turned along the line of fire: kind-38 models toward an impact near the
// target, or three kind-1 models from the muzzle with pairs of kind-12 models along the line.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The spacing, speed and aim factors (game data) and the models.
constexpr uint32_t kLineStep = 0x4b1278, kLineSpeed = 0x4b12b0, kMuzzleAim = 0x4b12e0, kMuzzleSpeed = 0x4b12e8;
constexpr uint32_t kLineModel = 0x4c24d8, kMuzzleModel = 0x4c24e8, kPairModelA = 0x4c24ac, kPairModelB = 0x4c249c;

struct Ends {
    Point a;       // the shooter's object raised by its height
    Point b;       // the target cell's object
    int32_t ht;    // the target's height
    int32_t span;  // the larger horizontal distance of the two objects
};

// The lookups of both; a target cell without a unit takes `fallback_is_shooter` ? the shooter's height : 0.
bool find_ends(CpuContext& ctx, uint32_t here, bool fallback_is_shooter, Ends& e) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return false;
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return false;
    if (!target_height(ctx, here, target_cell, fallback_is_shooter ? s.height : 0, e.ht)) return false;
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return false;
    e.a = raised(s.position, s.height);
    e.b = object_position(ctx, target_object);
    e.span = axis_distance(s.position, e.b);
    return true;
}

Effect line_model(uint32_t model, Point at, Aim a, int32_t b, int32_t kind, int32_t life, Point v, int32_t delay) {
    return {.name = static_cast<int32_t>(model), .render_class = 0, .at = at, .a = a.elevation, .b = b,
            .c = a.heading, .kind = kind, .life = life, .v = v, .delay = delay};
}

}  // namespace

// int __cdecl spawn_shot_d(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x427410, spawn_shot_d) {
    Ends e;
    if (!find_ends(ctx, here, true, e)) return fail_lookup(ctx);
    Point h;
    h.x = wrap_add(e.b.x, draw(ctx, here, -600, 1200));
    h.y = wrap_add(e.b.y, draw(ctx, here, -600, 1200));
    h.z = wrap_add(wrap_add(e.b.z, e.ht), draw(ctx, here, -600, 1200));
    if (spawn(ctx, here, kSpawnEffectI, {h.x, h.y, h.z, 0}) == 0) {
        effects_report(ctx, here);
        return fail_lookup(ctx);
    }
    Direction g = direction(ctx, here, e.a, h);
    int32_t n = quotient(wrap_sub(e.span, 3200), 2400);
    set_done_flag(ctx, 1);
    Aim a = aim(ctx, here, e.a, minus(e.a, scaled(ctx, here, g, kLineStep)));
    for (int32_t j = 1; j <= n + 1; ++j) {
        Point at = minus(e.a, scaled_step(ctx, here, g, j, kLineStep));
        make(ctx, here, line_model(kLineModel, at, a, 0, 38, 5, scaled(ctx, here, g, kLineSpeed), 0));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_e(int sx, int sy, int tx, int ty)
GUEST_FUNCTION(0x427810, spawn_shot_e) {
    Ends e;
    if (!find_ends(ctx, here, false, e)) return fail_lookup(ctx);
    Direction g = direction(ctx, here, e.a, raised(e.b, e.ht));
    int32_t n = quotient(wrap_sub(e.span, 2400), 2400);
    set_done_flag(ctx, 1);
    Aim a = aim(ctx, here, e.a, minus(e.a, scaled(ctx, here, g, kMuzzleAim)));
    int32_t muzzle_life = static_cast<int32_t>((static_cast<uint32_t>(n) & 0xff) >> 1);
    for (int32_t k = 0; k < 3; ++k) {
        int32_t roll = draw(ctx, here, 0, 4096);
        Point at = minus(e.a, scaled(ctx, here, g, kLineStep));
        make(ctx, here,
             line_model(kMuzzleModel, at, a, roll, 1, muzzle_life, scaled(ctx, here, g, kMuzzleSpeed), 5 * k));
    }
    for (int32_t j = 1; j <= n + 1; ++j) {
        Point at = minus(e.a, scaled_step(ctx, here, g, j, kLineStep));
        int32_t roll_a = draw(ctx, here, 0, 4096);
        make(ctx, here, line_model(kPairModelA, at, a, roll_a, 12, 10, {}, 0));
        int32_t roll_b = draw(ctx, here, 0, 4096);
        make(ctx, here, line_model(kPairModelB, at, a, roll_b, 12, 10, {}, 0));
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
