// The time limits of the script's "frames" and "until" steps, kept on a thread of their own. The message poll
// fails a step that passes its deadline, but only while the game polls: a game held elsewhere (inside a long file
// read, or in a loop of its own) would hold the run for ever. The watchdog ends such a run at the deadline as the
// poll would have: the same failure line, status 3, whatever the game thread is doing.
//
// The game thread hands it the step the script waits on (watch_frames, watch_until; one at a time, the later
// replacing the earlier) and takes it back when the step is met (stand_down). At the deadline the watchdog looks
// at the step as the poll would: "frames" by the loop turns counted so far, which it reads itself (PeekMessageA
// counts them atomically for it); "until" by the word as the poll last read it (saw), so that it never reads guest
// memory the game is writing. A step met by then is left to the next poll. Whichever of the two comes to the end
// first reports it; the other never does (end_process ends the process once). Destroying the watchdog stops its
// thread, which is started at the first watch.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/mod/host_state.h"

namespace recomp {

// The failure lines of the two steps (line feed included), the same from the poll and from the watchdog.
std::string frames_failure_line(uint64_t done, uint32_t count, double seconds);
std::string until_failure_line(uint32_t address, uint32_t held, uint32_t value, double seconds);

class ScriptWatchdog {
public:
    enum class Step { none, frames, until };

    // loop_turns: the run's count of message loop turns (HostState::loop_turns), which outlives the watchdog.
    explicit ScriptWatchdog(uint64_t& loop_turns);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // The step "frames": it is met when loop_turns reaches turns; it asked for count frames.
    void watch_frames(uint64_t turns, uint32_t count, double seconds, MonoClock::duration wait);
    // The step "until": the value and mask of its word; what the word holds comes from saw.
    void watch_until(uint32_t value, uint32_t mask, double seconds, MonoClock::duration wait);
    // What the poll read for "until": the word's address and the value it held, masked.
    void saw(uint32_t address, uint32_t held);
    // The step of that kind was met: nothing is watched (a step of the other kind stays watched).
    void stand_down(Step met);

private:
    struct Watch {
        bool frames = false;
        uint64_t turns = 0;
        uint32_t count = 0;
        uint32_t value = 0, mask = 0xFFFFFFFFu;
        double seconds = 0;
        MonoClock::time_point deadline{};
    };
    void watch(const Watch& step);
    void run();
    std::optional<std::string> failure(const Watch& step) const;

    uint64_t& loop_turns_;
    std::atomic<uint32_t> seen_address_{0}, seen_held_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Watch> watched_;  // under mutex_
    bool stop_ = false;             // under mutex_
    Step watching_ = Step::none;    // game thread only: the step handed over and not taken back
    std::thread thread_;
};

}  // namespace recomp
