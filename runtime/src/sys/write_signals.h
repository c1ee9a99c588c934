// The signals of a write that cannot be done: SIGXFSZ for a write past the file size limit (`ulimit -f`) and
// SIGPIPE for a write to a pipe or socket whose reader has gone. Left to their default action, either ends the
// whole program at the write: a script's dump is cut off with its part file left and no line said, a registry save
// dies unsaid, a reader of the imports list or of standard output that stops reading ends the game. Taken, the
// write fails with the system's error instead (EFBIG, EPIPE), and every writer says that as it says a full disk:
// the picture or dump "couldn't write" with nothing partial left, the registry's once-a-run line, the game's own
// WriteFile answering failure; a diagnostic output that nobody reads any more is written no further, and the run
// goes on.
//
// The signals are caught by a handler that does nothing, rather than ignored: an ignored signal stays ignored in
// every program a process starts (the system's message box helpers that SDL may run, say), where a caught one is
// back to its default action there. A signal the program was started with ignored stays ignored.
#pragma once

namespace recomp {

// Takes SIGXFSZ and SIGPIPE as the failure of the write they come from, for the whole process; the start-up calls
// it first, before any other thread and before SDL. Calling it again changes nothing.
void take_write_signals_as_failed_writes();

}  // namespace recomp
