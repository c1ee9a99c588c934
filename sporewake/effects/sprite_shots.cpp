// Shots made of additive sprites only, from the shooter's gun node toward the target cell's object: a stream of
// kind-32 pairs along the straight line, or rows of scattered kind-46 sprites laid at once.
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The step factors (game data).
constexpr uint32_t kStreamStep = 0x4b12b8, kRowStep = 0x4b12c0;

}  // namespace

// int __cdecl spawn_shot_k32(int sx, int sy, int tx, int ty, u8 count, s8 step)
GUEST_FUNCTION(0x425400, spawn_shot_k32) {
    uint32_t count = arg(ctx, 4) & 0xff, step = arg(ctx, 5) & 0xff;
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, s.height, ht)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point t = raised(object_position(ctx, target_object), ht);
    Point from = raised(s.position, s.height);
    Direction g = direction(ctx, here, from, t);
    Point v = scaled(ctx, here, g, kStreamStep);
    int32_t life = quotient(axis_distance(plus(s.position, v), t), 1600);
    set_done_flag(ctx, life <= 0 ? 1 : 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t base = (step * i) & 0xff;
        for (uint32_t k = 0; k < 2; ++k)
            make(ctx, here, {.at = plus(p, v), .a = 3, .kind = 32, .life = life, .v = v, .param = 40,
                             .delay = static_cast<int32_t>((base + k) & 0xff)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_shot_k46(int sx, int sy, int tx, int ty, int unused, int unused2)
GUEST_FUNCTION(0x425810, spawn_shot_k46) {
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    int32_t ht = 0;
    if (!target_height(ctx, here, target_cell, s.height, ht)) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, kGunNode, p)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point o2 = object_position(ctx, target_object);
    Point t = raised(o2, ht);
    int32_t q = quotient(wrap_sub(axis_distance(s.position, o2), 3200), 960);
    set_done_flag(ctx, 1);
    Direction g = direction(ctx, here, p, t);
    for (int32_t j = 0; j <= q + 1; ++j) {
        for (int32_t k = 0; k < 6; ++k) {
            int32_t rx = draw(ctx, here, -320, 640);
            int32_t ry = draw(ctx, here, -320, 640);
            int32_t rz = draw(ctx, here, -320, 640);
            Point r{rx, ry, rz};
            make(ctx, here, {.at = minus(plus(p, r), scaled_step(ctx, here, g, j, kRowStep)), .a = 6, .kind = 46,
                             .life = 8, .v = r, .param = 5, .delay = j / 4});
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
