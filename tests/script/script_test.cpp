// The automation script's runner on a fake clock: waits, input steps, guest memory, pictures, expectations and
// the ends of the run (death tests with standard output sent to a file).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "host/ddraw/ddraw_state.h"
#include "host/kernel32/files.h"
#include "host/mod/messages.h"
#include "host/mod/poll_hooks.h"
#include "host/script/script_runner.h"
#include "host/script/script_state.h"
#include "host/script/frame_time.h"
#include "host/video/frame_pacing.h"
#include "loader/module_loader.h"
#include "support/checked_files.h"
#include "support/guest_fixture.h"
#include "support/own_mounts.h"
#include "support/scoped_env.h"

namespace recomp {

inline bool operator==(const QueuedMessage& a, const QueuedMessage& b) {
    return a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

namespace {

namespace fs = std::filesystem;

MonoClock::time_point g_now = MonoClock::time_point{} + std::chrono::hours(1);
MonoClock::time_point fake_now() { return g_now; }
void fake_sleep(Nanos d) { g_now += d; }

class Script : public test::GuestTest {
protected:
    Script() {
        saved_clock = pacing_clock();
        pacing_clock() = PacingClock{fake_now, fake_sleep};
    }
    ~Script() override {
        pacing_clock() = saved_clock;
        std::error_code error;
        fs::remove_all(out_dir, error);
    }

    // Loads the script text at the fake clock's present.
    void load(const std::string& text) {
        test::ScopedEnv script("RECOMP_SCRIPT", text);
        test::ScopedEnv out("RECOMP_OUT", out_dir.string());
        script_load(ctx.host_state().group<ScriptState>(), g_now);
    }
    std::string poll() {
        testing::internal::CaptureStdout();
        poll_hooks().script_step(ctx);
        return testing::internal::GetCapturedStdout();
    }
    std::string run(const std::string& word) {
        testing::internal::CaptureStdout();
        run_script_word(ctx, word);
        return testing::internal::GetCapturedStdout();
    }
    std::vector<QueuedMessage> taken() {
        std::vector<QueuedMessage> out(host().messages.begin(), host().messages.end());
        host().messages.clear();
        return out;
    }
    HostState& host() { return ctx.host_state(); }
    void advance(double seconds) {
        g_now += std::chrono::duration_cast<MonoClock::duration>(std::chrono::duration<double>(seconds));
    }
    // A 640 x 480 picture of RGB565 words shown through Video for Windows.
    void show_picture(uint16_t colour, size_t changed_pixels = 0, uint16_t other = 0) {
        std::vector<uint16_t> words(640 * 480, colour);
        for (size_t i = 0; i < changed_pixels; ++i) words[i] = other;
        ddraw_state(ctx).dib_picture = std::move(words);
    }

    PacingClock saved_clock;
    // The run's folder for what the script saves, this test's own, removed with what it holds after the test.
    fs::path out_dir = test::make_temp_folder((fs::temp_directory_path() / "script-test-XXXXXX").string());
};

using Msgs = std::vector<QueuedMessage>;
constexpr uint32_t DOWN = 0x100, UP = 0x101, CHAR = 0x102;

TEST_F(Script, LoadSplitsWordsAndStartsTheClock) {
    load("  wait:1\tkey:13\n quit ");
    const ScriptState& s = host().group<ScriptState>();
    EXPECT_EQ(s.steps, (std::deque<std::string>{"wait:1", "key:13", "quit"}));
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.wait_until, g_now);
    EXPECT_EQ(s.report_time, g_now);
    EXPECT_EQ(s.report_frames, 0u);
    EXPECT_EQ(s.out_folder, out_dir.string());
}

TEST_F(Script, WaitThenBothKeysInOnePoll) {
    load("wait:1 key:13 wait:0 key:27");
    EXPECT_EQ(poll(), "");
    EXPECT_TRUE(taken().empty());
    advance(0.5);
    poll();
    EXPECT_TRUE(taken().empty());
    advance(0.5);
    poll();
    EXPECT_EQ(taken(), (Msgs{{DOWN, 13, 0}, {CHAR, 13, 0}, {UP, 13, 0}, {DOWN, 27, 0}, {CHAR, 27, 0}, {UP, 27, 0}}));
    EXPECT_TRUE(host().group<ScriptState>().steps.empty());
}

TEST_F(Script, WaitsThatDoNotWait) {
    for (const char* wait : {"wait:abc", "wait:-1", "wait:inf", "wait:nan", "wait:1e999", "wait:", "wait:0x10", "wait"}) {
        load(std::string(wait) + " key:65");
        poll();
        EXPECT_EQ(taken().size(), 2u) << wait;
    }
    load("wait:1.5e0 key:65");
    poll();
    advance(1.49);
    poll();
    EXPECT_TRUE(taken().empty());
    advance(0.02);
    poll();
    EXPECT_EQ(taken().size(), 2u);
}

// "frames:N" holds the script until the game ran N more frames (turns of its message loop that found no message),
// however long they take within the step's deadline and whether or not they were flipped; "until" holds it until
// the word (masked) holds the value, and then prints the expectation met.
TEST_F(Script, FramesWaitForTheGamesFramesWhateverTheClockSays) {
    load("frames:3 key:65");
    host().loop_turns = 10;
    poll();
    advance(100);
    ddraw_state(ctx).flip_count = 20;
    host().loop_turns = 12;
    poll();
    EXPECT_TRUE(taken().empty());
    host().loop_turns = 13;
    poll();
    EXPECT_EQ(taken().size(), 2u);
    for (const char* frames : {"frames:0", "frames:x", "frames:-2", "frames"}) {
        load(std::string(frames) + " key:65");
        poll();
        EXPECT_EQ(taken().size(), 2u) << frames;
    }
}

TEST_F(Script, UntilHoldsTheScriptUntilTheWordHoldsTheValue) {
    load("until:509d18,500,ff00 key:65");
    EXPECT_EQ(poll(), "");
    advance(100);
    write32(ctx, 0x509d18, 0x4ff);
    EXPECT_EQ(poll(), "");
    EXPECT_TRUE(taken().empty());
    write32(ctx, 0x509d18, 0x5ff);
    EXPECT_EQ(poll(), "expect 509d18 = 0x500: ok\n");
    EXPECT_EQ(taken().size(), 2u);
    EXPECT_FALSE(host().group<ScriptState>().until);
}

TEST_F(Script, KeysAndTyping) {
    run("key:65");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 65, 0}, {UP, 65, 0}}));
    run("key:8");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 8, 0}, {CHAR, 8, 0}, {UP, 8, 0}}));
    run("key:32");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 32, 0}, {CHAR, 32, 0}, {UP, 32, 0}}));
    run("key:x");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 0, 0}, {UP, 0, 0}}));
    run("type:aZ!\xc3\xa9");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 65, 0}, {CHAR, 97, 0}, {UP, 65, 0}, {DOWN, 90, 0}, {CHAR, 90, 0}, {UP, 90, 0},
                             {DOWN, 33, 0}, {CHAR, 33, 0}, {UP, 33, 0}}));
}

