// Ctrl+C (SIGINT) and SIGTERM from the terminal end the run as the window's close does: while the game runs, at
// its next window update (message poll, flip or buffer swap) or wait (Sleep, WaitMessage), with a window or
// without one; elsewhere at once. A run stopped so ends by the signal itself, which is what its starter sees; the
// window's close ends with status 0. Each case runs in a child process of its own, which gives the two signals
// their default actions first, as a program started from a terminal has them (whatever the test program was
// started with), and installs the signal handling as the start-up does; a case that shows the signal was held
// prints so before the update that takes it (a signal that is not caught ends the child before that line). A game
// stuck where it cannot take the signal is ended by the signal once it made no move for the bound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>

#include "cpu/context.h"
#include "host/kernel32/files.h"
#include "host/kernel32/process.h"
#include "host/kernel32/time.h"
#include "host/mod/message_poll.h"
#include "host/mod/quit_request.h"
#include "host/mod/service_registry.h"
#include "host/video/video_output.h"
#include "support/default_signals.h"
#include "support/guest_fixture.h"
#include "support/task_state.h"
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
                test::default_signal_actions();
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
            test::default_signal_actions();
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

// The same taken at a flip or buffer swap, which update the window without a message poll: the signal is held
// until that update, and ends the run there.
TEST(QuitSignal, TheWindowUpdateOfAFlipEndsTheRunByTheSignal) {
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            hold_quit_signals();
            CpuContext ctx;
            raise(SIGINT);
            std::fputs("the signal waits for the update\n", stderr);
            update_window(ctx);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "the signal waits for the update");
}

// Where the game does not run (the start-up, the launcher, the file checks), the signal ends the run where it
// lands; so does the game thread's end with a signal still waiting, and a second signal while the first waits
// (a game that polls no more).
TEST(QuitSignal, OutsideTheGameAndAtASecondSignalTheRunEndsAtOnce) {
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            raise(SIGTERM);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            test::default_signal_actions();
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
            test::default_signal_actions();
            install_quit_signals();
            hold_quit_signals();
            raise(SIGINT);
            raise(SIGTERM);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// A run started with a signal ignored (a job a shell starts in the background ignores Ctrl+C) keeps it ignored,
// and catches the other as ever: SIGINT passes unseen, SIGTERM waits for the game's update and ends the run there.
TEST(QuitSignal, ASignalIgnoredAtTheStartStaysIgnored) {
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            signal(SIGINT, SIG_IGN);
            install_quit_signals();
            hold_quit_signals();
            CpuContext ctx;
            raise(SIGINT);
            update_window(ctx);
            if (quit_signal_waiting() != 0) std::_Exit(kWentOn + 1);
            std::fputs("Ctrl+C passed unseen\n", stderr);
            raise(SIGTERM);
            if (quit_signal_waiting() != SIGTERM) std::_Exit(kWentOn + 2);
            std::fputs("SIGTERM waits for the update\n", stderr);
            update_window(ctx);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "Ctrl\\+C passed unseen\nSIGTERM waits for the update");
}

// The game's waits, called as the game calls them: Sleep (the game pauses 1.5 s at its start, before its menu
// loop, and for seconds elsewhere) and WaitMessage.
class QuitAtAWait : public test::GuestTest {
protected:
    struct Wait {
        const char* name;
        const char* dll;
        const char* service;
        std::initializer_list<uint32_t> args;
    };
    void wait(const Wait& w) { invoke(resolve_host_import(w.dll, w.service), w.args); }
    static constexpr uint32_t kAnHour = 3600000;
};

// A signal that waits when the game begins a wait ends the run there, as a window update would. (The child's
// alarm after 30 s, which ends it by SIGALRM, stops an hour's Sleep that did not take the signal.)
TEST_F(QuitAtAWait, AWaitOfTheGameTakesASignalThatWaitsAsAWindowUpdateDoes) {
    const Wait waits[] = {{"Sleep(0)", "kernel32.dll", "Sleep", {0}},
                          {"an hour's Sleep", "kernel32.dll", "Sleep", {kAnHour}},
                          {"WaitMessage", "user32.dll", "WaitMessage", {}}};
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.name);
        EXPECT_EXIT(
            {
                test::default_signal_actions();
                install_quit_signals();
                set_process_end_report(report_on_stderr);
                hold_quit_signals();
                alarm(30);
                raise(SIGINT);
                if (quit_signal_waiting() != SIGINT) std::_Exit(kWentOn + 1);
                std::fputs("the signal waits for the game's wait\n", stderr);
                wait(w);
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(SIGINT), "the signal waits for the game's wait\nthe run's end report");
    }
}

