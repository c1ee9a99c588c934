// Sweep presenters: from a cell, a line of effects runs to the first entity in the way, which flares and is
// removed once the effects have died out; present_event_y first turns the table B object by a quarter turn and
// flips the cell's object kind, which chooses the axis it sweeps both ways.
#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kEntityById, action::kMapAuxFn, action::kMapCellAt,
      action::kMapCellCount, action::kMapCells, action::kMapCellsFn, action::kNoId, action::kNoSample,
      action::kRunFrame, action::kRunningEffects, action::kSampleFreeChecked, action::kSamplePlayChecked,
      action::kTableASetActive, action::kTableDGet, action::read_inlined, action::report_check, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kNoCellText = 0x4c0430, kNoObjectText = 0x4c0dd0, kNoEntityText = 0x4c0b74,
                   kActiveText = 0x4c0e94, kLoadText = 0x4c11a8, kPlayText = 0x4c0f6c, kFreeText = 0x4c0d90,
                   kRemoveText = 0x4c0bbc;
// Four 32-bit entries in guest memory, indexed by direction. Each holds the address of a code
// block, which sweep_one_way translates into a step.
constexpr uint32_t kDirectionTable = 0x414348, kDirections = 4;
constexpr int32_t kNear = 10000, kHighEye = 32000;
constexpr uint32_t kRaisedTerrain = 2;

// A negative value keeps its two's complement bits, so adding u(-1) to an unsigned coordinate
// takes 1 away.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Answers 0 so that a caller can report and leave with a single return statement.
uint32_t fail_with(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report_check(ctx, here, expression, line);
    return 0;
}

// The lines a walk reports with: no entity record, table_a_set_active, spawn_effect_j (and its text).
struct WalkLines {
    uint32_t no_entity, active, effect, effect_text;
};

// One walk from the start cell: at most `limit` cells in steps of (dx, dy), stopping at a terrain-2 cell
// (uncounted), the edge of the map or the first entity, which flares.
struct Walk {
    // count is the number of cells passed, end the last cell reached and hit the entity found, or
    // 0. After a terrain-2 stop, end lies one cell beyond the counted ones. failed is set just for
    // an entity id without a record, not for a walk that found nothing.
    uint32_t count = 0, end = 0, hit = 0;
    bool failed = false;
};
// From x = 5 with dx = 1 and limit 6 the walk visits x = 6 to 11. With terrain 2 at x = 8 it stops
// with count 2 and end at the cell of x = 8; with an entity there instead, count is 3 and hit is
// that entity.
Walk walk(CpuContext& ctx, uint32_t here, uint32_t start, int32_t dx, int32_t dy, uint32_t limit,
          const WalkLines& lines) {
    Walk w;
    uint32_t x = read8(ctx, start + cell::kX), y = read8(ctx, start + cell::kY);
    while (w.count < limit) {
        // Stepping comes before the lookup, so with a non-zero step the start cell is not examined
        // and its own entity can't be hit.
        x += u(dx);
        y += u(dy);
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
        if (c == 0) break;
        // Stored before the terrain test, so the effect line reaches up to the blocking cell
        // although that cell isn't counted.
        w.end = c;
        if (read8(ctx, c + 13) == kRaisedTerrain) break;
        ++w.count;
        if (cell_id(ctx, c, cell::kEntity) == kNoId) continue;
        w.hit = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
        if (w.hit == 0) {
            fail_with(ctx, here, kNoEntityText, lines.no_entity);
            w.failed = true;
            return w;
        }
        // A failed flare or effect is reported but doesn't fail the walk: hit stays set, and the
        // caller still removes the entity later.
        if (call_cdecl_at(ctx, kTableASetActive, here, {read8(ctx, w.hit + entity::kTableA), 5}) == 0)
            report_check(ctx, here, kActiveText, lines.active);
        if (call_cdecl_at(ctx, kSpawnEffectJ, here, {read8(ctx, w.hit + entity::kX), read8(ctx, w.hit + entity::kY)}) == 0)
            report_check(ctx, here, lines.effect_text, lines.effect);
        break;
    }
    return w;
}

// The effect line of a walk. A walk that counted no cell draws no line: the spawner has no row of 0 cells.
void line_of(CpuContext& ctx, uint32_t here, uint32_t start, const Walk& w) {
    // count is 0 with end set when the very first cell has terrain 2, and both are 0 when the walk
    // starts at the map's edge.
    if (w.count == 0 || w.end == 0) return;
    call_cdecl_at(ctx, kSpawnEffectF, here,
                  {read8(ctx, start + cell::kX), read8(ctx, start + cell::kY), read8(ctx, w.end + cell::kX),
                   read8(ctx, w.end + cell::kY), w.count});
}

