// The toggle line: the cell's object switches between two kinds; switched back to the first it shoots a line of
// effects in one of four directions that removes every entity on it.
#include <vector>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kEntityById, action::kMapCellAt, action::kNoId,
      action::kNoSample, action::kRunFrame, action::kRunningEffects, action::kSampleFreeChecked,
      action::kSamplePlayChecked, action::kTableDGet, action::read_inlined, action::report_check;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kNoCellText = 0x4c0430, kNoObjectText = 0x4c0dd0, kLineText = 0x4c14c4, kLoadText = 0x4c11f0,
                   kPlayText = 0x4c0f6c, kPositionText = 0x4c1250, kEffect34Text = 0x4c149c,
                   kEffectIText = 0x4c0ec4, kRemoveText = 0x4c0bbc, kFreeText = 0x4c0d90;
// Four 32-bit entries in guest memory, indexed by direction and holding code block addresses;
// toggle turns them into steps.
constexpr uint32_t kDirectionTable = 0x413a24, kDirections = 4;
constexpr int32_t kNear = 10000;
constexpr uint16_t kHalfTurn = 2048;
constexpr uint32_t kRaisedTerrain = 2;
// The hit list's room: entities past it on one line are passed over and stay on the map.
constexpr size_t kHitListSize = 40;
// Cell coordinates are bytes: no line in one direction passes more cells than that.
constexpr uint32_t kLongestWalk = 256;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

uint32_t fail_with(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report_check(ctx, here, expression, line);
    return 0;
}

