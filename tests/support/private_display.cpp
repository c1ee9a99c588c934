#include "support/private_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/default_signals.h"

namespace recomp::test {

// Xvfb writes the display number it took, and a line break, to the given descriptor once it takes connections.
StartedServer start_server() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    const std::string fd_text = std::to_string(ends[1]);
    const char* const args[] = {"Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1600x1200x24",
                                "-nolisten", "tcp", nullptr};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (child == 0) {
        // The server ends by the SIGTERM it is sent, whatever this program was started with.
        default_signal_actions({SIGTERM});
        // The server ends with the test program, however that ends (a test run's time limit kills it).
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::fcntl(ends[1], F_SETFD, 0);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execvp(args[0], const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string number;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(ends[0], &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || c == '\n') break;
        number += c;
    }
    ::close(ends[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        return {};
    }
    return {":" + number, child};
}

void stop_server(StartedServer& server) {
    if (server.process <= 0) return;
    ::kill(server.process, SIGTERM);
    ::waitpid(server.process, nullptr, 0);
    server = {};
}

const PrivateDisplay& use_private_display() {
    static const PrivateDisplay display = [] {
        PrivateDisplay d;
        if (const char* shared = std::getenv("DISPLAY")) d.shared = shared;
        d.name = start_server().name;
        if (!d.name.empty()) ::setenv("DISPLAY", d.name.c_str(), 1);
        return d;
    }();
    return display;
}

}  // namespace recomp::test
