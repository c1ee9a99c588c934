// The script's reports: frame rate and frame times, Glide figures, audio peaks and call counts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "cpu/registration.h"

#include "host/audio/audio_state.h"
#include "host/ddraw/ddraw_state.h"
#include "host/glide/glide_state.h"
#include "host/kernel32/files.h"
#include "host/mod/guest_heap.h"
#include "host/script/functions_run.h"
#include "host/script/script_runner.h"
#include "host/script/script_state.h"
#include "host/video/frame_pacing.h"
#include "loader/bounded_child.h"
#include "support/checked_files.h"
#include "support/file_calls_seen.h"
#include "support/file_size_limit.h"
#include "support/guest_fixture.h"

namespace recomp {
namespace {

GUEST_FUNCTION(0x7E003000, counted_by_the_record) { return_cdecl(ctx, here); }
GUEST_FUNCTION(0x7E003010, kept_by_the_record) { return_cdecl(ctx, here); }
GUEST_FUNCTION(0x7E003020, never_called) { return_cdecl(ctx, here); }
GUEST_FUNCTION(0x7E003030, replaced_in_the_record) { return_cdecl(ctx, here); }
GUEST_REPLACEMENT(0x7E003030, replacement_in_the_record) { return_cdecl(ctx, here); }

MonoClock::time_point g_now = MonoClock::time_point{} + std::chrono::hours(2);
MonoClock::time_point fake_now() { return g_now; }
void fake_sleep(Nanos d) { g_now += d; }

class Reports : public test::GuestTest {
protected:
    Reports() {
        saved_clock = pacing_clock();
        pacing_clock() = PacingClock{fake_now, fake_sleep};
        ScriptState& s = ctx.host_state().group<ScriptState>();
        s.report_time = g_now;
        s.wait_until = g_now;
    }
    ~Reports() override { pacing_clock() = saved_clock; }
    std::string run(const std::string& words) {
        ScriptState& s = ctx.host_state().group<ScriptState>();
        std::string word;
        for (char c : words + " ") {
            if (c != ' ') {
                word += c;
            } else if (!word.empty()) {
                s.steps.push_back(word);
                word.clear();
            }
        }
        testing::internal::CaptureStdout();
        script_step(ctx);
        return testing::internal::GetCapturedStdout();
    }
    PacingClock saved_clock;
};

TEST_F(Reports, FrameTimesAndRate) {
    std::vector<float> times;
    for (int i = 1; i <= 100; ++i) times.push_back(float(i));
    std::shuffle(times.begin(), times.end(), std::mt19937(5));
    frame_pacing(ctx.host_state()).frame_times = times;
    ddraw_state(ctx).flip_count = 30;
    ctx.host_state().asleep_seconds = 0.5;
    ctx.host_state().present_seconds = 0.1;
    g_now += std::chrono::seconds(2);
    EXPECT_EQ(run("fps fps"),
              "15.0 frames a second\n"
              "25% asleep, 5% putting frames on screen\n"
              "frames shown 50.0 ms apart in the middle, 10% to 90% 10.0 to 90.0, 1% 99.0, longest 100.0\n"
              "0.0 frames a second\n"
              "0% asleep, 0% putting frames on screen\n");
    EXPECT_EQ(ctx.host_state().asleep_seconds, 0.0);
    EXPECT_TRUE(frame_pacing(ctx.host_state()).frame_times.empty());
    EXPECT_EQ(ctx.host_state().group<ScriptState>().report_frames, 30u);
}

// A screen that presents by blits onto the primary surface, without flipping (the software build's menus): its
// presents are its frames. The report's own count is flips and Glide swaps alone, which would read 0.0 frames a
// second on such a screen; this system counts the blits besides.
TEST_F(Reports, BlitsOntoTheScreenAreFramesAsFlipsAre) {
    ddraw_state(ctx).primary_blits = 3000;
    ddraw_state(ctx).flip_count = 40;
    g_now += std::chrono::seconds(2);
    EXPECT_EQ(run("fps"), "1520.0 frames a second\n0% asleep, 0% putting frames on screen\n");
}

TEST_F(Reports, FrameTimeFigures) {
    EXPECT_EQ(frame_time_at({}, 0.5f), 0.0f);
    EXPECT_EQ(frame_time_at({7.0f}, 0.99f), 7.0f);
    std::vector<float> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(frame_time_at(ten, 0.5f), 5.0f);  // index 4.5 cut to 4
    EXPECT_EQ(frame_time_at(ten, 0.99f), 9.0f);
}

TEST_F(Reports, GlideFigures) {
    auto& glide = ctx.host_state().group<GlideGroup>().state;
    glide = std::make_unique<GlideState>();
    glide->frames = 20;
    glide->draw_seconds = 1.0;
    glide->lfb_seconds = 0.5;
    glide->lfb_locks = 30;
    glide->longest_frame = 0.125;
    glide->draws = 99;
    g_now += std::chrono::seconds(4);
    EXPECT_EQ(run("fps"),
              "5.0 frames a second\n"
              "25% of the time drawing, 12% on 2D, 1.5 2D locks a frame\n"
              "longest frame 125 ms\n"
              "0% asleep, 0% putting frames on screen\n");
    EXPECT_EQ(glide->draw_seconds, 0.0);
    EXPECT_EQ(glide->lfb_locks, 0.0);
    EXPECT_EQ(glide->draws, 0u);
    EXPECT_EQ(glide->frames, 20u);
}

TEST_F(Reports, AudioPeaks) {
    audio_state(ctx).sound_peak = 0.5f;
    audio_state(ctx).music_peak = 0.25f;
    EXPECT_EQ(run("audio audio"), "sound peak 0.500, music peak 0.250\nsound peak 0.000, music peak 0.000\n");
}

TEST_F(Reports, ProfileAndHits) {
    ctx.function_call_counts[0x401000] = 4;
    ctx.in_place_counts[0x401010] = 1;
    ctx.replacement_call_counts[0x401020] = 1;
    EXPECT_EQ(run("profile"), "");
    EXPECT_TRUE(ctx.trace_calls);
    EXPECT_TRUE(ctx.function_call_counts.empty());
    EXPECT_TRUE(ctx.in_place_counts.empty());
    EXPECT_TRUE(ctx.replacement_call_counts.empty());
    ctx.function_call_counts[0x15001234] = 7;
    ctx.function_call_counts[0x15000010] = 2;
    ctx.function_call_counts[0x16000000] = 1;
    ctx.function_call_counts[0x14ffffff] = 1;
    EXPECT_EQ(run("hits:15000000"), "hit 400010 2\nhit 401234 7\n");
    EXPECT_FALSE(ctx.trace_calls);
    EXPECT_EQ(run("hits:15000000"), "hit 400010 2\nhit 401234 7\n");
    ctx.function_call_counts.clear();
    EXPECT_EQ(run("hits:400000"), "");
}

// A run that prints the calls of the game's report function ("errors:") goes on printing them after "hits": the
// calls are seen only while they are traced.
TEST_F(Reports, HitsLeaveTheGamesReportsShown) {
    ctx.error_function = 0x450000;
    run("profile");
    EXPECT_EQ(run("hits:15000000"), "");
    ctx.esp -= 24;
    for (unsigned k = 0; k < 6; ++k) write32(ctx, ctx.esp + 4 * k, k == 0 ? 0x401111u : 0u);
    testing::internal::CaptureStdout();
    enter(ctx, 0x450000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "game error from 0x401111: 0x0 | 0x0 | 0x0 | 0x0 | 0x0\n");
    ctx.esp += 24;
}

// A callee's effect performed in place and a replacement's entries have lines of their own, beside the entries of
// the translation at the same address, by address.
TEST_F(Reports, HitsTellTheKindsOfEntryApart) {
    run("profile");
    ctx.function_call_counts[0x15000010] = 2;
    ctx.in_place_counts[0x15000010] = 3;
    ctx.in_place_counts[0x15000004] = 1;
    ctx.replacement_call_counts[0x15000010] = 5;
    ctx.in_place_counts[0x16000000] = 1;
    EXPECT_EQ(run("hits:15000000"), "in-place 400004 1\nhit 400010 2\nin-place 400010 3\nreplacement 400010 5\n");
}

// A run that keeps the record of the functions it called: "profile" keeps the addresses counted before it cleared
// the counts, "hits" leaves the count on, and the record marks each table entry called before or after.
TEST_F(Reports, TheFunctionsRunRecordKeepsWhatProfileAndHitsWouldDrop) {
    ctx.host_state().group<FunctionsRunRecord>().folder = "/nowhere";
    ctx.trace_calls = true;
    ctx.function_call_counts[0x7E003010] = 1;
    ctx.replacement_call_counts[0x7E003030] = 1;
    run("profile");
    ctx.function_call_counts[0x7E003000] = 3;
    ctx.in_place_counts[0x7E003020] = 1;
    run("hits:7e000000");
    EXPECT_TRUE(ctx.trace_calls);
    const std::string text = functions_run_text(ctx);
    EXPECT_TRUE(text.starts_with("program /")) << text;
    const char* lines[] = {
        "7e003000 function 1 0 [0-9a-f]+ counted_by_the_record",
        "7e003010 function 1 0 [0-9a-f]+ kept_by_the_record",
        "7e003020 function 0 1 [0-9a-f]+ never_called",  // its effect performed in place only
        "7e003030 replacement 1 0 [0-9a-f]+ replacement_in_the_record",
        "7e003030 replaced 0 0 [0-9a-f]+ replaced_in_the_record",  // its replacement did not fall back to it
    };
    for (const char* line : lines)
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("\\n") + line + "\\n"))) << line << "\n" << text;
}

