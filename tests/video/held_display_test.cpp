// The test programs' hold on their display. A server that resets whenever its last client leaves (as xvfb-run
// starts one) turns away a program that connects during the reset; while a program holds a connection, the
// server does not reset, and clients come and go without one being turned away.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "support/held_display.h"
#include "support/private_display.h"
#include "support/scoped_env.h"

namespace recomp::test {
namespace {

TEST(HeldDisplay, ClientsComeAndGoWithoutBeingTurnedAwayWhileTheDisplayIsHeld) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) GTEST_SKIP() << "no X library";
    auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close_display = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    ASSERT_TRUE(open_display && close_display);
    // Twice, since the second server may take the first one's number: what was held of the first holds nothing
    // of it.
    for (int round = 0; round < 2; ++round) {
        StartedServer server = start_server();
        if (server.name.empty()) GTEST_SKIP() << "no Xvfb here";
        {
            ScopedEnv display("DISPLAY", server.name);
            ASSERT_EQ(hold_display(), "");
            int turned_away = 0;
            for (int i = 0; i < 200; ++i) {
                if (void* connection = open_display(server.name.c_str())) {
                    close_display(connection);
                } else {
                    ++turned_away;
                }
            }
            EXPECT_EQ(turned_away, 0) << "of 200 clients that came and went one after another, in server "
                                      << round + 1 << " (" << server.name << ")";
        }
        stop_server(server);
    }
}

}  // namespace
}  // namespace recomp::test
