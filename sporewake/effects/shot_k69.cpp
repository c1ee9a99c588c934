// The volley of kind-69 sprites from the shooter's firing node toward the unit on a target cell, or kind-50
// sprites at the target when it stands too close for a flight.
#include "cpu/processor.h"
#include "cpu/registration.h"
#include "sporewake/effects/shot_support.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

using namespace shots;

// The factor of the direction (game data).
constexpr uint32_t kVolleySpeed = 0x4b1270;

}  // namespace

// int __cdecl spawn_shot_k69(int sx, int sy, int tx, int ty, u8 count, u8 step, const char* node)
GUEST_FUNCTION(0x423d80, spawn_shot_k69) {
    uint32_t node = arg(ctx, 6);
    uint32_t count = arg(ctx, 4) & 0xff, step = arg(ctx, 5) & 0xff;
    Shooter s;
    if (!find_shooter(ctx, here, arg(ctx, 0), arg(ctx, 1), s)) return fail_lookup(ctx);
    uint32_t target_cell = find_cell(ctx, here, arg(ctx, 2), arg(ctx, 3));
    if (target_cell == 0) return fail_lookup(ctx);
    int32_t h2 = 0;
    if (!target_height(ctx, here, target_cell, s.height, h2)) return fail_lookup(ctx);
    uint32_t target_object = find_object(ctx, here, target_cell);
    if (target_object == 0) return fail_lookup(ctx);
    Point p = raised(s.position, s.height);
    if (!firing_node(ctx, here, s.unit, node, p)) return fail_lookup(ctx);
    Point o2 = object_position(ctx, target_object);
    Point t = raised(o2, h2);
    Direction g = direction(ctx, here, p, t);
    int32_t n = quotient(axis_distance(p, o2), 1600) - 1;
    int32_t life = n;
    if (n > 0) {
        set_done_flag(ctx, 0);
    } else {
        for (uint32_t j = 0; j < count; ++j) {
            int32_t size = draw(ctx, here, 5, 15);
            int32_t z = wrap_add(t.z, draw(ctx, here, -1600, 3200));
            int32_t y = wrap_add(o2.y, draw(ctx, here, -1600, 3200));
            int32_t x = wrap_add(o2.x, draw(ctx, here, -1600, 3200));
            place(ctx, here, {x, y, z}, 6, size, 8);
            life = 0;
            set_done_flag(ctx, 1);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        int32_t vx = wrap_sub(draw(ctx, here, -80, 160), scaled(ctx, here, g.x, kVolleySpeed));
        int32_t vy = wrap_sub(draw(ctx, here, -80, 160), scaled(ctx, here, g.y, kVolleySpeed));
        int32_t vz = wrap_sub(draw(ctx, here, -40, 80), scaled(ctx, here, g.z, kVolleySpeed));
        int32_t column = draw(ctx, here, 0, 7);
        Point v{vx, vy, vz};
        make(ctx, here, {.at = plus(p, v), .a = 6, .b = column, .kind = 69, .life = life & 0xff, .v = v, .param = 5,
                         .delay = static_cast<int32_t>((i * step) & 0xff)});
    }
    return_cdecl(ctx, 1);
}

// An entry of the guest function table inside spawn_shot_k69. Which of its blocks starts there, and so what the
// frame holds on entry, is not known here; nothing in the game calls it, and entering it stops the run.
GUEST_FUNCTION(0x42405f, spawn_shot_k69_inner) {
    untranslated_instruction(ctx, here, "a block inside spawn_shot_k69");
}

}  // namespace sporewake::effects
