// Multimedia timers (timeSetEvent, timeKillEvent): recorded, and their earliest due time watched by one
// background thread that only marks that a timer is due. The game's callbacks are never called.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

struct TimerEntry {
    std::chrono::nanoseconds period;
    MonoClock::time_point due;
    uint32_t id;
    uint32_t callback;
    uint32_t user;
    bool periodic;
};

struct TimerState {
    std::vector<TimerEntry> timers;
    uint32_t timer_id_counter = 0;
    bool watchdog_started = false;
};

TimerState& timer_state(CpuContext& ctx);

// Process-wide values shared with the watchdog: microseconds after the clock origin of the earliest due time
// (the largest value when no timer exists), and the flag the watchdog sets once that time has passed.
uint64_t timer_earliest_due();
bool timer_due_flag();

}  // namespace recomp
