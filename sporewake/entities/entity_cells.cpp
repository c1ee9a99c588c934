// Entities on map cells: the ids on the cells an entity covers, moving and turning it, the step of its
// direction, its 3D object on its cell and whether it faces a point.
#include "cpu/registration.h"
#include "sporewake/entities/entities_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kMapCellAt = 0x42f730, kEntityById = 0x477ae0, kTableDGet = 0x404c40,
                   kTableASetAngles = 0x4051e0, kTableASetPosition = 0x4050a0, kEntityObjectCreate = 0x406500,
                   kEntitySightFromCell = 0x4794b0, kLogicTable512 = 0x46a6e0, kLogicFixedPoint = 0x46a760,
                   kLogicByteSwitchA = 0x46a930, kLogicByteSwitchB = 0x46a9a0, kEntityMarkCells = 0x47a240;
constexpr uint32_t kDirection = 70, kTypeSize = 123;
namespace cell {
constexpr uint32_t kObject = 5, kEntity = 7, kColumn = 9, kRow = 10;
}
constexpr uint32_t kObjectX = 16, kObjectY = 20, kObjectZ = 24, kRaise = 160;
constexpr uint32_t kNoId = 0xffff, kNoDirection = 0xff;
// The neighbours of a three-by-three entity, in the order they are written; the anchor comes last.
constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
// The step of each of the direction table's case blocks (the table at 0x47ad04 holds their addresses).
constexpr uint32_t kDirectionSteps = 0x47ad04;
struct StepBlock {
    uint32_t block;
    int32_t dx, dy;
};
constexpr StepBlock kStepBlocks[8] = {{0x47ac49, 0, 1},  {0x47ac5c, -1, 0}, {0x47ac6f, 0, -1}, {0x47ac82, 1, 0},
                                      {0x47ac95, -1, 1}, {0x47aca8, -1, -1}, {0x47acbb, 1, 1}, {0x47acce, 1, -1}};

uint32_t cell_at(CpuContext& ctx, uint32_t x, uint32_t y, uint32_t return_to) {
    return call_cdecl_at(ctx, kMapCellAt, return_to, {x & 0xff, y & 0xff});
}

}  // namespace

// int __cdecl entity_mark_cells(u16 id, u16 value, MapCell* cell): value written into every cell the entity
// covers. Without a cell the entity's anchor is looked up; a record not in use or an anchor off the map marks
// nothing.
GUEST_FUNCTION(0x47a240, entity_mark_cells) {
    uint32_t id = arg(ctx, 0) & 0xffff, value = arg(ctx, 1) & 0xffff, c = arg(ctx, 2);
    if (id == kNoId) {
        entity_report(ctx, here, 4243);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e != 0 && c == 0) c = cell_at(ctx, read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), here);
    if (e == 0 || c == 0) {
        entity_report(ctx, here, 4243);
        return return_cdecl(ctx, 0);
    }
    uint8_t size = read8(ctx, entity_type_record(ctx, e) + kTypeSize);
    if (size > 1) {
        entity_report(ctx, here, 4343);
        return return_cdecl(ctx, 0);
    }
    if (size == 1) {
        uint32_t column = read8(ctx, c + cell::kColumn), row = read8(ctx, c + cell::kRow);
        for (const auto& n : kNeighbours) {
            uint32_t other = cell_at(ctx, column + static_cast<uint32_t>(n[0]), row + static_cast<uint32_t>(n[1]), here);
            if (other != 0) write16(ctx, other + cell::kEntity, static_cast<uint16_t>(value));
        }
    }
    write16(ctx, c + cell::kEntity, static_cast<uint16_t>(value));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_move_to_cell(int x1, int y1, int x2, int y2): only the target cell itself must be free.
GUEST_FUNCTION(0x47ad90, entity_move_to_cell) {
    uint32_t x1 = arg(ctx, 0), y1 = arg(ctx, 1), x2 = arg(ctx, 2), y2 = arg(ctx, 3);
    auto fail = [&](uint32_t line) {
        entity_report(ctx, here, line);
        return_cdecl(ctx, 0);
    };
    uint32_t from = cell_at(ctx, x1, y1, here);
    if (from == 0) return fail(5556);
    uint32_t id = read16(ctx, from + cell::kEntity);
    if (id == kNoId) return fail(5568);
    uint32_t to = cell_at(ctx, x2, y2, here);
    if (to == 0) return fail(5580);
    if (read16(ctx, to + cell::kEntity) != kNoId) return fail(5590);
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) return fail(5602);
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, kNoId, from}) == 0) return fail(5612);
    write8(ctx, e + entity::kX, read8(ctx, to + cell::kColumn));
    write8(ctx, e + entity::kY, read8(ctx, to + cell::kRow));
    if (call_cdecl_at(ctx, kEntityMarkCells, here, {id, id, to}) == 0) return fail(5629);
    uint32_t d = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, to + cell::kObject)});
    if (d == 0) return fail(5641);
    call_cdecl_at(ctx, kTableASetPosition, here,
                  {read8(ctx, e + entity::kObjectId), read32(ctx, d + kObjectX), read32(ctx, d + kObjectY),
                   read32(ctx, d + kObjectZ) + kRaise});
    uint32_t seen = 0;
    {
        GuestLocals spotted(ctx, 4);
        seen = call_cdecl_at(ctx, kEntitySightFromCell,
                             here, {e, read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), spotted.at});
    }
    if (seen == 0) return fail(5663);
    return_cdecl(ctx, 1);
}