// A walk without a hit passes 0 here, which counts as success. The removal goes by the entity's
// cell coordinates, not by its record address.
bool remove_hit(CpuContext& ctx, uint32_t here, uint32_t e, uint32_t line) {
    if (e == 0) return true;
    call_cdecl_at(ctx, kProgressOpJ, here, {e});
    if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {read8(ctx, e + entity::kX), read8(ctx, e + entity::kY)}) != 0)
        return true;
    report_check(ctx, here, kRemoveText, line);
    return false;
}

// The frame comes before the test, so at least one frame runs even when no effect is active.
void wait_a_frame_and_effects(CpuContext& ctx, uint32_t here) {
    do {
        call_cdecl_at(ctx, kRunFrame, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
}

// Answers 0 for a missing cell, object or entity record and for a failed removal; sample, flare
// and effect failures are reported without changing the answer. The turn needs a table B record
// near the object, but the kind flip and both walks happen without one.
uint32_t sweep_both_ways(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    constexpr uint32_t kLimit = 6, kTurnFrames = 13;
    constexpr int32_t kTurnStep = 80, kQuarterTurn = 1024;
    // Two 4-byte guest slots for the sample handles. The loader gets their addresses, so the
    // handles are read back from guest memory at each use.
    GuestLocals slots(ctx, 8);
    uint32_t slot_a = slots.at, slot_b = slots.at + 4;
    sample_load_reported(ctx, here, slot_a, 0x4c1508, 74, kLoadText, 9377);
    sample_load_reported(ctx, here, slot_b, 0x4c14f8, 84, kLoadText, 9384);
    uint32_t start = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (start == 0) return fail_with(ctx, here, kNoCellText, 9395);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, start, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 9407);
    GuestLocals index(ctx, 4);
    uint32_t record = call_cdecl_at(ctx, kTableBFindNear, here,
                                    {u(object_at(ctx, object, table_d::kX)), u(object_at(ctx, object, table_d::kY)),
                                     u(object_at(ctx, object, table_d::kZ)), u(kNear), u(kNear), u(kNear), index.at});
    if (record != 0) {
        // The first two camera values stay, the third is set to 32000, and the last three become
        // the record's position.
        Camera camera = camera_read(ctx, here);
        camera_fly(ctx, here,
                   {camera[0], camera[1], kHighEye, object_at(ctx, record, table_b::kX),
                    object_at(ctx, record, table_b::kY), object_at(ctx, record, table_b::kZ)});
        if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot_a), 1}) == 0)
            report_check(ctx, here, kPlayText, 9463);
        set_view_mode(ctx, 4);
        uint32_t word = record + table_b::kWord42;
        // The angle before the turn is kept because the steps don't add up to a quarter turn: 13 *
        // 80 = 1040, which is 16 more than 1024.
        uint16_t first = read16(ctx, word);
        for (uint32_t i = 0; i < kTurnFrames; ++i) {
            write16(ctx, word, static_cast<uint16_t>(read16(ctx, word) + kTurnStep));
            call_cdecl_at(ctx, kRunFrame, here);
        }
        // Replaces the stepped angle with the exact one. From 3072 the loop ends at 4112 and this
        // line writes 4096; the frame after it shows the corrected angle. Without it each event
        // would leave the object another 16 units off.
        write16(ctx, word, static_cast<uint16_t>(first + kQuarterTurn));
        call_cdecl_at(ctx, kRunFrame, here);
    }
    // The exclusive or swaps the kinds of a pair, 6 to 7 and 7 to 6. The axis follows the new
    // kind: odd sweeps along x, even along y, so a cell of kind 6 becomes 7 and sweeps along x.
    uint8_t kind = static_cast<uint8_t>(read8(ctx, start + 11) ^ 1);
    write8(ctx, start + 11, kind);
    int32_t dx = (kind & 1) ? 1 : 0, dy = (kind & 1) ? 0 : 1;
    Walk forward = walk(ctx, here, start, dx, dy, kLimit, {9631, 9639, 9645, 0x4c0e2c});
    if (forward.failed) return 0;
    line_of(ctx, here, start, forward);
    // The same axis with the signs reversed and a limit of its own. The forward flare and line
    // have already been started, so a failure here leaves them in place and skips both removals.
    Walk backward = walk(ctx, here, start, -dx, -dy, kLimit, {9730, 9738, 9744, 0x4c14e0});
    if (backward.failed) return 0;
    line_of(ctx, here, start, backward);
    if (read32(ctx, slot_a) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot_a)}) == 0)
        report_check(ctx, here, kFreeText, 9767);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot_b), 0}) == 0)
        report_check(ctx, here, kPlayText, 9774);
    // The hit entities stay on the map until the effects are over, so the removals must come after
    // this wait.
    wait_a_frame_and_effects(ctx, here);
    if (read32(ctx, slot_b) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot_b)}) == 0)
        report_check(ctx, here, kFreeText, 9791);
    // The backward entity is removed only if the forward removal succeeded, because || stops at
    // the first failure.
    if (!remove_hit(ctx, here, forward.hit, 9804) || !remove_hit(ctx, here, backward.hit, 9815)) return 0;
    return 1;
}

