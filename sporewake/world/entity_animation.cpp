// Animations on entities: the ambient slots that keep an idle animation going on a random entity, and the start
// of a chosen animation on a given entity. Each running animation holds one table F slot.
#include <bit>

#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kOptionsValueF8 = 0x4604d0, kRandomInt = 0x4638e0, kTableAGet = 0x404bd0,
                   kTableFRelease = 0x406000, kEntityGetByte86 = 0x477990, kCheckDataFileB = 0x409500,
                   kObjectListFind = 0x483970, kGlueBuildNumberedName = 0x42ddf0, kGlueBuildNameA = 0x42da40,
                   kGlueBuildNameB = 0x42e220, kGlueObjectCreate = 0x42c5d0;
constexpr uint32_t kGlobalObjectList = 0x4fae20;
// The framework's base class and the two interfaces narrowed from it, with the keys they are filed under.
constexpr uint32_t kObjectBaseType = 0x4c0208, kPlaybackControlKey = 0x5242b0, kPlaybackControlType = 0x4c0228,
                   kNodeSwitchKey = 0x5242b8, kNodeSwitchType = 0x4c0288;
constexpr unsigned kLookupSlot = 1, kEndUseSlot = 2, kAttachSlot = 1, kStartSlot = 6, kLengthSlot = 9,
                   kFactorSlot = 11, kValueSlot = 13, kHoldSlot = 17, kSwitchSlot = 4;
// The game's data: the fixed animation name, the name of the glue object of set-up P2 and its length factor,
// and the expressions of the failed checks.
constexpr uint32_t kFixedName = 0x4c030c, kGlueObjectName = 0x4c0268, kLengthFactor = 0x4b116c;
constexpr uint32_t kReleaseText = 0x4c0184, kNoRecordText = 0x4c02dc, kNoArchiveObjectText = 0x4c02c0,
                   kNoAttachmentText = 0x4c02a8, kNoControlText = 0x4c0270, kNoDataFileText = 0x4c02ec;
constexpr uint32_t kIdleFactor = std::bit_cast<uint32_t>(1.5f), kHeldFactor = std::bit_cast<uint32_t>(2.0f),
                   kTimedFactor = std::bit_cast<uint32_t>(6.0f), kPlainFactor = std::bit_cast<uint32_t>(1.0f);
constexpr uint32_t kHoldValue = 100000, kRandomValues = 10, kEntityPick = 200;
constexpr uint32_t kNoSlot = 0, kBusy = 79, kHighestSelector = 4;
// The frame: the name buffer, the ToolString and the CountedRef. The slot keeps a name of up to 51 characters.
constexpr uint32_t kNameRoom = 264, kStringLocal = kNameRoom, kRefLocal = kNameRoom + 8, kLocalsSize = kNameRoom + 12;
constexpr uint32_t kSlotNameRoom = kTableFSize - table_f::kName;

void report(CpuContext& ctx, uint32_t return_to, uint32_t expression, uint32_t line) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {kWorldReportFormat, expression, line, kWorldSource});
}

// An interface of a framework object: its virtual base's lookup by key, narrowed to the interface. 0 for none.
uint32_t find_interface(CpuContext& ctx, uint32_t object, uint32_t key, uint32_t type, uint32_t return_to) {
    if (object == 0) return 0;
    uint32_t found = call_virtual(ctx, virtual_object_base(ctx, object), kLookupSlot, return_to, {key});
    if (found == 0) return 0;
    return dynamic_cast_to(ctx, found, kObjectBaseType, type, return_to);
}

