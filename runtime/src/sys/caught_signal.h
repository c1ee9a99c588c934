// A signal the program catches for itself, unless whoever started it ignored the signal: an ignored signal stays
// ignored, as its starter asked (a script's background job ignores SIGINT, `nohup` SIGHUP).
#pragma once

namespace recomp {

// Catches the signal with the handler, for the whole process, the calls it interrupts going on (SA_RESTART),
// unless it is ignored now.
void catch_signal_unless_ignored(int signal, void (*handler)(int));

}  // namespace recomp