// A record never replaces another: when the folder already holds a record under this process's id (a process id
// that came round again in one capture), the run's record goes to a file of its own beside it, and so does each
// later record of the same process, every earlier one left as it was.
TEST_F(Reports, TheFunctionsRunRecordNeverReplacesAnother) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("functions-run-records-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string pid = std::to_string(::getpid());
    const std::string earlier = "program /an/earlier/run\n7e003000 function 1 0 0 counted_by_the_record\n";
    std::ofstream(folder / ("functions-" + pid + ".txt")) << earlier;
    ctx.host_state().group<FunctionsRunRecord>().folder = folder.string();
    ctx.function_call_counts[0x7E003000] = 1;
    write_functions_run_record(ctx);
    write_functions_run_record(ctx);
    std::map<std::string, std::string> records;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        records[e.path().filename().string()] = text.str();
    }
    fs::remove_all(folder);
    ASSERT_EQ(records.size(), 3u) << "the earlier record and the two written";
    EXPECT_EQ(records["functions-" + pid + ".txt"], earlier);
    for (const std::string& name : {"functions-" + pid + "-2.txt", "functions-" + pid + "-3.txt"}) {
        EXPECT_TRUE(records[name].starts_with("program /")) << name;
        EXPECT_TRUE(std::regex_search(records[name], std::regex("\\n7e003000 function 1 0 [0-9a-f]+ "
                                                                "counted_by_the_record\\n")))
            << name << "\n" << records[name];
    }
}

