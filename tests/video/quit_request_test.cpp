// Ctrl+C (SIGINT) and SIGTERM from the terminal end the run as the window's close does: while the game runs, at
// its next window update (message poll, flip or buffer swap), with a window or without one; elsewhere at once. A
// run stopped so ends by the signal itself, which is what its starter sees; the window's close ends with status 0.
// Each case runs in a child process of its own, which installs the signal handling as the start-up does.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cpu/context.h"
#include "host/kernel32/files.h"
#include "host/kernel32/process.h"
#include "host/mod/message_poll.h"
#include "host/video/quit_request.h"
#include "host/video/video_output.h"
#include "support/temp_game_folder.h"

namespace recomp {
namespace {

// The child's way to say that the run went on past a point where it should have ended: a status no case expects.
constexpr int kWentOn = 42;
constexpr uint32_t kGenericReadWrite = 0xC0000000u, kOpenAlways = 4;

void report_on_stderr() { std::fputs("the run's end report\n", stderr); }

struct Quit {
    const char* name;
    int signal;
};
constexpr Quit kQuits[] = {{"Ctrl+C", SIGINT}, {"SIGTERM", SIGTERM}};

// The game runs without a window (no video output: no display, or a video driver that does not start) and the
// player presses Ctrl+C, or the system asks it to stop: the signal waits while the game is between two polls, and
// the game's next message poll ends the run by that signal, after the run's end report.
TEST(QuitSignal, WithoutAWindowTheGamesNextMessagePollEndsTheRunByTheSignal) {
    for (const Quit& quit : kQuits) {
        SCOPED_TRACE(quit.name);
        EXPECT_EXIT(
            {
                install_quit_signals();
                set_process_end_report(report_on_stderr);
                hold_quit_signals();
                CpuContext ctx;
                ASSERT_FALSE(video_output(ctx.host_state()));
                raise(quit.signal);
                // The game is in the middle of its own work (a file it writes, say): nothing ends yet.
                if (quit_signal_waiting() != quit.signal) std::_Exit(kWentOn + 1);
                message_poll(ctx, 0, 1);
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(quit.signal), "the run's end report");
    }
}

// While the game holds a file open for writing (its settings, which it writes in place), the signal waits
// through its polls; the first poll after the game closed the file ends the run.
TEST(QuitSignal, WhileTheGameHoldsAFileOpenForWritingTheSignalWaitsForItsClose) {
    CpuContext ctx;
    test::TempGameFolder folder(ctx);
    EXPECT_EXIT(
        {
            install_quit_signals();
            hold_quit_signals();
            const uint32_t file = open_guest_file(ctx, "settings.dat", kGenericReadWrite, kOpenAlways);
            if (file == kInvalidHandle) std::_Exit(kWentOn + 1);
            raise(SIGINT);
            message_poll(ctx, 0, 1);
            std::fputs("the poll went on while the file was open\n", stderr);
            int error = 0;
            close_guest_file(ctx, file, error);
            message_poll(ctx, 0, 1);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "the poll went on while the file was open");
}

// The same taken at a flip or buffer swap, which update the window without a message poll.
TEST(QuitSignal, TheWindowUpdateOfAFlipEndsTheRunByTheSignal) {
    EXPECT_EXIT(
        {
            install_quit_signals();
            hold_quit_signals();
            CpuContext ctx;
            raise(SIGINT);
            update_window(ctx);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "");
}

// Where the game does not run (the start-up, the launcher, the file checks), the signal ends the run where it
// lands; so does the game thread's end with a signal still waiting, and a second signal while the first waits
// (a game that polls no more).
TEST(QuitSignal, OutsideTheGameAndAtASecondSignalTheRunEndsAtOnce) {
    EXPECT_EXIT(
        {
            install_quit_signals();
            raise(SIGTERM);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            install_quit_signals();
            hold_quit_signals();
            raise(SIGINT);
            if (quit_signal_waiting() != SIGINT) std::_Exit(kWentOn + 1);
            release_quit_signals();
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(
        {
            install_quit_signals();
            hold_quit_signals();
            raise(SIGINT);
            raise(SIGTERM);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// A run started with the signals ignored (a job a shell starts in the background) keeps them ignored.
TEST(QuitSignal, ASignalIgnoredAtTheStartStaysIgnored) {
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_IGN);
            install_quit_signals();
            hold_quit_signals();
            CpuContext ctx;
            raise(SIGINT);
            update_window(ctx);
            std::_Exit(quit_signal_waiting() == 0 ? kWentOn : kWentOn + 1);
        },
        testing::ExitedWithCode(kWentOn), "");
}

// The window's close ends the run with status 0, after the same end report.
TEST(QuitSignal, TheWindowsCloseEndsTheRunWithStatusZeroAfterTheEndReport) {
    EXPECT_EXIT(
        {
            set_process_end_report(report_on_stderr);
            CpuContext ctx;
            SDL_Event close{};
            close.type = SDL_EVENT_QUIT;
            handle_sdl_event(ctx, close);
            std::_Exit(kWentOn);
        },
        testing::ExitedWithCode(0), "the run's end report");
}

}  // namespace
}  // namespace recomp
