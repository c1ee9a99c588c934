// The scenery removal: on a lucky draw the scenery model at a cell's placed object leaves the map, the cell loses
// its object kind and height, and a new entity stands there while an effect burns.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::kEntityRuleB, action::kEntityRuleC, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1218, kLevel = 99;
constexpr uint32_t kRandomIntB = 0x463870, kMapCellObjectUpdate = 0x42f410, kTableBRemove = 0x406c30,
                   kSpawnEventEffectK68 = 0x42b3b0, kEmptyString = 0x4fa524;
constexpr uint32_t kDrawRange = 15, kLuckyDraw = 2, kKind = 11, kNoSide = 255;
// The search reaches further in height than sideways: 9600 against 5000.
constexpr int32_t kNear = 5000, kNearZ = 9600, kCameraLimit = 14400;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Answers 1 when the draw fails or no scenery model is near, since neither counts as an error, and
// 0 when the cell, its object or the table B removal fails.
uint32_t remove_scenery(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row, uint32_t type) {
    // Drawn before any lookup, so a losing draw changes nothing on the map. A draw of 2 goes on; a
    // draw of 3 returns.
    if (call_cdecl_at(ctx, kRandomIntB, here, {0, kDrawRange, 0, 0}) > kLuckyDraw) return 1;
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return 0;
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return 0;
    // From here on each return passes through release_with, which frees the sample.
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    int32_t ox = object_at(ctx, object, table_d::kX), oy = object_at(ctx, object, table_d::kY),
            oz = object_at(ctx, object, table_d::kZ);
    uint32_t index = 0;
    // Both results are needed: the record address for the cell object update, the index for the
    // table B removal.
    uint32_t record = table_b_near(ctx, here, ox, oy, oz, kNear, kNear, kNearZ, &index);
    if (record == 0) return sample.release_with(1);
    Camera camera = camera_read(ctx, here);
    // One axis is enough: 14401 in x alone moves the camera, while 14400 in both leaves it still.
    if (too_far(camera, ox, oy, kCameraLimit, Reach::either))
        camera_fly(ctx, here, {camera[0], camera[1], camera[2], ox, oy, oz});
    set_view_mode(ctx, kPresenterView);
    // Must come before the table B removal, because it is handed the record that is about to go.
    call_cdecl_at(ctx, kMapCellObjectUpdate, here, {record, 1, 0, 1});
    if (call_cdecl_at(ctx, kTableBRemove, here, {index}) == 0) {
        report_failure(ctx, here);
        return sample.release_with(0);
    }
    // Cleared only after the removal succeeded, so a failure above leaves the cell's kind and
    // height as they were.
    write8(ctx, c + kKind, 0);
    write32(ctx, c + cell::kHeight, 0);
    {
        GuestLocals id(ctx, 4);
        call_cdecl_at(ctx, kEntityRuleC, here, {kNoSide, type, kEmptyString, 0, 0, column, row, 0, id.at});
    }
    // A failure here is reported, but the effect and sound still follow.
    if (call_cdecl_at(ctx, kEntityRuleB, here, {0}) == 0) report_failure(ctx, here);
    call_cdecl_at(ctx, kSpawnEventEffectK68, here, {u(ox), u(oy), u(oz)});
    sample.play(kPlayOnce);
    // The sample is held until the effects have ended, then released.
    frames_until_effects_die(ctx, here);
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_ab(int column, int row, int type)
GUEST_FUNCTION(0x4147d0, present_event_ab) {
    return_cdecl(ctx, remove_scenery(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)));
}

}  // namespace sporewake::presenters
