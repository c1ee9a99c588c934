// Frame time: the clock of an automation run that must come out the same on a quiet and on a busy machine
// (the script's leading step "clock:frames"). Its time is what the run has shown and waited, not the wall clock:
// a shown frame moves it on to one display period (or the frame limiter's period) after the last frame, and a
// wait (Sleep, the tick count's busy-wait relief, the frame limiter's and the pacing's waits, the message waits)
// moves it on by the wait's length at once, without waiting. Once switched on, the kernel's clocks (the tick
// count, the calendar, the C runtime's clocks), the pacing clock, the input's and the mixer's times read it; the
// tick count begins at kFrameTimeTicks and the calendar at 2000-01-01 00:00 UTC, so that the game's generators,
// seeded from the tick count, start from the same states in every run. One clock for the process, as pacing's.
// A player's run never switches it on.
#pragma once

#include <chrono>
#include <cstdint>

#include "host/mod/host_state.h"

namespace recomp {

// The tick count when the run begins under frame time: ten minutes, as a machine that has been up a while (the
// game seeds a generator with the tick count, and a generator seeded with 0 only ever draws 0).
inline constexpr uint32_t kFrameTimeTicks = 600000;
// The calendar's start under frame time: 2000-01-01 00:00 UTC in 100-ns units since 1970-01-01.
inline constexpr int64_t kFrameTimeDate = 946684800LL * 10000000LL;

// Switches the run's clocks to frame time.
void use_frame_time(HostState& host);
bool frame_time_on();
// Switches it off again, the pacing clock back to the one it replaced (for tests, which run many hosts in one
// process; a host switched to frame time keeps reading it).
void stop_frame_time();

// The frame time now, and a wait of d on it (answers at once).
MonoClock::time_point frame_time_now();
void frame_time_pass(std::chrono::nanoseconds d);

}  // namespace recomp
