// Ctrl+C (SIGINT) and SIGTERM from the terminal end the run as the window's close does: while the game runs, at
// its next window update (message poll, flip or buffer swap) or wait (Sleep, WaitMessage), with a window or
// without one; elsewhere at once. A run stopped so ends by the signal itself, which is what its starter sees; the
// window's close ends with status 0. Each case runs in a child process of its own, which gives the two signals
// their default actions first, as a program started from a terminal has them (whatever the test program was
// started with), and installs the signal handling as the start-up does; a case that shows the signal was held
// prints so before the update that takes it (a signal that is not caught ends the child before that line). A game
// stuck where it cannot take the signal is ended by the signal once it made no move for the bound; a game inside a
// read or write of a file, or a change of the folder's names, is not stuck until the watch's wait for such a call is
// over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cpu/context.h"
#include "host/kernel32/files.h"
#include "host/kernel32/process.h"
#include "host/kernel32/time.h"
#include "host/mod/message_poll.h"
#include "host/mod/quit_request.h"
#include "host/mod/service_registry.h"
#include "host/video/video_output.h"
#include "kernel32/kernel_fixture.h"
#include "support/default_signals.h"
#include "support/guest_fixture.h"
#include "support/task_state.h"
#include "support/temp_game_folder.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

// The child's way to say that the run went on past a point where it should have ended: a status no case expects.
constexpr int kWentOn = 42;
constexpr uint32_t kGenericRead = 0x80000000u, kGenericReadWrite = 0xC0000000u, kOpenExisting = 3, kOpenAlways = 4;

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

// A slow disk (a busy USB stick, a file server): the first file call (a read or write of a regular file, or a change
// of the folder's names) after slow_next_file_call and the calls it lets pass takes its time. The signal comes
// inside that call, as a player's Ctrl+C or the SIGTERM of `timeout` would during the write of a saved game; the
// call goes on until the watch has looked at the game, still inside it, for longer than the bound of a stuck game
// since the signal, and then the system's own call is made. Where g_second_signal is set, that signal comes just
// after the first. Where g_call_never_ends is set, the call never comes back (a file server that stopped
// answering): once the watch has looked past its wait for a file call, which the case shortens to kFileCallWait,
// the call says so on standard error and goes on waiting. Where g_call_under_way is set, the call has been under
// way that many seconds when the signal comes (a slow read the player's Ctrl+C lands in the middle of). Where
// g_slow_call_is is set, it tells whether the call that the disk makes slow is the one the case means (the rename
// of a file written before it, say): a call that is not ends the child with a status of its own.
std::atomic<int> g_slow_call_signal{0}, g_second_signal{0}, g_calls_to_pass{0};
std::atomic<bool> g_call_never_ends{false};
std::atomic<double> g_call_under_way{0.0};
std::atomic<bool (*)()> g_slow_call_is{nullptr};

// The watch's wait for a file call in the cases of a call that never ends: longer than the three seconds of a stuck
// game, so that a run still going past them shows that the call was waited for.
constexpr double kFileCallWait = 4.5;

