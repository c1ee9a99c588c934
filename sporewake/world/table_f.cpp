// Table F: 20 slots, each tying a running animation object to an entity's 3D object. Start-up, a slot's length,
// the signal to its playback control, the release of one slot or of all, and the stop of an entity's animation.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/shell/shell_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kRandomInt = 0x4638e0, kEntityClearByte86 = 0x477980, kEntityGetByte86 = 0x477990,
                   kTableFRelease = 0x406000, kTableFReleaseAll = 0x405fb0, kGlobalObjectListRemove = 0x409670;
// The framework's base class and the two interfaces narrowed from it, with the keys they are filed under.
constexpr uint32_t kObjectBaseType = 0x4c0208, kPlaybackControlKey = 0x5242b0, kPlaybackControlType = 0x4c0228,
                   kNodeSwitchKey = 0x5242b8, kNodeSwitchType = 0x4c0288;
constexpr unsigned kLookupSlot = 1, kEndUseSlot = 2, kSignalSlot = 4, kNodeGiveUpSlot = 2;
constexpr uint32_t kFramesMax = 200;

bool slot_in_table(int32_t slot) { return slot >= 0 && slot < static_cast<int32_t>(kTableFSlots); }
bool slot_in_use(const CpuContext& ctx, uint32_t slot) { return read32(ctx, table_f_slot(slot)) != 0; }

// An interface of a framework object: its virtual base's lookup by key, narrowed to the interface. 0 for none.
uint32_t find_interface(CpuContext& ctx, uint32_t object, uint32_t key, uint32_t type, uint32_t return_to) {
    if (object == 0) return 0;
    uint32_t found = call_virtual(ctx, virtual_object_base(ctx, object), kLookupSlot, return_to, {key});
    if (found == 0) return 0;
    return dynamic_cast_to(ctx, found, kObjectBaseType, type, return_to);
}
void end_use(CpuContext& ctx, uint32_t object, uint32_t return_to) {
    if (object != 0) call_virtual(ctx, object, kEndUseSlot, return_to, {});
}

}  // namespace

