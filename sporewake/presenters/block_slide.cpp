// The block slide: a 3 x 3 block of cells slides with its objects and entities a number of cells in one of four
// directions, and the map is shifted after it.
#include <array>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEntityById, action::kEntityRuleB, action::kMapCellAt, action::kNoId, action::kNoSample,
      action::kRunFrame, action::kSampleFreeChecked, action::kSamplePlayChecked, action::kTableDGet,
      action::report_check, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

// These are guest addresses of expression texts; each goes to report_check with a line number when
// the matching check fails.
constexpr uint32_t kNoCellText = 0x4c0430, kNoEntityText = 0x4c0b74, kNoObjectText = 0x4c0dd0,
                   kNoPositionText = 0x4c1250, kPlaceText = 0x4c13c8, kTableEText = 0x4c1408,
                   kEffectText = 0x4c1440, kLoadText = 0x4c11a8, kPlayText = 0x4c0f6c, kFreeText = 0x4c0d90,
                   kRuleText = 0x4c0edc;
// Both tables hold one 32-bit block address per direction, read at 4 * direction, so a direction
// must be below kDirections before either is read.
constexpr uint32_t kStepTable = 0x41319c, kShiftTable = 0x4131ac, kDirections = 4;
// Ten frames of 320 units move things 3200 units for each cell of distance, so a distance of 2
// takes 20 frames and 6400 units. Changing one factor alone changes where the slide ends.
constexpr int32_t kFrameStep = 320, kFramesPerCell = 10, kNear = 5000;
constexpr uint32_t kAfterFrames = 20, kBlockCells = 9, kNoTableE = 0xFF;
// The bytes a cell hands on, in the order they are copied, and their cleared values.
constexpr uint32_t kHandedOn[4] = {15, 16, 14, 13};
// Paired by index with kHandedOn: bytes 15 and 14 clear to 0, byte 16 to 0xFF and byte 13 to 4.
// Reordering one array means reordering the other.
constexpr uint8_t kCleared[4] = {0, 0xFF, 0, 4};

// Keeps the bit pattern, so a negative value reaches the guest in two's complement: -320 becomes
// 0xFFFFFEC0.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// The constant 0 lets a caller report and give up in one statement; slide compares it with 0 to
// turn it into false.
uint32_t fail_with(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report_check(ctx, here, expression, line);
    return 0;
}

struct Step {
    int32_t dx, dy;
};
// The unit step of a direction through the game's table (blocks: up, down, left, right).
Step unit_step(CpuContext& ctx, uint32_t direction) {
    // An unknown direction gives a zero step instead of reading past the table: the frames still
    // run, but nothing moves.
    if (direction >= kDirections) return {0, 0};
    switch (uint32_t block = read32(ctx, kStepTable + 4 * direction)) {
        case 0x412c69: return {0, -1};
        case 0x412c6e: return {0, 1};
        case 0x412c75: return {-1, 0};
        case 0x412c7a: return {1, 0};
        default: fail("the slide's step table names a block it doesn't have: " + std::to_string(block));
    }
}
// The map shift of a direction through the game's second table.
Step map_shift(CpuContext& ctx, uint32_t direction, int32_t distance) {
    // Unlike unit_step, the result covers the whole distance in cells: an upward slide of 3 gives
    // {0, -3}. An unknown direction gives no shift, which shift_cells takes as nothing to do.
    if (direction >= kDirections) return {0, 0};
    switch (uint32_t block = read32(ctx, kShiftTable + 4 * direction)) {
        case 0x412f57: return {0, -distance};
        case 0x412f61: return {0, distance};
        case 0x412f69: return {-distance, 0};
        case 0x412f6b: return {distance, 0};
        default: fail("the slide's shift table names a block it doesn't have: " + std::to_string(block));
    }
}

// The cells are stored column by column, so the centre is at index 4. The arrays entities and ids
// run in parallel and only their first count entries are valid; a cell without an entity adds
// none, so their indices don't match those of cells.
struct Block {
    std::array<uint32_t, kBlockCells> cells{};
    std::array<uint32_t, kBlockCells> entities{}, ids{};
    uint32_t count = 0;
};

// The selected unit's id and cell.
struct Selection {
    uint32_t id, x, y;
};
Selection selection(CpuContext& ctx, uint32_t here) {
    // The call fills three guest words; only the low 16 bits of the first are used as the id,
    // which makes it comparable with kNoId and the ids of the block.
    GuestLocals out(ctx, 12);
    call_cdecl_at(ctx, kUnitSelectionGet, here, {out.at, out.at + 4, out.at + 8});
    return {read16(ctx, out.at), read32(ctx, out.at + 4), read32(ctx, out.at + 8)};
}

