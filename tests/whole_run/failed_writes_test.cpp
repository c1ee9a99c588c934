// Writes that cannot be done, in runs of the program started as a shell starts it, with the signals of such writes
// at their default actions (`env --default-signal`, whatever this test program was started with): a write past
// the file size limit (`ulimit -f`, here prlimit's) and a write into a pipe whose reader has gone fail as the
// failed writes they are, said where a full disk is said. (Each ended the program by its signal: the dump with
// status 153 from a shell, without its line and with its part file left, the run whose output nobody read any more
// with 141.) The imports list whose reader leaves is tested in loader/imports_list_test.cpp, where the list's later
// names come after the reader has gone: the synthetic game's list goes out in one write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The program's signals of a failed write at their default actions, as a player's shell starts it.
constexpr const char* kAsAShellStartsIt = "env --default-signal=XFSZ,PIPE";

class FailedWrites : public WholeRun {
protected:
    std::vector<std::string> names_in_out() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(out_folder()))
            names.push_back(entry.path().filename());
        return names;
    }
    // A named pipe of the test's own in the run's folder (removed with it).
    std::string named_pipe(const char* name) const {
        const std::string path = (fs::path(root_) / name).string();
        if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << path << ": " << std::strerror(errno);
        return path;
    }
};

// A dump of 200 KB (0x32000 bytes) under a file size limit of 100 KiB: the run ends with the script's failure
// status 3 and the line naming the file and the system's error for a file too large, and no file of it is left,
// neither the dump nor a part of it under another name.
TEST_F(FailedWrites, ADumpPastTheFileSizeLimitEndsTheRunSayingSoAndLeavesNoFile) {
    program_prefix_ = std::string(kAsAShellStartsIt) + " prlimit --fsize=102400";
    const RunResult r = run("dump:memory,400000,32000 quit");
    expect_no_reports(r);
    EXPECT_EQ(r.status, 3) << r.output;
    const std::string line =
        "couldn't write " + (fs::path(out_folder()) / "memory.bin").string() + ": " + std::strerror(EFBIG) + "\n";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    EXPECT_EQ(names_in_out(), std::vector<std::string>{});
}

// Standard output into a pipe whose reader has gone before the run began (the end of a reader that stops, such as
// `head`, at its earliest; made of a named pipe opened at both ends and its reading end closed): every line the
// run prints fails to be written, and the run goes on to its script's end, the dump after its steps written and the
// status the script's quit gives.
TEST_F(FailedWrites, StandardOutputWhoseReaderHasGoneIsNotWrittenAndTheRunGoesOn) {
    const std::string pipe = named_pipe("output");
    program_prefix_ = std::string(kAsAShellStartsIt) +
                      " bash -c 'exec 4<>\"$1\" 5>\"$1\" 4<&-; shift; exec \"$@\" >&5 5>&-' bash '" + pipe + "'";
    const RunResult r = run("frames:10 dump:end,400000,10 quit");
    r.reports->checked = true;  // the reports' lines went to the pipe without a reader, with the rest
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.crash_log, "");
    EXPECT_EQ(names_in_out(), std::vector<std::string>{"end.bin"}) << r.output;
}

}  // namespace
}  // namespace whole_run
