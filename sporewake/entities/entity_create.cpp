// New entities on the map: whether an entity may stand on a cell, the insertion of a prepared record into the
// table on a cell, and the creation of a fresh entity of a type and side on or next to a wanted cell.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kMapWidth = 0x42f670, kMapHeight = 0x42f680, kCellTerrainB = 0x42f6b0,
                   kMapStep = 0x4308c0, kEntityRuleJ = 0x47a410, kEntityMarkCells = 0x47a240,
                   kEntityTurnToDirection = 0x4792a0, kTableFClear = 0x405d00,
                   kWorldRebuildEntityObjects = 0x407aa0, kEntityDirectionToNearest = 0x47a8e0,
                   kEntityResetStats = 0x4759e0, kRandomInt = 0x4638e0, kCellEnterable = 0x479c60,
                   kEntityInsert = 0x477830;
constexpr uint32_t kCellEntityId = 7, kCellX = 9, kCellY = 10, kCellClass = 16;
constexpr uint32_t kTypeSize = 123;
constexpr uint32_t kIndex = 68, kDirection = 70, kTurnStartX = 81, kTurnStartY = 82, kScore = 83, kVoiceSet = 85,
                   kCreated90 = 90, kExperienceB = 24, kField56 = 56;
constexpr uint8_t kImpassable = 0xff, kClosedClassA = 1, kClosedClassB = 2;
constexpr uint8_t kLargeSize = 1;
constexpr uint8_t kExperiencePerLevel = 12, kCreatedMark90 = 5;
// A neutral entity of this type speaks with voice set 12; other neutral entities roll theirs.
constexpr uint8_t kVoiceSetType = 24, kVoiceSetOfType = 12;
constexpr uint32_t kAllDirections = 8, kDiagonal = 1, kNoDirection = 255, kTurnFourthArg = 1;
enum : uint32_t { kSeenEnemies = 1, kAnyEnemies = 2 };
constexpr uint32_t kNoRecord = 0xFFFFFFFFu, kNoIndex = 0xFFFFFFFFu;

uint32_t record_of(const CpuContext& ctx, uint32_t id) { return read32(ctx, kEntityTablePtr) + kEntitySize * id; }

void copy_bytes(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) write8(ctx, dst + i, read8(ctx, src + i));
}
void fill_bytes(CpuContext& ctx, uint32_t dst, uint32_t count, uint8_t v) {
    for (uint32_t i = 0; i < count; ++i) write8(ctx, dst + i, v);
}
// strcmp(a, b) == 0.
bool same_text(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        uint8_t ca = read8(ctx, a + i);
        if (ca != read8(ctx, b + i)) return false;
        if (ca == 0) return true;
    }
}

// The first free record's id, or kEntityCount when all 200 are in use.
uint32_t first_free_record(const CpuContext& ctx) {
    uint32_t id = 0;
    while (id < kEntityCount && read8(ctx, record_of(ctx, id) + entity::kStrength) != 0) ++id;
    return id;
}

// The first enterable neighbour of (x, y) in direction order; false when none is.
bool free_neighbour(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t& nx, uint32_t& ny) {
    GuestLocals out(ctx, 8);
    for (uint32_t d = 0; d < kAllDirections; ++d) {
        if (call_cdecl_at(ctx, kMapStep, here, {d, x, y, out.at, out.at + 4, kDiagonal}) == 0) continue;
        uint32_t cx = read32(ctx, out.at) & 0xff, cy = read32(ctx, out.at + 4) & 0xff;
        if (call_cdecl_at(ctx, kCellEnterable, here, {cx, cy, kNoEntity}) == 0) continue;
        nx = cx;
        ny = cy;
        return true;
    }
    return false;
}

// The fresh record in its stores' order; entity_reset_stats fills the values derived from type, items and
// experience before the creation's own starting values go in.
void build_record(CpuContext& ctx, uint32_t here, uint32_t e, uint32_t side, uint32_t type, uint32_t name,
                  uint32_t level, uint32_t rank77) {
    write8(ctx, e + entity::kType, static_cast<uint8_t>(type));
    uint32_t type_record = entity_type_record(ctx, e);
    // A name longer than the field is cut to its 20 characters.
    uint32_t source = same_text(ctx, name, kEmptyString) ? type_record + entity_type::kName : name;
    copy_text_cut(ctx, e + entity::kName, source, entity::kNameSize);
    write8(ctx, e + entity::kSide, static_cast<uint8_t>(side));
    uint8_t experience = static_cast<uint8_t>(kExperiencePerLevel * (level & 0xff));
    write8(ctx, e + entity::kExperience, experience);
    write8(ctx, e + kExperienceB, experience);
    fill_bytes(ctx, e + entity::kSupplies, 6, 0);
    write8(ctx, e + kField56, 0);
    write8(ctx, e + entity::kCountdown62, 0);
    write8(ctx, e + entity::kCountdown64, 0);
    uint8_t def67_index = read8(ctx, type_record + entity_type::kDefaultDef67);
    write8(ctx, e + entity::kDef67Index, def67_index);
    write8(ctx, e + entity::kChangeProgress, read8(ctx, def67_record(def67_index) + def67::kValue57));
    fill_bytes(ctx, e + entity::kItemFlags, kDef42Count, 0);
    write8(ctx, e + entity::kRank77, static_cast<uint8_t>(rank77));
    call_cdecl_at(ctx, kEntityResetStats, here, {e});
    write8(ctx, e + entity::kPoints, 0);
    write8(ctx, e + entity::kBehaviour, 0);
    write8(ctx, e + entity::kBehaviourSaved, 0);
    write8(ctx, e + entity::kState, 0);
    write8(ctx, e + kDirection, 0);
    write8(ctx, e + kScore, 0);
    if ((side & 0xff) == kNeutralSide) {
        uint8_t voice = kVoiceSetOfType;
        if ((type & 0xff) != kVoiceSetType) {
            call_cdecl_at(ctx, kRandomInt, here, {1, 6});
            voice = static_cast<uint8_t>(crt_ftol(ctx, here));
        }
        write8(ctx, e + kVoiceSet, voice);
    }
    write8(ctx, e + kCreated90, kCreatedMark90);
}

}  // namespace

// int __cdecl cell_enterable(u8 x, u8 y, u16 id): on the map, free or held by id, of a terrain an entity may
// enter and of no closed class.
GUEST_FUNCTION(0x479c60, cell_enterable) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff, id = arg(ctx, 2) & 0xffff;
    if (x >= call_cdecl_at(ctx, kMapWidth, here, {}) || y >= call_cdecl_at(ctx, kMapHeight, here, {}))
        return return_cdecl(ctx, 0);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 3795);
        return return_cdecl(ctx, 0);
    }
    uint32_t other = read16(ctx, c + kCellEntityId);
    if (other != kNoEntity && other != id) return return_cdecl(ctx, 0);
    if ((call_cdecl_at(ctx, kCellTerrainB, here, {c}) & 0xff) == kImpassable) return return_cdecl(ctx, 0);
    uint8_t cell_class = read8(ctx, c + kCellClass);
    return_cdecl(ctx, cell_class == kClosedClassA || cell_class == kClosedClassB ? 0 : 1);
}