// int __cdecl entity_turn_to_direction(int x, int y, int direction): types 61 to 63 never turn.
GUEST_FUNCTION(0x4792a0, entity_turn_to_direction) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), direction = arg(ctx, 2) & 0xff;
    uint32_t c = cell_at(ctx, x, y, here);
    if (c == 0) {
        entity_report(ctx, here, 2814);
        return return_cdecl(ctx, 0);
    }
    uint32_t id = read16(ctx, c + cell::kEntity);
    if (id == kNoId) {
        entity_report(ctx, here, 2824);
        return return_cdecl(ctx, 0);
    }
    uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
    if (e == 0) {
        entity_report(ctx, here, 2832);
        return return_cdecl(ctx, 0);
    }
    uint8_t type = read8(ctx, e + entity::kType);
    if (type >= 61 && type <= 63) return return_cdecl(ctx, 1);
    write8(ctx, e + kDirection, static_cast<uint8_t>(direction));
    uint32_t angle = call_cdecl_at(ctx, kLogicTable512, here, {direction});
    call_cdecl_at(ctx, kTableASetAngles, here, {read8(ctx, e + entity::kObjectId), 0, 0, angle});
    return_cdecl(ctx, 1);
}

// int __cdecl entity_direction_step(EntityRecord* e, int* dx, int* dy): the step through the game's direction
// table. An entry that leads to none of the eight blocks gives no step.
GUEST_FUNCTION(0x47abd0, entity_direction_step) {
    uint32_t e = arg(ctx, 0), dx = arg(ctx, 1), dy = arg(ctx, 2);
    if (e == 0) {
        entity_report(ctx, here, 5447);
        return return_cdecl(ctx, 0);
    }
    if (read8(ctx, e + entity::kStrength) == 0) {
        entity_report(ctx, here, 5453);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, dx, 0);
    write32(ctx, dy, 0);
    uint32_t direction = read8(ctx, e + kDirection);
    const StepBlock* step = nullptr;
    if (direction < 8) {
        uint32_t target = read32(ctx, kDirectionSteps + 4 * direction);
        for (const StepBlock& b : kStepBlocks)
            if (b.block == target) step = &b;
    }
    if (step == nullptr) {
        entity_report(ctx, here, 5472);
        return return_cdecl(ctx, 0);
    }
    write32(ctx, dx, static_cast<uint32_t>(step->dx));
    write32(ctx, dy, static_cast<uint32_t>(step->dy));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_update_cell_object(EntityRecord* e): the object made anew on the anchor's placed object.
GUEST_FUNCTION(0x479ae0, entity_update_cell_object) {
    uint32_t e = arg(ctx, 0);
    uint32_t c = cell_at(ctx, read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), here);
    if (c == 0) {
        entity_report(ctx, here, 3661);
        return return_cdecl(ctx, 0);
    }
    uint32_t d = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, c + cell::kObject)});
    if (d == 0) {
        entity_report(ctx, here, 3673);
        return return_cdecl(ctx, 0);
    }
    uint32_t angle = call_cdecl_at(ctx, kLogicTable512, here, {read8(ctx, e + kDirection)});
    uint32_t r = call_cdecl_at(ctx, kEntityObjectCreate, here,
                               {e, read32(ctx, d + kObjectX), read32(ctx, d + kObjectY), read32(ctx, d + kObjectZ), 0,
                                0, angle, 1});
    if (r == 0xFFFFFFFFu) {
        entity_report(ctx, here, 3691);
        return return_cdecl(ctx, 0);
    }
    write8(ctx, e + entity::kObjectId, static_cast<uint8_t>(r));
    return_cdecl(ctx, 1);
}

// int __cdecl entity_faces_point(EntityRecord* e, int x, int y)
GUEST_FUNCTION(0x4790f0, entity_faces_point) {
    uint32_t e = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2);
    uint32_t d = call_cdecl_at(ctx, kLogicFixedPoint, here,
                               {read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), x, y}) & 0xff;
    uint32_t a = call_cdecl_at(ctx, kLogicByteSwitchA, here, {d}) & 0xff;
    uint32_t b = call_cdecl_at(ctx, kLogicByteSwitchB, here, {d}) & 0xff;
    uint32_t direction = read8(ctx, e + kDirection);
    auto matches = [&](uint32_t v) { return v != kNoDirection && v == direction; };
    return_cdecl(ctx, matches(d) || matches(a) || matches(b) ? 1 : 0);
}

}  // namespace sporewake