bool task_sleeps(pid_t task) { return test::task_sleeps(0, task); }

// A read of a pipe that nobody writes to: the thread never comes back from it.
void read_that_never_answers(CpuContext&) {
    int fds[2];
    if (::pipe(fds) != 0) std::_Exit(kWentOn + 5);
    char byte;
    for (;;)
        if (::read(fds[0], &byte, 1) >= 0) break;
    std::_Exit(kWentOn + 6);
}

// A signal that comes while the game sleeps wakes the sleep and ends the run at once: an hour's Sleep does not
// run out first. Another thread sends it once the game's thread sleeps; the child's alarm after 30 s (which ends
// it by SIGALRM) only tells a woken sleep from one that was not, on a busy machine too.
TEST_F(QuitAtAWait, ASignalThatComesDuringASleepWakesItAndEndsTheRun) {
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            hold_quit_signals();
            alarm(30);
            static std::atomic<bool> sleeping{false};
            const pid_t game_thread = static_cast<pid_t>(syscall(SYS_gettid));
            std::thread([game_thread] {
                while (!sleeping.load() || !task_sleeps(game_thread)) std::this_thread::yield();
                kill(getpid(), SIGINT);
            }).detach();
            sleeping.store(true);
            wait({"an hour's Sleep", "kernel32.dll", "Sleep", {kAnHour}});
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "");
}

// While the game holds a file open for writing, a signal leaves its Sleep the whole length and goes on waiting,
// whether it waited as the Sleep began (not woken at once again and again) or came during it (not woken at once
// to find the signal cannot be taken, the game going on after a fraction of its pause); the first wait after the
// file's close ends the run. The signal that comes during the Sleep is sent by another thread once the game's
// thread sleeps.
TEST_F(QuitAtAWait, WhileTheGameHoldsAFileOpenForWritingASleepSleepsItsLengthAndTheSignalWaits) {
    test::TempGameFolder folder(ctx);
    constexpr uint32_t kPauseMs = 500;
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during ? "the signal comes during the Sleep" : "the signal waits as the Sleep begins");
        EXPECT_EXIT(
            {
                test::default_signal_actions();
                install_quit_signals();
                hold_quit_signals();
                alarm(30);
                const uint32_t file = open_guest_file(ctx, "settings.dat", kGenericReadWrite, kOpenAlways);
                if (file == kInvalidHandle) std::_Exit(kWentOn + 1);
                if (during) {
                    const pid_t game_thread = static_cast<pid_t>(syscall(SYS_gettid));
                    std::thread([game_thread] {
                        while (!task_sleeps(game_thread)) std::this_thread::yield();
                        kill(getpid(), SIGINT);
                    }).detach();
                } else {
                    raise(SIGINT);
                }
                wait({"Sleep", "kernel32.dll", "Sleep", {kPauseMs}});
                if (ctx.host_state().asleep_seconds < kPauseMs / 1000.0) std::_Exit(kWentOn + 2);
                std::fputs("the sleep went on while the file was open\n", stderr);
                // The signal has come by the Sleep's end in either case, since the game's thread slept.
                while (quit_signal_waiting() == 0) std::this_thread::yield();
                int error = 0;
                close_guest_file(ctx, file, error);
                wait({"Sleep(20)", "kernel32.dll", "Sleep", {20}});
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(SIGINT), "the sleep went on while the file was open");
    }
}

