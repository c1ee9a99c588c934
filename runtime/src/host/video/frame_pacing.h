// Frame pacing: every DirectDraw Flip and Glide buffer swap waits until a target derived from the display's
// refresh period (or from the game's frame limiter while it is active), and each frame's duration is recorded.
// A turn of the game's loop that showed its picture by a blit onto the primary surface, and that no flip, swap or
// frame limiter held, is held the same way once, at the next message poll (pace_blit_turn).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

struct VideoState;

using Nanos = std::chrono::nanoseconds;

// The game's frame limiter: its period and its last deadline (written by the limiter).
struct FrameLimit {
    MonoClock::time_point deadline;
    Nanos period;
};

// What pacing keeps besides the DirectDraw state's last_flip and last_flip_target.
struct FramePacing {
    std::optional<FrameLimit> frame_limit;
    std::vector<float> frame_times;  // frame durations in ms for the automation script
    // The last turn of the game's loop (HostState::loop_turns) that a flip, a swap, the frame limiter or the
    // poll's own pacing held; none before the first.
    std::optional<uint64_t> paced_turn;
    // The blits onto the primary surface (DdrawState::primary_blits) when the poll last looked.
    uint64_t blits_seen = 0;
    // The end and the target of the last turn the poll held, as last_flip and last_flip_target are for flips.
    MonoClock::time_point last_turn{};
    MonoClock::time_point last_turn_target{};
};

inline FramePacing& frame_pacing(HostState& host) { return host.group<FramePacing>(); }

// The clock pacing uses; tests replace it.
struct PacingClock {
    MonoClock::time_point (*now)() = nullptr;
    void (*sleep_for)(Nanos) = nullptr;
};
PacingClock& pacing_clock();
MonoClock::time_point pacing_now();

inline constexpr Nanos kDefaultFramePeriod{16'667'000};
// The window shows a picture that came without a flip at most this often (update_window).
inline constexpr Nanos kRefreshInterval{16'667'000};

// Period of a display refreshing at hz: 1 / hz seconds in 32-bit floats, rounded to the nanosecond; a rate below
// 24 Hz or not a number gives 16.667 ms.
Nanos period_from_refresh(float hz);
// The refresh period of the display showing the window.
Nanos display_frame_period(const VideoState& video);

// Seconds of a duration as a 32-bit float, and back, rounded to the nanosecond.
float seconds_f32(Nanos d);
Nanos from_seconds_f32(float seconds);
// A duration in milliseconds as a 32-bit float.
float milliseconds_f32(Nanos d);

// The time a flip waits for.
// With vertical sync: half a display period before the refresh after base, and never less than 0.9 of a period
// after the previous target. Without: one period after the last flip.
MonoClock::time_point pacing_target(bool vsync, Nanos period, Nanos display_period, MonoClock::time_point base,
                                    MonoClock::time_point last_flip, MonoClock::time_point last_flip_target);

// The period to pace with: the frame limiter's while its last deadline is less than 250 ms past.
Nanos pacing_period(const std::optional<FrameLimit>& limit, Nanos display_period, MonoClock::time_point now);

// Holds the calling Flip or grBufferSwap until the target, then records the frame.
void pace_flip(CpuContext& ctx);

// Marks the game's current loop turn as held by the frame limiter: the poll does not hold it again.
void note_turn_paced(HostState& host);

// The message poll's first step. The software build's menus, saved-games screen, result screen and several pages
// of the unit screen show each frame by a blit onto the primary surface and never flip, and most of them call no
// frame limiter: nothing held their loop, which turned as fast as the processor let it (a whole core on a still
// menu) while the window showed at most one picture in 16.667 ms of them. So a turn that blitted onto the primary
// surface and that no flip, swap or frame limiter held is held here, once, as pace_flip holds a flip: one display
// period (or the frame limiter's, while its deadline is recent) after the last such turn, and, with a window, not
// before the window shows its next picture, so that every turn held is a picture shown. This departs on purpose
// from pacing flips and swaps alone, which left these loops to spin as they spun on the game's own system. The
// turn's frame goes to the trace and to the script's frame times as a flip's does; the timing overlay has it from
// the window's own presentation.
void pace_blit_turn(CpuContext& ctx);

}  // namespace recomp
