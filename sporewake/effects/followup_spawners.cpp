// The small effects that moving effects leave behind: kind-23 sprites and models and kind-40 sprites thrown
// upward from a point, and two kind-33 sprites leaving it at right angles to the caller's motion.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kKind23Model = 0x4c24f8;

struct Thrown {
    int32_t name;
    int32_t render_class;
    int32_t angle_a;
    int32_t kind;
    int32_t param;
};

// n effects at the point, each with vz = r(100, 300), vx = r(-100, 200), vy = r(-100, 200) drawn in that order.
void throw_up(CpuContext& ctx, uint32_t here, int32_t x, int32_t y, int32_t z, uint8_t n, int32_t life,
              const Thrown& t) {
    for (uint32_t i = 0; i < n; ++i) {
        int32_t vz = draw(ctx, here, 100, 300);
        int32_t vx = draw(ctx, here, -100, 200);
        int32_t vy = draw(ctx, here, -100, 200);
        alloc_effect(ctx, here, {t.name, t.render_class, x, y, z, t.angle_a, 0, 0, t.kind, life, vx, vy, vz, t.param, 2});
    }
}

}  // namespace

// int __cdecl spawn_followup_k23a(int x, int y, int z, u8 count, int life): kind-23 sprites.
GUEST_FUNCTION(0x428e30, spawn_followup_k23a) {
    throw_up(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), static_cast<uint8_t>(arg(ctx, 3)),
             arg_i32(ctx, 4), Thrown{static_cast<int32_t>(kEmptyName), 2, 6, 23, 3});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k23b(int x, int y, int z, u8 count, int life): kind-23 models.
GUEST_FUNCTION(0x428ed0, spawn_followup_k23b) {
    throw_up(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), static_cast<uint8_t>(arg(ctx, 3)),
             arg_i32(ctx, 4), Thrown{static_cast<int32_t>(kKind23Model), 0, 0, 23, 0});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k40(int x, int y, int z, u8 count): kind-40 sprites of life 8.
GUEST_FUNCTION(0x429390, spawn_followup_k40) {
    throw_up(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), static_cast<uint8_t>(arg(ctx, 3)), 8,
             Thrown{static_cast<int32_t>(kEmptyName), 2, 3, 40, 3});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k33(int x, int y, int z, int vx, int vy): two kind-33 sprites moving at a fifth of
// the horizontal velocity turned a quarter turn each way.
GUEST_FUNCTION(0x429430, spawn_followup_k33) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2);
    int32_t a = arg_i32(ctx, 3) / 5, b = arg_i32(ctx, 4) / 5;
    alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, z, 3, 0, 0, 33, 8, -b, a, 0, 5, 1});
    alloc_effect(ctx, here, {static_cast<int32_t>(kEmptyName), 2, x, y, z, 3, 0, 0, 33, 8, b, -a, 0, 5, 1});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
