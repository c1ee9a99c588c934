#include "sys/write_signals.h"

#include <signal.h>

namespace recomp {
namespace {

// Nothing to do: the write that the signal comes from returns its error once the handler is done, on the thread
// that wrote, and that thread's writer deals with it. Sent from outside (kill), the signal changes nothing.
void on_write_signal(int) {}

}  // namespace

void take_write_signals_as_failed_writes() {
    for (int signal : {SIGXFSZ, SIGPIPE}) {
        struct sigaction old{};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action{};
        action.sa_handler = on_write_signal;
        sigemptyset(&action.sa_mask);
        // Another call that an outside signal interrupts goes on.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace recomp
