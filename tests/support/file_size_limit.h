// A file size limit (`ulimit -f`) in the program's own signal state for writes (sys/write_signals.h), set from the
// default action a shell starts a program with: for the child process a test runs its writes in, since the limit is
// the whole process's.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>

#include "support/default_signals.h"
#include "sys/write_signals.h"

namespace recomp::test {

// Answers why the limit could not be set, if it could not.
inline std::optional<std::string> limit_file_size_as_the_program_runs(rlim_t bytes) {
    default_signal_actions({SIGXFSZ});
    take_write_signals_as_failed_writes();
    const rlimit limit{bytes, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit");
    return std::nullopt;
}

}  // namespace recomp::test
