// Questions the rules and the unit orders ask of the map before an entity is placed, moves or acts: whether a
// large entity fits, which neighbour is of class 2, what lies ahead of an entity, whether it may advance or
// use a cell, whether a strength restore has a use, and whether a Def67 index is in the game's set.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kMapStep = 0x4308c0, kCellTerrainA = 0x42f6d0, kEntityById = 0x477ae0,
                   kEntityMaxStrength = 0x475240, kEntityFlag48Test = 0x4753c0, kByteSwitchA = 0x46a930,
                   kByteSwitchB = 0x46a9a0, kProgressCheckC = 0x43b1f0;
constexpr uint32_t kCellGround = 1, kCellEntityId = 7, kCellObjectKind = 11, kCellTerrain = 13, kCellClass = 16;
constexpr uint32_t kDirection = 70, kItem9 = 9, kItem17 = 17;
constexpr uint32_t kAllDirections = 8, kDiagonal = 1;
constexpr uint32_t kNoKind = 0xFFFFFFFFu;

// The game's Def67 index set: a byte per index 8..46 at kDef67SetIndex picks an entry of the jump table at
// kDef67SetTable, whose entries lead to the block answering 1 or the block answering 0. Both tables are the
// game's data; the index bytes are taken to address the five entries in front of the byte table, and an entry
// leading anywhere else answers 0.
constexpr uint32_t kDef67SetFirst = 8, kDef67SetSize = 39, kDef67SetIndex = 0x47b638, kDef67SetTable = 0x47b624,
                   kDef67SetEntries = (kDef67SetIndex - kDef67SetTable) / 4, kInSetBlock = 0x47b61b;

int32_t ground(const CpuContext& ctx, uint32_t cell) { return read_i32(ctx, cell + kCellGround); }
uint32_t entity_on(const CpuContext& ctx, uint32_t cell) { return read16(ctx, cell + kCellEntityId); }

// One step of map_step_in_direction with the diagonal flag set: the neighbour's cell coordinates, or false
// when it lies off the map.
bool step(CpuContext& ctx, uint32_t here, uint32_t direction, uint32_t x, uint32_t y, uint32_t& nx, uint32_t& ny) {
    GuestLocals out(ctx, 8);
    uint32_t ok = call_cdecl_at(ctx, kMapStep, here, {direction, x, y, out.at, out.at + 4, kDiagonal});
    nx = read32(ctx, out.at);
    ny = read32(ctx, out.at + 4);
    return ok != 0;
}

}  // namespace

// int __cdecl entity_rule_j(int x, int y, u16 id): the eight cells around (x, y) are free (or held by id), of
// terrain 0 or 1, level with the centre and not of class 1. A centre off the map does not fit.
GUEST_FUNCTION(0x47a410, entity_rule_j) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), id = arg(ctx, 2) & 0xffff;
    uint32_t centre = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (centre == 0) return return_cdecl(ctx, 0);
    for (uint32_t d = 0; d < kAllDirections; ++d) {
        uint32_t nx = 0, ny = 0;
        if (!step(ctx, here, d, x, y, nx, ny)) return return_cdecl(ctx, 0);
        uint32_t n = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
        uint32_t other = entity_on(ctx, n);
        if (other != kNoEntity && other != id) return return_cdecl(ctx, 0);
        if (read8(ctx, n + kCellTerrain) > 1) return return_cdecl(ctx, 0);
        if (ground(ctx, n) != ground(ctx, centre)) return return_cdecl(ctx, 0);
        if (read8(ctx, n + kCellClass) == 1) return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl map_neighbour_kind16_is_2(int x, int y, u8* out_x, u8* out_y): the first in direction order.
GUEST_FUNCTION(0x47a4b0, map_neighbour_kind16_is_2) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), out_x = arg(ctx, 2), out_y = arg(ctx, 3);
    call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    for (uint32_t d = 0; d < kAllDirections; ++d) {
        uint32_t nx = 0, ny = 0;
        if (!step(ctx, here, d, x, y, nx, ny)) continue;
        if (read8(ctx, call_cdecl_at(ctx, kMapCellAt, here, {nx, ny}) + kCellClass) != 2) continue;
        write8(ctx, out_x, static_cast<uint8_t>(nx));
        write8(ctx, out_y, static_cast<uint8_t>(ny));
        return return_cdecl(ctx, 1);
    }
    return_cdecl(ctx, 0);
}

// int __cdecl entity_cell_ahead_kind(u16 id, int* out_x, int* out_y): the object kind of the free cell the
// entity faces when it may use it (10..31, 34..49, and 33 with item 17), else -1. An id with no entity in use
// answers -1 as well.
GUEST_FUNCTION(0x47a530, entity_cell_ahead_kind) {
    uint32_t id = arg(ctx, 0) & 0xffff, out_x = arg(ctx, 1), out_y = arg(ctx, 2);
    if (id == kNoEntity) return return_cdecl(ctx, kNoKind);
    write32(ctx, out_x, kNoKind);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) return return_cdecl(ctx, kNoKind);
    uint32_t nx = 0, ny = 0;
    if (!step(ctx, here, read8(ctx, e + kDirection), read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), nx,
              ny))
        return return_cdecl(ctx, kNoKind);
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
    if (cell == 0 || entity_on(ctx, cell) != kNoEntity) return return_cdecl(ctx, kNoKind);
    uint32_t kind = read8(ctx, cell + kCellObjectKind);
    if (kind < 10 || kind >= 50 || kind == 32 || (kind == 33 && !holds_item(ctx, e, kItem17)))
        return return_cdecl(ctx, kNoKind);
    write32(ctx, out_x, nx);
    write32(ctx, out_y, ny);
    return_cdecl(ctx, kind);
}

