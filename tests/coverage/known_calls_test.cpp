// A small program whose calls are known, for the record of the functions a run called (RECOMP_COVERAGE) and the
// counting of tools/whole-run-coverage over it (tools/whole_run_coverage_test.py runs this test with
// RECOMP_COVERAGE set and counts its record): a function entered, one whose effect its caller performs in place,
// a replacement that does its work itself and one that falls back to the translation it replaces, two entries of
// one name, functions that a group counts apart, one of them run, and a function of a second folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cpu/registration.h"
#include "host/kernel32/process.h"
#include "host/script/functions_run.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

GUEST_FUNCTION(0x7E0A0000, coverage_entered) { return_cdecl(ctx, 1); }
GUEST_FUNCTION(0x7E0A0010, coverage_performed_in_place) { return_cdecl(ctx, 2); }

// Calls coverage_entered and performs coverage_performed_in_place's effect itself.
GUEST_FUNCTION(0x7E0A0020, coverage_caller) {
    enter_in_place(ctx, 0x7E0A0010);
    call(ctx, 0x7E0A0000, here);
    return_cdecl(ctx, 3);
}

// A replacement that does its work itself: the translation it replaces never runs.
GUEST_FUNCTION(0x7E0A0030, coverage_replaced) { return_cdecl(ctx, 4); }
GUEST_REPLACEMENT(0x7E0A0030, coverage_replacement) { return_cdecl(ctx, 5); }

// A replacement that falls back to the translation it replaces.
GUEST_FUNCTION(0x7E0A0040, coverage_fallen_back_to) { return_cdecl(ctx, 6); }
GUEST_REPLACEMENT(0x7E0A0040, coverage_falling_back) { coverage_fallen_back_to(ctx); }

// Two entries of one name, as the rasterizer's span tails are; the first is called.
template <uint32_t address>
void coverage_tail(CpuContext& ctx) {
    enter(ctx, address);
    return_cdecl(ctx, address);
}
const GuestRegistration tails[] = {{0x7E0A0100, coverage_tail<0x7E0A0100>, "coverage tail"},
                                   {0x7E0A0110, coverage_tail<0x7E0A0110>, "coverage tail"}};

// Functions of the group the counting test counts apart ("coverage_apart_*"): one never called, one called.
GUEST_FUNCTION(0x7E0A0050, coverage_apart_never_called) { return_cdecl(ctx, 7); }
GUEST_FUNCTION(0x7E0A0060, coverage_apart_called) { return_cdecl(ctx, 8); }

GUEST_FUNCTION(0x7E0A0070, coverage_never_called) { return_cdecl(ctx, 9); }

// The record's line of a function, "KIND RAN IN_PLACE" (empty when the record has none).
std::string line_of(const std::string& record, uint32_t address, const std::string& name) {
    std::istringstream lines(record);
    char head[16];
    std::snprintf(head, sizeof head, "%08x ", address);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(head) || !line.ends_with(" " + name)) continue;
        std::istringstream fields(line.substr(9));
        std::string kind, ran, in_place;
        fields >> kind >> ran >> in_place;
        return kind + " " + ran + " " + in_place;
    }
    return "";
}

using CoverageRecord = GuestTest;

TEST_F(CoverageRecord, KnownCallsMakeTheirRecord) {
    // The folder RECOMP_COVERAGE names (the counting test's), else a folder of this test's own.
    const char* given = std::getenv("RECOMP_COVERAGE");
    const bool own = !given || !*given;
    const fs::path folder = own ? fs::temp_directory_path() / ("coverage-record-" + std::to_string(::getpid()))
                                : fs::path(given);
    fs::create_directories(folder);
    if (own) ::setenv("RECOMP_COVERAGE", folder.c_str(), 1);
    start_functions_run_record(ctx);
    set_process_end_report({});  // the test writes the record itself, below
    if (own) ::unsetenv("RECOMP_COVERAGE");
    ASSERT_TRUE(ctx.trace_calls);

    install_guest_functions(ctx, registered_guest_functions());
    EXPECT_EQ(call_cdecl(0x7E0A0020, {}), 3u);
    EXPECT_EQ(call_cdecl(0x7E0A0030, {}), 5u);
    EXPECT_EQ(call_cdecl(0x7E0A0040, {}), 6u);
    EXPECT_EQ(call_cdecl(0x7E0A0100, {}), 0x7E0A0100u);
    EXPECT_EQ(call_cdecl(0x7E0A0060, {}), 8u);
    EXPECT_EQ(call_cdecl(0x7E0A0200, {}), 10u);  // second/second_folder_test.cpp
    const fs::path path = write_functions_run_record(ctx);
    EXPECT_EQ(path.parent_path(), folder);
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    const std::string record = text.str();
    const struct {
        uint32_t address;
        const char* name;
        const char* line;
    } lines[] = {
        {0x7E0A0000, "coverage_entered", "function 1 0"},
        {0x7E0A0010, "coverage_performed_in_place", "function 0 1"},
        {0x7E0A0020, "coverage_caller", "function 1 0"},
        {0x7E0A0030, "coverage_replacement", "replacement 1 0"},
        {0x7E0A0030, "coverage_replaced", "replaced 0 0"},
        {0x7E0A0040, "coverage_falling_back", "replacement 1 0"},
        {0x7E0A0040, "coverage_fallen_back_to", "replaced 1 0"},
        {0x7E0A0100, "coverage tail", "function 1 0"},
        {0x7E0A0110, "coverage tail", "function 0 0"},
        {0x7E0A0050, "coverage_apart_never_called", "function 0 0"},
        {0x7E0A0060, "coverage_apart_called", "function 1 0"},
        {0x7E0A0070, "coverage_never_called", "function 0 0"},
        {0x7E0A0200, "coverage_second_folder", "function 1 0"},
    };
    for (const auto& l : lines) EXPECT_EQ(line_of(record, l.address, l.name), l.line) << l.name;
    // The record's last line marks it whole: a record cut after any of its lines lacks it.
    EXPECT_TRUE(record.ends_with("\nend\n")) << record.substr(record.size() > 200 ? record.size() - 200 : 0);
    if (own) fs::remove_all(folder);
}

}  // namespace
}  // namespace recomp::test
