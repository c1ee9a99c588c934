// A virtual X display of the test program's own, for window tests whose window follows the real pointer. On the
// one display of a test run (tools/test: every test program under one xvfb-run) the pointer is shared: another
// program's window that warps it or takes it relative moves it over this program's window too, and the motion
// that window then gets is not the test's. A display of its own has no other window and no other pointer user.
#pragma once

#include <sys/types.h>

#include <string>

namespace recomp::test {

struct PrivateDisplay {
    std::string name;    // ":N", or empty where no server could be started (no Xvfb here)
    std::string shared;  // DISPLAY as the program found it
};

// An Xvfb of the test's own on a display number that the server itself picks as free (-displayfd), started as
// xvfb-run starts one: it resets whenever its last client leaves. It takes connections once this returns, and ends
// with the program or with stop_server. The name is empty where no server could be started (no Xvfb here).
struct StartedServer {
    std::string name;  // ":N"
    pid_t process = -1;
};
StartedServer start_server();
void stop_server(StartedServer& server);

// Starts Xvfb once per test program, on a display number that the server itself picks as free (-displayfd),
// waits until it takes connections and points DISPLAY at it for the rest of the program; the server ends with
// the program. Call it before the first window opens. Where no server could be started, DISPLAY stays as it was.
const PrivateDisplay& use_private_display();

}  // namespace recomp::test