// int __cdecl entity_advance_clear(int x, int y, u8 direction): an entity of types 30 and 32..35 may advance
// when the cell ahead (and for a diagonal the two beside it) is passable, no higher and free.
GUEST_FUNCTION(0x47b250, entity_advance_clear) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), d = arg(ctx, 2) & 0xff;
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 6018);
        return return_cdecl(ctx, 0);
    }
    if (entity_on(ctx, c) == kNoEntity) return return_cdecl(ctx, 0);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {entity_on(ctx, c)});
    if (e == 0) {
        entity_report(ctx, here, 6041);
        return return_cdecl(ctx, 0);
    }
    uint8_t type = read8(ctx, e + entity::kType);
    if (type != 30 && (type < 32 || type > 35)) return return_cdecl(ctx, 0);
    uint32_t directions[3] = {d, call_cdecl_at(ctx, kByteSwitchA, here, {d}),
                              call_cdecl_at(ctx, kByteSwitchB, here, {d})};
    uint32_t cells[3][2] = {};
    bool reached[3];
    for (int k = 0; k < 3; ++k)
        reached[k] = step(ctx, here, directions[k], x & 0xff, y & 0xff, cells[k][0], cells[k][1]);
    if (d < 4) reached[1] = reached[2] = false;  // a straight step looks at one cell only
    for (int k = 0; k < 3; ++k) {
        if (!reached[k]) continue;
        uint32_t n = call_cdecl_at(ctx, kMapCellAt, here, {cells[k][0], cells[k][1]});
        if (n == 0) {
            entity_report(ctx, here, 6107);
            return return_cdecl(ctx, 0);
        }
        if (call_cdecl_at(ctx, kCellTerrainA, here, {n}) == 2 || ground(ctx, n) > ground(ctx, c) ||
            entity_on(ctx, n) != kNoEntity)
            return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl entity_cell_usable(EntityRecord* e, int x, int y): a free cell of object kind 70, for an entity
// with counter25 left and item 9.
GUEST_FUNCTION(0x47b410, entity_cell_usable) {
    uint32_t e = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2);
    if (read8(ctx, e + entity::kCounter25) == 0 || read8(ctx, e + entity::item(kItem9)) == 0)
        return return_cdecl(ctx, 0);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 6215);
        return return_cdecl(ctx, 0);
    }
    if (entity_on(ctx, c) != kNoEntity) return return_cdecl(ctx, 0);
    return_cdecl(ctx, read8(ctx, c + kCellObjectKind) == 70 ? 1 : 0);
}

// int __cdecl map_cell_kind16_is_2(EntityRecord* unused, int x, int y)
GUEST_FUNCTION(0x47b480, map_cell_kind16_is_2) {
    uint32_t x = arg(ctx, 1), y = arg(ctx, 2);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) {
        entity_report(ctx, here, 6272);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, read8(ctx, c + kCellClass) == 2 ? 1 : 0);
}

// int __cdecl entity_can_restore_strength(EntityRecord* e): an entity with the ability faces a damaged entity
// of its side (of any of the four sides while they play as one), or is damaged itself.
GUEST_FUNCTION(0x47b4c0, entity_can_restore_strength) {
    uint32_t e = arg(ctx, 0);
    if (call_cdecl_at(ctx, kEntityFlag48Test, here, {e}) == 0) return return_cdecl(ctx, 0);
    uint32_t nx = 0, ny = 0;
    if (step(ctx, here, read8(ctx, e + kDirection), read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), nx, ny)) {
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {nx, ny});
        if (c == 0) {
            entity_report(ctx, here, 6350);
            return return_cdecl(ctx, 0);
        }
        if (entity_on(ctx, c) != kNoEntity) {
            uint32_t o = call_cdecl_at(ctx, kEntityById, here, {entity_on(ctx, c)});
            if (o == 0) {
                entity_report(ctx, here, 6370);
                return return_cdecl(ctx, 0);
            }
            uint8_t side = read8(ctx, o + entity::kSide);
            bool ally = side == read8(ctx, e + entity::kSide) ||
                        (call_cdecl_at(ctx, kProgressCheckC, here, {}) != 0 && side < kSideCount);
            if (ally && read8(ctx, o + entity::kStrength) !=
                            static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {o})))
                return return_cdecl(ctx, 1);
        }
    }
    uint8_t full = static_cast<uint8_t>(call_cdecl_at(ctx, kEntityMaxStrength, here, {e}));
    return_cdecl(ctx, read8(ctx, e + entity::kStrength) < full ? 1 : 0);
}

// int __cdecl def67_index_in_set(int index)
GUEST_FUNCTION(0x47b600, def67_index_in_set) {
    uint32_t offset = arg(ctx, 0) - kDef67SetFirst;
    if (offset >= kDef67SetSize) return return_cdecl(ctx, 0);
    uint32_t entry = read8(ctx, kDef67SetIndex + offset);
    if (entry >= kDef67SetEntries) return return_cdecl(ctx, 0);
    return_cdecl(ctx, read32(ctx, kDef67SetTable + 4 * entry) == kInSetBlock ? 1 : 0);
}

}  // namespace sporewake
