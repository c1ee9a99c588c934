// The command primitives and conditions that test and change the map's contents: the entity on a cell and its
// side, the cells' bytes, the bytes of groups of entities, and the creation of entities.
//
// The creation of several entities with a settings word outside 0 to 2 creates none (after a report) and still
// runs the entity pass. A single creation that placed no entity changes no entity.
#include "cpu/registration.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kEntityById = 0x477ae0, kTableDGet = 0x404c40,
                   kEntitySetFieldsByField78 = 0x47a850, kEntityRuleC = 0x479cf0, kEntityRuleB = 0x4798c0,
                   kOptionsF0Get = 0x460450, kRandomIntB = 0x463870, kMapCellUpdateE = 0x42fcb0;
constexpr uint32_t kRandSlot = 0x5255fc;
constexpr uint32_t kEntityTablePtr = 0x5229c4, kEntityCount = 200, kEntitySize = 91;
constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kTypeClass = 121;
constexpr uint32_t kCurrentSide = 0x509e32;
constexpr uint32_t kCellHeight = 1, kCellObject = 5, kCellEntity = 7, kCellKind = 11, kCellTerrain = 13,
                   kCellByte19 = 19;
constexpr uint32_t kStrength = 22, kByte61 = 61, kSide = 69, kType = 76, kGroup = 78, kByte85 = 85;
constexpr uint32_t kObjectZ = 24;
constexpr uint32_t kNoId = 0xffff;
constexpr uint8_t kNoCreationKind = 71, kClassApart = 2, kClass3 = 3;
constexpr int32_t kAnySide = 254, kNoSide = 255, kHeightStep = 160;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t number_low8(const CpuContext& ctx, uint32_t k) { return low8(u(number(ctx, k))); }

// The map cell at (number c, number r), or 0 after a report.
uint32_t cell_at(CpuContext& ctx, uint32_t return_to, uint32_t c, uint32_t r) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, return_to, {number_low8(ctx, c), number_low8(ctx, r)});
    if (cell == 0) script_report(ctx, return_to, 0);
    return cell;
}

// The entity standing on the cell: 0 for none, reported when its id names no entity.
uint32_t entity_on(CpuContext& ctx, uint32_t return_to, uint32_t cell) {
    uint32_t id = read16(ctx, cell + kCellEntity);
    if (id == kNoId) return 0;
    uint32_t entity = call_cdecl_at(ctx, kEntityById, return_to, {id});
    if (entity == 0) script_report(ctx, return_to, id);
    return entity;
}

// The cell conditions: the entity on the cell (numbers 1, 2) has a type class the test takes, and its side
// passes side test number 0.
uint32_t cell_side(CpuContext& ctx, uint32_t return_to, bool class3) {
    uint32_t cell = cell_at(ctx, return_to, 1, 2);
    if (cell == 0) return 0;
    uint32_t entity = entity_on(ctx, return_to, cell);
    if (entity == 0) return 0;
    uint8_t type_class = read8(ctx, kEntityTypes + kEntityTypeSize * read8(ctx, entity + kType) + kTypeClass);
    if (class3 ? type_class != kClass3 : (type_class == kClassApart || type_class == kClass3)) return 0;
    int32_t test = number(ctx, 0);
    uint8_t side = read8(ctx, entity + kSide);
    if (test == kAnySide) return 1;
    if (test >= 0 && test <= 3) return side == test ? 1 : 0;
    if (test == kNoSide) return side == kNoSide ? 1 : 0;
    return 0;
}

// The cell of numbers 4 and 5 where entities may be created; 0 when none may.
uint32_t creation_cell(CpuContext& ctx, uint32_t return_to) {
    uint32_t cell = cell_at(ctx, return_to, 4, 5);
    if (cell == 0 || read8(ctx, cell + kCellKind) == kNoCreationKind) return 0;
    return cell;
}

// entity_rule_c with the command's numbers and text 0; the new id goes to id_at.
uint32_t create_entity(CpuContext& ctx, uint32_t return_to, uint32_t id_at) {
    return call_cdecl_at(ctx, kEntityRuleC, return_to,
                         {u(number(ctx, 0)), number_low8(ctx, 1), arg_text(0), number_low8(ctx, 2),
                          number_low8(ctx, 3), number_low8(ctx, 4), number_low8(ctx, 5), 0, id_at});
}

}  // namespace

// int __cdecl script_cond_cell_side(void)
GUEST_FUNCTION(0x440a20, script_cond_cell_side) { return_cdecl(ctx, cell_side(ctx, here, false)); }

// int __cdecl script_cond_cell_side_class3(void)
GUEST_FUNCTION(0x440b40, script_cond_cell_side_class3) { return_cdecl(ctx, cell_side(ctx, here, true)); }

// int __cdecl script_cond_cell_free(void)
GUEST_FUNCTION(0x440c70, script_cond_cell_free) {
    uint32_t cell = cell_at(ctx, here, 0, 1);
    return_cdecl(ctx, cell != 0 && read16(ctx, cell + kCellEntity) == kNoId ? 1 : 0);
}

