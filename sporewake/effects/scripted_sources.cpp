// The 20 effect sources that the mission script places: a permanent model spawned when one is placed, and small
// sprites emitted in bursts every frame until the mission is unloaded.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"
#include "sporewake/jump_tables.h"

namespace sporewake::effects {

using namespace recomp;

namespace {

constexpr uint32_t kSlotBase = 0x4fe408, kSlotSize = 28, kSlotCount = 20;
// ScriptedEffectSlot fields.
constexpr uint32_t kType = 0x00, kX = 0x04, kY = 0x08, kZ = 0x0c, kBurstLeft = 0x10, kBurstLength = 0x11,
                   kBurstChance = 0x12, kSample = 0x14, kValue = 0x18;
constexpr uint8_t kNoCountdown = 255;
constexpr uint32_t kNoSample = 0xFFFFFFFFu;
// The highest type a source can have: its emission is entry type - 1 of the emission table.
constexpr uint8_t kLastType = 7;
// Types up to this one spawn a model when placed.
constexpr uint8_t kLastSpawningType = 6;

uint32_t slot_at(uint32_t slot) { return kSlotBase + kSlotSize * slot; }

}  // namespace

// int __cdecl effects_spawn_scripted(u8 slot, u8 type, int x, int y, int z, u8 burst_length, u8 burst_chance,
// int value): the slot set (positions in script units of 16) and its permanent model spawned.
//
// A type above 7 would make scripted_slot_update fail in every frame, which stops the whole effect update (no
// record moves or ends, the presentations wait on a frozen count): such a source is refused here, reported and
// answered 0 with the slot left as it was.
GUEST_FUNCTION(0x41df10, effects_spawn_scripted) {
    uint32_t slot = arg(ctx, 0) & 0xff;
    uint8_t type = static_cast<uint8_t>(arg(ctx, 1));
    if (slot >= kSlotCount || type > kLastType) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t s = slot_at(slot);
    uint32_t x = arg(ctx, 2) << 4, y = arg(ctx, 3) << 4, z = arg(ctx, 4) << 4, value = arg(ctx, 7);
    uint8_t length = static_cast<uint8_t>(arg(ctx, 5));
    write8(ctx, s + kType, type);
    write32(ctx, s + kX, x);
    write32(ctx, s + kY, y);
    write32(ctx, s + kZ, z);
    write8(ctx, s + kBurstLength, length);
    write8(ctx, s + kBurstLeft, length);
    write8(ctx, s + kBurstChance, static_cast<uint8_t>(arg(ctx, 6)));
    write32(ctx, s + kSample, kNoSample);
    write32(ctx, s + kValue, value);
    if (type > kLastSpawningType) {
        return_cdecl(ctx, 1);
        return;
    }
    uint32_t spawned = 0;
    switch (jump_block(ctx, kScriptedSpawnTable, type)) {
        case ScriptedSpawnBlock::k42: spawned = call_cdecl_at(ctx, kSpawnScriptedK42, here, {x, y, z, value << 10}); break;
        case ScriptedSpawnBlock::k41: spawned = call_cdecl_at(ctx, kSpawnScriptedK41, here, {x, y, z}); break;
        case ScriptedSpawnBlock::k54: spawned = call_cdecl_at(ctx, kSpawnScriptedK54, here, {x, y, z}); break;
        case ScriptedSpawnBlock::k55: spawned = call_cdecl_at(ctx, kSpawnScriptedK55, here, {x, y, z}); break;
        case ScriptedSpawnBlock::k57: spawned = call_cdecl_at(ctx, kSpawnScriptedK57, here, {x, y, z}); break;
        case ScriptedSpawnBlock::refused:
        case ScriptedSpawnBlock::count: break;
    }
    if (spawned == 0) effects_report(ctx, here);
    return_cdecl(ctx, spawned == 0 ? 0 : 1);
}

// int __cdecl scripted_slot_update(u8 slot): the burst timing and one emission of a used source.
GUEST_FUNCTION(0x41e1a0, scripted_slot_update) {
    uint32_t slot = arg(ctx, 0) & 0xff;
    if (call_cdecl_at(ctx, kOptionsValueF8, here) == 1) {
        return_cdecl(ctx, 1);
        return;
    }
    if (slot >= kSlotCount) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t s = slot_at(slot);
    uint8_t left = read8(ctx, s + kBurstLeft);
    if (left == 0 || left == kNoCountdown) {
        uint8_t chance = read8(ctx, s + kBurstChance);
        if (chance != 0 && (static_cast<uint32_t>(draw(ctx, here, 0, chance)) & 0xff) != 0) {
            return_cdecl(ctx, 1);
            return;
        }
        left = read8(ctx, s + kBurstLength);
        write8(ctx, s + kBurstLeft, left);
    }
    if (left != kNoCountdown) write8(ctx, s + kBurstLeft, static_cast<uint8_t>(left - 1));
    uint8_t type = read8(ctx, s + kType);
    if (static_cast<uint8_t>(type - 1) >= kLastType) {
        effects_report(ctx, here);
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t x = read32(ctx, s + kX), y = read32(ctx, s + kY), z = read32(ctx, s + kZ);
    uint32_t result = 1;
    switch (jump_block(ctx, kScriptedEmitTable, type - 1u)) {
        case ScriptedEmitBlock::k10: result = call_cdecl_at(ctx, kSpawnK10, here, {x, y, z}); break;
        case ScriptedEmitBlock::k58: result = call_cdecl_at(ctx, kSpawnK58, here, {x, y, z}); break;
        case ScriptedEmitBlock::idle: break;
        case ScriptedEmitBlock::refused:
        case ScriptedEmitBlock::count: result = 0; break;
    }
    if (result == 0) effects_report(ctx, here);
    return_cdecl(ctx, result == 0 ? 0 : 1);
}

// void __cdecl scripted_slots_clear(void): every slot unused; the other bytes stay.
GUEST_FUNCTION(0x41def0, scripted_slots_clear) {
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) write8(ctx, slot_at(slot) + kType, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl effects_release_samples(void): every used source ended, its sample released; 0 when a release
// fails (that slot and the later ones stay).
GUEST_FUNCTION(0x41e140, effects_release_samples) {
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
        uint32_t s = slot_at(slot);
        if (read8(ctx, s + kType) == 0) continue;
        uint32_t sample = read32(ctx, s + kSample);
        if (sample != kNoSample && call_cdecl_at(ctx, kSoundSampleFree, here, {sample}) == 0) {
            effects_report(ctx, here);
            return_cdecl(ctx, 0);
            return;
        }
        write32(ctx, s + kSample, kNoSample);
        write8(ctx, s + kType, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::effects
