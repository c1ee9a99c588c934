// An entity's 3D object: a free table A record filled from the entity's type, its scene instance made from the
// archive object of the entity's framework object, placed and turned, with the float parameter under it.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/framework/framework_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kGlueMeshBuild = 0x42d070, kObjectListFindB = 0x4837cd, kGlueMatrixOpA = 0x42c890,
                   kGlueMatrixOpB = 0x42c900, kObjfwCreateNamedA = 0x495b5b, kObjfwEmbeddedPart = 0x495904;
constexpr uint32_t kGlobalObjectList = 0x4fae20;
constexpr unsigned kSceneInstanceSlot = 10, kSceneReleaseSlot = 11, kBaseSignalSlot = 4, kParameterCheckSlot = 1;
// The game's data: the key the new instance is signalled under, the parameter's two names, its number, the
// message of a missing model and the expressions of the failed checks.
constexpr uint32_t kInstanceKey = 0x5242d0, kParameterName1 = 0x4c0384, kParameterName2 = 0x4c038c,
                   kParameterNumber = 101, kMissingModelFormat = 0x4c03ec;
constexpr uint32_t kOldInstanceText = 0x4c03dc, kNoArchiveObjectText = 0x4c03c4, kNoInstanceText = 0x4c03ac,
                   kOldParameterText = 0x4c0398;
constexpr uint32_t kClaimable = 200;
constexpr int32_t kRaise = 160;
// The entity byte (item flag 8) that picks the sign of the parameter: +1.0 when set, -1.0 when not.
constexpr uint32_t kSignByte = entity::item(8), kPlusOne = 0x3f800000, kMinusOne = 0xbf800000;

// The frame: the model name (the type's name field, 16 bytes, and a terminator), the object name of 20 bytes,
// two ToolStrings and the CountedRef.
constexpr uint32_t kModelNameField = 16;
constexpr uint32_t kModelLocal = 0, kObjectNameLocal = 20, kString1Local = 40, kString2Local = 48, kRefLocal = 56,
                   kLocalsSize = 60;

void report(CpuContext& ctx, uint32_t return_to, uint32_t expression, uint32_t line) {
    call_cdecl_at(ctx, kWorldDebugReport, return_to, {kWorldReportFormat, expression, line, kWorldSource});
}
uint32_t widen(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

// The routine's arguments, read before its frame is made.
struct Placement {
    uint32_t e, x, y, z, a, b, c, activity;
};

// Steps 5 on, once the record is claimed: the scene instance and its parameter. The record's index is the
// result whatever happens here.
void make_instance(CpuContext& ctx, uint32_t here, uint32_t frame, const Placement& p, uint32_t r) {
    uint32_t e = p.e, x = p.x, y = p.y, z = p.z + kRaise;
    uint32_t object_name = frame + kObjectNameLocal, string1 = frame + kString1Local,
             string2 = frame + kString2Local, ref = frame + kRefLocal;
    if (call_cdecl_at(ctx, kGlueMeshBuild, here, {e, object_name}) == 0) {
        write32(ctx, r + table_a::kNode, 0);
        return;
    }
    uint32_t old = read32(ctx, r + table_a::kNode);
    if (old != 0) {
        call_virtual(ctx, read32(ctx, kWorldScene), kSceneReleaseSlot, here, {old});
        report(ctx, here, kOldInstanceText, 2770);
        write32(ctx, r + table_a::kNode, 0);
    }
    write8(ctx, e + entity::kAnimSlot, 0);
    write32(ctx, ref, 0);
    slot_call(ctx, kStringConstruct, string1, here, {object_name, 1});
    call_thiscall_at(ctx, kObjectListFindB, kGlobalObjectList, here, {ref, string1});
    slot_call(ctx, kStringDestruct, string1, here);
    if (read32(ctx, ref) == 0) {
        report(ctx, here, kNoArchiveObjectText, 2787);
        return;
    }
    // The scene takes a counted copy of the reference by value.
    ctx.esp -= 4;
    call_thiscall_at(ctx, kCountedRefCopy, ctx.esp, here, {ref});
    uint32_t instance = call_virtual(ctx, read32(ctx, kWorldScene), kSceneInstanceSlot, here, {});
    if (instance == 0) {
        report(ctx, here, kNoInstanceText, 2799);
        write32(ctx, r + table_a::kNode, 0);
        call_thiscall_at(ctx, kCountedRefRelease, ref, here, {});
        return;
    }
    call_virtual(ctx, virtual_object_base(ctx, instance), kBaseSignalSlot, here, {kInstanceKey, 1});
    write32(ctx, r + table_a::kNode, instance);
    call_cdecl_at(ctx, kGlueMatrixOpA, here, {instance, x, y, z});
    call_cdecl_at(ctx, kGlueMatrixOpB, here, {instance, widen(p.a), widen(p.b), widen(p.c)});
    if (read32(ctx, r + table_a::kParameter) != 0) {
        report(ctx, here, kOldParameterText, 2845);
        write32(ctx, r + table_a::kParameter, 0);
    }
    slot_call(ctx, kStringConstruct, string1, here, {kParameterName1, 1});
    slot_call(ctx, kStringConstruct, string2, here, {kParameterName2, 1});
    uint32_t parameter = call_cdecl_at(ctx, kObjfwCreateNamedA, here, {instance, string1, string2, kParameterNumber});
    write32(ctx, r + table_a::kParameter, parameter);
    slot_call(ctx, kStringDestruct, string2, here);
    slot_call(ctx, kStringDestruct, string1, here);
    if (parameter != 0 && call_virtual(ctx, parameter, kParameterCheckSlot, here, {}) != 0) {
        uint32_t value = call_thiscall_at(ctx, kObjfwEmbeddedPart, parameter, here, {});
        write32(ctx, value, read8(ctx, e + kSignByte) != 0 ? kPlusOne : kMinusOne);
    }
    call_thiscall_at(ctx, kCountedRefRelease, ref, here, {});
}

}  // namespace

