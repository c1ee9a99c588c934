// Ctrl+C (SIGINT) and SIGTERM stop a run started as a player starts it, without a script, whatever it shows: no
// window (the video driver does not start) with the sound on, headless, a window, the launcher. The program is
// started as a child of the test with its output on a pipe; once the output shows the state the player stops it
// in, the signal is sent, and the run must end within 30 seconds, by that signal (a shell shows 130 for Ctrl+C,
// 143 for SIGTERM), with nothing said of a failure. The bound only tells an end from none on a busy machine: the
// program that let SDL turn the signals into its quit event, which nothing read without a window, never ended.
// With a window and in the launcher, where that quit event was read, it ended as a closed window does, with
// status 0; a signal's end now says that the signal stopped it there too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/default_signals.h"
#include "support/task_state.h"
#include "whole_run/whole_run.h"

extern char** environ;

namespace whole_run {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartDeadline = std::chrono::seconds(180);
constexpr auto kEndDeadline = std::chrono::seconds(30);

// The line the game prints when it sets its music's volume, in its start-up after the sound was set up: from
// there on it runs its menu.
constexpr const char* kSoundSetUp = "  music volume ";
// The line the test runner prints at the launcher's first frame.
constexpr const char* kLauncherShown = "launcher shown\n";
constexpr const char* kNothingShown = "SDL's video did not start, so nothing is shown: ";

struct Stopped {
    pid_t process = -1;
    bool ready = false;  // the output showed the state before the start's deadline
    bool ended = false;  // the run ended before the end's deadline
    int status = 0;      // its wait status
    std::string output;
    size_t ready_end = 0;              // where in the output the `ready` text ends
    size_t read_at_signal = 0;         // how much of the output the test had read when it sent the signal
    Clock::duration signal_to_end{};  // from the signal to the end of the output (the program's exit)
};

struct Case {
    const char* name;
    std::vector<std::string> environment;
    const char* ready;
    int signal;
    // The program's output on a terminal, as in a player's shell (and so a line at a time), not on a pipe.
    bool terminal = false;
};

class QuitSignal : public WholeRun {
protected:
    fs::path home() const { return fs::path(root_) / "home"; }
    fs::path bin() const { return fs::path(root_) / "bin"; }

    // Starts the program (linked into a folder of the test's own, where the launcher would keep its settings) on
    // the synthetic game from the run's folder, with the test's environment less the settings of a run of the
    // tests (a script, headless, a trace, the drivers), HOME in the run's folder, the sound on the dummy driver
    // and the case's words, its standard output and error on `output`; answers its process, -1 when it could not
    // be started.
    pid_t start(const Case& c, int output) {
        fs::create_directories(home());
        fs::create_directories(bin());
        const fs::path program = bin() / "whole_run_game";
        if (!fs::exists(program)) {
            std::error_code error;
            fs::create_hard_link(whole_run_program(), program, error);
            if (error) fs::copy_file(whole_run_program(), program);
        }
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string word = *e;
            const std::string name = word.substr(0, word.find('='));
            if (name == "RECOMP_SCRIPT" || name == "RECOMP_HEADLESS" || name == "RECOMP_TRACE" || name == "APPIMAGE" ||
                name.starts_with("SDL_") || name.starts_with("WHOLE_RUN_") || name == "HOME" ||
                name == "XDG_DATA_HOME")
                continue;
            environment.push_back(word);
        }
        environment.push_back("HOME=" + home().string());
        environment.push_back("XDG_DATA_HOME=" + home().string());
        environment.push_back("SDL_AUDIO_DRIVER=dummy");
        for (const std::string& word : c.environment) environment.push_back(word);

        const std::vector<std::string> arguments{program.string(), game_folder()};
        std::vector<char*> argv, envp;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // The quit signals' default actions, as a player's terminal starts the program, whatever this test
            // program was started with (a background job of a script ignores Ctrl+C).
            recomp::test::default_signal_actions();
            if (chdir(root_.c_str()) != 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (child < 0) ADD_FAILURE() << "the program could not be started: " << std::strerror(errno);
        return child;
    }

