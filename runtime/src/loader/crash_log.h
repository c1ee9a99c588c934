// The failure hook: the one place that reports a runtime failure to the user, with recomp-crash.log in the
// current directory and a message box.
#pragma once

#include <string>
#include <string_view>

#include "cpu/failure.h"

namespace recomp {

// Captures the game's title and takes over the report of failures that nothing catches, on every thread.
void install_failure_hook(std::string title);
const std::string& failure_hook_title();

// "{title} stopped with an error:", a blank line, then the failure's standard description.
std::string crash_report(std::string_view title, std::string_view description);

// Writes the report to recomp-crash.log (replacing it; no line break at the end) and shows it in a message box,
// once the mutex names the process holds for the game folder are given up (host/kernel32/folder_mutex.h).
// Failing to write the log or to show the box is said on standard error and does not stop the report; a failure
// raised while showing the box goes no further, so the log keeps the failure being reported.
void write_crash_log(const RuntimeFailure& failure);
void write_crash_log(std::string_view description);

}  // namespace recomp