// The frames of the slide; false after a failed step (reported).
bool slide(CpuContext& ctx, uint32_t here, const Block& block, uint32_t record, const Camera& camera, Step step,
           int32_t frames) {
    // One of the two offsets is always zero: a step to the left gives fx = -320 and fy = 0.
    int32_t fx = kFrameStep * step.dx, fy = kFrameStep * step.dy;
    // A zero or negative distance runs no frame and still counts as success. A failure inside the
    // loop leaves everything already moved where it is.
    for (int32_t f = 0; f < frames; ++f) {
        write32(ctx, record + table_b::kX, u(object_at(ctx, record, table_b::kX) + fx));
        write32(ctx, record + table_b::kY, u(object_at(ctx, record, table_b::kY) + fy));
        for (uint32_t j = 0; j < block.count; ++j) {
            // The position belongs to the table A entry that the entity names, so it is fetched,
            // offset in x and y, and put back with its third coordinate unchanged.
            uint32_t id = read8(ctx, block.entities[j] + entity::kTableA);
            GuestLocals out(ctx, 12);
            if (call_cdecl_at(ctx, kTableAApplyB, here, {id, out.at, out.at + 4, out.at + 8}) == 0)
                return fail_with(ctx, here, kNoPositionText, 8482) != 0;
            if (call_cdecl_at(ctx, kTableAApplyPosition, here,
                              {id, u(read_i32(ctx, out.at) + fx), u(read_i32(ctx, out.at + 4) + fy),
                               read32(ctx, out.at + 8)}) == 0)
                return fail_with(ctx, here, kPlaceText, 8491) != 0;
        }
        for (uint32_t c : block.cells) {
            // The marker decides whether the cell takes part at all; byte 15 then selects the
            // table E entry to move.
            if (read8(ctx, c + cell::kMarker) == kNoTableE) continue;
            uint32_t te = call_cdecl_at(ctx, kTableEGet, here, {read8(ctx, c + 15)});
            if (te == 0) return fail_with(ctx, here, kTableEText, 8509) != 0;
            write32(ctx, te + 16, u(read_i32(ctx, te + 16) + fx));
            write32(ctx, te + 20, u(read_i32(ctx, te + 20) + fy));
        }
        int32_t rx = object_at(ctx, record, table_b::kX), ry = object_at(ctx, record, table_b::kY),
                rz = object_at(ctx, record, table_b::kZ);
        // The eye stays at the position read before the flight; only the target follows the
        // record, which has already moved this frame.
        camera_put(ctx, here, {camera[0], camera[1], camera[2], rx, ry, rz});
        if (call_cdecl_at(ctx, kSpawnEventEffectK10a, here, {u(rx), u(ry), u(rz)}) == 0)
            return fail_with(ctx, here, kEffectText, 8534) != 0;
        call_cdecl_at(ctx, kRunFrame, here);
    }
    return true;
}

// The cells hand their bytes on to the cells the shift away. All nine are read before any is written, so a shift
// shorter than the block moves the bytes as a whole; a destination off the map is reported and its source left
// as it is. An entity id is cleared from a source only when no entity of the block still stands there: entities
// whose move was refused, and those that moved onto cells of the block, keep their marks.
void shift_cells(CpuContext& ctx, uint32_t here, const Block& block, Step shift) {
    // With a zero shift each cell would be its own destination, so the clearing below must not
    // run.
    if (shift.dx == 0 && shift.dy == 0) return;
    std::array<uint32_t, kBlockCells> destinations{};
    std::array<std::array<uint8_t, 4>, kBlockCells> bytes{};
    for (uint32_t k = 0; k < kBlockCells; ++k) {
        uint32_t source = block.cells[k];
        // Coordinates wrap to a byte: column 1 shifted by -3 becomes 254, and the map lookup
        // decides whether such a cell exists.
        uint32_t x = (read8(ctx, source + cell::kX) + u(shift.dx)) & 0xFF;
        uint32_t y = (read8(ctx, source + cell::kY) + u(shift.dy)) & 0xFF;
        destinations[k] = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        if (destinations[k] == 0) report_check(ctx, here, kNoCellText, 8648);
        for (uint32_t b = 0; b < 4; ++b) bytes[k][b] = read8(ctx, source + kHandedOn[b]);
    }
    // Looks at the id the cell holds now, after slide_block has asked for the entity moves. A
    // matching id isn't enough: byte 22 of that entity must also be nonzero.
    auto stands_here = [&](uint32_t c) {
        uint32_t id = cell_id(ctx, c, cell::kEntity);
        for (uint32_t j = 0; j < block.count; ++j)
            if (block.ids[j] == id && read8(ctx, block.entities[j] + 22) != 0) return true;
        return false;
    };
    // All clearing comes before all writing because sources and destinations overlap. With a shift
    // of one column to the right, cell 0 hands its bytes to cell 3; clearing cell 3 afterwards
    // would wipe them.
    for (uint32_t k = 0; k < kBlockCells; ++k) {
        if (destinations[k] == 0) continue;
        uint32_t source = block.cells[k];
        for (uint32_t b = 0; b < 4; ++b) write8(ctx, source + kHandedOn[b], kCleared[b]);
        if (!stands_here(source)) write16(ctx, source + cell::kEntity, kNoId);
        write8(ctx, source + cell::kValue, 0);
    }
    for (uint32_t k = 0; k < kBlockCells; ++k) {
        if (destinations[k] == 0) continue;
        for (uint32_t b = 0; b < 4; ++b) write8(ctx, destinations[k] + kHandedOn[b], bytes[k][b]);
    }
}