TEST_F(Script, MouseSteps) {
    run("move:700");
    EXPECT_EQ(host().cursor_x, 700u);
    EXPECT_EQ(host().cursor_y, 0u);
    EXPECT_EQ(taken(), (Msgs{{0x200, 0, 700}}));
    run("click:10,20");
    const uint32_t at = 10 + 20 * 65536;
    EXPECT_EQ(taken(), (Msgs{{0x200, 0, at}, {0x201, 1, at}, {0x202, 0, at}}));
    run("rclick:10,20");
    EXPECT_EQ(taken(), (Msgs{{0x200, 0, at}, {0x204, 2, at}, {0x205, 0, at}}));
    // A drag: the button held at one place, the pointer moved, the button let go where the pointer is.
    for (const char* word : {"rdown:10,20", "move:30,40", "rup"}) run(word);
    const uint32_t to = 30 + 40 * 65536;
    EXPECT_EQ(taken(), (Msgs{{0x200, 0, at}, {0x204, 2, at}, {0x200, 0, to}, {0x205, 0, to}}));
    for (const char* word : {"down:30,40", "up"}) run(word);
    EXPECT_EQ(taken(), (Msgs{{0x200, 0, to}, {0x201, 1, to}, {0x202, 0, to}}));
}

TEST_F(Script, GamepadSteps) {
    host().cursor_x = 5;
    host().cursor_y = 6;
    EXPECT_EQ(run("pad:start"), "pad start at (5, 6)\n");
    EXPECT_EQ(taken(), (Msgs{{DOWN, 27, 0}, {UP, 27, 0}}));
    EXPECT_EQ(run("trigger:lt"), "trigger lt at (5, 6)\n");
    auto messages = taken();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, 0x204u);
    EXPECT_EQ(messages[1].message, 0x205u);
    run("f9");
    run("f9");
    EXPECT_EQ(host().frame_rate_choice, 2u);
}