// With first = 4 and second = 5, a cell of kind 4 becomes 5 and the event ends there. Kind 5
// becomes 4 and shoots the line, and so does a different kind such as 9, because only first is
// compared. The kind is already written when a later step fails and the answer is 0.
uint32_t toggle(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t direction, uint32_t first,
                uint32_t second) {
    uint32_t start = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (start == 0) return fail_with(ctx, here, kNoCellText, 9027);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, start, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 9039);
    uint32_t record;
    {
        // The inner block limits the guest slot to the search. record may be 0, in which case only
        // the angle writes are left out.
        GuestLocals index(ctx, 4);
        record = call_cdecl_at(ctx, kTableBFindNear, here,
                               {u(object_at(ctx, object, table_d::kX)), u(object_at(ctx, object, table_d::kY)),
                                u(object_at(ctx, object, table_d::kZ)), u(kNear), u(kNear), u(kNear), index.at});
    }
    Camera camera = camera_read(ctx, here);
    if (read8(ctx, start + 11) == (first & 0xFF)) {
        write8(ctx, start + 11, static_cast<uint8_t>(second));
        // The angle is set outright, half a turn here and 0 on the way back, so repeated toggles
        // don't add up.
        if (record != 0) write16(ctx, record + table_b::kWord42, kHalfTurn);
        return 1;
    }
    write8(ctx, start + 11, static_cast<uint8_t>(first));
    if (record != 0) write16(ctx, record + table_b::kWord42, 0);

    // The walk to the first terrain-2 cell or the map's edge. A direction above 3 makes no line: the game's
    // walk would never leave the start cell.
    std::vector<uint32_t> hits;
    // Cells entered before the stop, with or without an entity. The blocking cell isn't counted;
    // this number is the length handed to the line's spawner.
    uint32_t passed = 0;
    if (direction < kDirections) {
        int32_t dx = 0, dy = 0;
        switch (uint32_t block = read32(ctx, kDirectionTable + 4 * direction)) {
            case 0x4136b8: dy = 1; break;
            case 0x4136bf: dy = -1; break;
            case 0x4136c4: dx = -1; break;
            case 0x4136c9: dx = 1; break;
            default: fail("the toggle line's direction table names a block it doesn't have: " + std::to_string(block));
        }
        uint32_t px = read8(ctx, start + cell::kX), py = read8(ctx, start + cell::kY);
        for (uint32_t step = 0; step < kLongestWalk; ++step) {
            px += u(dx);
            py += u(dy);
            uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {px, py});
            if (c == 0 || read8(ctx, c + 13) == kRaisedTerrain) break;
            if (cell_id(ctx, c, cell::kEntity) != kNoId) {
                uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, c, cell::kEntity)});
                // An entity without a record, or one past the list's room, neither stops the walk
                // nor shortens the line.
                if (e != 0 && hits.size() < kHitListSize) hits.push_back(e);
            }
            ++passed;
        }
    }
    // Called even when passed is 0. A failure leaves before a sample is loaded or an entity is
    // touched.
    if (call_cdecl_at(ctx, kSpawnEventEffectK1K0, here, {x, y, direction, passed}) == 0)
        return fail_with(ctx, here, kLineText, 9209);
    GuestLocals slot(ctx, 4);
    sample_load_reported(ctx, here, slot.at, 0x4c14b4, 101, kLoadText, 9221);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot.at), 0}) == 0)
        report_check(ctx, here, kPlayText, 9226);

    // The camera's target is the start cell's object unless the hits below supply a better one.
    uint32_t look = object;
    if (!hits.empty()) {
        // Declared outside the loop: when the position call fails, the effect is placed at the
        // previous entity's position, or at (0, 0, 0) if none was read yet.
        int32_t p[3] = {0, 0, 0};
        for (uint32_t e : hits) {
            // An entity whose byte 22 is 0 gets no effects and stays on the map, yet it remains in
            // hits and still counts when the middle is chosen.
            if (read8(ctx, e + 22) == 0) continue;
            {
                GuestLocals out(ctx, 12);
                if (call_cdecl_at(ctx, kTableAApplyB, here,
                                  {read8(ctx, e + entity::kTableA), out.at, out.at + 4, out.at + 8}) == 0)
                    report_check(ctx, here, kPositionText, 9284);
                else
                    for (uint32_t i = 0; i < 3; ++i) p[i] = read_i32(ctx, out.at + 4 * i);
            }
            // Read once before the record is passed on, so the effect and the removal use the same
            // cell.
            uint32_t ex = read8(ctx, e + entity::kX), ey = read8(ctx, e + entity::kY);
            // A failure in this loop ends the event at once; entities handled in earlier passes
            // are already gone.
            if (call_cdecl_at(ctx, kSpawnEventEffectK34, here, {ex, ey, 0}) == 0)
                return fail_with(ctx, here, kEffect34Text, 9289);
            if (call_cdecl_at(ctx, kSpawnEffectI, here, {u(p[0]), u(p[1]), u(p[2]), 0}) == 0)
                return fail_with(ctx, here, kEffectIText, 9295);
            call_cdecl_at(ctx, kProgressOpJ, here, {e});
            if (call_cdecl_at(ctx, kEntityRemoveAtCell, here, {ex, ey}) == 0)
                return fail_with(ctx, here, kRemoveText, 9303);
        }
        // Integer division picks the middle of the line: index 2 for 5 hits, and also index 2, the
        // later of the two central ones, for 4.
        uint32_t middle = hits[hits.size() / 2];
        uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {read8(ctx, middle + entity::kX), read8(ctx, middle + entity::kY)});
        // If that cell or its object can't be found, look keeps the start cell's object.
        uint32_t o = c != 0 ? call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)}) : 0;
        if (o != 0) look = o;
    }
    // The first three camera values are the ones read at the start; only the point looked at
    // changes.
    camera_fly(ctx, here,
               {camera[0], camera[1], camera[2], object_at(ctx, look, table_d::kX), object_at(ctx, look, table_d::kY),
                object_at(ctx, look, table_d::kZ)});
    // Runs at least one frame, then goes on until no effect is left; the sample is released after
    // that.
    do {
        call_cdecl_at(ctx, kRunFrame, here);
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    // The report line depends on whether the line hit something: 9262 without hits, 9344 with
    // them.
    if (read32(ctx, slot.at) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot.at)}) == 0)
        report_check(ctx, here, kFreeText, hits.empty() ? 9262 : 9344);
    return 1;
}

}  // namespace

// int __cdecl present_event_x(int x, int y, int direction, int first_kind, int second_kind)
GUEST_FUNCTION(0x413560, present_event_x) {
    // Kinds are stored as bytes, so both are cut to 8 bits before they are compared and written.
    return_cdecl(ctx, toggle(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3) & 0xFF, arg(ctx, 4) & 0xFF));
}

}  // namespace sporewake::presenters