uint32_t slide_block(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t direction, int32_t distance) {
    GuestLocals slots(ctx, 8);
    uint32_t slot_a = slots.at, slot_b = slots.at + 4;
    sample_load_reported(ctx, here, slot_a, 0x4c1278, 74, kLoadText, 8273);
    sample_load_reported(ctx, here, slot_b, 0x4c1268, 75, kLoadText, 8280);
    Block block;
    uint32_t k = 0;
    // The comparison is != because x - 1 wraps for x = 0: the loop then visits 0xFFFFFFFF, 0 and
    // 1, where a < test would visit nothing. A missing cell ends the call before anything has
    // moved.
    for (uint32_t cx = x - 1; cx != x + 2; ++cx) {
        for (uint32_t cy = y - 1; cy != y + 2; ++cy) {
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {cx, cy});
            if (c == 0) return fail_with(ctx, here, kNoCellText, 8308);
            block.cells[k++] = c;
            uint32_t id = cell_id(ctx, c, cell::kEntity);
            if (id == kNoId) continue;
            uint32_t e = call_cdecl_at(ctx, kEntityById, here, {id});
            if (e == 0) return fail_with(ctx, here, kNoEntityText, 8328);
            block.entities[block.count] = e;
            block.ids[block.count++] = id;
        }
    }
    uint32_t centre = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (centre == 0) return fail_with(ctx, here, kNoCellText, 8361);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, centre, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 8373);
    GuestLocals index(ctx, 4);
    // The centre object's position only serves to find the table B record that leads the slide.
    uint32_t record = call_cdecl_at(ctx, kTableBFindNear, here,
                                    {u(object_at(ctx, object, table_d::kX)), u(object_at(ctx, object, table_d::kY)),
                                     u(object_at(ctx, object, table_d::kZ)), u(kNear), u(kNear), u(kNear), index.at});
    // Without a record the animation is skipped, but the map is still shifted below.
    if (record != 0) {
        // Taken before the flight, so the flight and every frame of the slide share the same eye.
        Camera camera = camera_read(ctx, here);
        camera_fly(ctx, here,
                   {camera[0], camera[1], camera[2], object_at(ctx, record, table_b::kX),
                    object_at(ctx, record, table_b::kY), object_at(ctx, record, table_b::kZ)});
        Step step = unit_step(ctx, direction);
        if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot_a), 1}) == 0)
            report_check(ctx, here, kPlayText, 8445);
        set_view_mode(ctx, 4);
        // A failed slide returns before the map shift, so the cells keep their bytes and entity
        // ids.
        if (!slide(ctx, here, block, record, camera, step, kFramesPerCell * distance)) return 0;
    }
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot_b), 0}) == 0)
        report_check(ctx, here, kPlayText, 8550);
    if (read32(ctx, slot_a) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot_a)}) == 0)
        report_check(ctx, here, kFreeText, 8558);
    wait_for_effects(ctx, here);
    for (uint32_t i = 0; i < kAfterFrames; ++i) call_cdecl_at(ctx, kRunFrame, here);

    Step shift = map_shift(ctx, direction, distance);
    // The entity moves must come before shift_cells, which judges by their outcome which ids to
    // clear.
    for (uint32_t i = 0; i < block.count; ++i) {
        uint32_t e = block.entities[i];
        uint32_t ex = read8(ctx, e + entity::kX), ey = read8(ctx, e + entity::kY);
        call_cdecl_at(ctx, kEntityMoveToCell, here, {ex, ey, (ex + u(shift.dx)) & 0xFF, (ey + u(shift.dy)) & 0xFF});
        Selection sel = selection(ctx, here);
        // The selection is set from the entity's coordinates read afresh, so it follows the entity
        // to wherever it now stands, even if the move was refused.
        if (sel.id != kNoId && sel.id == block.ids[i])
            call_cdecl_at(ctx, kUnitSelectionSet, here, {block.ids[i], read8(ctx, e + entity::kX), read8(ctx, e + entity::kY)});
    }
    shift_cells(ctx, here, block, shift);
    Selection sel = selection(ctx, here);
    // Having no selection is fine; a selected id must resolve to an entity whose side passes the
    // rule, or the call returns 0 although the map has already been shifted.
    if (sel.id != kNoId) {
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {sel.id});
        if (e == 0) return fail_with(ctx, here, kNoEntityText, 8688);
        if (call_cdecl_at(ctx, kEntityRuleB, here, {read8(ctx, e + entity::kSide)}) == 0)
            return fail_with(ctx, here, kRuleText, 8694);
    }
    if (read32(ctx, slot_b) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot_b)}) == 0)
        report_check(ctx, here, kFreeText, 8705);
    return 1;
}

}  // namespace

// int __cdecl present_event_u(int x, int y, int direction, int distance): the block around (x, y) slides.
GUEST_FUNCTION(0x412a00, present_event_u) {
    // Only the distance is signed. A negative direction arrives as a large unsigned value and so
    // takes the zero step and zero shift.
    return_cdecl(ctx, slide_block(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg_i32(ctx, 3)));
}

}  // namespace sporewake::presenters
