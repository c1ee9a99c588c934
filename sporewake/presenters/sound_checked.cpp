// The checked sound-sample calls of the event presenters: each forwards its arguments to the sample slot
// operation and answers exactly 1 or 0, reporting a failure with its own line of the source file whose name
// text stands at kSourceText.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

using namespace recomp;
using action::kSoundSampleFree, action::kSourceText, action::report_check;

namespace {

constexpr uint32_t kSoundSampleLoad = 0x436b60, kSoundSamplePlay = 0x436ef0;
// The report lines of a failed load, play and release.
constexpr uint32_t kLoadLine = 13873, kPlayLine = 13896, kFreeLine = 13918;

uint32_t checked(CpuContext& ctx, uint32_t here, uint32_t target, uint32_t line,
                 std::initializer_list<uint32_t> args) {
    if (call_cdecl_at(ctx, target, here, args) != 0) return 1;
    report_check(ctx, here, 0, line, kSourceText);
    return 0;
}

}  // namespace

// int __cdecl sound_sample_load_checked(int* handle, const char* path, int tag, int volume, int level)
GUEST_FUNCTION(0x4176c0, sound_sample_load_checked) {
    return_cdecl(ctx, checked(ctx, here, kSoundSampleLoad, kLoadLine,
                              {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4)}));
}

// int __cdecl sound_sample_play_checked(int handle, int flags)
GUEST_FUNCTION(0x417710, sound_sample_play_checked) {
    return_cdecl(ctx, checked(ctx, here, kSoundSamplePlay, kPlayLine, {arg(ctx, 0), arg(ctx, 1)}));
}

// int __cdecl sound_sample_free_checked(int handle)
GUEST_FUNCTION(0x417750, sound_sample_free_checked) {
    return_cdecl(ctx, checked(ctx, here, kSoundSampleFree, kFreeLine, {arg(ctx, 0)}));
}

}  // namespace sporewake::presenters