// Unlike sweep_both_ways, this leaves the object's angle and the cell's kind alone, aims the
// camera at the table D object and reaches up to 10 cells.
uint32_t sweep_one_way(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t direction) {
    constexpr uint32_t kLimit = 10;
    GuestLocals slot(ctx, 4);
    sample_load_reported(ctx, here, slot.at, 0x4c14f8, 84, kLoadText, 9851);
    uint32_t start = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (start == 0) return fail_with(ctx, here, kNoCellText, 9862);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, start, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 9874);
    Camera camera = camera_read(ctx, here);
    camera_fly(ctx, here,
               {camera[0], camera[1], kHighEye, object_at(ctx, object, table_d::kX),
                object_at(ctx, object, table_d::kY), object_at(ctx, object, table_d::kZ)});
    // A direction of 4 or more keeps the step at (0, 0). The walk then looks at the start cell on
    // each pass, until it finds an entity there or has counted 10.
    int32_t dx = 0, dy = 0;
    if (direction < kDirections) {
        // The entry is read from guest memory at run time and matched by value: 0x41413c, for
        // example, gives dx = -1. An entry outside the four known blocks is a hard failure, not a
        // sweep without a direction.
        switch (uint32_t block = read32(ctx, kDirectionTable + 4 * direction)) {
            case 0x41412c: dy = 1; break;
            case 0x414136: dy = -1; break;
            case 0x41413c: dx = -1; break;
            case 0x414142: dx = 1; break;
            default: fail("the sweep's direction table names a block it doesn't have: " + std::to_string(block));
        }
    }
    Walk forward = walk(ctx, here, start, dx, dy, kLimit, {10007, 10015, 10023, 0x4c14e0});
    if (forward.failed) return 0;
    line_of(ctx, here, start, forward);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot.at), 0}) == 0)
        report_check(ctx, here, kPlayText, 10057);
    wait_a_frame_and_effects(ctx, here);
    if (read32(ctx, slot.at) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot.at)}) == 0)
        report_check(ctx, here, kFreeText, 10074);
    return remove_hit(ctx, here, forward.hit, 10087) ? 1 : 0;
}

}  // namespace

// int __cdecl present_event_y(int x, int y): the quarter turn, the kind flip and the sweep both ways.
GUEST_FUNCTION(0x413a40, present_event_y) { return_cdecl(ctx, sweep_both_ways(ctx, here, arg(ctx, 0), arg(ctx, 1))); }

// int __cdecl present_event_z(int x, int y, int direction): the sweep one way.
GUEST_FUNCTION(0x414000, present_event_z) {
    return_cdecl(ctx, sweep_one_way(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)));
}

// int __cdecl present_event_w(int lower, int upper): present_event_y on every cell whose object kind lies in
// the range. Answers 1.
GUEST_FUNCTION(0x413500, present_event_w) {
    constexpr uint32_t kPresentEventY = 0x413a40;
    // Only the low byte of each bound counts, so 0x102 acts as 2. Both ends are included, and a
    // lower bound above the upper one matches no cell.
    uint32_t lower = arg(ctx, 0) & 0xFF, upper = arg(ctx, 1) & 0xFF;
    uint32_t cells = read_inlined(ctx, kMapCellsFn, kMapCells);
    for (uint32_t i = 0; i < read_inlined(ctx, kMapAuxFn, kMapCellCount); ++i) {
        uint32_t c = cells + cell::kSize * i;
        // The kind is read when the loop reaches the cell. present_event_y flips just the cell it
        // is given, and the loop doesn't come back to it, so a range of 6 to 7 still flips each
        // matching cell once.
        uint32_t kind = read8(ctx, c + 11);
        // Each call runs its whole sweep, frames included, before the next cell is looked at. Its
        // answer is ignored, so one failed sweep doesn't stop the others.
        if (kind >= lower && kind <= upper)
            call_cdecl_at(ctx, kPresentEventY, here, {read8(ctx, c + cell::kX), read8(ctx, c + cell::kY)});
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::presenters
