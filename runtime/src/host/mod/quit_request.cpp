#include "host/mod/quit_request.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "host/kernel32/files.h"
#include "host/kernel32/process.h"
#include "host/mod/host_state.h"
#include "sys/caught_signal.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

// Written by the handler on whichever thread the signal lands: lock-free atomics only.
std::atomic<int> g_waiting{0};
std::atomic<bool> g_held{false};
// The wake of the sleeps: readable once a signal waits (a write is safe in a handler; nothing ever reads it, as a
// signal taken ends the run). -1 until the signals are caught.
std::atomic<int> g_wake{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The game's thread in one of its waits, written by that thread alone and read by the watch.
std::atomic<bool> g_in_wait{false};
// The watch's latest look, in nanoseconds after the first signal.
std::atomic<int64_t> g_watched_ns{0};
std::atomic<bool> g_watch_started{false};
// The wait for a file call, in nanoseconds after the first signal.
std::atomic<int64_t> g_file_call_wait_ns{static_cast<int64_t>(kFileCallWaitSeconds * 1e9)};

constexpr std::chrono::milliseconds kWatchLook{100};

// The system's own action for the signal, at once (what sigaction and raise do is safe in a handler). Raised
// inside the handler, the signal is blocked until the handler returns, and then ends the process.
void end_by_default(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void on_quit_signal(int signal) {
    const int saved_errno = errno;
    int none = 0;
    if (!g_held.load() || !g_waiting.compare_exchange_strong(none, signal)) {
        end_by_default(signal);
    } else if (const int wake = g_wake.load(); wake >= 0) {
        // The game may be asleep in one of its waits, on this thread or another: it wakes and takes the signal.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
    }
    errno = saved_errno;
}

// The watch of a stuck game (see the header): it sleeps until the first signal, then looks every kWatchLook for as
// long as the process lives (a signal taken, or the release with one waiting, ends it).
void watch_for_a_stuck_game(int wake) {
    for (;;) {
        pollfd signalled{wake, POLLIN, 0};
        if (poll(&signalled, 1, -1) > 0) break;  // else a signal's handler interrupted the poll (EINTR)
    }
    const MonoClock::time_point first_signal = MonoClock::now();
    MonoClock::time_point still_since = first_signal;
    uint64_t moves = g_game_moves.load(std::memory_order_relaxed);
    const auto stuck_for = std::chrono::duration<double>(kStuckGameSeconds);
    for (;;) {
        std::this_thread::sleep_for(kWatchLook);
        const MonoClock::time_point now = MonoClock::now();
        const uint64_t seen = g_game_moves.load(std::memory_order_relaxed);
        const int signal = g_waiting.load();
        // Inside a wait it asked for, or inside a file call (which ends as the disk allows: a saved game or a
        // setting it would leave half written) within the wait for one, the game is not stuck. Past that wait the
        // call counts for nothing: the game is still since the last look within it.
        const int64_t since_signal_ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - first_signal).count();
        const bool file_call_waited_for = inside_regular_file_call() && since_signal_ns < g_file_call_wait_ns.load();
        if (seen != moves || g_in_wait.load(std::memory_order_relaxed) || file_call_waited_for || signal == 0) {
            moves = seen;
            still_since = now;
        } else if (now - still_since >= stuck_for) {
            end_process_by_signal_elsewhere(signal);
        }
        g_watched_ns.store(since_signal_ns);
    }
}

void start_watch() {
    const int wake = g_wake.load();
    if (wake < 0 || g_watch_started.exchange(true)) return;
    try {
        std::thread(watch_for_a_stuck_game, wake).detach();
    } catch (const std::system_error&) {
        // No thread to be had: a second signal still ends a stuck run.
    }
}

}  // namespace

void install_quit_signals() {
    if (g_wake.load() < 0) g_wake.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // The calls a signal interrupts go on (a read of the game's file, say): only the poll acts on it.
    for (int signal : {SIGINT, SIGTERM}) catch_signal_unless_ignored(signal, on_quit_signal);
}

void hold_quit_signals() {
    g_held.store(true);
    start_watch();
}

void release_quit_signals() {
    g_held.store(false);
    if (int signal = g_waiting.exchange(0)) end_run_at_quit(signal);
}

int quit_signal_waiting() { return g_waiting.load(); }

// A file the game holds open for writing may be half written (a settings file is written in place): the quit
// waits for the poll after the game closed it.
bool quit_signal_could_be_taken(CpuContext& ctx) { return !guest_file_open_for_writing(ctx); }

GameWait::GameWait() {
    g_in_wait.store(true, std::memory_order_relaxed);
    note_game_move();
}

GameWait::~GameWait() {
    note_game_move();
    g_in_wait.store(false, std::memory_order_relaxed);
}

void set_file_call_wait(double seconds) { g_file_call_wait_ns.store(static_cast<int64_t>(seconds * 1e9)); }

double quit_watch_seconds() { return static_cast<double>(g_watched_ns.load()) / 1e9; }

void take_quit_request(CpuContext& ctx) {
    note_game_move();
    const int signal = g_waiting.load();
    if (signal == 0 || !quit_signal_could_be_taken(ctx)) return;
    end_run_at_quit(signal);
}

double sleep_unless_quit_signal(uint64_t ns) {
    const MonoClock::time_point before = MonoClock::now();
    auto slept = [&] { return std::chrono::duration<double>(MonoClock::now() - before).count(); };
    const int wake = g_wake.load();
    if (wake < 0) {
        // The signals are not caught (a test of the services alone): nothing wakes the sleep.
        std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
        return slept();
    }
    // A signal that waits already (one that landed after the wait's first look) is taken as the sleep ends: at once.
    if (g_waiting.load() != 0) return slept();
    const MonoClock::time_point until = before + std::chrono::nanoseconds(ns);
    for (;;) {
        const int64_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - MonoClock::now()).count();
        if (left <= 0) break;
        const timespec time{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        pollfd woken{wake, POLLIN, 0};
        const int ready = ppoll(&woken, 1, &time, nullptr);
        if (ready > 0) break;  // a signal came
        // Another signal's handler interrupted the wait (EINTR), or the time is up: the loop's check tells.
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(left));
            break;
        }
    }
    return slept();
}

void end_run_at_quit(int signal) {
    if (signal == 0) end_process({}, 0);
    end_process_by_signal(signal);
}

}  // namespace recomp
