// Raising and lowering a cell: the cell's object changes state at once, then the table B object standing on it
// turns over ten frames while a looping sample plays, seen from a viewpoint cell when one is given.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::cell_id, action::kEntityById, action::kEntityRuleB, action::kMapCellAt, action::kNoId,
      action::kPlayerSide, action::kPlayerSideFn, action::kTableDGet, action::read_inlined8, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c130c, kSampleNumber = 67;
constexpr int32_t kCellHeight = 3200, kTurnStep = 100, kTurnFrames = 10;
// Both values are negative, so the test for view_x >= 0 rules out a viewpoint for either. Only -1
// also skips reading the camera.
constexpr int32_t kNoViewpoint = -1, kNoFrames = -2;
constexpr int32_t kNearLimit = 5000, kStandingLimit = 2, kStandingHeight = 30000;
constexpr uint8_t kAskMark = 1, kNoMarker = 0xFF, kNoSide = 0xFF, kLowered = 1, kRaised = 2;

uint32_t find_table_b(CpuContext& ctx, uint32_t here, int32_t x, int32_t y, int32_t z, int32_t lx, int32_t ly,
                      int32_t lz) {
    // The call wants a seventh argument, a guest word that is not read here. The callers work with
    // the answered record alone, and 0 means nothing was found.
    GuestLocals index(ctx, 4);
    return call_cdecl_at(ctx, kTableBFindNear, here,
                         {static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z),
                          static_cast<uint32_t>(lx), static_cast<uint32_t>(ly), static_cast<uint32_t>(lz), index.at});
}

// Lowering runs this before the turn and only when a table B object was found. Raising runs it
// after the turn, with or without one. A side of 0xFF skips the rule.
void side_rule(CpuContext& ctx, uint32_t here) {
    uint32_t side = read_inlined8(ctx, kPlayerSideFn, kPlayerSide);
    if (side != kNoSide) call_cdecl_at(ctx, kEntityRuleB, here, {side});
}

}  // namespace

