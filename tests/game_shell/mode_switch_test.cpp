// The mode record, its accessors and the screen-mode switch.
#include <gtest/gtest.h>

#include <map>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Exercises the guest's mode record and the switch that turns a requested code into a screen. The
// switch looks up the code, makes the new mode current, runs its set-up and then starts the
// screen; doubles log the set-ups and starts in order. The record is three consecutive words
// (requested, current, previous), and the tests load it before a switch and compare it whole
// afterwards. Log and set-up result are globals, reset by the fixture.
constexpr uint32_t kSwitch = 0x42e690, kCurrentFn = 0x42e8a0, kPreviousFn = 0x42e8b0, kSetCurrent = 0x42e8c0,
                   kRestore = 0x42e8e0, kRequest = 0x42e8f0, kRequestedFn = 0x42e900, kStateWrite = 0x42e910,
                   kStateRead = 0x42e950;
constexpr uint32_t kRequested = 0x4fea50, kCurrent = 0x4fea54, kPrevious = 0x4fea58;

// Set-up functions by mode.
const std::map<uint32_t, int> kSetups = {{0x44b220, 1}, {0x453f80, 2}, {0x419d90, 3}, {0x45d3f0, 4},
                                         {0x447bc0, 5}, {0x47bcf0, 6}, {0x462440, 8}};
std::vector<std::string> g_calls;
bool g_setup_ok = true;

void setup_double(CpuContext& ctx) {
    // Logs the mode found in the record at the time of the call, which shows that the mode is made
    // current before its set-up runs.
    g_calls.push_back("setup " + std::to_string(read32(ctx, kCurrent)));
    return_cdecl(ctx, g_setup_ok ? 1 : 0);
}
void started(CpuContext& ctx, const char* name) {
    g_calls.push_back(name);
    // Returns 0 although the switch is expected to return 1, so the switch must not pass on the
    // result of a started screen.
    return_cdecl(ctx, 0);
}

class ModeSwitch : public ShellTest {
protected:
    ModeSwitch() {
        g_calls.clear();
        g_setup_ok = true;
        // One double serves the seven set-up functions, because the logged mode already tells them
        // apart.
        for (const auto& [address, mode] : kSetups) register_function(address, setup_double);
        register_function(0x4627a0, [](CpuContext& c) { started(c, "screen8_main"); });
        register_function(0x447f60, [](CpuContext& c) { started(c, "screen5_main"); });
        register_function(0x43c650, [](CpuContext& c) { started(c, "panel_redraw_all"); });
        register_function(0x4543a0, [](CpuContext& c) { started(c, "screen2_redraw"); });
        register_function(0x45d7b0, [](CpuContext& c) { started(c, "screen4_main"); });
        register_function(0x44b580, [](CpuContext& c) { started(c, "screen1_redraw"); });
        register_function(0x41a960, [](CpuContext& c) { started(c, "screen3_main_entry"); });
    }
    void set_record(uint32_t requested, uint32_t current, uint32_t previous) {
        put_words(kRequested, {requested, current, previous});
    }
    std::vector<uint32_t> record() { return {read32(ctx, kRequested), read32(ctx, kCurrent), read32(ctx, kPrevious)}; }
};

// Setting the current mode returns the old one and moves it to previous: {4, 3, 1} becomes {4, 5,
// 3}. Requesting changes only the first word. Restoring copies previous back to current and leaves
// previous as it is, giving {11, 3, 3}.
TEST_F(ModeSwitch, Accessors) {
    set_record(4, 3, 1);
    EXPECT_EQ(call_cdecl(kCurrentFn, {}), 3u);
    EXPECT_EQ(call_cdecl(kPreviousFn, {}), 1u);
    EXPECT_EQ(call_cdecl(kRequestedFn, {}), 4u);
    EXPECT_EQ(call_cdecl(kSetCurrent, {5}), 3u);
    EXPECT_EQ(record(), (std::vector<uint32_t>{4, 5, 3}));
    EXPECT_EQ(call_cdecl(kRequest, {11}), 11u);
    EXPECT_EQ(call_cdecl(kRestore, {}), 3u);
    EXPECT_EQ(record(), (std::vector<uint32_t>{11, 3, 3}));
}

