/*
 * Runs a second thread that holds a waiting script step to its deadline. The game thread stores
 * the step in an optional guarded by the mutex and wakes the thread, which sleeps in run until the
 * deadline, a replaced step or the stop flag. At the deadline failure judges the step from atomics
 * alone, and a line from it ends the process, while no line just drops the step.
 */
#include "host/script/script_watchdog.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "host/kernel32/process.h"

namespace recomp {
namespace {

// Lower-case digits with no prefix or padding: 0x4A10 gives "4a10". Eight digits and the ending 0
// are the longest case, so 16 bytes suffice.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

// A number as written plainly: 20, 12.5.
std::string plain(double v) {
    char text[64];
    // to_chars gives the shortest text that reads back as the same double and writes no ending 0,
    // so the string is cut at result.ptr.
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

}  // namespace

std::string frames_failure_line(uint64_t done, uint32_t count, double seconds) {
    return "expect failed: the game ran " + std::to_string(done) + " of " + std::to_string(count) + " frames in " +
           plain(seconds) + " seconds\n";
}

std::string until_failure_line(uint32_t address, uint32_t held, uint32_t value, double seconds) {
    return "expect failed: " + hex(address) + " holds 0x" + hex(held) + ", not 0x" + hex(value) + " after " +
           plain(seconds) + " seconds\n";
}

ScriptWatchdog::ScriptWatchdog(uint64_t& loop_turns) : loop_turns_(loop_turns) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        // Set under the mutex so that run cannot miss it between its check and its wait. The join
        // comes after the lock is released, because run needs the mutex to wake and return.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ScriptWatchdog::watch_frames(uint64_t turns, uint32_t count, double seconds, MonoClock::duration wait) {
    Watch step;
    step.frames = true;
    step.turns = turns;
    step.count = count;
    step.seconds = seconds;
    step.deadline = MonoClock::now() + wait;
    watch(step);
}

void ScriptWatchdog::watch_until(uint32_t value, uint32_t mask, double seconds, MonoClock::duration wait) {
    Watch step;
    step.value = value;
    step.mask = mask;
    step.seconds = seconds;
    step.deadline = MonoClock::now() + wait;
    watch(step);
}

void ScriptWatchdog::saw(uint32_t address, uint32_t held) {
    seen_address_.store(address, std::memory_order_relaxed);
    seen_held_.store(held, std::memory_order_relaxed);
}

void ScriptWatchdog::watch(const Watch& step) {
    {
        std::lock_guard lock(mutex_);
        watched_ = step;
    }
    watching_ = step.frames ? Step::frames : Step::until;
    // A thread already asleep on an earlier deadline must wake to take up the new one.
    wake_.notify_all();
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the poll's own check of the deadline is what is left.
    }
}

void ScriptWatchdog::stand_down(Step met) {
    if (watching_ != met) return;
    watching_ = Step::none;
    {
        std::lock_guard lock(mutex_);
        watched_.reset();
    }
    wake_.notify_all();
}

std::optional<std::string> ScriptWatchdog::failure(const Watch& step) const {
    if (step.frames) {
        const uint64_t ran = std::atomic_ref<uint64_t>(loop_turns_).load(std::memory_order_relaxed);
        if (ran >= step.turns) return std::nullopt;
        // The frames done are the count less the turns still missing: count 20, turns 120 and 112
        // ran give 20 - (120 - 112) = 12.
        return frames_failure_line(step.count - (step.turns - ran), step.count, step.seconds);
    }
    const uint32_t held = seen_held_.load(std::memory_order_relaxed);
    // The held word arrives masked, so the wanted value is masked too: 0x1234 under mask 0xFF is
    // met by 0x34.
    if (held == (step.value & step.mask)) return std::nullopt;
    return until_failure_line(seen_address_.load(std::memory_order_relaxed), held, step.value, step.seconds);
}

void ScriptWatchdog::run() {
    std::unique_lock lock(mutex_);
    // Each wake starts again from the top, so a spurious wake or a step changed during the wait
    // does no harm.
    for (;;) {
        if (stop_) return;
        if (!watched_) {
            wake_.wait(lock);
        } else if (MonoClock::now() < watched_->deadline) {
            wake_.wait_until(lock, watched_->deadline);
        } else if (auto line = failure(*watched_)) {
            // The lock stays held: the game thread, were it to come back now, waits here for the end.
            end_process_elsewhere(*line, 3);
        } else {
            watched_.reset();  // met, though the poll has not looked yet: the poll goes on with the script
        }
    }
}

}  // namespace recomp