    // Waits for the child's end until the deadline (true) and gives its wait status; past the deadline the child
    // is killed (false).
    static bool wait_for_the_end(pid_t child, Clock::time_point deadline, int& status) {
        while (Clock::now() < deadline) {
            if (waitpid(child, &status, WNOHANG) == child) return true;
            pollfd none{-1, 0, 0};
            poll(&none, 0, 10);
        }
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return false;
    }

    // Runs the program as start() does and sends the case's signal once the output holds its `ready` text.
    Stopped stop(const Case& c) {
        Stopped s;
        int out[2];
        if (c.terminal ? !open_terminal(out) : pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no " << (c.terminal ? "terminal" : "pipe") << ": " << std::strerror(errno);
            return s;
        }
        const pid_t child = start(c, out[1]);
        close(out[1]);
        s.process = child;
        if (child < 0) {
            close(out[0]);
            return s;
        }

        // Reads what the program prints until `until` or the end of its output; false at the deadline.
        Clock::time_point ended_output{};
        auto read_until = [&](Clock::time_point deadline, auto done) {
            char buffer[4096];
            while (!done()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0) return false;
                pollfd p{out[0], POLLIN, 0};
                if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {  // the program's end closed its output (a terminal's says EIO)
                    ended_output = Clock::now();
                    return true;
                }
                s.output.append(buffer, static_cast<size_t>(n));
            }
            return true;
        };
        s.ready = read_until(Clock::now() + kStartDeadline,
                             [&] { return s.output.find(c.ready) != std::string::npos; }) &&
                  s.output.find(c.ready) != std::string::npos;
        if (s.ready) s.ready_end = s.output.find(c.ready) + std::strlen(c.ready);
        s.read_at_signal = s.output.size();
        kill(child, c.signal);
        const Clock::time_point signalled = Clock::now();
        const Clock::time_point end_deadline = signalled + kEndDeadline;
        if (read_until(end_deadline, [] { return false; })) s.signal_to_end = ended_output - signalled;
        s.ended = wait_for_the_end(child, end_deadline, s.status);
        close(out[0]);
        return s;
    }

    // A terminal for the program's output, its two ends in `ends`: the test reads the first, the program writes to
    // the second, which stays open in the test until the child holds it (the first end then reads to the
    // program's exit). Raw: the output comes as the program wrote it.
    static bool open_terminal(int ends[2]) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0) return false;
        char name[128];
        if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
            close(master);
            return false;
        }
        const int terminal = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (terminal < 0 || tcgetattr(terminal, &mode) != 0) {
            if (terminal >= 0) close(terminal);
            close(master);
            return false;
        }
        cfmakeraw(&mode);
        tcsetattr(terminal, TCSANOW, &mode);
        ends[0] = master;
        ends[1] = terminal;
        return true;
    }

    // The checks of every case: the run ended in time, by the signal, without a failure or a crash log.
    void expect_stopped_by_the_signal(const Case& c, const Stopped& s) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(s.output);
        ASSERT_TRUE(s.ready) << "the run did not come to the state of the signal (" << c.ready << ")";
        ASSERT_TRUE(s.ended) << "the run still ran " << kEndDeadline.count() << " s after " << strsignal(c.signal);
        EXPECT_TRUE(WIFSIGNALED(s.status) && WTERMSIG(s.status) == c.signal)
            << "the run did not end by " << strsignal(c.signal) << ": "
            << (WIFEXITED(s.status) ? "status " + std::to_string(WEXITSTATUS(s.status))
                                    : std::string("signal ") + strsignal(WTERMSIG(s.status)));
        EXPECT_EQ(s.output.find("stopped with an error"), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::path(root_) / "recomp-crash.log"));
    }
};

