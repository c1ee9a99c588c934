// A connection to the test run's display that the test program holds until it ends. An X server started without
// -noreset (as xvfb-run starts one) resets whenever its last client leaves, and a program that connects while it
// resets is turned away: SDL then finds no video device and no window opens. Between two window tests of a run
// (one program each) the display can have no client at all, so the next program's first connection may meet a
// reset. While this program holds a connection the server cannot reset under its windows.
#pragma once

#include <string>

namespace recomp::test {

// Holds a connection to the display DISPLAY names (once per display and program), connecting again while the
// server turns the program away, a bounded number of times. Empty once it is held, or when the X library cannot be
// loaded (the window's own failure then says what is missing); otherwise why the display could not be reached.
std::string hold_display();

}  // namespace recomp::test
