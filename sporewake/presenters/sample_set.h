// A presenter that plays several samples keeps one handle word for each on the guest stack, -1 until loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

template <size_t N>
class SampleSet {
public:
    SampleSet(recomp::CpuContext& ctx, uint32_t return_to) : ctx_(ctx), return_to_(return_to), words_(ctx, 4 * N) {
        for (size_t i = 0; i < N; ++i) write32(ctx, word(i), action::kNoSample);
    }
    void load(size_t i, uint32_t name, uint32_t level) { sample_load(ctx_, return_to_, word(i), name, level); }
    void play(size_t i, uint32_t flags) { sample_play(ctx_, return_to_, word(i), flags); }
    uint32_t handle(size_t i) const { return read32(ctx_, word(i)); }
    // Releases every sample in order, each failure reported; false when any release failed. The samples after a
    // failed release are still released, so that no slot stays taken.
    bool release_all() {
        bool ok = true;
        for (size_t i = 0; i < N; ++i) ok = sample_free(ctx_, return_to_, word(i)) && ok;
        return ok;
    }

private:
    uint32_t word(size_t i) const { return words_.at + 4 * static_cast<uint32_t>(i); }
    recomp::CpuContext& ctx_;
    uint32_t return_to_;
    recomp::GuestLocals words_;
};

// The first effect record in use writes its position over `p` (x, y, z); with none in use `p` keeps its values.
inline constexpr uint32_t kEffectsFirstActivePosition = 0x42b4b0;
inline void first_effect_position(recomp::CpuContext& ctx, uint32_t return_to, int32_t (&p)[3]) {
    recomp::GuestLocals room(ctx, 16);
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, room.at + 4 * i, static_cast<uint32_t>(p[i]));
    write32(ctx, room.at + 12, 0);
    call_cdecl_at(ctx, kEffectsFirstActivePosition, return_to, {room.at, room.at + 4, room.at + 8, room.at + 12});
    for (uint32_t i = 0; i < 3; ++i) p[i] = read_i32(ctx, room.at + 4 * i);
}

// The effect signal that an effect raises at its moment, and its clearing.
inline constexpr uint32_t kEffectSignalClear = 0x42b490;
inline uint32_t effect_signal(recomp::CpuContext& ctx) {
    return action::read_inlined(ctx, action::kEffectLastFn, action::kImpactWord);
}

}  // namespace sporewake::presenters
