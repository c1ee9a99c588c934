// What the presentations read of the effect table while they wait: the done flag, the number of transient
// effects the last update met, and the first effect in use.
#include "cpu/registration.h"
#include "sporewake/effects/effects_module.h"

namespace sporewake::effects {

using namespace recomp;

// int __cdecl shot_done_flag_get(void).
GUEST_FUNCTION(0x42b480, shot_done_flag_get) { return_cdecl(ctx, read32(ctx, kDoneFlag)); }

// void __cdecl shot_done_flag_clear(void): eax is left as it was.
GUEST_FUNCTION(0x42b490, shot_done_flag_clear) {
    set_done_flag(ctx, 0);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl effects_active_count(void).
GUEST_FUNCTION(0x42b4a0, effects_active_count) { return_cdecl(ctx, read32(ctx, kActiveCount)); }

// void __cdecl effects_first_active_position(int* x, int* y, int* z, int* index): the first record in use;
// with none the four words keep what they held.
GUEST_FUNCTION(0x42b4b0, effects_first_active_position) {
    uint32_t px = arg(ctx, 0), py = arg(ctx, 1), pz = arg(ctx, 2), pindex = arg(ctx, 3);
    uint32_t base = effects_base(ctx);
    for (uint32_t i = 0; i < kUsableRecords; ++i) {
        uint32_t r = record_at(base, i);
        if (read32(ctx, r + rec::kInUse) == 0) continue;
        write32(ctx, px, read32(ctx, r + rec::kX));
        write32(ctx, py, read32(ctx, r + rec::kY));
        write32(ctx, pz, read32(ctx, r + rec::kZ));
        write32(ctx, pindex, i);
        break;
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::effects