// int __cdecl present_event_l(int x, int y, int view_x, int view_y): answers 1, or 0 after a failed lookup or
// sample. view_x -1: no viewpoint and no camera save; -2: no viewpoint and no frames.
GUEST_FUNCTION(0x410a20, present_event_l) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    int32_t view_x = arg_i32(ctx, 2);
    uint32_t view_y = arg(ctx, 3);
    Camera saved{};
    // The zeroed camera left by -1 is not flown to at the end, since that needs a viewpoint and a
    // viewpoint needs view_x >= 0.
    if (view_x != kNoViewpoint) saved = camera_read(ctx, here);
    uint32_t cell_a = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell_a == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }
    uint32_t view_entity = 0, view_object = 0;
    if (view_x >= 0) {
        uint32_t cell_b = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(view_x), view_y});
        if (cell_b == 0) {
            report_failure(ctx, here);
            return return_cdecl(ctx, 0);
        }
        // A viewpoint cell without an entity is no failure. The cell is still raised or lowered,
        // only without the camera moves.
        if (cell_id(ctx, cell_b, cell::kEntity) != kNoId) {
            view_entity = call_cdecl_at(ctx, kEntityById, here, {cell_id(ctx, cell_b, cell::kEntity)});
            view_object = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_b, cell::kObject)});
        }
    }
    bool viewpoint = view_entity != 0 && view_object != 0;

    // A marker of 1 is cleared away before the cell changes height. A refusal from table E is
    // reported, but the cell's own bytes are reset all the same.
    if (read8(ctx, cell_a + cell::kMarker) == kAskMark) {
        if (call_cdecl_at(ctx, kTableEMark, here, {read8(ctx, cell_a + 15)}) == 0) report_failure(ctx, here);
        write8(ctx, cell_a + 14, 0);
        write8(ctx, cell_a + cell::kMarker, kNoMarker);
    }
    uint32_t object_a = call_cdecl_at(ctx, kTableDGet, here, {cell_id(ctx, cell_a, cell::kObject)});
    if (object_a == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }

    // The toggle.
    uint8_t state = read8(ctx, cell_a + 11);
    int32_t step;
    // Only the low bit of the state changes, since 1 is taken from odd values and added to even
    // ones. 6 becomes 7 and 7 becomes 6, with the other bits kept.
    if (state & 1) {
        write8(ctx, cell_a + 11, static_cast<uint8_t>(state - 1));
        write8(ctx, cell_a + 13, kLowered);
        write32(ctx, cell_a + cell::kHeight, 0);
        write32(ctx, object_a + table_d::kZ, 0);
        step = -kTurnStep;
    } else {
        write8(ctx, cell_a + 11, static_cast<uint8_t>(state + 1));
        write8(ctx, cell_a + 13, kRaised);
        // The object rises by the cell's new height, not by the 3200 alone. Lowering sets both to
        // 0, so the next raise brings both to 3200.
        int32_t height = read_i32(ctx, cell_a + cell::kHeight) + kCellHeight;
        write32(ctx, cell_a + cell::kHeight, static_cast<uint32_t>(height));
        write32(ctx, object_a + table_d::kZ, static_cast<uint32_t>(object_at(ctx, object_a, table_d::kZ) + height));
        step = kTurnStep;
    }

    int32_t ax = object_at(ctx, object_a, table_d::kX), ay = object_at(ctx, object_a, table_d::kY);
    // The object's height is read again here because the toggle has just changed it. If the wide
    // search around the object finds nothing, the second one starts from the cell's height with
    // limits of 2 sideways and 30000 in height.
    uint32_t record = find_table_b(ctx, here, ax, ay, object_at(ctx, object_a, table_d::kZ), kNearLimit, kNearLimit,
                                   kNearLimit);
    if (record == 0)
        record = find_table_b(ctx, here, ax, ay, read_i32(ctx, cell_a + cell::kHeight), kStandingLimit,
                              kStandingLimit, kStandingHeight);
    if (record != 0) {
        if (viewpoint) {
            // The eye and the point looked at share the height rz, so the view from the viewing
            // entity's cell is level.
            int32_t h = static_cast<int32_t>(call_cdecl_at(ctx, kEntityTypeValue160, here, {view_entity}));
            int32_t rz = object_at(ctx, record, table_b::kZ) + h;
            camera_fly(ctx, here,
                       {object_at(ctx, view_object, table_d::kX), object_at(ctx, view_object, table_d::kY), rz,
                        object_at(ctx, record, table_b::kX), object_at(ctx, record, table_b::kY), rz});
        }
        if (step < 0) side_rule(ctx, here);
        GuestLocals slot(ctx, 4);
        // The toggle is already written at this point, so an answer of 0 from here on does not
        // mean that the cell is unchanged.
        if (!sample_load(ctx, here, slot.at, kSampleName, kSampleNumber)) return return_cdecl(ctx, 0);
        if (!sample_play(ctx, here, slot.at, 1)) return return_cdecl(ctx, 0);
        set_view_mode(ctx, 4);
        // Ten steps of 100 move one word up by 1000 and the other down by 1000, and lowering runs
        // the same steps backwards. The sums wrap in 16 bits, so 65500 + 100 becomes 64.
        for (int32_t i = 0; i < kTurnFrames; ++i) {
            write16(ctx, record + table_b::kWord42,
                    static_cast<uint16_t>(read16(ctx, record + table_b::kWord42) + step));
            write16(ctx, record + table_b::kWord48,
                    static_cast<uint16_t>(read16(ctx, record + table_b::kWord48) - step));
            // With view_x -2 all ten steps are still applied, so the object ends in the same
            // position without a frame being run.
            if (view_x != kNoFrames) run_frame(ctx, here);
        }
        sample_free(ctx, here, slot.at);
    }
    if (step > 0) side_rule(ctx, here);
    if (viewpoint) camera_fly(ctx, here, saved);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::presenters
