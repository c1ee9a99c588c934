// The default action for the signals a test sends a child process it starts, set in the child first, before
// anything else runs there, and those signals unblocked. A child inherits what its parent ignores and blocks, and
// the test program may have been started ignoring them: a script's background job (`tools/test &`) ignores SIGINT, a run under `trap '' INT TERM` SIGTERM
// as well. The program under test keeps an ignored signal ignored, as it should, so without this the child would
// never see the signal the test sends it. Only sigaction and sigprocmask here: the child of a program with threads may call no
// more than async-signal-safe functions before it execs.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace recomp::test {

inline void default_signal_actions(std::initializer_list<int> signals = {SIGINT, SIGTERM}) {
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (const int s : signals) {
        struct sigaction action{};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
        sigaddset(&unblocked, s);
    }
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
}

}  // namespace recomp::test
