// Sprites thrown upward from a point: single sparks that their callers make again and again, and two fountains
// made in one call.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

struct Spark {
    int32_t render_class, angle_a, kind, life, param;
};

// One spark rising from the point: vx = r(-48, 96), vy = r(-48, 96), vz = r(320, 160), drawn in that order.
void spark(CpuContext& ctx, uint32_t here, const Spark& s) {
    int32_t vx = draw(ctx, here, -48, 96);
    int32_t vy = draw(ctx, here, -48, 96);
    int32_t vz = draw(ctx, here, 320, 160);
    alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), s.render_class, arg_i32(ctx, 0), arg_i32(ctx, 1),
                             arg_i32(ctx, 2), s.angle_a, 0, 0, s.kind, s.life, vx, vy, vz, s.param, 0});
}

}  // namespace

// int __cdecl spawn_followup_k10(int x, int y, int z).
GUEST_FUNCTION(0x42a5e0, spawn_followup_k10) {
    spark(ctx, here, Spark{3, 4, 10, 12, 10});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k58(int x, int y, int z).
GUEST_FUNCTION(0x42a660, spawn_followup_k58) {
    spark(ctx, here, Spark{3, 0, 58, 12, 5});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_rule_effect_k10(int x, int y, int z).
GUEST_FUNCTION(0x42a6e0, spawn_rule_effect_k10) {
    spark(ctx, here, Spark{2, 4, 10, 20, 10});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_effect_j(int cell_x, int cell_y): twenty kind-60 sprites stacked 20 apart over the cell's
// object, starting one frame apart, lowest first.
GUEST_FUNCTION(0x42b1d0, spawn_effect_j) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY);
    int32_t z = read_i32(ctx, object + kObjectZ);
    for (int32_t h = 0, i = 0; h < 400; h += 20, ++i) {
        int32_t vx = draw(ctx, here, -480, 960);
        int32_t vy = draw(ctx, here, -480, 960);
        int32_t vz = draw(ctx, here, 160, 1600);
        int32_t p = draw(ctx, here, 5, 20);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, wrap_add(z, h), 4, 0, 0, 60, 8, vx, vy, vz, p,
                                 i});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_k68(int x, int y, int z): thirty kind-68 sprites 800 above the point.
GUEST_FUNCTION(0x42b3b0, spawn_event_effect_k68) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = wrap_add(arg_i32(ctx, 2), 800);
    for (int n = 0; n < 30; ++n) {
        int32_t vx = draw(ctx, here, -600, 1200);
        int32_t vy = draw(ctx, here, -600, 1200);
        int32_t vz = draw(ctx, here, 500, 1500);
        int32_t delay = draw(ctx, here, 0, 6);
        int32_t p = draw(ctx, here, 5, 10);
        alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, z, 6, 0, 0, 68, 40, vx, vy, vz, p, delay});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
