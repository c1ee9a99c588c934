// The long-lived model effects that the mission script's sources place: one model of life 255 each.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kK41Model = 0x4c255c, kK54Model = 0x4c256c, kK57Model = 0x4c2578, kK55Model = 0x4c2588,
                   kK42Model = 0x4c2594;

void lasting_model(CpuContext& ctx, uint32_t here, uint32_t name, int32_t kind, int32_t heading, int32_t vx) {
    alloc_effect(ctx, here, {static_cast<int32_t>(name), 1, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), 0, 0,
                             heading, kind, 255, vx, 0, 0, 0, 0});
}

}  // namespace

// int __cdecl spawn_scripted_k41(int x, int y, int z): drifting -5 or +5 on x by one draw.
GUEST_FUNCTION(0x42a4c0, spawn_scripted_k41) {
    int32_t vx = draw(ctx, here, 0, 100) < 50 ? -5 : 5;
    lasting_model(ctx, here, kK41Model, 41, 0, vx);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_scripted_k54(int x, int y, int z).
GUEST_FUNCTION(0x42a520, spawn_scripted_k54) {
    lasting_model(ctx, here, kK54Model, 54, 0, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_scripted_k57(int x, int y, int z).
GUEST_FUNCTION(0x42a560, spawn_scripted_k57) {
    lasting_model(ctx, here, kK57Model, 57, 0, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_scripted_k55(int x, int y, int z).
GUEST_FUNCTION(0x42a5a0, spawn_scripted_k55) {
    lasting_model(ctx, here, kK55Model, 55, 0, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_scripted_k42(int x, int y, int z, int heading).
GUEST_FUNCTION(0x42a760, spawn_scripted_k42) {
    lasting_model(ctx, here, kK42Model, 42, arg_i32(ctx, 3), 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
