// Questions about the entity table that change nothing: counts and searches by side, the nearest entity of a
// side, counts inside a rectangle of cells, the group tests and values, and the copy of every entity's
// visibility byte that two screens keep.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kEntityById = 0x477ae0, kEntityMaxPoints = 0x475160, kIntDistance = 0x44ae10,
                   kMapCellAt = 0x42f730;
constexpr uint32_t kCellEntityId = 7;
// One byte per entity id: the visibility bytes as entity_save_byte79 found them.
constexpr uint32_t kByte79Copy = 0x51f1d8;
constexpr uint32_t kAnySide = 0xFFFFFFFFu;
constexpr int32_t kFarDistance = 9999;

uint32_t record_of(const CpuContext& ctx, uint32_t id) { return read32(ctx, kEntityTablePtr) + kEntitySize * id; }
bool in_use(const CpuContext& ctx, uint32_t record) { return read8(ctx, record + entity::kStrength) != 0; }
// Sides and groups compared zero-extended against the whole 32-bit argument: -1 matches no record.
bool side_is(const CpuContext& ctx, uint32_t record, uint32_t side) {
    return read8(ctx, record + entity::kSide) == side;
}
bool group_byte_is(const CpuContext& ctx, uint32_t record, uint32_t group) {
    return read8(ctx, record + entity::kGroup) == (group & 0xff);
}
bool has_points(const CpuContext& ctx, uint32_t record) { return read8(ctx, record + entity::kPoints) != 0; }

template <typename Test>
uint32_t count_if(const CpuContext& ctx, Test test) {
    uint32_t count = 0;
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t record = record_of(ctx, id);
        if (in_use(ctx, record) && test(record)) ++count;
    }
    return count;
}

template <typename Test>
uint32_t first_if(const CpuContext& ctx, Test test) {
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t record = record_of(ctx, id);
        if (in_use(ctx, record) && test(record)) return id;
    }
    return kNoEntity;
}

// The cyclic search after id: ids id+1..199, then 0..id-1; id itself is not tested. An id past the table
// (other than the none id, which callers catch) finds its wrap part bounded by the table's last record.
template <typename Test>
uint32_t next_if(const CpuContext& ctx, uint32_t id, Test test) {
    for (uint32_t k = id + 1; k < kEntityCount; ++k) {
        uint32_t record = record_of(ctx, k);
        if (in_use(ctx, record) && test(record)) return k;
    }
    if (static_cast<int32_t>(id) > 0) {
        uint32_t end = id < kEntityCount ? id : kEntityCount;
        for (uint32_t k = 0; k < end; ++k) {
            uint32_t record = record_of(ctx, k);
            if (in_use(ctx, record) && test(record)) return k;
        }
    }
    return kNoEntity;
}

bool in_rect(const CpuContext& ctx, uint32_t record, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t x = read8(ctx, record + entity::kX), y = read8(ctx, record + entity::kY);
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

}  // namespace

// int __cdecl entity_count_of_side(int side)
GUEST_FUNCTION(0x477bf0, entity_count_of_side) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) { return side_is(ctx, r, side); }));
}

// int __cdecl entity_first_of_side(int side)
GUEST_FUNCTION(0x477c20, entity_first_of_side) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, first_if(ctx, [&](uint32_t r) { return side_is(ctx, r, side); }));
}

// int __cdecl entity_next_of_side(int side, int id): never id itself.
GUEST_FUNCTION(0x477c60, entity_next_of_side) {
    uint32_t side = arg(ctx, 0), id = arg(ctx, 1);
    if (id == kNoEntity) return return_cdecl(ctx, kNoEntity);
    return_cdecl(ctx, next_if(ctx, id, [&](uint32_t r) { return side_is(ctx, r, side); }));
}

// int __cdecl entity_first_of_side_with_points(int side): else the side's first entity at all.
GUEST_FUNCTION(0x477ce0, entity_first_of_side_with_points) {
    uint32_t side = arg(ctx, 0);
    uint32_t found = first_if(ctx, [&](uint32_t r) { return side_is(ctx, r, side) && has_points(ctx, r); });
    if (found == kNoEntity) found = first_if(ctx, [&](uint32_t r) { return side_is(ctx, r, side); });
    return_cdecl(ctx, found);
}

