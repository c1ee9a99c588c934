// The entity types: giving an entity its type, and the type's height in world units.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityStat54 = 0x475490, kEntityStat55 = 0x4754f0, kTableASetModel = 0x4052b0;
// The height of an entity that is not given, in world units (three quarters of a cell).
constexpr uint32_t kNoEntityHeight = 2400;

}  // namespace

// int __cdecl entity_set_type(EntityRecord* e, int type). A type name longer than the entity's name field is cut
// to its 20 characters.
GUEST_FUNCTION(0x479ba0, entity_set_type) {
    uint32_t e = arg(ctx, 0);
    uint8_t type = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t record = kEntityTypes + kEntityTypeSize * type;
    copy_text_cut(ctx, e + entity::kName, record + entity_type::kName, entity::kNameSize);
    write8(ctx, e + entity::kType, type);
    write8(ctx, e + entity::kStat54, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStat54, here, {e})));
    write8(ctx, e + entity::kStat55, static_cast<uint8_t>(call_cdecl_at(ctx, kEntityStat55, here, {e})));
    write8(ctx, e + entity::kDef67Index, read8(ctx, record + entity_type::kDefaultDef67));
    write8(ctx, e + entity::kStrength, read8(ctx, record + entity_type::kBaseStrength));
    uint32_t object_id = read8(ctx, e + entity::kObjectId);
    if (call_cdecl_at(ctx, kTableASetModel, here, {object_id, record + entity_type::kModelName}) == 0) {
        entity_report(ctx, here, 3754);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_type_value_80(EntityRecord* e): half the type's height and 800; 2400 without an entity.
GUEST_FUNCTION(0x47ad30, entity_type_value_80) {
    uint32_t e = arg(ctx, 0);
    if (e == 0) return return_cdecl(ctx, kNoEntityHeight);
    return_cdecl(ctx, 800 + 80 * read8(ctx, entity_type_record(ctx, e) + entity_type::kHeight));
}

// int __cdecl entity_type_value_160(EntityRecord* e): the type's height in world units.
GUEST_FUNCTION(0x47ad70, entity_type_value_160) {
    uint32_t e = arg(ctx, 0);
    return_cdecl(ctx, 160 * read8(ctx, entity_type_record(ctx, e) + entity_type::kHeight));
}

}  // namespace sporewake
