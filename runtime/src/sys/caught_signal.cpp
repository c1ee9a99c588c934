/*
 * Asks for the signal's present disposition first and installs the handler only where that is not
 * SIG_IGN; a failed query changes nothing.
 */
#include "sys/caught_signal.h"

#include <signal.h>

namespace recomp {

void catch_signal_unless_ignored(int signal, void (*handler)(int)) {
    struct sigaction old{};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace recomp