// int __cdecl entity_next_of_side_with_points(int side, int id): else id itself while it is in use.
GUEST_FUNCTION(0x477d40, entity_next_of_side_with_points) {
    uint32_t side = arg(ctx, 0), id = arg(ctx, 1);
    if (id == kNoEntity) return return_cdecl(ctx, kNoEntity);
    uint32_t found = next_if(ctx, id, [&](uint32_t r) { return side_is(ctx, r, side) && has_points(ctx, r); });
    if (found == kNoEntity && id < kEntityCount && in_use(ctx, record_of(ctx, id))) found = id;
    return_cdecl(ctx, found);
}

// int __cdecl entity_first_not_of_side_flag79_clear(int side)
GUEST_FUNCTION(0x477df0, entity_first_not_of_side_flag79_clear) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, first_if(ctx, [&](uint32_t r) {
                     return !side_is(ctx, r, side) && read8(ctx, r + entity::kVisibility) == 0;
                 }));
}

// int __cdecl entity_next_not_of_side_flag79_clear(int side, int id)
GUEST_FUNCTION(0x477e30, entity_next_not_of_side_flag79_clear) {
    uint32_t side = arg(ctx, 0), id = arg(ctx, 1);
    if (id == kNoEntity) return return_cdecl(ctx, kNoEntity);
    return_cdecl(ctx, next_if(ctx, id, [&](uint32_t r) {
                     return !side_is(ctx, r, side) && read8(ctx, r + entity::kVisibility) == 0;
                 }));
}

// int __cdecl entity_nearest_of_side_with_points(int side, int id): the nearest other entity of the side with
// points left (the lower id on a tie), else id; 0 when id names no entity.
GUEST_FUNCTION(0x477ec0, entity_nearest_of_side_with_points) {
    uint32_t side = arg(ctx, 0), id = arg(ctx, 1);
    if (id == kNoEntity) return return_cdecl(ctx, kNoEntity);
    uint32_t self = call_cdecl_at(ctx, kEntityById, here, {id});
    if (self == 0) {
        entity_report(ctx, here, 924);
        return return_cdecl(ctx, 0);
    }
    uint32_t x0 = read8(ctx, self + entity::kX), y0 = read8(ctx, self + entity::kY);
    uint32_t best = kNoEntity;
    int32_t best_distance = kFarDistance;
    for (uint32_t k = 0; k < kEntityCount; ++k) {
        uint32_t r = record_of(ctx, k);
        if (!in_use(ctx, r) || !side_is(ctx, r, side) || !has_points(ctx, r) || k == id) continue;
        int32_t d = static_cast<int32_t>(call_cdecl_at(
            ctx, kIntDistance, here, {read8(ctx, r + entity::kX), read8(ctx, r + entity::kY), x0, y0}));
        if (d < best_distance) {
            best_distance = d;
            best = k;
        }
    }
    return_cdecl(ctx, best != kNoEntity ? best : id);
}

// int __cdecl entity_count_of_side_not_full_points(int side)
GUEST_FUNCTION(0x477fb0, entity_count_of_side_not_full_points) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) {
                     if (!side_is(ctx, r, side)) return false;
                     uint8_t full = static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxPoints, here, {r}));
                     return read8(ctx, r + entity::kPoints) != full;
                 }));
}

// int __cdecl entity_count_of_side_with_points(int side)
GUEST_FUNCTION(0x478180, entity_count_of_side_with_points) {
    uint32_t side = arg(ctx, 0);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) { return side_is(ctx, r, side) && has_points(ctx, r); }));
}