// void __cdecl table_f_init(void): every slot free, with a random count of frames before its next step.
GUEST_FUNCTION(0x405f70, table_f_init) {
    for (uint32_t slot = 0; slot < kTableFSlots; ++slot) {
        uint32_t s = table_f_slot(slot);
        for (uint32_t field : {table_f::kInUse, table_f::kAttachment, table_f::kTableARecord, table_f::kEntity,
                               table_f::kLength})
            write32(ctx, s + field, 0);
        call_cdecl_at(ctx, kRandomInt, here, {0, kFramesMax});
        write32(ctx, s + table_f::kFramesLeft, static_cast<uint32_t>(crt_ftol(ctx, here)));
    }
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl table_f_value(int slot): the slot's length truncated toward zero.
GUEST_FUNCTION(0x405460, table_f_value) {
    int32_t slot = arg_i32(ctx, 0);
    if (!slot_in_table(slot)) {
        world_report(ctx, here, 1733);
        return return_cdecl(ctx, 0);
    }
    uint32_t s = table_f_slot(static_cast<uint32_t>(slot));
    if (read32(ctx, s + table_f::kInUse) == 0) {
        world_report(ctx, here, 1743);
        return return_cdecl(ctx, 0);
    }
    fpu_push(ctx, read_f32(ctx, s + table_f::kLength));
    return_cdecl(ctx, static_cast<uint32_t>(crt_ftol(ctx, here)));
}

// int __cdecl table_f_playback_signal(int slot). A slot number outside the table is refused like slot 0.
GUEST_FUNCTION(0x4054d0, table_f_playback_signal) {
    int32_t slot = arg_i32(ctx, 0);
    if (slot == 0 || !slot_in_table(slot)) {
        world_report(ctx, here, 1774);
        return return_cdecl(ctx, 0);
    }
    uint32_t s = table_f_slot(static_cast<uint32_t>(slot));
    if (read32(ctx, s + table_f::kInUse) == 0) return return_cdecl(ctx, 1);
    uint32_t control = find_interface(ctx, read32(ctx, s + table_f::kAttachment), kPlaybackControlKey,
                                      kPlaybackControlType, here);
    if (control == 0) {
        world_report(ctx, here, 1809);
        return return_cdecl(ctx, 0);
    }
    call_virtual(ctx, control, kSignalSlot, here, {});
    end_use(ctx, control, here);
    return_cdecl(ctx, 1);
}

// int __cdecl table_f_release(int slot): the node gives the attachment up and the entity forgets the slot. A
// record without a node has nothing to give up.
GUEST_FUNCTION(0x406000, table_f_release) {
    int32_t slot = arg_i32(ctx, 0);
    if (!slot_in_table(slot)) {
        world_report(ctx, here, 2354);
        return return_cdecl(ctx, 0);
    }
    uint32_t s = table_f_slot(static_cast<uint32_t>(slot));
    if (read32(ctx, s + table_f::kInUse) == 0) {
        world_report(ctx, here, 2364);
        return return_cdecl(ctx, 0);
    }
    uint32_t record = read32(ctx, s + table_f::kTableARecord);
    uint32_t node = record != 0 ? read32(ctx, record + table_a::kNode) : 0;
    if (node != 0) call_virtual(ctx, node, kNodeGiveUpSlot, here, {read32(ctx, s + table_f::kAttachment)});
    call_cdecl_at(ctx, kEntityClearByte86, here, {read32(ctx, s + table_f::kEntity)});
    write32(ctx, s + table_f::kInUse, 0);
    write32(ctx, s + table_f::kTableARecord, 0);
    write32(ctx, s + table_f::kAttachment, 0);
    write32(ctx, s + table_f::kEntity, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl table_f_release_all(void): stops at the first slot that cannot be released.
GUEST_FUNCTION(0x405fb0, table_f_release_all) {
    for (uint32_t slot = 0; slot < kTableFSlots; ++slot) {
        if (!slot_in_use(ctx, slot)) continue;
        if (call_cdecl_at(ctx, kTableFRelease, here, {slot}) == 0) {
            world_report(ctx, here, 2327);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_f_clear(void): every slot released, and no entity in use names one.
GUEST_FUNCTION(0x405d00, table_f_clear) {
    call_cdecl_at(ctx, kTableFReleaseAll, here, {});
    uint32_t table = read32(ctx, kEntityTablePtr);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t e = table + kEntitySize * id;
        if (read8(ctx, e + entity::kStrength) != 0) write8(ctx, e + entity::kAnimSlot, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_animation_stop(EntityRecord* e)
GUEST_FUNCTION(0x405d40, entity_animation_stop) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) {
        world_report(ctx, here, 2182);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + entity::kStrength) == 0) {
        world_report(ctx, here, 2192);
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = call_cdecl_at(ctx, kEntityGetByte86, here, {e}) & 0xff;
    if (slot == 0) return return_cdecl(ctx, 1);
    if (slot == kAnimMarkSlot) {
        write8(ctx, e + entity::kAnimSlot, 0);
        return return_cdecl(ctx, 1);
    }
    // A slot number outside the table names no running animation.
    if (slot >= kTableFSlots || !slot_in_use(ctx, slot)) {
        world_report(ctx, here, 2234);
        return return_cdecl(ctx, 0);
    }
    uint32_t s = table_f_slot(slot);
    uint32_t record = read32(ctx, s + table_f::kTableARecord);
    uint32_t node = record != 0 ? read32(ctx, record + table_a::kNode) : 0;
    uint32_t node_switch = find_interface(ctx, node, kNodeSwitchKey, kNodeSwitchType, here);
    if (node_switch != 0) call_virtual(ctx, node_switch, kSignalSlot, here, {0});
    if (call_cdecl_at(ctx, kGlobalObjectListRemove, here, {s + table_f::kName}) == 0) {
        world_report(ctx, here, 2257);
        end_use(ctx, node_switch, here);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kTableFRelease, here, {slot}) == 0) {
        world_report(ctx, here, 2267);
        end_use(ctx, node_switch, here);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, e + entity::kAnimSlot, 0);
    end_use(ctx, node_switch, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
