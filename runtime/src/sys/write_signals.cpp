#include "sys/write_signals.h"

#include <signal.h>

#include "sys/caught_signal.h"

namespace recomp {
namespace {

// Nothing to do: the write that the signal comes from returns its error once the handler is done, on the thread
// that wrote, and that thread's writer deals with it. Sent from outside (kill), the signal changes nothing.
void on_write_signal(int) {}

}  // namespace

void take_write_signals_as_failed_writes() {
    for (int signal : {SIGXFSZ, SIGPIPE}) catch_signal_unless_ignored(signal, on_write_signal);
}

}  // namespace recomp