void slow_disk() {
    if (g_slow_call_signal.load() == 0) return;
    if (g_calls_to_pass.load() > 0) {
        g_calls_to_pass.fetch_sub(1);
        return;
    }
    const int signal = g_slow_call_signal.exchange(0);
    if (bool (*is_the_call)() = g_slow_call_is.load(); is_the_call && !is_the_call()) std::_Exit(kWentOn + 8);
    if (const double under_way = g_call_under_way.load(); under_way > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(under_way));
    raise(signal);
    if (const int second = g_second_signal.load()) raise(second);
    if (quit_signal_waiting() != signal) std::_Exit(kWentOn + 7);
    if (!g_call_never_ends.load()) {
        while (quit_watch_seconds() <= kStuckGameSeconds + 0.5)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    while (quit_watch_seconds() <= kFileCallWait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::fputs("the watch looked past its wait with the game inside the call\n", stderr);
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void slow_next_file_call(int signal, int calls_to_pass = 0) {
    g_calls_to_pass.store(calls_to_pass);
    g_slow_call_signal.store(signal);
}

// The game's files, written and read through the services as the game calls them, each case with the call that
// the disk makes slow.
class QuitDuringAFileCall : public test::KernelTest {
protected:
    static constexpr uint32_t kHklm = 0x80000002u, kRegDword = 4;

    uint32_t reg(const char* name, std::initializer_list<uint32_t> args) { return service("advapi32.dll", name, args); }
    uint32_t bytes(std::string_view b) {
        const uint32_t at = room(static_cast<uint32_t>(b.size()));
        put_bytes(at, b.data(), b.size());
        return at;
    }
    uint32_t open_file(std::string_view name, uint32_t access, uint32_t disposition) {
        const uint32_t file = k32("CreateFileA", {text(name), access, 0, 0, disposition, 0x80, 0});
        if (file == kInvalidHandle) std::_Exit(kWentOn + 1);
        return file;
    }
    void write(uint32_t file, std::string_view b) {
        if (k32("WriteFile", {file, bytes(b), static_cast<uint32_t>(b.size()), room(4), 0}) != 1)
            std::_Exit(kWentOn + 2);
    }
    void close(uint32_t file) {
        if (k32("CloseHandle", {file}) != 1) std::_Exit(kWentOn + 3);
    }

public:
    // The part of a save that the disk makes slow.
    enum class SavePart { write, flush, rename, folder_sync };
    void save_game_slow_write(int signal) { save_game(signal, SavePart::write); }
    void save_game_slow_flush(int signal) { save_game(signal, SavePart::flush); }
    void save_game_slow_rename(int signal) { save_game(signal, SavePart::rename); }
    void save_game_slow_folder_sync(int signal) { save_game(signal, SavePart::folder_sync); }

    // A save as the game writes one: its ".new" file opened for writing, the parts written, the data flushed to the
    // disk, the file closed and renamed over the slot's file (the rename, then the sync of the folder).
    void save_game(int signal, SavePart slow) {
        const uint32_t file = open_file("dir6\\slot1.sav.new", kGenericReadWrite, kOpenAlways);
        if (slow == SavePart::write) slow_next_file_call(signal);
        write(file, kSavePart1);
        write(file, kSavePart2);
        if (slow == SavePart::flush) slow_next_file_call(signal);
        if (k32("FlushFileBuffers", {file}) != 1) std::_Exit(kWentOn + 4);
        close(file);
        if (slow == SavePart::rename) slow_next_file_call(signal);
        if (slow == SavePart::folder_sync) slow_next_file_call(signal, 1);
        if (k32("MoveFileA", {text("dir6\\slot1.sav.new"), text("dir6\\slot1.sav")}) != 1) std::_Exit(kWentOn + 5);
    }
    // A saved game the player deletes: the delete is slow.
    void delete_save(int signal) {
        slow_next_file_call(signal);
        if (k32("DeleteFileA", {text("dir6\\slot1.sav")}) != 1) std::_Exit(kWentOn + 2);
    }
    // The settings as the game writes them: in place, in several writes, and the file's end set behind them; the
    // second write slow, or the end's setting.
    void write_settings(int signal) { write_settings_slow(signal, false); }
    void write_settings_slow_end(int signal) { write_settings_slow(signal, true); }
    void write_settings_slow(int signal, bool slow_end) {
        const uint32_t file = open_file("dir6\\settings.dat", kGenericReadWrite, kOpenAlways);
        write(file, kSettings.substr(0, 100));
        if (!slow_end) slow_next_file_call(signal);
        write(file, kSettings.substr(100, 4000));
        write(file, kSettings.substr(4100));
        if (slow_end) slow_next_file_call(signal);
        if (k32("SetEndOfFile", {file}) != 1) std::_Exit(kWentOn + 4);
        close(file);
    }
    // A value the game sets in the registry: the registry's file is written whole, and its write is slow.
    void set_registry_value(int signal) { set_registry_value_slow(signal, RegistryPart::write); }
    // The same with the rename of the registry's new file onto its name slow: the file's write and its sync to the
    // disk pass, and the call the disk holds is the rename, with the new file whole under its temporary name and
    // nothing yet at the registry's name.
    void set_registry_value_slow_rename(int signal) { set_registry_value_slow(signal, RegistryPart::rename); }
    enum class RegistryPart { write, rename };
    void set_registry_value_slow(int signal, RegistryPart slow) {
        const uint32_t key = room(4);
        if (reg("RegCreateKeyExA", {kHklm, text("Software\\Maker\\Game"), 0, 0, 0, 0xF003F, 0, key, 0}) != 0)
            std::_Exit(kWentOn + 1);
        const uint32_t value = room(4);
        put32(value, 5);
        if (slow == RegistryPart::write) {
            slow_next_file_call(signal);
        } else {
            registry_folder = folder;
            g_slow_call_is.store(&registry_rename_under_way);
            slow_next_file_call(signal, 2);
        }
        if (reg("RegSetValueExA", {read32(ctx, key), text("Volume"), 0, kRegDword, value, 4}) != 0)
            std::_Exit(kWentOn + 2);
    }
    // The game folder of the case whose registry rename is slow, for the slow call's look at it.
    static inline std::string registry_folder;
    static bool registry_rename_under_way() {
        if (exists(registry_folder + "/recomp-registry.txt")) return false;
        int whole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(registry_folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("recomp-registry.txt.") && name.ends_with(".tmp") &&
                contents_of(entry.path().string()) == kRegistryText)
                ++whole;
        }
        return whole == 1;
    }
    // A data file that the game reads, slowly: the bytes it asked for all come.
    void read_data(int signal) {
        const uint32_t file = open_file("data\\map.dat", kGenericRead, kOpenExisting);
        const uint32_t into = room(static_cast<uint32_t>(kData.size())), got = room(4);
        slow_next_file_call(signal);
        if (k32("ReadFile", {file, into, static_cast<uint32_t>(kData.size()), got, 0}) != 1) std::_Exit(kWentOn + 2);
        if (read32(ctx, got) != kData.size() || get_bytes(into, kData.size()) != test::Bytes(kData.begin(), kData.end()))
            std::_Exit(kWentOn + 4);
        close(file);
    }
    // A file the game copies, slowly: the copy is whole.
    void copy_file(int signal) {
        slow_next_file_call(signal);
        if (k32("CopyFileA", {text("data\\map.dat"), text("dir6\\map.dat"), 0}) != 1) std::_Exit(kWentOn + 2);
    }

protected:
    // A file that the steps leave, relative to the game folder, and what it must hold; none for no file there.
    struct After {
        const char* file;
        std::optional<std::string> holds;
    };
    struct Case {
        const char* name;
        int signal;
        void (QuitDuringAFileCall::*steps)(int signal);
        std::vector<After> after;
        // What the child says on standard error once the steps are done: the run went on past the slow call.
        const char* said;
    };

    // Runs the case's steps in a child that catches the signals as the start-up does, and checks that the run went
    // on through the slow call to the file's close, ended at the next wait (a Sleep) by the signal, and left the
    // files as they should be. The child's alarm after 60 s, which ends it by SIGALRM, only tells a run that the
    // signal ended from one it left going.
    void expect_whole(const Case& c) {
        SCOPED_TRACE(c.name);
        lay_out_files();
        EXPECT_EXIT(
            {
                start_child();
                (this->*c.steps)(c.signal);
                std::fprintf(stderr, "%s\n", c.said);
                k32("Sleep", {20});
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(c.signal), std::string(c.said) + "\nthe run's end report");
        expect_after(c);
    }

    // The same with a slow call that never comes back, and the watch's wait for a file call shortened: the run is
    // stuck once the watch looked past its wait, and the one signal ends it there as it ends any stuck run, without
    // the end report; the steps never go on. The child's alarm after 30 s tells a run the signal ended from one left
    // going. Where under_way is given, the call has been under way that many seconds when the signal comes.
    void expect_ended_past_the_wait(const Case& c, double under_way = 0.0) {
        SCOPED_TRACE(c.name);
        lay_out_files();
        EXPECT_EXIT(
            {
                g_call_never_ends.store(true);
                g_call_under_way.store(under_way);
                set_file_call_wait(kFileCallWait);
                start_child(30);
                (this->*c.steps)(c.signal);
                std::fprintf(stderr, "%s\n", c.said);
                std::_Exit(kWentOn);
            },
            testing::KilledBySignal(c.signal), "^the watch looked past its wait with the game inside the call\n$");
        expect_after(c);
    }

    void start_child(unsigned alarm_seconds = 60) {
        test::default_signal_actions();
        install_quit_signals();
        set_process_end_report(report_on_stderr);
        set_regular_file_pause(slow_disk);
        hold_quit_signals();
        alarm(alarm_seconds);
    }

    void expect_after(const Case& c) {
        for (const After& after : c.after) {
            if (!after.holds)
                EXPECT_FALSE(exists(host(after.file))) << after.file;
            else
                EXPECT_EQ(difference(contents_of(host(after.file)), *after.holds), "") << after.file;
        }
    }

    // The game folder before a case: the slot's older save, older settings (longer than the new ones) and a data
    // file; nothing that an earlier case wrote.
    void lay_out_files() {
        make_file(host("dir6/slot1.sav"), kOlderSave);
        make_file(host("dir6/settings.dat"), std::string(kSettings.size() + 300, 'o'));
        make_file(host("data/map.dat"), std::string(kData));
        for (const char* left : {"dir6/slot1.sav.new", "dir6/map.dat", "recomp-registry.txt", "recomp-registry.txt.tmp"})
            std::filesystem::remove(host(left));
    }

    // How a file's bytes differ from those written to it: empty where they are the same, else its length and the
    // first byte that differs, with the file's beginning.
    static std::string difference(const std::string& held, const std::string& written) {
        if (held == written) return "";
        size_t at = 0;
        while (at < held.size() && at < written.size() && held[at] == written[at]) ++at;
        return std::to_string(held.size()) + " bytes where " + std::to_string(written.size()) +
               " were written, differing from byte " + std::to_string(at) + "; it begins \"" + held.substr(0, 24) +
               "\"";
    }

    static inline const std::string kOlderSave = "the slot's older save";
    static inline const std::string kSavePart1 = std::string(65536, 's'), kSavePart2 = std::string(1000, 'e');
    // A save that was made: the new saved game whole in its slot, nothing left under its ".new" name.
    static inline const std::vector<After> kSaved = {{"dir6/slot1.sav", kSavePart1 + kSavePart2},
                                                     {"dir6/slot1.sav.new", {}}};
    static inline const std::string kSettings = [] {
        std::string text;
        for (int i = 0; text.size() < 5000; ++i) text += "setting " + std::to_string(i) + ";";
        return text;
    }();
    static inline const std::string kData = std::string(40000, 'd') + "the data file's end";
    // The registry's file after the value set: the value's one line.
    static inline const std::string kRegistryText = "software\\maker\\game\\volume=4:05000000\n";
};

// A player's Ctrl+C, or a SIGTERM, while the game writes a saved game or its settings to a slow disk: the write
// ends as the disk allows (a slow write is no stuck game, for far longer than a stuck game is given), the game
// finishes the file and closes it, and its next wait ends the run by the signal. The saved game replaces the slot's
// older one whole, the settings file holds all of the new settings, and so does the registry's file of a value set;
// none is left half written or empty.
TEST_F(QuitDuringAFileCall, OneSignalDuringASlowWriteOfASaveOrTheSettingsEndsTheRunOnceTheFileIsWhole) {
    const Case cases[] = {
        {"the write of a saved game", SIGTERM, &QuitDuringAFileCall::save_game_slow_write, kSaved,
         "the save was written, closed and renamed"},
        {"the flush of a saved game to the disk", SIGINT, &QuitDuringAFileCall::save_game_slow_flush, kSaved,
         "the save was written, closed and renamed"},
        {"a write of the settings, in place", SIGTERM, &QuitDuringAFileCall::write_settings,
         {{"dir6/settings.dat", kSettings}}, "the settings were written and closed"},
        {"the registry's file, at a value set", SIGINT, &QuitDuringAFileCall::set_registry_value,
         {{"recomp-registry.txt", kRegistryText}}, "the value was set"},
    };
    for (const Case& c : cases) expect_whole(c);
}

// The same for the calls that change the folder around a save and the settings, which end as the disk allows too:
// the rename of the new saved game onto its slot and the folder's sync after it, the delete of a saved game, the end
// of the settings file set behind the new settings, the rename of the registry's new file onto its name. The run
// goes on through the call and ends at the game's next wait: the new saved game is in its slot, not left under its
// ".new" name with the slot's older save in place, a deleted save is gone, the settings file holds the new settings
// alone, and the registry's file holds the value set.
TEST_F(QuitDuringAFileCall, OneSignalDuringASlowChangeOfTheFolderEndsTheRunOnceTheChangeIsMade) {
    const Case cases[] = {
        {"the rename of a saved game onto its slot", SIGTERM, &QuitDuringAFileCall::save_game_slow_rename, kSaved,
         "the save was written, closed and renamed"},
        {"the folder's sync after the rename", SIGINT, &QuitDuringAFileCall::save_game_slow_folder_sync, kSaved,
         "the save was written, closed and renamed"},
        {"the delete of a saved game", SIGTERM, &QuitDuringAFileCall::delete_save, {{"dir6/slot1.sav", {}}},
         "the save was deleted"},
        {"the end of the settings set", SIGINT, &QuitDuringAFileCall::write_settings_slow_end,
         {{"dir6/settings.dat", kSettings}}, "the settings were written and closed"},
        {"the rename of the registry's new file onto its name, at a value set", SIGTERM,
         &QuitDuringAFileCall::set_registry_value_slow_rename, {{"recomp-registry.txt", kRegistryText}},
         "the value was set"},
    };
    for (const Case& c : cases) expect_whole(c);
}

// A second signal while the first waits for the end of the slow write ends the run at once, by the second signal,
// as a second Ctrl+C always does: the player asked for it twice.
TEST_F(QuitDuringAFileCall, ASecondSignalDuringASlowWriteEndsTheRunAtOnce) {
    lay_out_files();
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            set_regular_file_pause(slow_disk);
            hold_quit_signals();
            alarm(60);
            g_second_signal.store(SIGINT);
            save_game_slow_write(SIGTERM);
            std::fputs("the save was written, closed and renamed\n", stderr);
            k32("Sleep", {20});
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGINT), "");
}

// The same for the game's reads of a file and its copies of one, which end as the disk allows too: the run goes on
// through the read or the copy and ends at the game's next wait.
TEST_F(QuitDuringAFileCall, OneSignalDuringASlowReadOrCopyOfAFileEndsTheRunOnceTheCallIsDone) {
    const Case cases[] = {
        {"a read of a data file", SIGTERM, &QuitDuringAFileCall::read_data, {}, "the read came back whole"},
        {"a copy of a data file", SIGINT, &QuitDuringAFileCall::copy_file, {{"dir6/map.dat", kData}},
         "the copy is done"},
    };
    for (const Case& c : cases) expect_whole(c);
}

// A file call that never comes back (a file server that stopped answering) is waited for no longer than the watch's
// wait for one, counted from the signal: past it the game is stuck, and the one signal ends its run, as the one
// SIGTERM of `timeout` must. A read ends the run so, and so does the rename of a saved game, which leaves the slot's
// older save in its place and the new one whole under its ".new" name.
TEST_F(QuitDuringAFileCall, OneSignalEndsARunWhoseFileCallNeverComesBackOnceTheWaitForItIsOver) {
    const Case cases[] = {
        {"a read of a data file", SIGTERM, &QuitDuringAFileCall::read_data, {}, "the read came back whole"},
        {"the rename of a saved game onto its slot", SIGINT, &QuitDuringAFileCall::save_game_slow_rename,
         {{"dir6/slot1.sav", kOlderSave}, {"dir6/slot1.sav.new", kSavePart1 + kSavePart2}},
         "the save was written, closed and renamed"},
    };
    for (const Case& c : cases) expect_ended_past_the_wait(c);
}

// The wait for a file call counts from the signal, not from the call's start: a read that had been under way for
// most of the wait when the player pressed Ctrl+C (as a read under way 50 seconds is to the minute's wait) still
// gets the whole wait after the signal, and the run ends only once the watch has looked past it, as for a call
// that began with the signal.
TEST_F(QuitDuringAFileCall, AFileCallUnderWayLongBeforeTheSignalIsWaitedForTheWholeWaitFromTheSignal) {
    const Case c{"a read of a data file under way long before the signal", SIGTERM, &QuitDuringAFileCall::read_data,
                 {}, "the read came back whole"};
    expect_ended_past_the_wait(c, kFileCallWait * 50.0 / 60.0);
}

// A run whose game is held inside a write to an output that nobody reads (the text the game writes to its standard
// output, on a pipe that is full) is stuck as ever, where the write of a file is not: one signal ends it once its
// thread made no move for the bound. The child's alarm after 30 s, which ends it by SIGALRM, tells a run that the
// signal ended from one it left held; the bound is 3 s.
TEST_F(QuitAtAWait, OneSignalEndsARunWhoseGameIsHeldInsideAWriteToAnOutputNobodyReads) {
    constexpr uint32_t kStdOutput = 0xFFFFFFF5u, kText = 0x20000000u, kLength = 65536;
    const uint32_t write_file = add_service("kernel32.dll!WriteFile", resolve_host_import("kernel32.dll", "WriteFile"));
    EXPECT_EXIT(
        {
            test::default_signal_actions();
            install_quit_signals();
            hold_quit_signals();
            alarm(30);
            int fds[2];
            if (::pipe(fds) != 0) std::_Exit(kWentOn + 1);
            // The pipe is filled up to the last byte, and nobody ever reads it.
            ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
            const char fill[4096] = {};
            while (::write(fds[1], fill, sizeof fill) > 0 || ::write(fds[1], fill, 1) > 0) {
            }
            ::fcntl(fds[1], F_SETFL, 0);
            if (::dup2(fds[1], STDOUT_FILENO) < 0) std::_Exit(kWentOn + 2);
            fill_guest(ctx, kText, 'x', kLength);
            raise(SIGTERM);
            if (quit_signal_waiting() != SIGTERM) std::_Exit(kWentOn + 3);
            call_stdcall(write_file, {kStdOutput, kText, kLength, 0, 0});
            std::fflush(stdout);
            std::_Exit(kWentOn);
        },
        testing::KilledBySignal(SIGTERM), "");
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
