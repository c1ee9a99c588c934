// Kind-20 model pieces thrown up from a point or a cell, and the kind-16 models that moving effects leave.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kPieceModel = 0x4c24f8, kK16aModel = 0x4c253c, kK16bModel = 0x4c23e4;
constexpr uint32_t kNameBuffer = 100;
constexpr int32_t kCellRise = 2400;
constexpr uint32_t kCellPieces = 30;

// One kind-20 piece: vz = r(5, 10) x 32, vy and vx = r(-10, 20) x scale x 16, drawn in that order.
void piece(CpuContext& ctx, uint32_t here, uint32_t name, int32_t x, int32_t y, int32_t z, int32_t scale,
           int32_t life) {
    int32_t vz = draw(ctx, here, 5, 10) * 32;
    int32_t vy = wrap_mul(draw(ctx, here, -10, 20), scale * 16);
    int32_t vx = wrap_mul(draw(ctx, here, -10, 20), scale * 16);
    alloc_effect(ctx, here, {static_cast<int32_t>(name), 0, x, y, z, 0, 0, 0, 20, life, vx, vy, vz, 0, 0});
}

}  // namespace

// int __cdecl spawn_followup_k20(int x, int y, int z, u8 count, u8 variant): count pieces of scale 1 and life 30
// (variant 0) or scale 2 and life 5 (variant 1); 0 for another variant. The model name goes through a copy in
// a 100-byte buffer of the frame, cut to fit.
GUEST_FUNCTION(0x42add0, spawn_followup_k20) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2);
    uint8_t count = static_cast<uint8_t>(arg(ctx, 3)), variant = static_cast<uint8_t>(arg(ctx, 4));
    if (variant > 1) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    int32_t scale = variant == 0 ? 1 : 2, life = variant == 0 ? 30 : 5;
    {
        GuestLocals name(ctx, kNameBuffer);
        copy_text_cut(ctx, name.at, kPieceModel, kNameBuffer);
        for (uint32_t i = 0; i < count; ++i) piece(ctx, here, name.at, x, y, z, scale, life);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_cell_effect_k20(int cell_x, int cell_y): 30 pieces 2400 above the cell's object.
GUEST_FUNCTION(0x42acf0, spawn_cell_effect_k20) {
    uint32_t cell = 0;
    uint32_t object = cell_object(ctx, here, arg(ctx, 0), arg(ctx, 1), cell);
    if (object == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t x = read_i32(ctx, object + kObjectX), y = read_i32(ctx, object + kObjectY);
    int32_t z = wrap_add(read_i32(ctx, object + kObjectZ), kCellRise);
    for (uint32_t i = 0; i < kCellPieces; ++i) piece(ctx, here, kPieceModel, x, y, z, 1, 30);
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k16a(int x, int y, int z, u8 delay): one kind-20 piece, then a kind-16 model.
GUEST_FUNCTION(0x42a410, spawn_followup_k16a) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1), z = arg_i32(ctx, 2), delay = arg_i32(ctx, 3);
    if (call_cdecl_at(ctx, 0x42add0, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(z), 1, 1}) == 0)
        effects_report(ctx, here);
    alloc_effect(ctx, here, {static_cast<int32_t>(kK16aModel), 0, x, y, z, 0, 0, 0, 16, 4, 0, 0, 0, 0, delay});
    return_cdecl(ctx, 1);
}

// int __cdecl spawn_followup_k16b(int x, int y, int z, u8 delay): one kind-16 model.
GUEST_FUNCTION(0x42a480, spawn_followup_k16b) {
    alloc_effect(ctx, here, {static_cast<int32_t>(kK16bModel), 0, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), 0,
                             0, 0, 16, 4, 0, 0, 0, 0, arg_i32(ctx, 3)});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
