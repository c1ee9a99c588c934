// The frame that the event presenters share: the cell and its placed object, the presenter's own sample (released
// on every way out once loaded), the camera's reach test, the table B search and the ways of running frames.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "sporewake/presenters/presenter_kit.h"

namespace sporewake::presenters {

inline constexpr uint32_t kPlayOnce = 0, kPlayLooping = 1, kPresenterView = 4;
inline constexpr uint32_t kTableBCount = 0x4fa7b4, kTableBLastAdded = 0x4fa810;
inline constexpr uint32_t kTableBLastAddedFn = 0x404f70;

// The cell of (column, row), or 0 after a report.
inline uint32_t presenter_cell(recomp::CpuContext& ctx, uint32_t return_to, uint32_t column, uint32_t row) {
    uint32_t c = call_cdecl_at(ctx, action::kMapCellAt, return_to, {column, row});
    if (c == 0) report_failure(ctx, return_to);
    return c;
}
// The placed object of a cell, or 0 after a report.
inline uint32_t placed_object(recomp::CpuContext& ctx, uint32_t return_to, uint32_t cell_address) {
    uint32_t object_id = action::cell_id(ctx, cell_address, action::cell::kObject);
    uint32_t o = call_cdecl_at(ctx, action::kTableDGet, return_to, {object_id});
    if (o == 0) report_failure(ctx, return_to);
    return o;
}

// A presenter's sample: its handle word on the guest stack, -1 until a load fills it. Load, play and release
// failures are reported and the presentation goes on silently.
class PresenterSample {
public:
    PresenterSample(recomp::CpuContext& ctx, uint32_t return_to) : ctx_(ctx), return_to_(return_to), word_(ctx, 4) {
        write32(ctx, word_.at, action::kNoSample);
    }
    void load(uint32_t name, uint32_t level) { sample_load(ctx_, return_to_, word_.at, name, level); }
    void play(uint32_t flags) { sample_play(ctx_, return_to_, word_.at, flags); }
    // Releases the sample and answers `result`: every way out after the load goes through here.
    uint32_t release_with(uint32_t result) {
        sample_free(ctx_, return_to_, word_.at);
        return result;
    }
    // The same, for presenters that release only a sample they hold.
    uint32_t release_loaded_with(uint32_t result) {
        if (handle() != action::kNoSample) sample_free(ctx_, return_to_, word_.at);
        return result;
    }
    uint32_t handle() const { return read32(ctx_, word_.at); }

private:
    recomp::CpuContext& ctx_;
    uint32_t return_to_;
    recomp::GuestLocals word_;
};

// a + b with the 32-bit wrap-around of the game's arithmetic.
inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// How far the camera's target may lie from the point to be shown: the camera moves when both distances, or
// either, exceed the limit. A distance equal to the limit is near enough.
enum class Reach { both, either };
inline bool too_far(const Camera& camera, int32_t x, int32_t y, int32_t limit, Reach reach) {
    int64_t dx = std::llabs(static_cast<int64_t>(camera[3]) - x), dy = std::llabs(static_cast<int64_t>(camera[4]) - y);
    return reach == Reach::both ? dx > limit && dy > limit : dx > limit || dy > limit;
}

// The nearest table B record to (x, y, z) within the limits, or 0; its index in `index` when found.
inline uint32_t table_b_near(recomp::CpuContext& ctx, uint32_t return_to, int32_t x, int32_t y, int32_t z, int32_t lx,
                             int32_t ly, int32_t lz, uint32_t* index = nullptr) {
    recomp::GuestLocals word(ctx, 4);
    write32(ctx, word.at, 0);
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    uint32_t r = call_cdecl_at(ctx, kTableBFindNear, return_to, {u(x), u(y), u(z), u(lx), u(ly), u(lz), word.at});
    if (index != nullptr) *index = read32(ctx, word.at);
    return r;
}

// Frames until the active effect count is zero, tested after each frame: at least one frame runs.
inline void frames_until_effects_die(recomp::CpuContext& ctx, uint32_t return_to) {
    do {
        run_frame(ctx, return_to);
    } while (action::read_inlined(ctx, action::kEffectsCurrentIndexFn, action::kRunningEffects) != 0);
}
inline void frames(recomp::CpuContext& ctx, uint32_t return_to, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) run_frame(ctx, return_to);
}

}  // namespace sporewake::presenters