// The archive object of the name, as a counted reference in `ref` (0 when there is none).
void find_object(CpuContext& ctx, uint32_t frame, uint32_t name, uint32_t return_to) {
    uint32_t string = frame + kStringLocal, ref = frame + kRefLocal;
    write32(ctx, ref, 0);
    slot_call(ctx, kStringConstruct, string, return_to, {name, 1});
    call_thiscall_at(ctx, kObjectListFind, kGlobalObjectList, return_to, {ref, string});
    slot_call(ctx, kStringDestruct, string, return_to);
}
void release_ref(CpuContext& ctx, uint32_t frame, uint32_t return_to) {
    call_thiscall_at(ctx, kCountedRefRelease, frame + kRefLocal, return_to, {});
}
// The node's attachment of the archive object: its operation 1 with a counted copy of the reference by value.
uint32_t attach(CpuContext& ctx, uint32_t node, uint32_t frame, uint32_t return_to) {
    push32(ctx, 0);
    push32(ctx, 1);
    ctx.esp -= 4;
    call_thiscall_at(ctx, kCountedRefCopy, ctx.esp, return_to, {frame + kRefLocal});
    return call_virtual(ctx, node, kAttachSlot, return_to, {});
}

// The x87 result of a call, stored as a float.
float pop_float(CpuContext& ctx) { return static_cast<float>(fpu_pop(ctx)); }

// Which entity an ambient slot tries: the first of the preferred type, else a random one.
uint32_t pick_entity(CpuContext& ctx, uint32_t type, uint32_t return_to) {
    uint32_t table = read32(ctx, kEntityTablePtr);
    if (type != 0xFFFFFFFFu) {
        for (uint32_t i = 0; i < kEntityCount; ++i)
            if (read8(ctx, table + kEntitySize * i + entity::kType) == type) return i;
    }
    call_cdecl_at(ctx, kRandomInt, return_to, {0, kEntityPick});
    return static_cast<uint32_t>(crt_ftol(ctx, return_to));
}

// ambient_animation_step after its checks of the settings and the slot's frames: 1 when nothing failed.
uint32_t ambient_start(CpuContext& ctx, uint32_t here, uint32_t k, uint32_t type) {
    uint32_t s = table_f_slot(k);
    if (read32(ctx, s + table_f::kInUse) != 0 && call_cdecl_at(ctx, kTableFRelease, here, {k}) == 0) {
        report(ctx, here, kReleaseText, 2446);
        return 0;
    }
    uint32_t i = pick_entity(ctx, type, here);
    // A pick outside the table (the generator's data promise 0..199) finds nobody to animate.
    if (i >= kEntityCount) return 1;
    uint32_t e = read32(ctx, kEntityTablePtr) + kEntitySize * i;
    if (read8(ctx, e + entity::kStrength) == 0 || read8(ctx, e + kBusy) != 0) return 1;
    if ((call_cdecl_at(ctx, kEntityGetByte86, here, {e}) & 0xff) != kNoSlot) return 1;
    GuestLocals frame(ctx, kLocalsSize);
    if (call_cdecl_at(ctx, kGlueBuildNumberedName, here, {e, frame.at}) == 0) return 1;
    uint32_t a = call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, e + entity::kObjectId)});
    if (a == 0) {
        report(ctx, here, kNoRecordText, 2545);
        return 0;
    }
    uint32_t node = read32(ctx, a + table_a::kNode);
    if (node == 0) return 1;
    find_object(ctx, frame.at, frame.at, here);
    if (read32(ctx, frame.at + kRefLocal) == 0) {
        report(ctx, here, kNoArchiveObjectText, 2568);
        return 0;
    }
    uint32_t att = attach(ctx, node, frame.at, here);
    write32(ctx, s + table_f::kAttachment, att);
    if (att == 0) {
        report(ctx, here, kNoAttachmentText, 2580);
        release_ref(ctx, frame.at, here);
        return 0;
    }
    uint32_t control = find_interface(ctx, att, kPlaybackControlKey, kPlaybackControlType, here);
    if (control == 0) {
        report(ctx, here, kNoControlText, 2601);
        release_ref(ctx, frame.at, here);
        return 0;
    }
    call_virtual(ctx, control, kStartSlot, here, {});
    call_virtual(ctx, control, kFactorSlot, here, {kIdleFactor});
    call_virtual(ctx, control, kLengthSlot, here, {});
    write_f32(ctx, s + table_f::kLength, pop_float(ctx));
    write32(ctx, s + table_f::kTableARecord, a);
    write32(ctx, s + table_f::kEntity, e);
    fpu_push(ctx, read_f32(ctx, s + table_f::kLength));
    write32(ctx, s + table_f::kFramesLeft, static_cast<uint32_t>(crt_ftol(ctx, here)));
    write8(ctx, e + entity::kAnimSlot, static_cast<uint8_t>(k));
    write32(ctx, s + table_f::kInUse, 1);
    call_virtual(ctx, control, kEndUseSlot, here, {});
    release_ref(ctx, frame.at, here);
    return 1;
}

