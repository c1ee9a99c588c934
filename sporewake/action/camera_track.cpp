// The scripted camera track: the camera travels by a constant step per frame with the objects of table C, with
// a sound during the track and another after it.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::action {

using namespace recomp;

namespace {

constexpr uint32_t kTableCOp = 0x407e30;
constexpr uint32_t kLoadText = 0x4c11a8, kPlayText = 0x4c0f6c, kFreeText = 0x4c0d90;
constexpr uint32_t kTrackSample = 0x4c1278, kTrackNumber = 74, kEndSample = 0x4c1268, kEndNumber = 75;
constexpr uint32_t kPauseFrames = 30;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// int __cdecl present_event_d(int eye_x, int eye_y, int eye_z, int look_x, int look_y, int look_z, int n,
// int step_x, int step_y, int step_z): answers 1.
GUEST_FUNCTION(0x40f230, present_event_d) {
    presenters::Camera camera{};
    for (uint32_t i = 0; i < 6; ++i) camera[i] = arg_i32(ctx, i);
    int32_t frames = arg_i32(ctx, 6);
    int32_t step[3] = {arg_i32(ctx, 7), arg_i32(ctx, 8), arg_i32(ctx, 9)};
    set_view_mode(ctx, 4);
    GuestLocals slots(ctx, 8);
    uint32_t track = slots.at, end = slots.at + 4;
    presenters::sample_load_reported(ctx, here, track, kTrackSample, kTrackNumber, kLoadText, 4431);
    presenters::sample_load_reported(ctx, here, end, kEndSample, kEndNumber, kLoadText, 4438);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, track), 1}) == 0)
        report_check(ctx, here, kPlayText, 4445);
    for (int32_t i = 0; i < frames; ++i) {
        presenters::camera_put(ctx, here, camera);
        call_cdecl_at(ctx, kTableCOp, here, {u(-step[0]), u(-step[1]), u(-step[2]), 0, 0, 0});
        for (uint32_t k = 0; k < 3; ++k) camera[k] -= step[k];
        call_cdecl_at(ctx, kRunFrame, here);
    }
    if (read32(ctx, track) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, track)}) == 0)
        report_check(ctx, here, kFreeText, 4478);
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, end), 0}) == 0)
        report_check(ctx, here, kPlayText, 4485);
    for (uint32_t i = 0; i < kPauseFrames; ++i) call_cdecl_at(ctx, kRunFrame, here);
    if (read32(ctx, end) != kNoSample && call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, end)}) == 0)
        report_check(ctx, here, kFreeText, 4495);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