// void __cdecl script_cmd_group_set_85(void)
GUEST_FUNCTION(0x440cc0, script_cmd_group_set_85) {
    uint32_t table = read32(ctx, kEntityTablePtr);
    if (table == 0) {
        script_report(ctx, here, 0);
    } else {
        uint8_t group = low8(u(number(ctx, 0))), value = low8(u(number(ctx, 1)));
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t e = table + kEntitySize * i;
            if (read8(ctx, e + kStrength) != 0 && read8(ctx, e + kGroup) == group) write8(ctx, e + kByte85, value);
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_group_set_fields(void)
GUEST_FUNCTION(0x4410e0, script_cmd_group_set_fields) {
    call_cdecl_at(ctx, kEntitySetFieldsByField78, here,
                  {number_low8(ctx, 0), number_low8(ctx, 1), number_low8(ctx, 2), number_low8(ctx, 3),
                   number_low8(ctx, 4)});
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cell_entity_clear61(void)
GUEST_FUNCTION(0x441710, script_cmd_cell_entity_clear61) {
    if (uint32_t cell = cell_at(ctx, here, 0, 1))
        if (uint32_t entity = entity_on(ctx, here, cell)) write8(ctx, entity + kByte61, 0);
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_entities_create(void): a random number of entities, then the entity pass.
GUEST_FUNCTION(0x4418c0, script_cmd_entities_create) {
    if (creation_cell(ctx, here) != 0) {
        int32_t most = number(ctx, 6);
        int32_t count = 1;
        if (most != 0) {
            uint32_t setting = call_cdecl_at(ctx, kOptionsF0Get, here, {});
            int32_t r = static_cast<int32_t>(call_crt(ctx, kRandSlot, here, {}));
            auto rem = [](int32_t a, int32_t b) { return b == 0 ? 0 : (b == -1 ? 0 : a % b); };
            switch (setting) {
                case 0: count = most >= 3 ? rem(r, most - 1) : rem(r, most); break;
                case 1: count = rem(r, most); break;
                case 2: count = rem(r, most) + 1; break;
                default: script_report(ctx, here, setting); count = 0; break;
            }
        }
        {
            GuestLocals id(ctx, 4);
            for (int32_t i = 0; i < count; ++i) create_entity(ctx, here, id.at);
        }
        call_cdecl_at(ctx, kEntityRuleB, here, {read8(ctx, kCurrentSide)});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_entity_create(void): one entity, whose group becomes number 6.
GUEST_FUNCTION(0x4419d0, script_cmd_entity_create) {
    if (creation_cell(ctx, here) != 0) {
        uint32_t id;
        uint32_t placed;
        {
            GuestLocals id_at(ctx, 4);
            write32(ctx, id_at.at, kNoId);
            placed = create_entity(ctx, here, id_at.at);
            id = read32(ctx, id_at.at);
        }
        if (placed == 0) {
            script_report(ctx, here, 0);
        } else {
            uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {id & 0xffff});
            if (entity == 0)
                script_report(ctx, here, id);
            else
                write8(ctx, entity + kGroup, number_low8(ctx, 6));
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cells_random_update(void): number 5 tries on random cells of the area.
GUEST_FUNCTION(0x442730, script_cmd_cells_random_update) {
    int32_t tries = number(ctx, 5);
    for (int32_t t = 0; t < tries; ++t) {
        uint32_t column = call_cdecl_at(ctx, kRandomIntB, here, {u(number(ctx, 0)), u(number(ctx, 3)), 0, 0});
        uint32_t row = call_cdecl_at(ctx, kRandomIntB, here, {u(number(ctx, 1)), u(number(ctx, 4)), 0, 0});
        uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {column, row});
        if (cell == 0) {
            script_report(ctx, here, 0);
            break;
        }
        uint8_t terrain = read8(ctx, cell + kCellTerrain);
        if (read8(ctx, cell + kCellByte19) == 255 && terrain <= 1 &&
            read_i32(ctx, cell + kCellHeight) == number(ctx, 2) * kHeightStep)
            call_cdecl_at(ctx, kMapCellUpdateE, here, {column, row, 2});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cell_height_set(void): the cell and its placed object at number 2 x 160.
GUEST_FUNCTION(0x4428b0, script_cmd_cell_height_set) {
    if (uint32_t cell = cell_at(ctx, here, 0, 1)) {
        uint32_t height = u(number(ctx, 2) * kHeightStep);
        write32(ctx, cell + kCellHeight, height);
        uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + kCellObject)});
        if (object == 0)
            script_report(ctx, here, 0);
        else
            write32(ctx, object + kObjectZ, height);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cell_kind_set(void)
GUEST_FUNCTION(0x442a40, script_cmd_cell_kind_set) {
    if (uint32_t cell = cell_at(ctx, here, 0, 1)) write8(ctx, cell + kCellKind, number_low8(ctx, 2));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl script_cmd_cell_terrain_set(void)
GUEST_FUNCTION(0x442a80, script_cmd_cell_terrain_set) {
    if (uint32_t cell = cell_at(ctx, here, 0, 1)) write8(ctx, cell + kCellTerrain, number_low8(ctx, 2));
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::script
