// The program's signal state for a write that cannot be done: a write past the process's file size limit
// (`ulimit -f`) and a write to a pipe or socket whose reader has gone fail with the system's error, and the process
// goes on, as a write to a full disk does. A program the process starts gets the signals' default actions, and a
// signal the program was started with ignored stays ignored. Each case runs in a child process
// (loader/bounded_child.h), since the limit and the signals' actions are the whole process's; the child first
// gives the signals their default actions, as a player's shell starts the program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/default_signals.h"
#include "sys/write_signals.h"

extern char** environ;

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kFileSizeLimit = 4096;

// Writes `size` bytes to fd until a write fails: the system's error of the failing write, or "all written".
std::string write_until_it_fails(int fd, size_t size) {
    const std::string bytes(size, 'w');
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        done += size_t(n);
    }
    return "all written";
}

// The program's own set-up in a child started as a shell starts it, then the write of the case; what the write
// gave, and that the child went on after it.
std::string in_the_programs_child(const std::function<std::string()>& write) {
    return text_of_bounded_child([&] {
        default_signal_actions({SIGXFSZ, SIGPIPE});
        take_write_signals_as_failed_writes();
        const std::string failed = write();
        return failed + ", and the program went on";
    });
}

struct FailedWrite {
    const char* what;
    std::function<std::string(const fs::path& folder)> write;
    int error;  // the system's error of a write that cannot be done there
};

// The writes that end a process whose signals keep their default actions: past the file size limit, to a pipe
// whose reader closed it, to a socket whose other end closed it.
TEST(WriteSignals, AWriteThatCannotBeDoneFailsWithTheSystemsErrorAndTheProgramGoesOn) {
    const FailedWrite cases[] = {
        {"a file past the file size limit",
         [](const fs::path& folder) {
             const rlimit limit{kFileSizeLimit, RLIM_INFINITY};
             if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file size limit");
             const int fd = ::open((folder / "limited").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
             if (fd < 0) return std::string("no file: ") + std::strerror(errno);
             return write_until_it_fails(fd, 3 * kFileSizeLimit);
         },
         EFBIG},
        {"a pipe whose reader has gone",
         [](const fs::path&) {
             int ends[2];
             if (::pipe(ends) != 0) return std::string("no pipe");
             ::close(ends[0]);
             return write_until_it_fails(ends[1], 16);
         },
         EPIPE},
        {"a socket whose other end has gone",
         [](const fs::path&) {
             int ends[2];
             if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return std::string("no socket");
             ::close(ends[0]);
             return write_until_it_fails(ends[1], 16);
         },
         EPIPE},
    };
    for (const FailedWrite& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempFolder folder("write-signals");
        EXPECT_EQ(in_the_programs_child([&] { return c.write(folder.path()); }),
                  std::string(std::strerror(c.error)) + ", and the program went on");
    }
}

// The signals' actions in a program that the process starts: "ignored" or "default" for each of SIGXFSZ and
// SIGPIPE, as the program's own status in /proc gives them (a caught signal is back to its default there).
std::string actions_in_a_started_program() {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char cat[] = "cat", status[] = "/proc/self/status";
    char* argv[] = {cat, status, nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawnp(&child, "cat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(out[0]);
    if (spawned != 0) return std::string("cat not started: ") + std::strerror(spawned);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("SigIgn:")) continue;
        const uint64_t ignored = std::stoull(line.substr(7), nullptr, 16);
        auto action = [&](int signal) { return (ignored >> (signal - 1)) & 1 ? "ignored" : "default"; };
        return std::string("SIGXFSZ ") + action(SIGXFSZ) + ", SIGPIPE " + action(SIGPIPE);
    }
    return "no SigIgn line in " + text;
}

// The signals are the program's own: another program it starts (a helper of the system's that SDL runs, say)
// writes as any program does, its signals' default actions in place, not ignored.
TEST(WriteSignals, AProgramThatTheProgramStartsGetsTheDefaultActions) {
    EXPECT_EQ(in_the_programs_child(actions_in_a_started_program),
              "SIGXFSZ default, SIGPIPE default, and the program went on");
}

// A signal that whoever started the program ignored stays ignored, in the program and in what it starts, as the
// quit signals do; the other one still has its default action in what it starts.
TEST(WriteSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    const struct {
        int ignored;
        const char* actions;  // in a program started afterwards
    } cases[] = {
        {SIGXFSZ, "SIGXFSZ ignored, SIGPIPE default"},
        {SIGPIPE, "SIGXFSZ default, SIGPIPE ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.ignored));
        const std::string seen = text_of_bounded_child([&] {
            default_signal_actions({SIGXFSZ, SIGPIPE});
            ::signal(c.ignored, SIG_IGN);
            take_write_signals_as_failed_writes();
            struct sigaction now {};
            ::sigaction(c.ignored, nullptr, &now);
            return std::string(now.sa_handler == SIG_IGN ? "ignored" : "not ignored") + "; " +
                   actions_in_a_started_program();
        });
        EXPECT_EQ(seen, std::string("ignored; ") + c.actions);
    }
}

}  // namespace
}  // namespace recomp::test
