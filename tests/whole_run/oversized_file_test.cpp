// A game folder whose object data file has grown past what memory can hold, as a copy that went wrong may leave
// it: the start-up check of data directory 12 opens the file, learns its length and asks for a block that size,
// which the heap cannot give. The object framework reports the length through the tools library's reporter to
// the game's error handler, whose message box the system prints, and the game goes on to the main menu with the
// file read as empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

TEST_F(WholeRun, AnObjectDataFileTooLargeForMemoryIsReportedWithItsLengthAndTheGameGoesOn) {
    fs::path file;
    for (const char* folder : {"obj", "anm"}) {
        fs::path p = fs::path(game_folder()) / "dir12" / folder / "f3";
        if (fs::exists(p)) file = p;
    }
    ASSERT_FALSE(file.empty());
    // 3 GiB without data (the file system keeps it sparse): past the guest heap, and past the largest signed
    // 32-bit length, so the report's number shows the length read as unsigned.
    constexpr uintmax_t kLength = 0xC0000000u;
    fs::resize_file(file, kLength);
    ASSERT_EQ(fs::file_size(file), kLength);

    RunResult r = run(std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " quit");
    SCOPED_TRACE(r.output);
    // The file read as empty yields no object (line 5636 of the world's file checks), and the check of all files
    // reports it (its entry's line 5157).
    expect_reports(r, {{"game error from 0x409390: %s %s %d %s |  | 0x1604 |", 1, "f3 yields no object (line 5636)"},
                       {"game error from 0x407e90:  | 0x1425 |", 1, "the check of f3 failed (line 5157)"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.crash_log, "");
    EXPECT_EQ(r.output.find("message box: "), r.output.rfind("message box: "));
    EXPECT_NE(r.output.find("message box: Failure: no room for 3221225472 bytes"), std::string::npos);
}

}  // namespace
}  // namespace whole_run