// The record's write, and its close, which writes what the file system deferred, are file calls, as the game's
// writes are (they end as the disk allows, and the quit watch waits for them): the write begins with the record
// empty, the close with it whole.
TEST_F(Reports, TheFunctionsRunRecordsWriteAndCloseAreFileCalls) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("functions-run-calls-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ctx.host_state().group<FunctionsRunRecord>().folder = folder.string();
    const std::string name = "functions-" + std::to_string(::getpid()) + ".txt";
    std::vector<std::string> seen;
    {
        test::FileCallsSeen calls(folder);
        EXPECT_EQ(write_functions_run_record(ctx), (folder / name).string());
        seen = calls.seen();
    }
    const uintmax_t size = fs::file_size(folder / name);
    fs::remove_all(folder);
    EXPECT_EQ(seen, (std::vector<std::string>{name + " 0", name + " " + std::to_string(size)}));
}

// A record past the file size limit (`ulimit -f`), in the program's own signal state (sys/write_signals.h, set from
// the default actions a shell starts it with), is cut short as on a full disk: said on standard error with the
// record's name and the system's error, and the run goes on to its end. Made in a child, since the limit is the
// whole process's. (The write ended the run by its signal, in place of the status it ended with.)
TEST_F(Reports, ARecordPastTheFileSizeLimitIsSaidToBeCutShort) {
    namespace fs = std::filesystem;
    const fs::path folder = test::make_temp_folder((fs::temp_directory_path() / "functions-run-limit-XXXXXX").string());
    ctx.host_state().group<FunctionsRunRecord>().folder = folder.string();
    ctx.function_call_counts[0x7E003000] = 1;
    const std::string said = test::text_of_bounded_child([&] {
        if (const auto failed = test::limit_file_size_as_the_program_runs(64)) return *failed;
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], STDERR_FILENO) < 0) return std::string("no pipe");
        ::close(ends[1]);
        const std::string written = write_functions_run_record(ctx);
        std::fflush(stderr);
        ::close(STDERR_FILENO);
        std::string text = written + "\n";
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        return text + "(went on)";
    });
    fs::remove_all(folder);
    const std::string path = said.substr(0, said.find('\n'));  // the child names the record by its own process id
    EXPECT_TRUE(path.starts_with((folder / "functions-").string())) << said;
    EXPECT_EQ(said, path + "\nthe record of the functions run " + path + " is cut short: " + std::strerror(EFBIG) +
                        "\n(went on)");
}

// The memory report: the heap's top and what its free lists hold (rounded sizes, without headers), the
// VirtualAlloc top, the game's open files, then the process's resident memory and descriptors.
TEST_F(Reports, MemoryFigures) {
    uint32_t a = guest_alloc(ctx, 40), b = guest_alloc(ctx, 100);
    guest_alloc(ctx, 1);
    guest_free(ctx, a);
    guest_free(ctx, b);
    ctx.host_state().virtual_alloc_top = 0x60020000;
    open_memory_file(ctx, "C:\\GAME\\A.TXT", {1, 2, 3});
    char top[16];
    std::snprintf(top, sizeof top, "%08x", ctx.host_state().heap_top);
    const std::string line = run("memory");
    EXPECT_TRUE(line.starts_with(std::string("memory: heap top ") + top + ", 2 free blocks of 160 bytes, " +
                                 "virtual top 60020000, 1 files open, resident "))
        << line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("resident ([0-9]+) KiB, ([0-9]+) descriptors\n$"))) << line;
    EXPECT_GT(std::stoull(m[1]), 1000u);  // a test program holds more than a megabyte
    EXPECT_GE(std::stoull(m[2]), 3u);     // standard input, output and error at least
}

}  // namespace
}  // namespace recomp
