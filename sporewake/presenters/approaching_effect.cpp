// The approaching effect: one effect flies in from far outside the map; the camera stands high above the map's
// edge and turns after it while the looping sound grows louder, until the effect raises its signal.
#include <cstdlib>

#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"
#include "sporewake/presenters/sample_set.h"

namespace sporewake::presenters {

using namespace recomp;
using action::settings_volume;

namespace {

constexpr uint32_t kSampleName = 0x4c15e4, kLevel = 87;
constexpr uint32_t kSpawnEventEffectK52 = 0x42a8e0, kSoundSampleAdjust = 0x436fd0, kEffectsFreeActive = 0x41e370;
constexpr uint32_t kAdjustVolume = 0;
constexpr int32_t kFrom[3] = {-320000, -320000, 320000}, kTo[3] = {48000, 48000, 320000};
// The fixed eye by camera kind: 0 high, 1 lower. Any other kind is reported and takes the high eye.
constexpr int32_t kEyes[2][3] = {{-16000, 0, 320000}, {-16000, 0, 80000}};
constexpr int64_t kUnitsPerStep = 300, kSilent = -10000;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// The volume at the eye's distance from the effect: one hundredth of a decibel less per 300 units, never below
// silence and never above the player's setting.
int32_t volume_at(const int32_t (&eye)[3], const int32_t (&at)[3], int32_t setting) {
    int64_t distance = std::llabs(int64_t{eye[0]} - at[0]) + std::llabs(int64_t{eye[1]} - at[1]);
    int64_t v = -(distance / kUnitsPerStep);
    if (v < kSilent) v = kSilent;
    if (v > setting) v = setting;
    return static_cast<int32_t>(v);
}

uint32_t approach(CpuContext& ctx, uint32_t here, int32_t kind) {
    SampleSet<1> sample(ctx, here);
    sample.load(0, kSampleName, kLevel);
    if (call_cdecl_at(ctx, kSpawnEventEffectK52, here,
                      {u(kFrom[0]), u(kFrom[1]), u(kFrom[2]), u(kTo[0]), u(kTo[1]), u(kTo[2])}) == 0) {
        report_failure(ctx, here);
        sample.release_all();
        return 0;
    }
    Camera camera = camera_read(ctx, here);
    int32_t target[3] = {camera[3], camera[4], camera[5]};
    if (kind != 0 && kind != 1) report_failure(ctx, here);
    const int32_t(&eye)[3] = kEyes[kind == 1 ? 1 : 0];
    camera_put(ctx, here, {eye[0], eye[1], eye[2], target[0], target[1], target[2]});
    sample.play(0, kPlayLooping);
    do {
        first_effect_position(ctx, here, target);
        camera_put(ctx, here, {eye[0], eye[1], eye[2], target[0], target[1], target[2]});
        int32_t v = volume_at(eye, target, static_cast<int32_t>(settings_volume(ctx)));
        call_cdecl_at(ctx, kSoundSampleAdjust, here, {kAdjustVolume, sample.handle(0), u(v)});
        run_frame(ctx, here);
    } while (effect_signal(ctx) == 0);
    sample.release_all();
    if (call_cdecl_at(ctx, kEffectsFreeActive, here) == 0) {
        report_failure(ctx, here);
        return 0;
    }
    return 1;
}

}  // namespace

// int __cdecl present_event_tail_b(int kind)
GUEST_FUNCTION(0x415e90, present_event_tail_b) { return_cdecl(ctx, approach(ctx, here, arg_i32(ctx, 0))); }

}  // namespace sporewake::presenters