// The playback set-ups of entity_animation_start, once the slot holds the attachment. 0 after a failure.
uint32_t set_up_playback(CpuContext& ctx, uint32_t here, uint32_t selector, uint32_t s, uint32_t att, uint32_t a,
                         uint32_t frame) {
    AnimationSetUpBlock setup = jump_block(ctx, kAnimationSetUpTable, selector);
    if (setup == AnimationSetUpBlock::none) return 1;
    constexpr uint32_t kLines[] = {2030, 2075, 2109};
    uint32_t control = find_interface(ctx, att, kPlaybackControlKey, kPlaybackControlType, here);
    if (control == 0) {
        report(ctx, here, kNoControlText, kLines[static_cast<uint32_t>(setup)]);
        return 0;
    }
    switch (setup) {
    case AnimationSetUpBlock::held: {
        call_virtual(ctx, control, kHoldSlot, here, {kHoldValue});
        call_virtual(ctx, control, kFactorSlot, here, {kHeldFactor});
        uint32_t node_switch = find_interface(ctx, read32(ctx, a + table_a::kNode), kNodeSwitchKey,
                                              kNodeSwitchType, here);
        if (node_switch != 0) {
            call_virtual(ctx, node_switch, kSwitchSlot, here, {1});
            call_virtual(ctx, node_switch, kEndUseSlot, here, {});
        }
        break;
    }
    case AnimationSetUpBlock::timed: {
        call_virtual(ctx, control, kFactorSlot, here, {kTimedFactor});
        call_virtual(ctx, control, kLengthSlot, here, {});
        double length = fpu_pop(ctx);
        write_f32(ctx, s + table_f::kLength, static_cast<float>(length * read_f32(ctx, kLengthFactor)));
        uint32_t string = frame + kStringLocal;
        slot_call(ctx, kStringConstruct, string, here, {kGlueObjectName, 1});
        call_cdecl_at(ctx, kGlueObjectCreate, here, {att, string});
        slot_call(ctx, kStringDestruct, string, here);
        break;
    }
    case AnimationSetUpBlock::random: {
        call_virtual(ctx, control, kHoldSlot, here, {kHoldValue});
        call_virtual(ctx, control, kFactorSlot, here, {kPlainFactor});
        call_cdecl_at(ctx, kRandomInt, here, {0, kRandomValues});
        call_virtual(ctx, control, kValueSlot, here, {std::bit_cast<uint32_t>(pop_float(ctx))});
        break;
    }
    default:
        break;
    }
    call_virtual(ctx, control, kEndUseSlot, here, {});
    return 1;
}

