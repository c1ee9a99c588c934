// The action sequence's globals: its parameter, its running flag, five sound-sample slots, their reset at
// start-up and their release when the mode-4 screen is left and when the game shuts down.
#include "cpu/registration.h"
#include "sporewake/action/action_module.h"

namespace sporewake::action {

using namespace recomp;

namespace {

constexpr uint32_t kSequenceParam = 0x4fae40, kSequenceRunning = 0x4fae5c;
// 0x4fae58, the extra flag 0x4fae4c, 0x4fae74 and 0x4fae78.
constexpr uint32_t kResetWords[4] = {0x4fae58, 0x4fae4c, 0x4fae74, 0x4fae78};
constexpr uint32_t kSequenceSamples = 0x4fae60, kSequenceSampleCount = 5;
constexpr uint32_t kSamplesReleaseFn = 0x40b470;

}  // namespace

// int __cdecl sequence_param_set(int value): answers the value.
GUEST_FUNCTION(0x40b360, sequence_param_set) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kSequenceParam, value);
    return_cdecl(ctx, value);
}

// int __cdecl sequence_param_get(void)
GUEST_FUNCTION(0x40b370, sequence_param_get) { return_cdecl(ctx, read32(ctx, kSequenceParam)); }

// int __cdecl sequence_flag_set(int value): the running flag. Answers the value.
GUEST_FUNCTION(0x40b4c0, sequence_flag_set) {
    uint32_t value = arg(ctx, 0);
    write32(ctx, kSequenceRunning, value);
    return_cdecl(ctx, value);
}

// int __cdecl sequence_state_reset(void)
GUEST_FUNCTION(0x40b3f0, sequence_state_reset) {
    for (uint32_t word : kResetWords) write32(ctx, word, 0);
    for (uint32_t i = 0; i < kSequenceSampleCount; ++i) write32(ctx, kSequenceSamples + 4 * i, kNoSample);
    return_cdecl(ctx, 1);
}

// int __cdecl sequence_samples_release(void): every loaded slot freed and set to none; a failed free is
// reported and the slot is still set to none.
GUEST_FUNCTION(0x40b470, sequence_samples_release) {
    for (uint32_t i = 0; i < kSequenceSampleCount; ++i) {
        uint32_t slot = kSequenceSamples + 4 * i;
        if (read32(ctx, slot) != kNoSample) {
            if (call_cdecl_at(ctx, kSoundSampleFree, here, {read32(ctx, slot)}) == 0)
                report_check(ctx, here, 0, 207, kSequenceSourceText);
        }
        write32(ctx, slot, kNoSample);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl sequence_shutdown(void)
GUEST_FUNCTION(0x40b430, sequence_shutdown) {
    if (call_cdecl_at(ctx, kSamplesReleaseFn, here) == 0) {
        report_check(ctx, here, 0, 174, kSequenceSourceText);
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::action