TEST_F(ModeSwitch, EachServedCodeEntersItsScreen) {
    // Keyed by the block that the table names for a code. A positive number is the mode entered, 0
    // restores the previous mode, and -1 marks a code that isn't served.
    const std::map<int, std::vector<std::string>> starts = {
        {8, {"setup 8", "screen8_main"}},
        {5, {"setup 5", "screen5_main"}},
        {6, {"setup 6"}},
        {2, {"setup 2", "panel_redraw_all", "screen2_redraw"}},
        {4, {"setup 4", "panel_redraw_all", "screen4_main"}},
        {1, {"setup 1", "screen1_redraw"}},
        {3, {"setup 3", "screen3_main_entry"}},
        {0, {}},
        {-1, {}}};
    for (uint32_t code = 4; code <= 17; ++code) {
        // The table's first entry belongs to code 4, so code 17 reads entry 13.
        int block = shell_data::kModeRequestBlocks[code - 4];
        g_calls.clear();
        set_record(code, 3, 1);
        std::vector<Report> reports;
        reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSwitch, {}), block == -1 ? 0u : 1u) << code; });
        EXPECT_EQ(g_calls, starts.at(block)) << code;
        std::vector<uint32_t> expected = {code, 3, 1};  // unserved: the record unchanged
        if (block == 0) expected = {code, 1, 1};         // restored
        // The old current mode, 3, normally becomes previous. Mode 6 is made current twice, which
        // pushes 6 into previous as well.
        if (block > 0) expected = {code, uint32_t(block), block == 6 ? 6u : 3u};
        EXPECT_EQ(record(), expected) << code;
        EXPECT_EQ(reports.size(), block == -1 ? 2u : 0u) << code;
    }
}

// Codes just below and just above the range 4 to 17, and two extremes. They end like an unserved
// code: result 0, two reports and no change to the record.
TEST_F(ModeSwitch, CodesOutsideTheTableReportTwiceAndKeepTheRecord) {
    for (uint32_t code : {0u, 3u, 18u, 0xFFFFFFFFu}) {
        set_record(code, 2, 5);
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSwitch, {}), 0u); });
        EXPECT_EQ(record(), (std::vector<uint32_t>{code, 2, 5}));
        EXPECT_TRUE(g_calls.empty());
        ASSERT_EQ(reports.size(), 2u);
        // The return addresses identify the two places in the switch that report.
        EXPECT_EQ(reports[0].return_address, 0x42e849u);
        EXPECT_EQ(reports[0].words[0], "@4c2b28");
        EXPECT_EQ(reports[1].return_address, 0x42e860u);
        EXPECT_EQ(std::vector<std::string>(reports[1].words.begin(), reports[1].words.begin() + 3),
                  (std::vector<std::string>{"@4c2b18", "0xf8", "@4c2b98"}));
    }
}

// The first store gives current 6 and previous 3, the second moves 6 into previous. The mission
// screen is therefore lost from the record, and a restore from here would stay on the turn screen.
TEST_F(ModeSwitch, TurnScreenFromMissionScreenIsCurrentAndPrevious) {
    set_record(9, 3, 1);  // 9 selects the turn screen in the test's table
    EXPECT_EQ(call_cdecl(kSwitch, {}), 1u);
    EXPECT_EQ(record(), (std::vector<uint32_t>{9, 6, 6}));
}

// The switch performs some small callees inside its own code, so they don't appear as entered
// functions and are counted separately. These counts must match what real calls would have given.
TEST_F(ModeSwitch, TheCallTracingCountsTheCalleesPerformedInPlace) {
    ctx.trace_calls = true;
    set_record(9, 3, 1);  // the turn screen
    call_cdecl(kSwitch, {});
    set_record(12, 6, 6);  // the password screen
    call_cdecl(kSwitch, {});
    set_record(10, 8, 6);  // the restore block
    call_cdecl(kSwitch, {});
    set_record(8, 6, 6);  // the unit screen
    call_cdecl(kSwitch, {});
    ctx.trace_calls = false;
    // Copied into ordered maps, where a missing address reads as 0 and gives a plain mismatch.
    std::map<uint32_t, uint64_t> entered(ctx.function_call_counts.begin(), ctx.function_call_counts.end());
    std::map<uint32_t, uint64_t> counts(ctx.in_place_counts.begin(), ctx.in_place_counts.end());
    EXPECT_EQ(entered[0x42e690], 4u);
    EXPECT_EQ(entered.size(), 1u) << "the callees' own code did not run";
    // Two from the turn screen, one from the password screen and one from the unit screen make 4.
    // The restore block doesn't use this function.
    EXPECT_EQ(counts[0x42e8c0], 4u) << "mode_set_current: twice for the turn screen";
    EXPECT_EQ(counts[0x42c490], 1u) << "returns_one";
    EXPECT_EQ(counts[0x462790], 1u) << "the password screen's entry";
    EXPECT_EQ(counts[0x42e8e0], 1u) << "mode_restore_previous";
    EXPECT_EQ(counts[0x454390], 1u) << "the unit screen's entry";
}

