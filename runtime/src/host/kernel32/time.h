// The kernel's clocks: the millisecond tick count since the run began and the date services. The clock reads
// and the sleep go through a replaceable set of functions, so tests can run time by hand.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

// Whether a sleep on the kernel's clock ends early for a quit signal (Ctrl+C, SIGTERM; host/mod/quit_request.h):
// a wait of the game that takes the signal as it ends, and could take it now (the game holds no file open for
// writing), wakes for one that waits or comes; any other sleep (the tick count's relief, the message wait's
// rounds, a wait that could not take the signal) sleeps its length.
enum class QuitWake : bool { no, yes };

struct KernelClock {
    MonoClock::time_point (*monotonic_now)() = &MonoClock::now;
    // The real-time clock: 100-ns units since 1970-01-01 00:00 UTC.
    int64_t (*unix_time_100ns)() = &host_unix_time_100ns;
    // Sleeps about ns nanoseconds, or less where `wake` says so and a quit signal waits or comes; answers the
    // seconds actually spent asleep.
    double (*sleep_ns)(uint64_t ns, QuitWake wake) = &host_sleep_ns;
    // The tick count when the run begins.
    uint32_t first_tick = 0;

    static int64_t host_unix_time_100ns();
    static double host_sleep_ns(uint64_t ns, QuitWake wake);
};

struct SystemTime {
    uint16_t year, month, day_of_week, day, hour, minute, second, milliseconds;
};

// The tick count GetTickCount answers, milliseconds since the run began plus the clock's first_tick (wrapping at
// 32 bits). A value handed out nine or more times in a row sleeps 0.2 ms before it is answered again, so
// busy-waiting callers give the processor back. The game adaptations read the same clock, so their calls and the
// game's count together.
uint32_t mod_tick_count(CpuContext& ctx);

// Milliseconds on the kernel's monotonic clock since the run began (the C runtime's clock, a message's time).
uint64_t kernel_run_milliseconds(HostState& host);
// Sleeps about ms milliseconds on the kernel's clock, counted as time asleep (the message waits).
void kernel_sleep_ms(HostState& host, uint32_t ms);
// A wait of the game (Sleep, WaitMessage), between its two looks for a quit signal: sleeps about ns nanoseconds
// on the kernel's clock, or less when the game could take a quit signal now and one waits as the wait begins or
// comes during it (the look after the wait then ends the run). One the game cannot take yet (a file open for
// writing) leaves the wait its whole length, and whether it can does not change meanwhile: only the game's own
// thread opens and closes its files. Answers the seconds slept.
double kernel_wait_ns(CpuContext& ctx, uint64_t ns);

// The calendar date and time of t (100-ns units since 1970-01-01; below 0 counts as 0).
SystemTime system_time_of(int64_t t);

}  // namespace recomp