TEST_F(Script, MemorySteps) {
    EXPECT_EQ(run("poke:509d18,ff"), "poke 509d18 = 0xff\n");
    EXPECT_EQ(run("peek:509d18"), "peek 509d18 = 0xff\n");
    EXPECT_EQ(run("expect:509d18,1ff,ff"), "expect 509d18 = 0xff: ok\n");
    put32(0, 5);
    EXPECT_EQ(run("expect:0x10,5"), "expect 0 = 0x5: ok\n");
    EXPECT_EQ(run("expect:10,5,"), "expect 10 = 0x0: ok\n");
    EXPECT_EQ(run("poke:+20"), "poke 20 = 0x0\n");
    EXPECT_EQ(run("peek:FFFFFFFF0"), "peek 0 = 0x5\n");  // too large reads as 0
}

TEST_F(Script, AnAddressAfterAnAtSignIsTheWordThereAndAnOffset) {
    put32(0x509d18, 0x20000);
    put32(0x20042, 7);
    EXPECT_EQ(run("peek:@509d18+42"), "peek 20042 = 0x7\n");
    EXPECT_EQ(run("expect:@509d18+42,7"), "expect 20042 = 0x7: ok\n");
    EXPECT_EQ(run("peek:@509d18"), "peek 20000 = 0x0\n");
    // An until reads the pointer each time it looks: the block may move while it waits.
    load("until:@509d18+4,9 key:65");
    EXPECT_EQ(poll(), "");
    put32(0x509d18, 0x30000);
    put32(0x30004, 9);
    EXPECT_EQ(poll(), "expect 30004 = 0x9: ok\n");
}

TEST_F(Script, AnswersAndOddWords) {
    run("answer:no");
    EXPECT_FALSE(host().group<ScriptState>().answer);
    run("answer:No");
    EXPECT_TRUE(host().group<ScriptState>().answer);
    EXPECT_EQ(run("Quit"), "unknown script step: Quit\n");
    EXPECT_EQ(run("launcher:menu"), "");
    EXPECT_EQ(run("window:w"), "no window drawn with OpenGL for w\n");
    EXPECT_EQ(run("stats"), "");
}

// "shot" names the picture by the frame "frames" counts, the game's frames run, whether or not any of them was
// flipped through DirectDraw (the 3dfx build and the software build's menus flip none).
TEST_F(Script, ShotAndChanged) {
    EXPECT_EQ(run("shot:none"), "no frame yet for none\n");
    fs::create_directories(out_dir);
    load("");
    show_picture(0xF800, 640 * 48, 0x001F);  // red with a blue tenth
    ddraw_state(ctx).flip_count = 7;
    host().loop_turns = 42;
    EXPECT_EQ(run("shot:menu"), "frame 42 saved as menu.png, 2 colours\n");
    ddraw_state(ctx).flip_count = 0;
    host().loop_turns = 43;
    EXPECT_EQ(run("shot:menu"), "frame 43 saved as menu.png, 2 colours\n");
    EXPECT_TRUE(fs::exists(out_dir / "menu.png"));
    show_picture(0xF800);
    EXPECT_EQ(run("changed:menu,10"), "changed 10.0% from menu: ok\n");
    EXPECT_EQ(run("changed:menu,0"), "changed 10.0% from menu: ok\n");
}

