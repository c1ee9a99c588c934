// The falling object: a new scenery model falls from the sky onto a cell's placed object with growing speed,
// the cell takes its new kind and height, and a sound plays.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::ftol, action::kNoId, action::kRandomInt, action::read_inlined, action::set_view_mode;
namespace cell = action::cell;
namespace table_d = action::table_d;

namespace {

constexpr uint32_t kSampleName = 0x4c1378, kLevel = 70;
constexpr uint32_t kEntityRuleD = 0x479c60, kRandomHeadings = 4095, kTableBLimit = 140, kAfterFrames = 3;
constexpr uint32_t kTerrain = 13, kKind = 11, kFallenTerrain = 2;
constexpr int32_t kCameraLimit = 14400, kTargetRaise = 4800, kSky = 32000, kFirstStep = 1600, kStepGrowth = 480;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

uint32_t fall(CpuContext& ctx, uint32_t here, uint32_t column, uint32_t row, uint32_t kind, uint32_t model,
              int32_t height) {
    if (read_i32(ctx, kTableBCount) > static_cast<int32_t>(kTableBLimit)) return 1;
    uint32_t c = presenter_cell(ctx, here, column, row);
    if (c == 0) return 0;
    if (call_cdecl_at(ctx, kEntityRuleD, here, {column, row, kNoId}) == 0) return 1;
    uint32_t object = placed_object(ctx, here, c);
    if (object == 0) return 0;
    PresenterSample sample(ctx, here);
    sample.load(kSampleName, kLevel);
    int32_t ox = object_at(ctx, object, table_d::kX), oy = object_at(ctx, object, table_d::kY),
            oz = object_at(ctx, object, table_d::kZ);
    Camera camera = camera_read(ctx, here);
    if (too_far(camera, ox, oy, kCameraLimit, Reach::either))
        camera_fly(ctx, here, {camera[0], camera[1], camera[2], ox, oy, wrap_add(oz, kTargetRaise)});
    call_cdecl_at(ctx, kRandomInt, here, {0, kRandomHeadings});
    int32_t heading = ftol(fpu_pop(ctx));
    if (call_cdecl_at(ctx, kTableBAdd, here, {model, u(ox), u(oy), u(kSky), 0, 0, u(heading)}) == 0) {
        report_failure(ctx, here);
        return sample.release_with(0);
    }
    uint32_t record = read_inlined(ctx, kTableBLastAddedFn, kTableBLastAdded);
    write8(ctx, c + kTerrain, kFallenTerrain);
    write8(ctx, c + kKind, static_cast<uint8_t>(kind));
    set_view_mode(ctx, kPresenterView);
    // Kept wide: an object far below the map still ends the fall with the game's wrapped 32-bit heights.
    int64_t z = kSky, step = kFirstStep;
    while (oz < z) {
        z -= step;
        write32(ctx, record + table_b::kZ, static_cast<uint32_t>(z));
        run_frame(ctx, here);
        step += kStepGrowth;
    }
    write32(ctx, record + table_b::kZ, u(oz));
    call_cdecl_at(ctx, kSpawnEffectC, here, {column, row});
    write32(ctx, object + table_d::kZ, u(height));
    write32(ctx, c + cell::kHeight, u(height));
    sample.play(kPlayOnce);
    frames(ctx, here, kAfterFrames);
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_aa(int column, int row, u8 kind, const char* model, int height)
GUEST_FUNCTION(0x414550, present_event_aa) {
    return_cdecl(ctx, fall(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2) & 0xFF, arg(ctx, 3), arg_i32(ctx, 4)));
}

}  // namespace sporewake::presenters
