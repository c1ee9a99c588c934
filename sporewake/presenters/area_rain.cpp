// The area rain: event effects fall on random free cells of a rectangle; the camera follows the first of them
// until it signals, then each signal plays the next of three copies of one short sound until all have died.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"
#include "sporewake/presenters/sample_set.h"

namespace sporewake::presenters {

using namespace recomp;
using action::ftol, action::kEffectsCurrentIndexFn, action::kNoId, action::kRandomInt, action::kRunningEffects,
      action::read_inlined;

namespace {

constexpr uint32_t kSampleName = 0x4c13a8, kLevel = 89;
constexpr uint32_t kEntityRuleD = 0x479c60, kRandomIntB = 0x463870, kSpawnEventEffectA = 0x42b070;
constexpr uint32_t kTries = 5, kDrawRange = 200, kCopies = 3;
constexpr int32_t kEye[3] = {0, 0, 3200}, kHighestTarget = 8000;

uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// One free cell of the rectangle in up to five draws; false when every draw was refused.
bool draw_free_cell(CpuContext& ctx, uint32_t here, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t& cx,
                    uint32_t& cy) {
    for (uint32_t t = 0; t < kTries; ++t) {
        cx = call_cdecl_at(ctx, kRandomIntB, here, {u(x), u(w), 0, 0});
        cy = call_cdecl_at(ctx, kRandomIntB, here, {u(y), u(h), 0, 0});
        if (call_cdecl_at(ctx, kEntityRuleD, here, {cx, cy, kNoId}) != 0) return true;
    }
    return false;
}

uint32_t rain(CpuContext& ctx, uint32_t here, int32_t x, int32_t y, int32_t w, int32_t h, int32_t count) {
    uint32_t column = static_cast<uint8_t>(x + w / 2), row = static_cast<uint8_t>(y + h / 2);
    uint32_t centre = presenter_cell(ctx, here, column, row);
    if (centre == 0 || placed_object(ctx, here, centre) == 0) return 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t cx = 0, cy = 0;
        if (!draw_free_cell(ctx, here, x, y, w, h, cx, cy)) continue;
        uint32_t c = presenter_cell(ctx, here, cx, cy);
        if (c == 0 || placed_object(ctx, here, c) == 0) return 0;
        call_cdecl_at(ctx, kRandomInt, here, {0, kDrawRange});
        int32_t r = ftol(fpu_pop(ctx));
        if (call_cdecl_at(ctx, kSpawnEventEffectA, here, {cx, cy, u(r)}) == 0) {
            report_failure(ctx, here);
            return 0;
        }
    }
    SampleSet<kCopies> samples(ctx, here);
    for (uint32_t k = 0; k < kCopies; ++k) samples.load(k, kSampleName, kLevel);
    int32_t target[3] = {0, 0, 0};
    do {
        first_effect_position(ctx, here, target);
        camera_put(ctx, here, {kEye[0], kEye[1], kEye[2], target[0], target[1],
                               target[2] < kHighestTarget ? target[2] : kHighestTarget});
        run_frame(ctx, here);
    } while (effect_signal(ctx) == 0);
    samples.play(0, kPlayOnce);
    uint32_t k = 0;
    do {
        run_frame(ctx, here);
        if (effect_signal(ctx) != 0) {
            samples.play(k, kPlayOnce);
            call_cdecl_at(ctx, kEffectSignalClear, here);
            k = (k + 1) % kCopies;
        }
    } while (read_inlined(ctx, kEffectsCurrentIndexFn, kRunningEffects) != 0);
    return samples.release_all() ? 1 : 0;
}

}  // namespace

// int __cdecl present_event_tail_c(int x, int y, int w, int h, int count)
GUEST_FUNCTION(0x4160f0, present_event_tail_c) {
    return_cdecl(ctx, rain(ctx, here, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg_i32(ctx, 3), arg_i32(ctx, 4)));
}

}  // namespace sporewake::presenters