// Started where no window can open (a video driver that does not start), with the sound on: the program says why
// nothing is shown and plays on unseen; Ctrl+C or SIGTERM then ends it. Headless, the same.
TEST_F(QuitSignal, WithoutAWindowCtrlCAndSigtermEndTheRun) {
    const Case cases[] = {
        {"no window, Ctrl+C", {"SDL_VIDEO_DRIVER=nosuchdriver"}, kSoundSetUp, SIGINT},
        {"no window, SIGTERM", {"SDL_VIDEO_DRIVER=nosuchdriver"}, kSoundSetUp, SIGTERM},
        {"headless, Ctrl+C", {"RECOMP_HEADLESS=1"}, kSoundSetUp, SIGINT},
    };
    for (const Case& c : cases) {
        const Stopped s = stop(c);
        expect_stopped_by_the_signal(c, s);
        if (c.environment[0].starts_with("SDL_VIDEO_DRIVER")) {
            EXPECT_NE(s.output.find(kNothingShown), std::string::npos) << c.name << "\n" << s.output;
        }
    }
}

// The game pauses at its start (a Sleep of 1.5 s before its menu loop, from 0x44bca0): Ctrl+C there wakes the
// pause and ends the run at once, headless as everywhere, rather than when the pause has run out. The test's
// runner makes the pause an hour long (WHOLE_RUN_LONG_PAUSE) and says when the game's thread sleeps in it, a line
// at a time on a terminal; the signal is sent once that line is read, so it comes during the pause whatever the
// machine's speed. Checks:
// - the run ends by the signal within the end's bound: a pause that the signal did not wake would last its hour;
// - the game never has control again after the Sleep: no service call is traced after it (RECOMP_TRACE=1). A
//   signal that waited for the game's next window update would see the game's next calls traced.
// The time from the signal to the end is printed.
TEST_F(QuitSignal, CtrlCInTheGamesStartUpPauseEndsTheRunAtOnce) {
    const Case c{"headless, in the start-up pause, Ctrl+C",
                 {"RECOMP_HEADLESS=1", "RECOMP_TRACE=1", "WHOLE_RUN_LONG_PAUSE=1"},
                 "the start-up pause sleeps\n",
                 SIGINT,
                 true};
    const Stopped s = stop(c);
    expect_stopped_by_the_signal(c, s);
    ASSERT_TRUE(s.ready);
    const size_t sleep_line = s.output.rfind("kernel32.dll!Sleep [5dc,", s.ready_end);
    ASSERT_NE(sleep_line, std::string::npos) << "the pause's Sleep in the trace:\n" << s.output;
    const size_t line_end = s.output.find('\n', sleep_line);
    const size_t call = s.output.find(" from 0x", line_end);
    EXPECT_EQ(call, std::string::npos) << "a call traced after the Sleep:\n"
                                       << s.output.substr(sleep_line, call == std::string::npos ? 0 : call + 16 - sleep_line);
    const double took_ms = std::chrono::duration<double, std::milli>(s.signal_to_end).count();
    std::printf("from Ctrl+C in the start-up pause to the end: %.1f ms\n", took_ms);
    RecordProperty("signal_to_end_ms", std::to_string(took_ms));
}

// Whether a thread of the process sleeps inside a write to its standard output or error (/proc): a write to a
// pipe with room for it never sleeps, so the thread is held until someone reads the pipe.
bool held_inside_a_write_of_its_output(pid_t process) {
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "task", error)) {
        const pid_t id = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (recomp::test::task_sleeps_writing(process, id, 1) || recomp::test::task_sleeps_writing(process, id, 2))
            return true;
    }
    return false;
}

