// Model effects with a random orientation: tumbling debris thrown up from a point, a kind-25 model falling from
// high above, and the kind-8 effects on a unit's cell.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kDebrisModel = 0x4c23c4, kFallingModel = 0x4c25dc, kMarkModel = 0x4c24e8,
                   kMarkPieceModel = 0x4c25cc;
constexpr int32_t kFallStart = 48000, kFallReference = 35200, kFallStep = 800, kFallSpeed = -800;
constexpr uint32_t kDebrisCount = 20;

}  // namespace

// int __cdecl spawn_effect_k(int x, int y, int z): twenty kind-39 models, each velocity also its angles.
GUEST_FUNCTION(0x42b300, spawn_effect_k) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2);
    for (uint32_t i = 0; i < kDebrisCount; ++i) {
        int32_t p = draw(ctx, here, -600, 1200);
        int32_t q = draw(ctx, here, -600, 1200);
        int32_t r = draw(ctx, here, 40, 1400);
        int32_t delay = draw(ctx, here, 0, 6);
        alloc_effect(ctx, here, {static_cast<int32_t>(kDebrisModel), 0, x, y, z, p, q, r, 39, 50, p, q, r, 0, delay});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k25(int x, int y, int z): one kind-25 model drifting down.
GUEST_FUNCTION(0x42b150, spawn_followup_k25) {
    int32_t vy = draw(ctx, here, -500, 1000);
    int32_t vx = draw(ctx, here, -500, 1000);
    int32_t c = draw(ctx, here, 0, 4096);
    alloc_effect(ctx, here, {static_cast<int32_t>(kFallingModel), 0, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2),
                             256, 0, c, 25, 200, vx, vy, kFallSpeed, 0, 0});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_event_effect_a(int cell_x, int cell_y, u8 delay): a kind-25 model falling from 48000 onto
// the cell's object, its life the frames it needs to reach it; the flight is waited for.
GUEST_FUNCTION(0x42b070, spawn_event_effect_a) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    set_done_flag(ctx, 0);
    int32_t frames = wrap_sub(read_i32(ctx, object + kObjectZ), kFallReference) / kFallStep;
    int32_t life = frames < 0 ? -frames : frames;
    int32_t c = draw(ctx, here, 0, 4096);
    alloc_effect(ctx, here, {static_cast<int32_t>(kFallingModel), 0, read_i32(ctx, object + kObjectX),
                             read_i32(ctx, object + kObjectY), kFallStart, 0, 64, c, 25, life, 0, 0, kFallSpeed, 0,
                             arg_i32(ctx, 2)});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k8(int cell_x, int cell_y): a kind-8 model at the unit's aim height, then two
// tumbled pieces.
GUEST_FUNCTION(0x42af10, spawn_cell_effect_k8) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + kCellEntity)});
    if (unit == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    int32_t h = static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue80, here, {unit}));
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY);
    int32_t z = wrap_add(read_i32(ctx, object + kObjectZ), h);
    alloc_effect(ctx, here, {static_cast<int32_t>(kMarkModel), 0, x, y, z, 0, 0, 0, 8, 10, 0, 0, 0, 0, 0});
    for (int piece = 0; piece < 2; ++piece) {
        int32_t c = draw(ctx, here, 0, 4095);
        int32_t b = draw(ctx, here, 0, 4095);
        int32_t a = draw(ctx, here, 0, 4095);
        alloc_effect(ctx, here, {static_cast<int32_t>(kMarkPieceModel), 0, x, y, z, a, b, c, 8, 20, 0, 0, 0, 0, 3});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
