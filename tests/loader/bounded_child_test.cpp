// The bounded child of the game-file tests tells the faults they are there to catch: a check that reads a module
// whole where it should stream it runs out of the child's memory, and one that waits in the open of a named pipe is
// ended at once, with what happened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "loader/bounded_child.h"
#include "loader/game_files.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

TEST(BoundedChild, AStreamOfTheLargestModuleFitsItsMemoryAndAWholeReadDoesNot) {
    // The largest module's bytes through one buffer of 64 KiB, as the check digests a module; and into one buffer.
    const auto stream = [] {
        std::vector<uint8_t> piece(size_t(1) << 16);
        uint64_t done = 0;
        for (; done < kLargestModuleFile; done += piece.size()) std::fill(piece.begin(), piece.end(), uint8_t(done));
        return std::to_string(done);
    };
    const auto whole = [] { return std::to_string(std::vector<uint8_t>(kLargestModuleFile, 1).size()); };
    EXPECT_EQ(text_of_bounded_child(stream), std::to_string(kLargestModuleFile));
    EXPECT_EQ(text_of_bounded_child(whole), kChildOutOfMemory);
}

// The open of a named pipe for reading waits for a writer for good: the child is seen waiting there and ended, its
// guard's alarm far off. One that gives up at once is left to end by itself.
TEST(BoundedChild, AChildThatWaitsInAnOpenIsEndedAndSaysSo) {
    const fs::path pipe = fs::temp_directory_path() / ("recomp-bounded-" + std::to_string(::getpid()));
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto open_with = [&](int flags) {
        return [&pipe, flags] {
            const int fd = ::open(pipe.c_str(), flags | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            return std::string(fd >= 0 ? "opened" : "refused");
        };
    };
    EXPECT_EQ(text_of_bounded_child(open_with(O_RDONLY)), "(waited in an open)");
    EXPECT_EQ(text_of_bounded_child(open_with(O_RDONLY | O_NONBLOCK)), "opened");
    EXPECT_EQ(text_of_bounded_child(open_with(O_WRONLY | O_NONBLOCK)), "refused");  // no reader: ENXIO
    fs::remove(pipe);
}

}  // namespace
}  // namespace recomp::test
