#include "host/video/quit_request.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

#include "host/kernel32/files.h"
#include "host/kernel32/process.h"

namespace recomp {
namespace {

// Written by the handler on whichever thread the signal lands: lock-free atomics only.
std::atomic<int> g_waiting{0};
std::atomic<bool> g_held{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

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
    if (!g_held.load() || !g_waiting.compare_exchange_strong(none, signal)) end_by_default(signal);
    errno = saved_errno;
}

}  // namespace

void install_quit_signals() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        // The calls a signal interrupts go on (a read of the game's file, say): only the poll acts on it.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

void hold_quit_signals() { g_held.store(true); }

void release_quit_signals() {
    g_held.store(false);
    if (int signal = g_waiting.exchange(0)) end_run_at_quit(signal);
}

int quit_signal_waiting() { return g_waiting.load(); }

void take_quit_request(CpuContext& ctx) {
    const int signal = g_waiting.load();
    if (signal == 0) return;
    // A file the game holds open for writing may be half written (a settings file is written in place): the
    // quit waits for the poll after the game closed it.
    if (guest_file_open_for_writing(ctx)) return;
    end_run_at_quit(signal);
}

void end_run_at_quit(int signal) {
    if (signal == 0) end_process({}, 0);
    end_process_by_signal(signal);
}

}  // namespace recomp