// entity_animation_start once the entity's earlier animation and slot k are released.
uint32_t animation_start(CpuContext& ctx, uint32_t here, uint32_t k, uint32_t e, uint32_t selector) {
    if (selector > kHighestSelector) return 0;
    uint32_t s = table_f_slot(k);
    GuestLocals frame(ctx, kLocalsSize);
    uint32_t name = frame.at;
    write8(ctx, name, 0);
    uint32_t built = 1;
    switch (jump_block(ctx, kAnimationNameTable, selector)) {
    case AnimationNameBlock::name_a:
        built = call_cdecl_at(ctx, kGlueBuildNameA, here, {e, name});
        break;
    case AnimationNameBlock::name_b_first:
    case AnimationNameBlock::name_b_second:
        built = call_cdecl_at(ctx, kGlueBuildNameB, here, {e, name});
        break;
    default: {
        uint32_t n = 0;
        for (; n + 1 < kNameRoom && read8(ctx, kFixedName + n) != 0; ++n) write8(ctx, name + n, read8(ctx, kFixedName + n));
        write8(ctx, name + n, 0);
        break;
    }
    }
    if (built == 0 || read8(ctx, name) == 0) return 0;
    uint32_t n = 0;
    for (; n + 1 < kSlotNameRoom && read8(ctx, name + n) != 0; ++n)
        write8(ctx, s + table_f::kName + n, read8(ctx, name + n));
    write8(ctx, s + table_f::kName + n, 0);
    if (call_cdecl_at(ctx, kCheckDataFileB, here, {name}) == 0) {
        report(ctx, here, kNoDataFileText, 1941);
        return 0;
    }
    uint32_t a = call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, e + entity::kObjectId)});
    if (a == 0) {
        report(ctx, here, kNoRecordText, 1953);
        return 0;
    }
    find_object(ctx, frame.at, name, here);
    if (read32(ctx, frame.at + kRefLocal) == 0) {
        report(ctx, here, kNoArchiveObjectText, 1965);
        return 0;
    }
    uint32_t node = read32(ctx, a + table_a::kNode);
    if (node == 0) {
        release_ref(ctx, frame.at, here);
        return 1;
    }
    uint32_t att = attach(ctx, node, frame.at, here);
    write32(ctx, s + table_f::kAttachment, att);
    if (att == 0) {
        report(ctx, here, kNoAttachmentText, 1977);
        release_ref(ctx, frame.at, here);
        return 0;
    }
    write32(ctx, s + table_f::kTableARecord, a);
    write32(ctx, s + table_f::kEntity, e);
    write32(ctx, s + table_f::kInUse, 1);
    write8(ctx, e + entity::kAnimSlot, static_cast<uint8_t>(k));
    uint32_t result = set_up_playback(ctx, here, selector, s, att, a, frame.at);
    release_ref(ctx, frame.at, here);
    return result;
}

}  // namespace

// int __cdecl ambient_animation_step(int k, int type): once a frame for an ambient slot. The slot stays in use
// for the truncated length of its animation in frames; the call after that starts another elsewhere.
GUEST_FUNCTION(0x4060b0, ambient_animation_step) {
    uint32_t k = arg(ctx, 0), type = arg(ctx, 1);
    if (call_cdecl_at(ctx, kOptionsValueF8, here, {}) == 1) return return_cdecl(ctx, 1);
    uint32_t s = table_f_slot(k);
    int32_t frames = read_i32(ctx, s + table_f::kFramesLeft);
    if (frames > 0) {
        write32(ctx, s + table_f::kFramesLeft, static_cast<uint32_t>(frames - 1));
        return return_cdecl(ctx, 1);
    }
    uint32_t result = ambient_start(ctx, here, k, type);
    return_cdecl(ctx, result);
}

// int __cdecl entity_animation_start(int k, EntityRecord* e, int selector)
GUEST_FUNCTION(0x4055e0, entity_animation_start) {
    uint32_t k = arg(ctx, 0), e = arg(ctx, 1), selector = arg(ctx, 2) & 0xff;
    uint32_t earlier = call_cdecl_at(ctx, kEntityGetByte86, here, {e}) & 0xff;
    if (earlier != kNoSlot && call_cdecl_at(ctx, kTableFRelease, here, {earlier}) == 0) {
        report(ctx, here, kReleaseText, 1852);
        return return_cdecl(ctx, 0);
    }
    if (read32(ctx, table_f_slot(k) + table_f::kInUse) != 0 && call_cdecl_at(ctx, kTableFRelease, here, {k}) == 0) {
        report(ctx, here, kReleaseText, 1871);
        return return_cdecl(ctx, 0);
    }
    uint32_t result = animation_start(ctx, here, k, e, selector);
    return_cdecl(ctx, result);
}

}  // namespace sporewake