// int __cdecl entity_object_create(EntityRecord* e, int x, int y, int z, int a, int b, int c, int activity):
// the index of the record claimed among 0..199, or -1. The object stands 160 above z.
GUEST_FUNCTION(0x406500, entity_object_create) {
    const Placement p{arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3),
                      arg(ctx, 4), arg(ctx, 5), arg(ctx, 6), arg(ctx, 7)};
    uint32_t e = p.e;
    uint32_t result = 0xFFFFFFFFu;
    {
        GuestLocals frame(ctx, kLocalsSize);
        uint32_t model_name = frame.at + kModelLocal;
        uint32_t type_name = entity_type_record(ctx, e) + entity_type::kModelName;
        for (uint32_t i = 0; i < kModelNameField; ++i) write8(ctx, model_name + i, read8(ctx, type_name + i));
        write8(ctx, model_name + kModelNameField, 0);
        uint32_t base = read32(ctx, kTableARecords), index = kClaimable;
        for (uint32_t i = 0; i < kClaimable && index == kClaimable; ++i)
            if (read8(ctx, base + kTableASize * i + table_a::kActive) == 0) index = i;
        if (index < kClaimable) {
            uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {model_name});
            if (model == kNoModel) {
                call_cdecl_at(ctx, kWorldDebugReport, here, {kMissingModelFormat, model_name});
            } else {
                uint32_t r = base + kTableASize * index;
                write32(ctx, r + world_object::kY, p.y);
                write16(ctx, r + world_object::kAngleA, static_cast<uint16_t>(p.a));
                write16(ctx, r + world_object::kAngleB, static_cast<uint16_t>(p.b));
                write16(ctx, r + world_object::kAngleC, static_cast<uint16_t>(p.c));
                write32(ctx, r + world_object::kZero, 0);
                write32(ctx, r + world_object::kRadius, 0);
                write32(ctx, r + world_object::kModel, model);
                write32(ctx, r + table_a::kKeptModel, model);
                write32(ctx, r + world_object::kX, p.x);
                write32(ctx, r + world_object::kZ, p.z + kRaise);
                write8(ctx, r + table_a::kActive, static_cast<uint8_t>(p.activity));
                make_instance(ctx, here, frame.at, p, r);
                result = index;
            }
        }
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake
