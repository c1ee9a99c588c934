// How the side whose turn is shown sees each entity: seen, a marker or hidden. The state is kept in the entity
// and in the activity byte of its 3D object; a viewer's sight pass raises the states of what it sees or
// detects, and the side's refresh starts every state afresh and runs the sight pass of each of its entities.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kTableAGet = 0x404bd0, kEntityById = 0x477ae0, kGroupRestoreValues = 0x47a810,
                   kTypeValue160 = 0x47ad70, kMapCellAt = 0x42f730, kMapWidth = 0x42f670, kMapHeight = 0x42f680,
                   kRulesSideEvaluate = 0x46c460, kIntDistance = 0x44ae10, kProgressCheckC = 0x43b1f0,
                   kSetVisibility = 0x479370, kCellHoldsMarker = 0x479410, kSightFromCell = 0x4794b0;
// The progress record's game-kind byte.
constexpr uint32_t kGameKind = 0x509ee8;
constexpr uint32_t kTableAActivity = 64;
constexpr uint32_t kCellGround = 1, kCellEntityId = 7, kCellX = 9, kCellY = 10;
constexpr uint32_t kTypeKind121 = 121, kUnseenKind = 2;
// Types that every side sees; the last one only in a refresh.
constexpr uint8_t kAlwaysSeenA = 61, kAlwaysSeenB = 62, kSeenInRefresh = 63;
constexpr uint32_t kDetectorItem = 0, kSensorItem = 1;
constexpr int32_t kOutOfSight = 255, kDetectorRange = 6, kSensorRange = 8;
enum : uint32_t { kSeen = 0, kMarker = 1, kHidden = 3 };

uint32_t record_of(const CpuContext& ctx, uint32_t id) { return read32(ctx, kEntityTablePtr) + kEntitySize * id; }
bool in_use(const CpuContext& ctx, uint32_t record) { return read8(ctx, record + entity::kStrength) != 0; }
uint8_t type_byte(const CpuContext& ctx, uint32_t record, uint32_t offset) {
    return read8(ctx, entity_type_record(ctx, record) + offset);
}

// Sets a state from inside a pass: a refusal is reported with the pass's own line.
bool set_visibility(CpuContext& ctx, uint32_t here, uint32_t record, uint32_t state, uint32_t line) {
    if (call_cdecl_at(ctx, kSetVisibility, here, {record, state}) != 0) return true;
    entity_report(ctx, here, line);
    return false;
}

// The eye or target height of an entity standing on a cell: the ground plus the type's height.
uint32_t point_height(CpuContext& ctx, uint32_t here, uint32_t cell, uint32_t record) {
    return read32(ctx, cell + kCellGround) + call_cdecl_at(ctx, kTypeValue160, here, {record});
}

}  // namespace

// int __cdecl entity_set_visibility(EntityRecord* e, int state): 0 seen, 1 marker, 3 hidden; any other state
// changes nothing.
GUEST_FUNCTION(0x479370, entity_set_visibility) {
    uint32_t e = arg(ctx, 0), state = arg(ctx, 1);
    if (!in_use(ctx, e)) {
        entity_report(ctx, here, 2895);
        return return_cdecl(ctx, 0);
    }
    uint32_t object = call_cdecl_at(ctx, kTableAGet, here, {read8(ctx, e + entity::kObjectId)});
    if (object == 0 || read8(ctx, object + kTableAActivity) == 0) {
        entity_report(ctx, here, 2911);
        return return_cdecl(ctx, 0);
    }
    uint8_t activity = 0;
    switch (state) {
        case kSeen: activity = 1; break;
        case kMarker: activity = 3; break;
        case kHidden: activity = 2; break;
        default: return return_cdecl(ctx, 1);
    }
    write8(ctx, object + kTableAActivity, activity);
    write8(ctx, e + entity::kVisibility, static_cast<uint8_t>(state));
    return_cdecl(ctx, 1);
}

// int __cdecl cell_holds_marker_entity(u8 x, u8 y)
GUEST_FUNCTION(0x479410, cell_holds_marker_entity) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff;
    if (x >= call_cdecl_at(ctx, kMapWidth, here, {}) || y >= call_cdecl_at(ctx, kMapHeight, here, {}))
        return return_cdecl(ctx, 0);
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) {
        entity_report(ctx, here, 2990);
        return return_cdecl(ctx, 0);
    }
    uint32_t id = read16(ctx, cell + kCellEntityId);
    if (id == kNoEntity) return return_cdecl(ctx, 0);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) {
        entity_report(ctx, here, 3012);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read8(ctx, e + entity::kVisibility) == kMarker ? 1 : 0);
}

// int __cdecl entity_sight_from_cell(EntityRecord* viewer, u8 x, u8 y, int* spotted): what the viewer sees
// from cell (x, y) becomes seen, what its items detect a marker; then every hidden neutral entity with no
// marker beside it becomes one. A cell off the map is refused like a failed sight test.
GUEST_FUNCTION(0x4794b0, entity_sight_from_cell) {
    uint32_t viewer = arg(ctx, 0), x = arg(ctx, 1) & 0xff, y = arg(ctx, 2) & 0xff, spotted = arg(ctx, 3);
    if (viewer == 0) {
        entity_report(ctx, here, 3062);
        return return_cdecl(ctx, 0);
    }
    if (!in_use(ctx, viewer)) {
        entity_report(ctx, here, 3068);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, spotted, 0);
    bool detector = holds_item(ctx, viewer, kDetectorItem), sensor = holds_item(ctx, viewer, kSensorItem);
    uint32_t level = sensor ? 2 : detector ? 1 : 0;
    uint8_t viewer_side = read8(ctx, viewer + entity::kSide);

    // Pass A: every entity of another side.
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t c = record_of(ctx, id);
        if (!in_use(ctx, c)) continue;
        uint8_t type = read8(ctx, c + entity::kType);
        if (type == kAlwaysSeenA || type == kAlwaysSeenB) {
            set_visibility(ctx, here, c, kSeen, 3143);
            continue;
        }
        if (read8(ctx, c + entity::kSide) == viewer_side || type_byte(ctx, c, kTypeKind121) == kUnseenKind) continue;
        uint8_t cx = read8(ctx, c + entity::kX), cy = read8(ctx, c + entity::kY);
        uint32_t from = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        uint32_t to = call_cdecl_at(ctx, kMapCellAt, here, {cx, cy});
        if (from == 0 || to == 0) {
            entity_report(ctx, here, 3178);
            return return_cdecl(ctx, 0);
        }
        uint32_t from_z = point_height(ctx, here, from, viewer), to_z = point_height(ctx, here, to, c);
        GuestLocals locals(ctx, 4);
        uint32_t sight_word = locals.at;
        uint32_t ok = call_cdecl_at(ctx, kRulesSideEvaluate, here,
                                    {read8(ctx, from + kCellX), read8(ctx, from + kCellY), from_z,
                                     read8(ctx, to + kCellX), read8(ctx, to + kCellY), to_z, 1, sight_word});
        if (ok == 0) {
            entity_report(ctx, here, 3178);
            return return_cdecl(ctx, 0);
        }
        int32_t sight = read_i32(ctx, sight_word);
        if (sight < kOutOfSight) {
            write32(ctx, spotted, 1);
            set_visibility(ctx, here, c, kSeen, 3200);
            uint8_t behaviour = read8(ctx, c + entity::kBehaviour);
            if (read8(ctx, c + entity::kSide) == kNeutralSide && (behaviour == 8 || behaviour == 5 || behaviour == 6))
                call_cdecl_at(ctx, kGroupRestoreValues, here, {read8(ctx, c + entity::kGroup)});
            continue;
        }
        int32_t d = static_cast<int32_t>(call_cdecl_at(ctx, kIntDistance, here, {x, y, cx, cy}));
        if (read8(ctx, c + entity::kVisibility) == kSeen) continue;  // once seen, it stays seen
        if (!((detector && d < kDetectorRange) || (sensor && d < kSensorRange))) continue;
        if (level == 1) {
            set_visibility(ctx, here, c, kMarker, 3275);
        } else if (level == 2 && d < kDetectorRange) {
            set_visibility(ctx, here, c, kSeen, 3296);
        } else if (level == 2) {
            set_visibility(ctx, here, c, kMarker, 3309);
        }
    }

    // Pass B: hidden neutral entities with no marker beside them become markers, in id order.
    static constexpr int kAround[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t c = record_of(ctx, id);
        if (!in_use(ctx, c) || read8(ctx, c + entity::kSide) != kNeutralSide ||
            read8(ctx, c + entity::kVisibility) != kHidden)
            continue;
        uint8_t cx = read8(ctx, c + entity::kX), cy = read8(ctx, c + entity::kY);
        bool marker_beside = false;
        for (const auto& step : kAround) {
            uint8_t nx = static_cast<uint8_t>(cx + step[0]), ny = static_cast<uint8_t>(cy + step[1]);
            if (call_cdecl_at(ctx, kCellHoldsMarker, here, {nx, ny}) != 0) {
                marker_beside = true;
                break;
            }
        }
        if (!marker_beside) set_visibility(ctx, here, c, kMarker, 3417);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl side_visibility_refresh(int side): every state afresh for the side's point of view.
GUEST_FUNCTION(0x4798c0, side_visibility_refresh) {
    uint32_t side = arg(ctx, 0);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t e = record_of(ctx, id);
        if (!in_use(ctx, e)) continue;
        uint8_t own = read8(ctx, e + entity::kSide), type = read8(ctx, e + entity::kType);
        bool always = own == side || type_byte(ctx, e, kTypeKind121) == kUnseenKind || type == kAlwaysSeenA ||
                      type == kAlwaysSeenB || type == kSeenInRefresh;
        if (call_cdecl_at(ctx, kSetVisibility, here, {e, always ? kSeen : kHidden}) == 0) {
            entity_report(ctx, here, always ? 3503 : 3489);
            return return_cdecl(ctx, 0);
        }
        if (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && own < kSideCount &&
            !set_visibility(ctx, here, e, kSeen, 3518))
            return return_cdecl(ctx, 0);
        if (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && own == kNeutralSide && read8(ctx, kGameKind) != 2 &&
            !set_visibility(ctx, here, e, kHidden, 3531))
            return return_cdecl(ctx, 0);
    }
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t e = record_of(ctx, id);
        if (!in_use(ctx, e)) continue;
        uint8_t own = read8(ctx, e + entity::kSide);
        bool viewer = own == side || (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && own < kSideCount);
        if (!viewer) continue;
        GuestLocals locals(ctx, 4);
        if (call_cdecl_at(ctx, kSightFromCell, here, {e, read8(ctx, e + entity::kX), read8(ctx, e + entity::kY),
                                                      locals.at}) == 0) {
            entity_report(ctx, here, 3579);
            return return_cdecl(ctx, 0);
        }
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