// The mode is stored before the set-up runs and isn't taken back on failure: from {9, 7, 1} the
// record becomes {9, 6, 7}. Previous is 7 here, not 6, because the second store for mode 6 comes
// only after a successful set-up. No screen is started.
TEST_F(ModeSwitch, AFailedSetUpLeavesTheNewModeCurrent) {
    struct Case {
        uint32_t code, mode, return_address;
        const char* text;
        const char* line;
    } cases[] = {{12, 8, 0x42e6cc, "@4c2b88", "0x46"},  {5, 5, 0x42e701, "@4c2b78", "0x5f"},
                 {9, 6, 0x42e744, "@4c2b64", "0x83"},   {8, 2, 0x42e786, "@4c2b64", "0x9f"},
                 {15, 4, 0x42e7be, "@4c2b64", "0xb9"},  {4, 1, 0x42e7f6, "@4c2b54", "0xd3"},
                 {7, 3, 0x42e82e, "@4c2b40", "0xed"}};
    g_setup_ok = false;
    for (const Case& c : cases) {
        g_calls.clear();
        set_record(c.code, 7, 1);
        std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kSwitch, {}), 0u); });
        EXPECT_EQ(record(), (std::vector<uint32_t>{c.code, c.mode, 7}));
        EXPECT_EQ(g_calls, (std::vector<std::string>{"setup " + std::to_string(c.mode)}));
        ASSERT_EQ(reports.size(), 1u) << c.mode;
        // Three modes share the text @4c2b64, so the return address and the line number are what
        // tell their reports apart.
        EXPECT_EQ(reports[0].return_address, c.return_address);
        EXPECT_EQ(std::vector<std::string>(reports[0].words.begin(), reports[0].words.begin() + 3),
                  (std::vector<std::string>{c.text, c.line, "@4c2b98"}));
    }
}

// --- saved with a game ---

std::vector<uint8_t> g_saved;
bool g_file_ok = true;
void write_double(CpuContext& ctx) {
    // Keeps the bytes passed in, so that the read double can hand them back. Argument 1 is the
    // guest address and argument 2 the length.
    g_saved.assign(ctx.mem + arg(ctx, 1), ctx.mem + arg(ctx, 1) + arg(ctx, 2));
    return_cdecl(ctx, g_file_ok ? 1 : 0);
}
void read_double(CpuContext& ctx) {
    // Relies on an earlier write of at least as many bytes.
    if (g_file_ok) copy_to_guest(ctx, arg(ctx, 1), g_saved.data(), arg(ctx, 2));
    return_cdecl(ctx, g_file_ok ? 1 : 0);
}

TEST_F(ModeSwitch, TheRecordIsSavedAndReadWhole) {
    register_function(0x438bf0, write_double);
    register_function(0x438bd0, read_double);
    g_file_ok = true;
    set_record(11, 5, 3);
    EXPECT_EQ(call_cdecl(kStateWrite, {0x104}), 1u);
    EXPECT_EQ(g_saved.size(), 12u);
    // Overwrites the record between writing and reading, so the values compared below can only
    // come from the saved bytes. The 12 bytes are the three words.
    set_record(4, 1, 1);
    EXPECT_EQ(call_cdecl(kStateRead, {0x104}), 1u);
    EXPECT_EQ(record(), (std::vector<uint32_t>{11, 5, 3}));
    // Reading restores the words alone; it doesn't enter the saved mode's screen.
    EXPECT_TRUE(g_calls.empty()) << "no set-up runs";

    // With the file failing, write and read both return 0 and make one report each, in that order.
    g_file_ok = false;
    std::vector<Report> reports = reports_of([&] {
        EXPECT_EQ(call_cdecl(kStateWrite, {0x104}), 0u);
        EXPECT_EQ(call_cdecl(kStateRead, {0x104}), 0u);
    });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].return_address, 0x42e93cu);
    EXPECT_EQ(reports[0].words[1], "0x16c");
    EXPECT_EQ(reports[1].return_address, 0x42e97cu);
    EXPECT_EQ(reports[1].words[0], "@4c0510");
}

}  // namespace
}  // namespace recomp::test