// A signal that waits as the game's wait begins, with no file open for writing, ends the wait at once (the
// wait's look after it then ends the run): one that lands between the wait's first look and its sleep is not
// left to sleep the whole pause. Here the signal is raised before the sleep of the wait itself; the child's alarm
// after 30 s (which ends it by SIGALRM) stops an hour's sleep.
TEST_F(QuitAtAWait, ASignalWaitingAsTheWaitsSleepBeginsEndsTheSleepAtOnce) {
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            hold_quit_signals();
            alarm(30);
            raise(SIGINT);
            if (quit_signal_waiting() != SIGINT) std::_Exit(kWentOn + 1);
            kernel_wait_ns(ctx, uint64_t(kAnHour) * 1000000);
            std::fputs("the sleep ended at once\n", stderr);
            std::_Exit(kWentOn);
        },
        testing::ExitedWithCode(kWentOn), "the sleep ended at once");
}

// A game stuck where it cannot take the signal: its thread inside a call of ours that never comes back (a read
// of a pipe nobody writes to stands for a file or device that does not answer), inside a Windows service or in
// the start-up before the game's first instruction. One signal ends the run all the same, once the thread has made
// no move for the bound, by that signal, and so with a file open for writing (the game would never come back to
// write the rest). The child's alarm after 30 s, which ends it by SIGALRM, tells a run that the signal ended from
// one it left stuck; it is no guess at the machine's speed, the bound being 3 s.
TEST_F(QuitAtAWait, OneSignalEndsARunWhoseGameIsStuckInOurCodeOnceItMadeNoMoveForTheBound) {
    static_assert(kStuckGameSeconds < 10);
    struct Case {
        const char* name;
        int signal;
        bool file_open;   // a file open for writing
        bool in_service;  // inside a service of the game's, else in the start-up's own code
    };
    const Case cases[] = {{"inside a service", SIGTERM, false, true},
                          {"inside a service, with a file open for writing", SIGINT, true, true},
                          {"in the start-up, before the game's first instruction", SIGTERM, false, false}};
    test::TempGameFolder folder(ctx);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                test::default_signal_actions();
                install_quit_signals();
                hold_quit_signals();
                alarm(30);
                if (c.file_open && open_guest_file(ctx, "settings.dat", kGenericReadWrite, kOpenAlways) == kInvalidHandle)
                    std::_Exit(kWentOn + 1);
                raise(c.signal);
                if (quit_signal_waiting() != c.signal) std::_Exit(kWentOn + 2);
                if (c.in_service) call_stdcall(add_service("test.dll!ReadThatNeverAnswers", read_that_never_answers), {});
                else read_that_never_answers(ctx);
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(c.signal), "");
    }
}

// A game that is not stuck keeps the rule of a file open for writing past the bound: the signal waits for the
// file's close while the game goes on calling the services (a turn of its loop, its frame limiter's busy wait on
// the tick count) or waits in a Sleep longer than the bound, which it asked for; the first look after the close
// ends the run. The game goes on until the watch has looked at it for more than the bound since the signal.
TEST_F(QuitAtAWait, AGameThatGoesOnOrWaitsPastTheBoundIsNotStuckAndItsFileIsClosedFirst) {
    const uint32_t ticks = add_service("kernel32.dll!GetTickCount", resolve_host_import("kernel32.dll", "GetTickCount"));
    const uint32_t sleep = add_service("kernel32.dll!Sleep", resolve_host_import("kernel32.dll", "Sleep"));
    constexpr uint32_t kLongerThanTheBound = static_cast<uint32_t>(kStuckGameSeconds * 1000) + 1000;
    test::TempGameFolder folder(ctx);
    for (const bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "in a Sleep longer than the bound" : "calling the services");
        EXPECT_EXIT(
            {
                test::default_signal_actions();
                install_quit_signals();
                hold_quit_signals();
                alarm(60);
                const uint32_t file = open_guest_file(ctx, "settings.dat", kGenericReadWrite, kOpenAlways);
                if (file == kInvalidHandle) std::_Exit(kWentOn + 1);
                raise(SIGINT);
                if (waits) call_stdcall(sleep, {kLongerThanTheBound});
                while (quit_watch_seconds() <= kStuckGameSeconds + 0.5) {
                    if (waits) call_stdcall(sleep, {100});
                    else call_stdcall(ticks, {});
                }
                std::fputs("the game went on with its file open\n", stderr);
                int error = 0;
                close_guest_file(ctx, file, error);
                call_stdcall(sleep, {1});
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(SIGINT), "the game went on with its file open");
    }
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