// int __cdecl entity_count_in_rect(int side, int x0, int y0, int x1, int y1): side -1 counts every side.
GUEST_FUNCTION(0x478000, entity_count_in_rect) {
    uint32_t side = arg(ctx, 0);
    int32_t x0 = arg_i32(ctx, 1), y0 = arg_i32(ctx, 2), x1 = arg_i32(ctx, 3), y1 = arg_i32(ctx, 4);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) {
                     return (side == kAnySide || side_is(ctx, r, side)) && in_rect(ctx, r, x0, y0, x1, y1);
                 }));
}

// int __cdecl entity_count_in_rect_by_field78(int group, int x0, int y0, int x1, int y1): the whole group
// argument is compared.
GUEST_FUNCTION(0x4780a0, entity_count_in_rect_by_field78) {
    uint32_t group = arg(ctx, 0);
    int32_t x0 = arg_i32(ctx, 1), y0 = arg_i32(ctx, 2), x1 = arg_i32(ctx, 3), y1 = arg_i32(ctx, 4);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) {
                     return read8(ctx, r + entity::kGroup) == group && in_rect(ctx, r, x0, y0, x1, y1);
                 }));
}

// int __cdecl map_cell_entity_field78_equals(int group, int x, int y)
GUEST_FUNCTION(0x478110, map_cell_entity_field78_equals) {
    uint32_t group = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2);
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) {
        entity_report(ctx, here, 1162);
        return return_cdecl(ctx, 0);
    }
    uint32_t id = read16(ctx, cell + kCellEntityId);
    if (id == kNoEntity) return return_cdecl(ctx, 0);
    uint32_t record = call_cdecl_at(ctx, kEntityById, here, {id});
    if (record == 0 || !in_use(ctx, record)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, group_byte_is(ctx, record, group) ? 1 : 0);
}

// int __cdecl entity_count_by_field78(int group): the low byte of group counts.
GUEST_FUNCTION(0x47a890, entity_count_by_field78) {
    uint32_t group = arg(ctx, 0);
    return_cdecl(ctx, count_if(ctx, [&](uint32_t r) { return group_byte_is(ctx, r, group); }));
}

// void __cdecl entity_set_fields_by_field78(int group, int a, int b, int c, int d): the game stores d in both
// +72 and +74 and never reads b.
GUEST_FUNCTION(0x47a850, entity_set_fields_by_field78) {
    uint32_t group = arg(ctx, 0);
    uint8_t a = static_cast<uint8_t>(arg(ctx, 1)), c = static_cast<uint8_t>(arg(ctx, 3)),
            d = static_cast<uint8_t>(arg(ctx, 4));
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t r = record_of(ctx, id);
        if (!in_use(ctx, r) || !group_byte_is(ctx, r, group)) continue;
        write8(ctx, r + entity::kBehaviour, a);
        write8(ctx, r + entity::kBehaviourArg, d);
        write8(ctx, r + entity::kBehaviourSaved, c);
        write8(ctx, r + entity::kBehaviourArgSaved, d);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl entity_group_restore_values(int group)
GUEST_FUNCTION(0x47a810, entity_group_restore_values) {
    uint32_t group = arg(ctx, 0);
    for (uint32_t id = 0; id < kEntityCount; ++id) {
        uint32_t r = record_of(ctx, id);
        if (!in_use(ctx, r) || !group_byte_is(ctx, r, group)) continue;
        write8(ctx, r + entity::kBehaviour, read8(ctx, r + entity::kBehaviourSaved));
        write8(ctx, r + entity::kBehaviourArg, read8(ctx, r + entity::kBehaviourArgSaved));
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl entity_save_byte79(void): every record, in use or not.
GUEST_FUNCTION(0x479aa0, entity_save_byte79) {
    for (uint32_t id = 0; id < kEntityCount; ++id)
        write8(ctx, kByte79Copy + id, read8(ctx, record_of(ctx, id) + entity::kVisibility));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl entity_restore_byte79(void)
GUEST_FUNCTION(0x479ac0, entity_restore_byte79) {
    for (uint32_t id = 0; id < kEntityCount; ++id)
        write8(ctx, record_of(ctx, id) + entity::kVisibility, read8(ctx, kByte79Copy + id));
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