// int __cdecl entity_insert(EntityRecord* source, MapCell* cell, int index): the source, given its index and
// cell, copied into record index (-1: the first free one) and placed on the cell; every entity's 3D object is
// made anew. Answers the index; -1 when no record is free or a large entity does not fit; 0 when the cell is
// taken or a later step failed. An index past the table is refused as a full table.
GUEST_FUNCTION(0x477830, entity_insert) {
    uint32_t source = arg(ctx, 0), c = arg(ctx, 1);
    int32_t index = arg_i32(ctx, 2);
    if (read16(ctx, c + kCellEntityId) != kNoEntity) return return_cdecl(ctx, 0);
    uint32_t cx = read8(ctx, c + kCellX), cy = read8(ctx, c + kCellY);
    if (read8(ctx, entity_type_record(ctx, source) + kTypeSize) == kLargeSize &&
        call_cdecl_at(ctx, kEntityRuleJ, here, {cx, cy, kNoEntity}) == 0) {
        entity_report(ctx, here, 238);
        return return_cdecl(ctx, kNoRecord);
    }
    uint32_t id = 0;
    if (index < 0) {
        id = first_free_record(ctx);
        if (id == kEntityCount) return return_cdecl(ctx, kNoRecord);
    } else {
        id = static_cast<uint32_t>(index);
        if (id >= kEntityCount) return return_cdecl(ctx, kNoRecord);
    }
    write8(ctx, source + kIndex, static_cast<uint8_t>(id));
    write8(ctx, source + entity::kX, static_cast<uint8_t>(cx));
    write8(ctx, source + entity::kY, static_cast<uint8_t>(cy));
    write8(ctx, source + kTurnStartX, static_cast<uint8_t>(cx));
    write8(ctx, source + kTurnStartY, static_cast<uint8_t>(cy));
    write8(ctx, source + entity::kAnimSlot, 0);
    if (call_cdecl_at(ctx, kTableFClear, here, {}) == 0) {
        entity_report(ctx, here, 314);
        return return_cdecl(ctx, 0);
    }
    copy_bytes(ctx, record_of(ctx, id), source, kEntitySize);
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, id, c}) == 0) {
        entity_report(ctx, here, 330);
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kWorldRebuildEntityObjects, here, {});
    return_cdecl(ctx, id);
}

// int __cdecl entity_create_on_cell(int side, int type, const char* name, int level, int rank77, int x, int y,
// int find_free, int* out_index): a fresh entity on (x, y), or with find_free on its first enterable neighbour,
// turned toward the nearest seen enemy, else the nearest enemy. An insertion that answers 0 is record 0 made
// only when the cell was free before and holds record 0 after it; otherwise (a cell already taken, by any
// entity, or a failed step) the routine answers 0 and turns nobody.
GUEST_FUNCTION(0x479cf0, entity_create_on_cell) {
    uint32_t side = arg(ctx, 0), type = arg(ctx, 1), name = arg(ctx, 2), level = arg(ctx, 3), rank77 = arg(ctx, 4);
    uint32_t x = arg(ctx, 5) & 0xff, y = arg(ctx, 6) & 0xff, find_free = arg(ctx, 7), out_index = arg(ctx, 8);
    if (find_free != 0 && call_cdecl_at(ctx, kCellEnterable, here, {x, y, kNoEntity}) == 0) {
        uint32_t nx = 0, ny = 0;
        if (!free_neighbour(ctx, here, x, y, nx, ny)) return return_cdecl(ctx, 0);
        x = nx;
        y = ny;
    }
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 3934);
        return return_cdecl(ctx, 0);
    }
    GuestLocals scratch(ctx, kEntitySize);
    fill_bytes(ctx, scratch.at, kEntitySize, 0);
    build_record(ctx, here, scratch.at, side, type, name, level, rank77);
    bool was_taken = read16(ctx, c + kCellEntityId) != kNoEntity;
    uint32_t id = call_cdecl_at(ctx, kEntityInsert, here, {scratch.at, c, kNoIndex});
    write32(ctx, out_index, id);
    if (id == kNoRecord) return return_cdecl(ctx, 0);
    if (id == 0 && (was_taken || read16(ctx, c + kCellEntityId) != 0)) return return_cdecl(ctx, 0);
    uint32_t ex = read8(ctx, scratch.at + entity::kX), ey = read8(ctx, scratch.at + entity::kY);
    uint32_t d = call_cdecl_at(ctx, kEntityDirectionToNearest, here, {ex, ey, kSeenEnemies}) & 0xff;
    if (d == kNoDirection) d = call_cdecl_at(ctx, kEntityDirectionToNearest, here, {ex, ey, kAnyEnemies}) & 0xff;
    if (d == kNoDirection) return return_cdecl(ctx, 1);
    call_cdecl_at(ctx, kEntityTurnToDirection, here, {ex, ey, d, kTurnFourthArg});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
