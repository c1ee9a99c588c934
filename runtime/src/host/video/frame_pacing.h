// Frame pacing: every DirectDraw Flip and Glide buffer swap waits until a target derived from the display's
// refresh period (or from the game's frame limiter while it is active), and each frame's duration is recorded.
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

}  // namespace recomp
