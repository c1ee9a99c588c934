// The event sound loop: a looping sound that a longer rule sequence starts before its frames and stops on each
// of its exits, its handle kept in the frame state.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::kDataPathFmt, action::kSampleFreeChecked, action::kSampleLoadChecked, action::kSamplePlayChecked,
      action::settings_volume;

namespace {

constexpr uint32_t kEventSample = 0x4faed4, kSampleName = 0x4c15e4, kLevel = 88;

}  // namespace

// int __cdecl present_event_tail_d(void): loads and starts the loop.
GUEST_FUNCTION(0x416470, present_event_tail_d) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {8, kSampleName});
    if (call_cdecl_at(ctx, kSampleLoadChecked, here, {kEventSample, path, 2, settings_volume(ctx), kLevel}) == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }
    if (call_cdecl_at(ctx, kSamplePlayChecked, here, {read32(ctx, kEventSample), kPlayLooping}) == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl present_event_tail_g(void): releases the loop; the handle word keeps its value.
GUEST_FUNCTION(0x416a90, present_event_tail_g) {
    if (call_cdecl_at(ctx, kSampleFreeChecked, here, {read32(ctx, kEventSample)}) == 0) {
        report_failure(ctx, here);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::presenters
