// The effect table: one tracked block of 451 records, the lowest free record handed out by effect_alloc, and
// the routines that clear and free records; effect_place, the one kind-50 sprite at a point.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint8_t kPlacedKind = 50, kSpriteClass = 2;
constexpr uint32_t kNoModel = 0xFFFFFFFFu;
constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

bool is_sprite_class(uint8_t render_class) { return render_class == 2 || render_class == 3; }

}  // namespace

// int __cdecl effects_create(void): the table's block, every record free and every scripted slot unused.
GUEST_FUNCTION(0x41de40, effects_create) {
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kEffectsHandle, kTableBytes, kTableTag}) == 0) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    call_cdecl_at(ctx, kEffectsClear, here);
    call_cdecl_at(ctx, kScriptedSlotsClear, here);
    write8(ctx, kCreatedByte, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl effects_free(void): the block given back; 1 even when that fails (reported).
GUEST_FUNCTION(0x41de90, effects_free) {
    if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kEffectsHandle)}) == 0) effects_report(ctx, here);
    return_cdecl(ctx, 1);
}

// void __cdecl effects_clear(void): records 0 to 449 free; nothing else changes.
GUEST_FUNCTION(0x41dec0, effects_clear) {
    uint32_t base = effects_base(ctx);
    for (uint32_t i = 0; i < kUsableRecords; ++i) write32(ctx, record_at(base, i) + rec::kInUse, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl effect_alloc(const char* name, u8 render_class, int x, int y, int z, s16 angle_a, s16 angle_b,
// s16 angle_c, u8 kind, u8 life, int vx, int vy, int vz, u8 param, u8 delay): the index of the new record, or
// -1 for a life of 0, a full table or a model the engine does not know.
GUEST_FUNCTION(0x420950, effect_alloc) {
    uint32_t name = arg(ctx, 0);
    uint8_t render_class = static_cast<uint8_t>(arg(ctx, 1));
    uint8_t life = static_cast<uint8_t>(arg(ctx, 9));
    if (life == 0) {
        return_cdecl(ctx, kNoRecord);
        return;
    }
    uint32_t base = effects_base(ctx);
    uint32_t index = 0;
    while (index < kUsableRecords && read32(ctx, record_at(base, index) + rec::kInUse) != 0) ++index;
    if (index == kUsableRecords) {
        return_cdecl(ctx, kNoRecord);
        return;
    }
    uint32_t model = kNoModel;
    if (!is_sprite_class(render_class)) {
        model = call_cdecl_at(ctx, kEngineFindResource, here, {name});
        if (model == kNoModel) {
            effects_report(ctx, here);
            return_cdecl(ctx, kNoRecord);
            return;
        }
    }
    uint32_t r = record_at(base, index);
    write32(ctx, r + rec::kX, arg(ctx, 2));
    write32(ctx, r + rec::kY, arg(ctx, 3));
    write32(ctx, r + rec::kZ, arg(ctx, 4));
    write32(ctx, r + rec::kModel, model);
    write16(ctx, r + rec::kAngleA, static_cast<uint16_t>(arg(ctx, 5)));
    write16(ctx, r + rec::kAngleB, static_cast<uint16_t>(arg(ctx, 6)));
    write16(ctx, r + rec::kAngleC, static_cast<uint16_t>(arg(ctx, 7)));
    write8(ctx, r + rec::kKind, static_cast<uint8_t>(arg(ctx, 8)));
    write32(ctx, r + rec::kVx, arg(ctx, 10));
    write32(ctx, r + rec::kVy, arg(ctx, 11));
    write32(ctx, r + rec::kVz, arg(ctx, 12));
    write8(ctx, r + rec::kDelay, static_cast<uint8_t>(arg(ctx, 14)));
    write32(ctx, r + rec::kAge, 0);
    write8(ctx, r + rec::kParam, static_cast<uint8_t>(arg(ctx, 13)));
    write8(ctx, r + rec::kLife, life);
    write8(ctx, r + rec::kRenderClass, render_class);
    write32(ctx, r + rec::kInUse, 1);
    return_cdecl(ctx, index);
}

// int __cdecl effect_free(int index): record 0..450 free and 1; any other index reported, 0.
GUEST_FUNCTION(0x41e320, effect_free) {
    int32_t index = arg_i32(ctx, 0);
    if (index < 0 || index > static_cast<int32_t>(kUsableRecords)) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    write32(ctx, record_at(effects_base(ctx), static_cast<uint32_t>(index)) + rec::kInUse, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl effects_free_active(void): every record in use freed, in index order; 0 when a free fails.
GUEST_FUNCTION(0x41e370, effects_free_active) {
    uint32_t base = effects_base(ctx);
    for (uint32_t i = 0; i < kUsableRecords; ++i) {
        if (read32(ctx, record_at(base, i) + rec::kInUse) == 0) continue;
        if (call_cdecl_at(ctx, kEffectFree, here, {i}) == 0) {
            effects_report(ctx, here);
            return_cdecl(ctx, 0);
            return;
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl effect_place(int x, int y, int z, u8 row, u8 param, u8 life): one kind-50 sprite at the point;
// 1 whether or not a record was free.
GUEST_FUNCTION(0x423720, effect_place) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), z = arg(ctx, 2);
    uint32_t row = arg(ctx, 3) & 0xff, param = arg(ctx, 4) & 0xff, life = arg(ctx, 5) & 0xff;
    call_cdecl_at(ctx, kEffectAlloc, here,
                  {kEmptyName, kSpriteClass, x, y, z, row, 0, 0, kPlacedKind, life, 0, 0, 0, param, 0});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