// A run whose game is stuck inside a call of ours that never comes back ends on one SIGTERM (as `timeout` or a
// session's end sends), within the bound that the program gives a stuck game (3 s after the signal): here its
// output goes to a pipe that nobody reads (a terminal whose output is stopped, a pager left waiting), so the game,
// which traces every service call (RECOMP_TRACE=1), is held inside a write once the pipe is full. The test sends
// the signal once a thread of the program is held so and reads nothing before the run ended; a run that waited for
// the game's next poll would stay held for ever.
TEST_F(QuitSignal, OneSigtermEndsARunWhoseGameIsHeldInsideAWriteOfItsOutput) {
    const Case c{"headless, the output not read, SIGTERM", {"RECOMP_HEADLESS=1", "RECOMP_TRACE=1"}, "", SIGTERM};
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0) << std::strerror(errno);
    // The smallest pipe the system gives, so that the game's start-up fills it early.
    fcntl(out[1], F_SETPIPE_SZ, 4096);
    const pid_t child = start(c, out[1]);
    close(out[1]);
    ASSERT_GT(child, 0);
    bool held = false;
    for (const Clock::time_point deadline = Clock::now() + kStartDeadline; !held && Clock::now() < deadline;) {
        held = held_inside_a_write_of_its_output(child);
        if (!held) {
            pollfd none{-1, 0, 0};
            poll(&none, 0, 10);
        }
    }
    kill(child, c.signal);
    Stopped s;
    s.ready = held;
    s.ended = wait_for_the_end(child, Clock::now() + kEndDeadline, s.status);
    close(out[0]);
    expect_stopped_by_the_signal(c, s);
}

// A run measured for coverage and stopped by Ctrl+C writes its record of the functions it ran whole, up to its
// last line "end", before it ends by the signal. (Under tools/whole-run-coverage the record goes to the tool's
// folder with the others.)
TEST_F(QuitSignal, ARunStoppedByCtrlCWritesItsCoverageRecordWhole) {
    const char* shared = std::getenv("RECOMP_COVERAGE");
    const fs::path folder = shared && *shared ? fs::path(shared) : fs::path(out_folder()) / "functions";
    fs::create_directories(folder);
    const Case c{"no window, measured, Ctrl+C",
                 {"SDL_VIDEO_DRIVER=nosuchdriver", "RECOMP_COVERAGE=" + folder.string()},
                 kSoundSetUp,
                 SIGINT};
    const Stopped s = stop(c);
    expect_stopped_by_the_signal(c, s);
    const std::string stem = "functions-" + std::to_string(s.process);
    std::vector<std::string> last_lines;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != stem + ".txt" && !name.starts_with(stem + "-")) continue;
        std::ifstream in(e.path());
        std::string line, last;
        while (std::getline(in, line)) last = line;
        last_lines.push_back(last);
    }
    ASSERT_FALSE(last_lines.empty()) << "no record " << stem << ".txt in " << folder;
    EXPECT_NE(std::find(last_lines.begin(), last_lines.end(), "end"), last_lines.end());
}

// With a window, and in the launcher before the game starts, the same; the launcher, stopped, writes no settings
// file (its folder under HOME, which it makes as it looks for one, may stay).
TEST_F(QuitSignal, WithAWindowAndInTheLauncherCtrlCAndSigtermEndTheRun) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window";
    const Case cases[] = {
        {"a window, Ctrl+C", {"RECOMP_GLIDE=cpu", "RECOMP_NO_VSYNC=1"}, kSoundSetUp, SIGINT},
        {"the launcher, SIGTERM", {"WHOLE_RUN_LAUNCHER=1"}, kLauncherShown, SIGTERM},
    };
    for (const Case& c : cases) expect_stopped_by_the_signal(c, stop(c));
    std::vector<std::string> left;
    for (const fs::path& folder : {home(), bin()})
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
            if (!e.is_directory() && e.path().filename() != "whole_run_game") left.push_back(e.path().string());
    EXPECT_TRUE(left.empty()) << "written: " << left.front();
}

}  // namespace
}  // namespace whole_run
