// The deadlines of "frames" and "until" for a game that stops polling: the script's watchdog ends the run as the
// message poll would, on the real clock. Each run is a death test: a child whose standard output goes to a file,
// whose game polls a few times through PeekMessageA and is then held inside a read that nothing answers. An alarm
// far beyond the deadlines ends a child that nothing else ends (killed by a signal: the test fails).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cpu/memory.h"
#include "host/mod/service_registry.h"
#include "host/script/script_runner.h"
#include "host/script/script_state.h"
#include "support/guest_fixture.h"
#include "support/scoped_env.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kMsg = 0x10100, kWord = 0x509d18;
constexpr unsigned kAlarmSeconds = 20;

class ScriptWatchdogRun : public test::GuestTest {
protected:
    ~ScriptWatchdogRun() override { fs::remove(printed); }

    // In the child: standard output to the file, the script loaded and watched as a run's, and begun as the game
    // starts.
    void start(const std::string& script) {
        if (!std::freopen(printed.c_str(), "w", stdout)) _Exit(9);
        ::alarm(kAlarmSeconds);
        test::ScopedEnv text("RECOMP_SCRIPT", script);
        script_load(ctx.host_state().group<ScriptState>());
        start_script_watchdog(ctx.host_state());
        begin_script_at_game_start(ctx);
    }
    // The game's message loop: turns of PeekMessageA that find no message (the script's keys are taken away).
    void game_polls(int turns) {
        const GuestFn peek = resolve_host_import("user32.dll", "PeekMessageA");
        for (int i = 0; i < turns; ++i) {
            invoke(peek, {kMsg, 0, 0, 0, 1});
            ctx.host_state().messages.clear();
        }
    }
    // The game held inside a read of a pipe that no one writes to.
    [[noreturn]] void game_held_in_a_read() {
        int fds[2];
        if (::pipe(fds) != 0) _Exit(8);
        char byte;
        for (;;)
            if (::read(fds[0], &byte, 1) >= 0) break;
        _Exit(7);
    }
    std::string printed_text() {
        std::ifstream in(printed);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path printed = fs::temp_directory_path() / ("script-watchdog-" + std::to_string(::getpid()) + ".txt");
};

// A step not met by its deadline while the game no longer polls, or has not polled yet, ends the run as the poll
// would have: the failure line of the step, with the frames the loop ran or the word as the poll last read it
// (as the game's start read it, before any poll), and status 3.
TEST_F(ScriptWatchdogRun, AStepPastItsDeadlineFailsThoughTheGameNoLongerPolls) {
    struct Case {
        const char* script;
        uint32_t word;  // the word the game holds at kWord
        int turns;      // the turns of its loop before it is held
        const char* printed;
    };
    const Case cases[] = {
        {"frames:30,1 key:65", 0, 4, "expect failed: the game ran 4 of 30 frames in 1 seconds\n"},
        {"frames:1,1 frames:30,1.5", 0, 3, "expect failed: the game ran 2 of 30 frames in 1.5 seconds\n"},
        {"until:509d18,5,ff,1 key:65", 0x304, 2, "expect failed: 509d18 holds 0x4, not 0x5 after 1 seconds\n"},
        // "until" after "frames": the frames met at every later poll leave the word watched.
        {"frames:1,1 until:509d18,5,ff,1", 0x304, 5, "expect failed: 509d18 holds 0x4, not 0x5 after 1 seconds\n"},
        {"until:@509d10+8,5,ff,1", 0x3, 1, "expect failed: 509d18 holds 0x3, not 0x5 after 1 seconds\n"},
        // Held in its start-up before it ever polled: the script's first step began as the game started.
        {"frames:30,1 key:65", 0, 0, "expect failed: the game ran 0 of 30 frames in 1 seconds\n"},
        {"until:509d18,5,ff,1 key:65", 0x304, 0, "expect failed: 509d18 holds 0x4, not 0x5 after 1 seconds\n"},
    };
    for (const Case& c : cases) {
        write32(ctx, kWord, c.word);
        write32(ctx, 0x509d10, 0x509d10);
        EXPECT_EXIT(
            {
                start(c.script);
                game_polls(c.turns);
                game_held_in_a_read();
            },
            testing::ExitedWithCode(3), "")
            << c.script;
        EXPECT_EQ(printed_text(), c.printed) << c.script;
    }
}

// A step met before its deadline is no longer watched: the game, held past the deadline afterwards, is not ended
// by it (here the script's "quit" ends the run once the game comes back).
TEST_F(ScriptWatchdogRun, AStepMetInTimeIsNoLongerWatched) {
    struct Case {
        const char* script;
        int turns;  // before the word is set, and as many after
        const char* printed;
    };
    const Case cases[] = {
        {"until:509d18,5,ff,2 key:65", 2, "expect 509d18 = 0x5: ok\n"},
        {"frames:2,2 key:65", 2, ""},
    };
    for (const Case& c : cases) {
        write32(ctx, kWord, 0);
        EXPECT_EXIT(
            {
                start(c.script);
                game_polls(c.turns);
                write32(ctx, kWord, 0x105);
                game_polls(c.turns);
                std::this_thread::sleep_for(std::chrono::milliseconds(3000));
                run_script_word(ctx, "quit");
            },
            testing::ExitedWithCode(0), "")
            << c.script;
        EXPECT_EQ(printed_text(), std::string(c.printed) + "the script ended the run\n") << c.script;
    }
}

// A new script state (script_load) stops the watchdog of the old one with the step it watched; so does the end
// of the host state, as the run or the test ends.
TEST_F(ScriptWatchdogRun, ANewScriptStateStopsTheOldWatchdog) {
    EXPECT_EXIT(
        {
            start("frames:30,2");
            game_polls(1);
            script_load(ctx.host_state().group<ScriptState>());
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            std::printf("not ended\n");
            std::fflush(stdout);
            _Exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(printed_text(), "not ended\n");
    // In this process: the watched step goes with the host state at the test's end.
    test::ScopedEnv text("RECOMP_SCRIPT", "frames:30,120");
    script_load(ctx.host_state().group<ScriptState>());
    start_script_watchdog(ctx.host_state());
    game_polls(1);
}

// A game that keeps polling past the deadline meets the poll's own check and the watchdog at once: the failure
// is reported once.
TEST_F(ScriptWatchdogRun, APollingGamePastTheDeadlineFailsOnce) {
    write32(ctx, kWord, 0);
    EXPECT_EXIT(
        {
            start("until:509d18,5,ff,0.5");
            for (;;) game_polls(1);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(printed_text(), "expect failed: 509d18 holds 0x0, not 0x5 after 0.5 seconds\n");
}

}  // namespace
}  // namespace recomp
