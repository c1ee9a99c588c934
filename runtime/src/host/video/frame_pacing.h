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
    // The last turn whose frame was counted, by a flip or a swap or by the poll after a blit; none before the first.
    std::optional<uint64_t> framed_turn;
    // The blits onto the primary surface (DdrawState::primary_blits) when the poll last looked.
    uint64_t blits_seen = 0;
    // The turns the poll counted as a frame shown by a blit onto the primary surface: the window shows a picture
    // at each, as at a flip (update_window).
    uint64_t blit_frames = 0;
    // When the last frame was shown, whichever way it was shown and held: each frame's time counts from it.
    // None before the first frame.
    std::optional<MonoClock::time_point> last_frame;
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
// The window shows a picture that came without a flip or a held turn at most this often (update_window).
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

// Holds the calling Flip or grBufferSwap until the target, then records the frame. A frame's time is the time
// since the frame shown before it, whether that one was flipped, swapped or blitted, and the first frame shown
// has none: we do not count a flip's time from the last flip, which would give the first flip the time since
// DirectDraw was set up and a flip after the blitted screens the time since the flip before them. The target
// still counts from the last flip.
void pace_flip(CpuContext& ctx);

// Marks the game's current loop turn as held by the frame limiter: the poll does not hold it again.
void note_turn_paced(HostState& host);

// The message poll's first step. The software build's menus, saved-games screen, result screen and several pages
// of the unit screen show each frame by a blit onto the primary surface and never flip, and most of them call no
// frame limiter: nothing held their loop, which turned as fast as the processor let it (a whole core on a still
// menu) while the window showed at most one picture in 16.667 ms of them. So a turn that blitted onto the primary
// surface and that no flip, swap or frame limiter held is held here, once, as pace_flip holds a flip: one display
// period (or the frame limiter's, while its deadline is recent) after the last such turn, and the window shows
// the turn's picture, as it shows a flip's: one picture for each turn held, at the display's rate. This departs on
// purpose from pacing flips and swaps alone, which left these loops to spin as they spun on the game's own system.
// A turn that blitted and that the frame limiter held is not held again, but it is a frame shown all the same.
// Either turn's frame goes to the trace, to the script's frame times and to the timing overlay as a flip's does.
void pace_blit_turn(CpuContext& ctx);

}  // namespace recomp
