// Table A: the 3D object of every entity. Moving, turning, re-modelling, showing and hiding an entity's object,
// its framework node mirrored where it has one, and giving the object up.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/world/world_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTableFReleaseAll = 0x405fb0, kTableFRelease = 0x406000, kTableAGet = 0x404bd0,
                   kEntityGetByte86 = 0x477990, kObjfwVisitGlobal = 0x4960f5, kGlueNodeGetPosition = 0x42c820,
                   kGlueMatrixOpA = 0x42c890, kGlueMatrixOpB = 0x42c900, kGlueNodeSetRotation = 0x42cac0;
constexpr unsigned kSceneResetSlot = 9, kSceneReleaseSlot = 11;
constexpr uint32_t kFilledRecords = 200;
constexpr int32_t kLastId = 200;

uint32_t record_of(const CpuContext& ctx, int32_t id) {
    return read32(ctx, kTableARecords) + kTableASize * static_cast<uint32_t>(id);
}
// The record of a 32-bit id 0..200 (not cut to 16 bits), active unless `any` is set; 0 otherwise.
uint32_t checked_record(const CpuContext& ctx, bool any = false) {
    int32_t id = static_cast<int32_t>(arg(ctx, 0));
    if (id < 0 || id > kLastId) return 0;
    uint32_t r = record_of(ctx, id);
    if (!any && read8(ctx, r + table_a::kActive) == 0) return 0;
    return r;
}
uint32_t node_of(const CpuContext& ctx, uint32_t r) { return read32(ctx, r + table_a::kNode); }

}  // namespace

// int __cdecl table_a_init(void): the scene forgets its instances and records 0..199 are free.
GUEST_FUNCTION(0x405060, table_a_init) {
    call_cdecl_at(ctx, kTableFReleaseAll, here, {});
    call_virtual(ctx, read32(ctx, kWorldScene), kSceneResetSlot, here, {});
    for (uint32_t i = 0; i < kFilledRecords; ++i) {
        uint32_t r = record_of(ctx, static_cast<int32_t>(i));
        write8(ctx, r + table_a::kActive, 0);
        write32(ctx, r + table_a::kNode, 0);
        write32(ctx, r + table_a::kParameter, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_set_position(int id, int x, int y, int z)
GUEST_FUNCTION(0x4050a0, table_a_set_position) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    uint32_t x = arg(ctx, 1), y = arg(ctx, 2), z = arg(ctx, 3);
    write32(ctx, r + world_object::kX, x);
    write32(ctx, r + world_object::kY, y);
    write32(ctx, r + world_object::kZ, z);
    uint32_t node = node_of(ctx, r);
    if (node != 0) call_cdecl_at(ctx, kGlueMatrixOpA, here, {node, x, y, z});
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_get_position(int id, int* x, int* y, int* z): the node's position where there is one.
GUEST_FUNCTION(0x405100, table_a_get_position) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    uint32_t px = arg(ctx, 1), py = arg(ctx, 2), pz = arg(ctx, 3);
    uint32_t node = node_of(ctx, r);
    if (node != 0) {
        call_cdecl_at(ctx, kGlueNodeGetPosition, here, {node, px, py, pz});
    } else {
        write32(ctx, px, read32(ctx, r + world_object::kX));
        write32(ctx, py, read32(ctx, r + world_object::kY));
        write32(ctx, pz, read32(ctx, r + world_object::kZ));
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_get_angles(int id, u16* a, u16* b, u16* c)
GUEST_FUNCTION(0x405180, table_a_get_angles) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    write16(ctx, arg(ctx, 1), read16(ctx, r + world_object::kAngleA));
    write16(ctx, arg(ctx, 2), read16(ctx, r + world_object::kAngleB));
    write16(ctx, arg(ctx, 3), read16(ctx, r + world_object::kAngleC));
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_set_angles(int id, int a, int b, int c)
GUEST_FUNCTION(0x4051e0, table_a_set_angles) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    uint16_t a = static_cast<uint16_t>(arg(ctx, 1)), b = static_cast<uint16_t>(arg(ctx, 2)),
             c = static_cast<uint16_t>(arg(ctx, 3));
    write16(ctx, r + world_object::kAngleA, a);
    write16(ctx, r + world_object::kAngleB, b);
    write16(ctx, r + world_object::kAngleC, c);
    auto widen = [](uint16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); };
    uint32_t node = node_of(ctx, r);
    if (node != 0) call_cdecl_at(ctx, kGlueMatrixOpB, here, {node, widen(a), widen(b), widen(c)});
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_set_rotation(int id, six values): handed to the node only; the record keeps its angles.
GUEST_FUNCTION(0x405250, table_a_set_rotation) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    uint32_t node = node_of(ctx, r);
    if (node != 0) {
        call_cdecl_at(ctx, kGlueNodeSetRotation, here,
                      {node, arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5), arg(ctx, 6)});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_set_model(int id, const char* name): a name the engine lacks stores -1.
GUEST_FUNCTION(0x4052b0, table_a_set_model) {
    uint32_t r = checked_record(ctx);
    if (r == 0) return return_cdecl(ctx, 0);
    uint32_t model = call_cdecl_at(ctx, kEngineCallMarshalled, here, {arg(ctx, 1)});
    if (model == kNoModel) world_report(ctx, here, 1539);
    write32(ctx, r + world_object::kModel, model);
    write32(ctx, r + table_a::kKeptModel, model);
    return_cdecl(ctx, 1);
}

// int __cdecl table_a_set_active(int id, int value)
GUEST_FUNCTION(0x405320, table_a_set_active) {
    uint32_t r = checked_record(ctx, true);
    if (r == 0) return return_cdecl(ctx, 0);
    write8(ctx, r + table_a::kActive, static_cast<uint8_t>(arg(ctx, 1)));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_object_release(EntityRecord* e): its animation stopped, its node given back to the scene.
GUEST_FUNCTION(0x405350, entity_object_release) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) {
        world_report(ctx, here, 1615);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + entity::kStrength) == 0) {
        world_report(ctx, here, 1621);
        return return_cdecl(ctx, 0);
    }
    uint32_t r = call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, e + entity::kObjectId)});
    if (r == 0) {
        world_report(ctx, here, 1633);
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = call_cdecl_at(ctx, kEntityGetByte86, here, {e}) & 0xff;
    if (slot != 0 && call_cdecl_at(ctx, kTableFRelease, here, {slot}) == 0) {
        world_report(ctx, here, 1653);
        return return_cdecl(ctx, 0);
    }
    uint32_t node = node_of(ctx, r);
    if (node != 0) {
        uint32_t parameter = read32(ctx, r + table_a::kParameter);
        if (parameter != 0) {
            call_cdecl_at(ctx, kObjfwVisitGlobal, here, {node, parameter});
            write32(ctx, r + table_a::kParameter, 0);
        }
        call_virtual(ctx, read32(ctx, kWorldScene), kSceneReleaseSlot, here, {node});
    }
    write32(ctx, r + table_a::kNode, 0);
    write8(ctx, r + table_a::kActive, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
