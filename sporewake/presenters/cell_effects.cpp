// The cell effect twins: a sound, one spawner's effects at a cell, and frames until every effect has died.
#include "cpu/registration.h"
#include "sporewake/presenters/presenter_frame.h"

namespace sporewake::presenters {

using namespace recomp;
using action::set_view_mode;

namespace {

constexpr uint32_t kSpawnEventEffectK10K50 = 0x429d40;

uint32_t cell_effects(CpuContext& ctx, uint32_t here, uint32_t name, uint32_t level, uint32_t spawner,
                      uint32_t column, uint32_t row) {
    PresenterSample sample(ctx, here);
    sample.load(name, level);
    sample.play(kPlayOnce);
    if (call_cdecl_at(ctx, spawner, here, {column, row, 0}) == 0) report_failure(ctx, here);
    set_view_mode(ctx, kPresenterView);
    frames_until_effects_die(ctx, here);
    return sample.release_with(1);
}

}  // namespace

// int __cdecl present_event_tail_i(int column, int row, ...): the two further words are not read.
GUEST_FUNCTION(0x416cf0, present_event_tail_i) {
    return_cdecl(ctx, cell_effects(ctx, here, 0x4c1188, 81, kSpawnEffectH, arg(ctx, 0), arg(ctx, 1)));
}

// int __cdecl present_event_tail_j(int column, int row, ...)
GUEST_FUNCTION(0x416de0, present_event_tail_j) {
    return_cdecl(ctx, cell_effects(ctx, here, 0x4c166c, 94, kSpawnEventEffectK10K50, arg(ctx, 0), arg(ctx, 1)));
}

}  // namespace sporewake::presenters
