/*
 * Keeps the timers of a run in a list and publishes the earliest due time for a polling thread.
 * Setting or killing a timer changes the list and then calls reschedule, which works out the
 * earliest time afresh and stores it in an atomic. The thread compares that value with the clock
 * about every millisecond and raises the due flag, so it never touches the list itself.
 */
#include "host/timers/timers.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

constexpr uint64_t kNoTimer = std::numeric_limits<uint64_t>::max();

std::atomic<uint64_t> earliest_due{kNoTimer};
std::atomic<bool> timer_due{false};

// Fixed at the first call and the same from then on, so due times and the watchdog's clock
// readings are counted from one point.
MonoClock::time_point clock_origin() {
    static const MonoClock::time_point origin = MonoClock::now();
    return origin;
}

uint64_t micros_since(MonoClock::time_point origin, MonoClock::time_point t) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - origin).count();
    // A time before the origin counts as 0; cast unclamped, it would wrap to a huge value.
    return us < 0 ? 0 : static_cast<uint64_t>(us);
}

void watchdog(MonoClock::time_point origin) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // With no timer the limit is the largest uint64_t, which the clock does not reach, so the
        // flag is not raised.
        if (micros_since(origin, MonoClock::now()) >= earliest_due.load(std::memory_order_relaxed))
            timer_due.store(true, std::memory_order_relaxed);
    }
}

void reschedule(CpuContext& ctx) {
    TimerState& ts = timer_state(ctx);
    MonoClock::time_point origin = clock_origin();
    uint64_t due = kNoTimer;
    if (!ts.timers.empty()) {
        // The list is in order of creation, not of due time, so the whole of it is searched.
        auto earliest = std::min_element(ts.timers.begin(), ts.timers.end(),
                                         [](const TimerEntry& a, const TimerEntry& b) { return a.due < b.due; });
        due = micros_since(origin, earliest->due);
    }
    earliest_due.store(due, std::memory_order_relaxed);
    // One watchdog per process: a later run in the same process (tests) reuses it.
    static std::once_flag started;
    if (!ts.watchdog_started) {
        ts.watchdog_started = true;
        std::call_once(started, [origin] {
            try {
                std::thread(watchdog, origin).detach();
            } catch (const std::system_error&) {
                fail("failed to spawn thread");
            }
        });
    }
}

void time_set_event(CpuContext& ctx) {
    TimerState& ts = timer_state(ctx);
    // A delay of 0 is raised to 1 ms, so a period is never zero.
    uint32_t delay = std::max(arg(ctx, 0), 1u);
    // Counted up before use, so the first id is 1; timeSetEvent's answer of 0 would mean failure.
    uint32_t id = ++ts.timer_id_counter;
    auto period = std::chrono::nanoseconds(std::chrono::milliseconds(delay));
    // Bit 0 of the last argument is TIME_PERIODIC; the other bits are not kept.
    ts.timers.push_back({period, MonoClock::now() + period, id, arg(ctx, 2), arg(ctx, 3), (arg(ctx, 4) & 1) != 0});
    reschedule(ctx);
    return_stdcall(ctx, 5, id);
}

void time_kill_event(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0);
    // An unknown id removes nothing and is still answered with 0.
    std::erase_if(timer_state(ctx).timers, [id](const TimerEntry& t) { return t.id == id; });
    reschedule(ctx);
    return_stdcall(ctx, 1, 0);
}

HOST_SERVICE("winmm.dll", "timeSetEvent", time_set_event);
HOST_SERVICE("winmm.dll", "timeKillEvent", time_kill_event);

}  // namespace

TimerState& timer_state(CpuContext& ctx) { return ctx.host_state().group<TimerState>(); }
uint64_t timer_earliest_due() { return earliest_due.load(std::memory_order_relaxed); }
bool timer_due_flag() { return timer_due.load(std::memory_order_relaxed); }

}  // namespace recomp
