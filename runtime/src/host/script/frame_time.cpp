#include "host/script/frame_time.h"

#include <atomic>

#include "host/kernel32/time.h"
#include "host/video/frame_pacing.h"

namespace recomp {
namespace {

// Nanoseconds of frame time since it was switched on, counted from `origin`. Read by the game thread and by the
// mixer's and the script's own threads.
std::atomic<bool> switched_on{false};
std::atomic<int64_t> passed_ns{0};
MonoClock::time_point origin{};
PacingClock replaced_pacing{};

// Every sleep passes at once, a quit signal's wake or not: the game's wait looks for the signal as it ends.
double sleep_on_frame_time(uint64_t ns, QuitWake) {
    frame_time_pass(std::chrono::nanoseconds(static_cast<int64_t>(ns)));
    return static_cast<double>(ns) / 1e9;
}

int64_t frame_time_date() { return kFrameTimeDate + passed_ns.load(std::memory_order_relaxed) / 100; }

void pacing_sleep(Nanos d) { frame_time_pass(d); }

}  // namespace

MonoClock::time_point frame_time_now() {
    return origin + std::chrono::nanoseconds(passed_ns.load(std::memory_order_relaxed));
}

void frame_time_pass(std::chrono::nanoseconds d) {
    if (d.count() > 0) passed_ns.fetch_add(d.count(), std::memory_order_relaxed);
}

bool frame_time_on() { return switched_on.load(std::memory_order_relaxed); }

void use_frame_time(HostState& host) {
    if (!frame_time_on()) {
        origin = MonoClock::now();
        passed_ns.store(0, std::memory_order_relaxed);
        switched_on.store(true, std::memory_order_relaxed);
        replaced_pacing = pacing_clock();
    }
    host.start_time = frame_time_now();
    KernelClock& clock = host.group<KernelClock>();
    clock.monotonic_now = &frame_time_now;
    clock.unix_time_100ns = &frame_time_date;
    clock.sleep_ns = &sleep_on_frame_time;
    clock.first_tick = kFrameTimeTicks;
    pacing_clock() = PacingClock{&frame_time_now, &pacing_sleep};
}

void stop_frame_time() {
    if (!frame_time_on()) return;
    switched_on.store(false, std::memory_order_relaxed);
    pacing_clock() = replaced_pacing;
}

}  // namespace recomp
