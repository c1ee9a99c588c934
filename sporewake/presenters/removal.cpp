// Removal of the entities next to a cell: each neighbour's entity within 6400 height units gets an effect and a
// counted loss, the camera turns to the cell, and the entities are removed from the map.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEffectsCurrentIndexFn, action::kEntityById, action::kMapCellAt, action::kNoId,
      action::kNoSample, action::kRunFrame, action::kRunningEffects, action::kSampleFreeChecked,
      action::kSamplePlayChecked, action::kTableDGet, action::read_inlined, action::report_check, action::set_view_mode;
namespace cell = action::cell;
namespace entity = action::entity;
namespace table_d = action::table_d;

namespace {

// Guest addresses of the expression texts that go to report_check, one for each kind of check.
constexpr uint32_t kNoCellText = 0x4c0430, kNoObjectText = 0x4c0dd0, kNoEntityText = 0x4c0b74,
                   kEffectEText = 0x4c1474, kEffectText = 0x4c145c, kRemoveText = 0x4c0bbc, kLoadText = 0x4c11a8,
                   kPlayText = 0x4c0f6c, kFreeText = 0x4c0d90;
constexpr int32_t kReach = 6400;
// The list gets at most one entry for each of the eight directions, so ten places are enough.
constexpr uint32_t kListSize = 10, kFrames = 10;


// Always answers 0, so a failed check can report and leave in a single return statement.
uint32_t fail_with(CpuContext& ctx, uint32_t here, uint32_t expression, uint32_t line) {
    report_check(ctx, here, expression, line);
    return 0;
}

// Works in two passes: the first starts the effects and collects the entity records, the second
// removes them after ten frames, so they are still on the map when the effects begin. Answers 1
// also when no neighbour qualifies, and 0 after a failed cell, object or entity lookup or a failed
// removal.
uint32_t remove_neighbours(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    uint32_t list[kListSize] = {};
    uint32_t n = 0;
    GuestLocals slot(ctx, 4);
    // The answer is ignored: a failed load is reported and the removal goes on.
    sample_load_reported(ctx, here, slot.at, 0x4c148c, 74, kLoadText, 8751);
    uint32_t c = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (c == 0) return fail_with(ctx, here, kNoCellText, 8762);
    int32_t h0 = read_i32(ctx, c + cell::kHeight);
    uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, c, cell::kObject)});
    if (object == 0) return fail_with(ctx, here, kNoObjectText, 8780);
    bool found = false;
    uint32_t cx = read8(ctx, c + cell::kX), cy = read8(ctx, c + cell::kY);
    for (uint32_t d = 0; d < 8; ++d) {
        GuestLocals out(ctx, 8);
        // An answer of 0 means this direction is skipped; otherwise the two words at out hold the
        // neighbour's column and row.
        if (call_cdecl_at(ctx, kMapStepInDirection, here, {d, cx, cy, out.at, out.at + 4, 1}) == 0) continue;
        uint32_t neighbour = call_cdecl_at(ctx, kMapCellAt, here, {read32(ctx, out.at), read32(ctx, out.at + 4)});
        if (neighbour == 0 || cell_id(ctx, neighbour, cell::kEntity) == kNoId) continue;
        // Widened to 64 bits because the difference of two 32-bit heights can overflow. The limit
        // itself counts as within reach: from height 1000, a neighbour at 7400 rises 6400 and is
        // taken, while one at 7401 is passed over.
        int64_t rise = static_cast<int64_t>(read_i32(ctx, neighbour + cell::kHeight)) - h0;
        if (rise > kReach || rise < -kReach) continue;
        found = true;
        uint32_t e = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, neighbour, cell::kEntity)});
        if (e == 0) return fail_with(ctx, here, kNoEntityText, 8844);
        if (call_cdecl_at(ctx, kSpawnEffectE, here, {read8(ctx, e + entity::kX), read8(ctx, e + entity::kY), 20}) == 0)
            report_check(ctx, here, kEffectEText, 8852);
        // The record address is kept, not the cell, so the second pass reads the entity's position
        // from the record again.
        list[n++] = e;
        call_cdecl_at(ctx, kProgressOpJ, here, {e});
    }
    // With nothing found, the camera, view mode and frames are left alone and only the sample is
    // released.
    if (found) {
        Camera camera = camera_read(ctx, here);
        // The eye keeps its place; only the look-at point moves, to the centre cell's placed
        // object.
        camera_fly(ctx, here,
                   {camera[0], camera[1], camera[2], object_at(ctx, object, table_d::kX),
                    object_at(ctx, object, table_d::kY), object_at(ctx, object, table_d::kZ)});
        if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, slot.at), 0}) == 0)
            report_check(ctx, here, kPlayText, 8902);
        if (call_cdecl_at(ctx, kSpawnEventEffectK67, here, {cx, cy}) == 0) report_check(ctx, here, kEffectText, 8908);
        set_view_mode(ctx, 4);
        for (uint32_t i = 0; i < kFrames; ++i) call_cdecl_at(ctx, kRunFrame, here);
        for (uint32_t i = 0; i < n; ++i) {
            // Tested here and not while collecting, so the byte is read as it stands after the ten
            // frames and any earlier removals.
            if (read8(ctx, list[i] + 22) == 0) continue;
            if (call_cdecl_at(ctx, kEntityRemoveAtCell, here,
                              {read8(ctx, list[i] + entity::kX), read8(ctx, list[i] + entity::kY)}) == 0)
                return fail_with(ctx, here, kRemoveText, 8935);
        }
        // The count is tested after the frame, so at least one frame runs after the removals even
        // if no effect is left.
        do {
            call_cdecl_at(ctx, kRunFrame, here);
        } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    }
    // The release is skipped when the slot still holds none. A failed release is only reported,
    // and the answer stays 1.
    if (read32(ctx, slot.at) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, slot.at)}) == 0)
        report_check(ctx, here, kFreeText, 8957);
    return 1;
}

}  // namespace

// int __cdecl present_event_v(int x, int y): the entities around (x, y) are removed.
GUEST_FUNCTION(0x4131c0, present_event_v) {
    return_cdecl(ctx, remove_neighbours(ctx, here, arg(ctx, 0), arg(ctx, 1)));
}

}  // namespace sporewake::presenters