// "dump" writes guest bytes to NAME.bin, from an address or from the address a word holds; a range that would
// leave guest memory writes nothing.
TEST_F(Script, DumpWritesGuestBytes) {
    fs::create_directories(out_dir);
    load("");
    for (uint32_t i = 0; i < 8; ++i) ctx.mem[0x509d18 + i] = static_cast<uint8_t>(0xa0 + i);
    put32(0x4feb6c, 0x509d1a);
    auto read_file = [&](const char* name) {
        std::ifstream in(out_dir / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(run("dump:progress,509d18,8"), "dump progress: 8 bytes from 509d18\n");
    EXPECT_EQ(read_file("progress.bin"), (std::vector<uint8_t>{0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7}));
    EXPECT_EQ(run("dump:cells,@4feb6c,3"), "dump cells: 3 bytes from 509d1a\n");
    EXPECT_EQ(read_file("cells.bin"), (std::vector<uint8_t>{0xa2, 0xa3, 0xa4}));
    EXPECT_EQ(run("dump:top,fffffffc,5"), "dump top: fffffffc and 5 bytes leave guest memory\n");
    EXPECT_FALSE(fs::exists(out_dir / "top.bin"));
    EXPECT_EQ(run("dump:last,fffffffc,4"), "dump last: 4 bytes from fffffffc\n");
    EXPECT_EQ(read_file("last.bin").size(), 4u);
}

// "fault" puts the file services' read and write faults in, each after its number of bytes, and "fault:none"
// takes them out.
TEST_F(Script, FaultPutsFileFaultsInAndTakesThemOut) {
    load("");
    EXPECT_EQ(run("fault:read,8405"), "fault: reads fail after 8405 bytes\n");
    EXPECT_EQ(run("fault:write,0"), "fault: writes fail after 0 bytes\n");
    const FileFaults* faults = ctx.host->group<FileTable>().faults.get();
    ASSERT_NE(faults, nullptr);
    EXPECT_EQ(faults->read_room, std::optional<uint64_t>(8405));
    EXPECT_EQ(faults->write_room, std::optional<uint64_t>(0));
    EXPECT_EQ(run("fault:disk"), "unknown fault: disk\n");
    EXPECT_EQ(run("fault:none"), "fault: none\n");
    EXPECT_EQ(ctx.host->group<FileTable>().faults, nullptr);
}

TEST_F(Script, FrameDifference) {
    RgbPicture a{2, 1, {1, 2, 3, 4, 5, 6}};
    RgbPicture b{2, 1, {1, 2, 3, 4, 5, 7}};
    EXPECT_DOUBLE_EQ(frame_difference(a, a), 0.0);
    EXPECT_DOUBLE_EQ(frame_difference(a, b), 0.5);
    EXPECT_DOUBLE_EQ(frame_difference(a, RgbPicture{1, 2, {1, 2, 3, 4, 5, 6}}), 1.0);
    EXPECT_DOUBLE_EQ(frame_difference(a, RgbPicture{2, 1, {}}), 1.0);
}

TEST_F(Script, ArgumentForms) {
    EXPECT_EQ(script_decimal("+12"), 12u);
    EXPECT_EQ(script_decimal("-1"), 0u);
    EXPECT_EQ(script_decimal("4294967296"), 0u);
    EXPECT_EQ(script_hex("+aB"), 0xABu);
    EXPECT_EQ(script_hex("0x10"), 0u);
    EXPECT_EQ(script_real("2.5e1"), 25.0);
    EXPECT_EQ(script_real(".5"), 0.5);
    EXPECT_EQ(script_real("inf"), std::nullopt);
    EXPECT_EQ(script_real("1e"), std::nullopt);
}

// Runs the word in a child whose standard output goes to a file; answers what the child printed.
class ScriptEnd : public Script {
protected:
    fs::path printed = fs::temp_directory_path() / ("script-end-" + std::to_string(::getpid()) + ".txt");
    std::string printed_text() {
        std::ifstream in(printed);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    ~ScriptEnd() override { fs::remove(printed); }
};

#define RUN_TO_END(word)                                          \
    {                                                             \
        if (!std::freopen(printed.c_str(), "w", stdout)) _Exit(9); \
        run_script_word(ctx, word);                               \
    }

#define RUN_TO_END_POLL()                                         \
    {                                                             \
        if (!std::freopen(printed.c_str(), "w", stdout)) _Exit(9); \
        poll_hooks().script_step(ctx);                            \
    }

TEST_F(ScriptEnd, QuitEndsWithStatusZero) {
    EXPECT_EXIT(RUN_TO_END("quit"), testing::ExitedWithCode(0), "");
    EXPECT_EQ(printed_text(), "the script ended the run\n");
}

TEST_F(ScriptEnd, FailedExpectEndsWithStatusThree) {
    EXPECT_EXIT(RUN_TO_END("expect:509d18,5"), testing::ExitedWithCode(3), "");
    EXPECT_EQ(printed_text(), "expect failed: 509d18 holds 0x0, not 0x5\n");
}

// The end of the line that says a leading step is out of place.
const std::string kOutOfPlace =
    " (errors:, watch: and clock: come only as the script's first steps, each at most once, in that order)\n";

// A leading step (errors:, watch:, clock:) after the script's first steps, which the loader takes before the game
// starts, would leave the road without the error report, the watched module or the clock it asked for: it ends the
// run when the script comes to it, as a failed expectation does (status 3), before the steps after it.
TEST_F(ScriptEnd, ALeadingStepOutOfPlaceEndsTheRun) {
    const struct {
        const char* script;
        const char* before;  // what the steps before it print
        const char* named;
    } cases[] = {
        {"peek:509d18 clock:frames peek:509d1c", "peek 509d18 = 0x0\n", "clock:frames"},
        {"clock:frames", "", "clock:frames"},
        {"clock:wall key:65", "", "clock:wall"},
        {"peek:509d18 errors:453e00 peek:509d1c", "peek 509d18 = 0x0\n", "errors:453e00"},
        {"watch:tools.dll quit", "", "watch:tools.dll"},
        {"errors: quit", "", "errors:"},
    };
    for (const auto& c : cases) {
        load(c.script);
        EXPECT_EXIT(RUN_TO_END_POLL(), testing::ExitedWithCode(3), "") << c.script;
        EXPECT_EQ(printed_text(), std::string(c.before) + "script step out of place: " + c.named + kOutOfPlace)
            << c.script;
    }
}

// The leading steps taken as the game starts, each in its order: the first that is out of that order is the one
// that ends the run. In "watch:X errors:Y clock:frames" that is errors:Y, which comes after watch:, not the clock
// step behind it.
TEST_F(ScriptEnd, TheFirstLeadingStepOutOfItsOrderIsTheOneNamed) {
    const struct {
        const char* script;
        const char* named;
    } cases[] = {
        {"watch:tools.dll errors:453e00 clock:frames", "errors:453e00"},
        {"errors:453e00 clock:frames watch:tools.dll", "watch:tools.dll"},
        {"errors:453e00 errors:1 clock:frames", "errors:1"},
        {"clock:frames clock:frames", "clock:frames"},
    };
    for (const auto& c : cases) {
        load(c.script);
        take_script_setup(ctx, host().group<ScriptState>().steps, {});
        stop_frame_time();
        EXPECT_EXIT(RUN_TO_END_POLL(), testing::ExitedWithCode(3), "") << c.script;
        EXPECT_EQ(printed_text(), "script step out of place: " + std::string(c.named) + kOutOfPlace) << c.script;
    }
}

// A file the script saves that cannot be written whole ends the run with status 3, the line naming the file and the
// system's error, its step saying nothing of it as saved, and leaves no file of it, neither the file nor a part of
// it under another name: a folder that is not there, and a disk of 1 MB that has no room for it (a dump larger than
// the disk, a few bytes on a disk that another file fills, a shot on a disk that another file takes a third of). A
// file of its name from an earlier step stays as it was.
TEST_F(ScriptEnd, AFileThatCannotBeWrittenWholeEndsTheRun) {
    load("");
    show_picture(0xF800);
    host().loop_turns = 4;
    auto names_in = [](const fs::path& folder) {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
        return names;
    };
    auto file_text = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string no_room = std::strerror(ENOSPC), no_folder = std::strerror(ENOENT);
    for (const char* word : {"dump:small,400000,10", "shot:menu"}) {
        host().group<ScriptState>().out_folder = (out_dir / "missing").string();
        const fs::path path = out_dir / "missing" / (std::string_view(word) == "shot:menu" ? "menu.png" : "small.bin");
        EXPECT_EXIT(RUN_TO_END(word), testing::ExitedWithCode(3), "") << word;
        EXPECT_EQ(printed_text(), "couldn't write " + path.string() + ": " + no_folder + "\n") << word;
        EXPECT_FALSE(fs::exists(out_dir / "missing")) << word;
    }

    host().group<ScriptState>().out_folder = out_dir.string();
    const std::string older = "a file of an earlier step";
    const bool mounted = test::on_own_tmpfs(out_dir.string(), "size=1m", [&] {
        const struct {
            const char* word;
            const char* file;
            size_t other;  // the bytes another file on the disk takes first; 0 for all the room there is
            bool older;    // a file of the name was there before
        } cases[] = {
            {"dump:large,400000,180000", "large.bin", 1, false},  // 1.5 MiB
            {"dump:large,400000,180000", "large.bin", 1, true},
            {"dump:small,400000,10", "small.bin", 0, false},
            {"dump:small,400000,10", "small.bin", 0, true},
            {"shot:menu", "menu.png", 340 * 1024, false},  // 640 x 480, some 922 KB
            {"shot:menu", "menu.png", 340 * 1024, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.word) + (c.older ? " over an older file" : ""));
            for (const std::string& name : names_in(out_dir)) fs::remove(out_dir / name);
            const fs::path path = out_dir / c.file;
            std::set<std::string> before{"other"};
            if (c.older) {
                test::write_whole_file(path, older);
                before.insert(c.file);
            }
            {
                std::ofstream other(out_dir / "other", std::ios::binary);
                const std::string block(64 * 1024, 'o');
                for (size_t done = 0; c.other == 0 ? bool(other) : done < c.other; done += block.size()) {
                    const size_t n = c.other == 0 ? block.size() : std::min(block.size(), c.other - done);
                    other.write(block.data(), std::streamsize(n));
                }
            }
            EXPECT_EXIT(RUN_TO_END(c.word), testing::ExitedWithCode(3), "");
            EXPECT_EQ(printed_text(), "couldn't write " + path.string() + ": " + no_room + "\n");
            EXPECT_EQ(names_in(out_dir), before);
            if (c.older) {
                const std::string now = file_text(path);
                EXPECT_TRUE(now == older) << "the older file now holds " << now.size() << " bytes";
            }
        }
    });
    if (!mounted) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
}

// An "until" not met by its deadline (given, or two minutes) ends the run as a failed expectation.
TEST_F(ScriptEnd, UntilPastItsDeadlineFails) {
    struct Case {
        const char* script;
        double seconds;
        const char* report;
    };
    const Case cases[] = {
        {"until:509d18,5,ff,2.5 key:65", 2.5, "expect failed: 509d18 holds 0x0, not 0x5 after 2.5 seconds\n"},
        {"until:509d18,5", 120, "expect failed: 509d18 holds 0x0, not 0x5 after 120 seconds\n"},
    };
    for (const Case& c : cases) {
        load(c.script);
        poll();
        advance(c.seconds - 0.1);
        poll();
        EXPECT_TRUE(host().group<ScriptState>().until) << c.script;
        advance(0.2);
        EXPECT_EXIT(RUN_TO_END_POLL(), testing::ExitedWithCode(3), "");
        EXPECT_EQ(printed_text(), c.report);
    }
}

// "frames" whose frames have not all run by the step's deadline (given, or two minutes, as "until"'s) ends the run
// as a failed expectation: a game that stopped polling with PeekMessageA no longer holds the script for ever.
TEST_F(ScriptEnd, FramesPastTheirDeadlineFail) {
    struct Case {
        const char* script;
        double seconds;
        const char* report;
    };
    const Case cases[] = {
        {"frames:10,2.5 key:65", 2.5, "expect failed: the game ran 3 of 10 frames in 2.5 seconds\n"},
        {"frames:10", 120, "expect failed: the game ran 3 of 10 frames in 120 seconds\n"},
        {"frames:10,-1", 120, "expect failed: the game ran 3 of 10 frames in 120 seconds\n"},
    };
    for (const Case& c : cases) {
        host().loop_turns = 5;
        load(c.script);
        poll();
        host().loop_turns = 8;
        advance(c.seconds - 0.1);
        poll();
        EXPECT_EQ(host().group<ScriptState>().wait_frames_until, 15u) << c.script;
        advance(0.2);
        EXPECT_EXIT(RUN_TO_END_POLL(), testing::ExitedWithCode(3), "");
        EXPECT_EQ(printed_text(), c.report);
    }
    // The frames that come before the deadline let the script go on.
    host().loop_turns = 0;
    load("frames:2,1 key:65");
    poll();
    advance(0.9);
    host().loop_turns = 2;
    poll();
    EXPECT_EQ(taken().size(), 2u);
    advance(5);
    poll();
    EXPECT_TRUE(host().group<ScriptState>().steps.empty());
}

TEST_F(ScriptEnd, ChangedBeforeAnyShotFails) {
    show_picture(0);
    EXPECT_EXIT(RUN_TO_END("changed:menu"), testing::ExitedWithCode(3), "");
    EXPECT_EQ(printed_text(), "expect failed: only 0.0% of the screen changed from menu, not 20%\n");
    EXPECT_EXIT(RUN_TO_END("changed:menu,12.5"), testing::ExitedWithCode(3), "");
    EXPECT_EQ(printed_text(), "expect failed: only 0.0% of the screen changed from menu, not 12.5%\n");
}

}  // namespace
}  // namespace recomp
