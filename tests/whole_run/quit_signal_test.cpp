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

    // Runs the program (linked into a folder of the test's own, where the launcher would keep its settings) on
    // the synthetic game from the run's folder, with the test's environment less the settings of a run of the
    // tests (a script, headless, a trace, the drivers), HOME in the run's folder, the sound on the dummy driver
    // and the case's words; sends the case's signal once the output holds its `ready` text.
    Stopped stop(const Case& c) {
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
                name.starts_with("SDL_") || name == "HOME" || name == "XDG_DATA_HOME")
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

        Stopped s;
        int out[2];
        if (c.terminal ? !open_terminal(out) : pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no " << (c.terminal ? "terminal" : "pipe") << ": " << std::strerror(errno);
            return s;
        }
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(root_.c_str()) != 0 || dup2(out[1], STDOUT_FILENO) < 0 || dup2(out[1], STDERR_FILENO) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        s.process = child;
        if (child < 0) {
            close(out[0]);
            ADD_FAILURE() << "the program could not be started: " << std::strerror(errno);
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
        while (!s.ended && Clock::now() < end_deadline) {
            const pid_t ended = waitpid(child, &s.status, WNOHANG);
            if (ended == child) {
                s.ended = true;
            } else {
                pollfd none{-1, 0, 0};
                poll(&none, 0, 10);
            }
        }
        if (!s.ended) {
            kill(child, SIGKILL);
            waitpid(child, &s.status, 0);
        }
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
// pause and ends the run at once, headless as everywhere, rather than when the pause has run out. The run's trace
// of the Windows services (RECOMP_TRACE=1) shows the Sleep's call, a line at a time on a terminal, and the signal
// is sent once it is read: the run is then in its pause, past the start-up, unless the test was so late to read the
// line that the pause was over (the output read by then shows a later call): the run is then tried again, up to
// three times. Checks:
// - the game never has control again after the Sleep: no service call is traced after it. A signal that waited
//   for the game's next window update would see the pause run out and the game's next calls traced. This holds
//   on any machine;
// - the run ends sooner after the signal than the pause the game asked for (in the traced line): a signal that
//   did not wake the sleep would wait for the rest of it. The bound is the pause's own length, taken from the
//   run, not a guess at how fast the machine ends a program: it fails only where the end alone takes as long as
//   the pause. (Half a second, which the end takes far less than on a quiet machine, would be such a guess on a
//   busy one.) The time measured is printed.
TEST_F(QuitSignal, CtrlCInTheGamesStartUpPauseEndsTheRunAtOnce) {
    const Case c{"headless, in the start-up pause, Ctrl+C", {"RECOMP_HEADLESS=1", "RECOMP_TRACE=1"},
                 "kernel32.dll!Sleep [", SIGINT, true};
    // The first traced call after the Sleep's line in `text` (from the line's end), or npos.
    auto call_after_the_sleep = [](const std::string& text) {
        const size_t line_end = text.find('\n');
        return line_end == std::string::npos ? std::string::npos : text.find(" from 0x", line_end);
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const Stopped s = stop(c);
        expect_stopped_by_the_signal(c, s);
        ASSERT_TRUE(s.ready);
        const std::string after = s.output.substr(s.ready_end);
        if (call_after_the_sleep(s.output.substr(s.ready_end, s.read_at_signal - s.ready_end)) != std::string::npos) {
            std::printf("attempt %d: the pause was over before the signal went out\n", attempt);
            continue;
        }
        const unsigned long asked_ms = std::strtoul(after.c_str(), nullptr, 16);
        ASSERT_GT(asked_ms, 0u) << "the Sleep's length in its line: " << after.substr(0, after.find('\n'));
        const size_t call = call_after_the_sleep(after);
        EXPECT_EQ(call, std::string::npos) << "a call traced after the Sleep:\n"
                                           << after.substr(0, call == std::string::npos ? 0 : call + 16);
        const double took_ms = std::chrono::duration<double, std::milli>(s.signal_to_end).count();
        EXPECT_LT(took_ms, static_cast<double>(asked_ms))
            << "from Ctrl+C to the end, in a pause of " << asked_ms << " ms";
        std::printf("from Ctrl+C in the %lu ms pause to the end: %.1f ms\n", asked_ms, took_ms);
        RecordProperty("signal_to_end_ms", std::to_string(took_ms));
        return;
    }
    GTEST_SKIP() << "three times the test read the Sleep's line only after the pause: this machine is too busy "
                    "to signal the run within it";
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
