// The imports list (RECOMP_IMPORTS) on a pipe whose reader leaves after the list's first line, as `head -n 1`
// does: the names written after the reader has gone (the C runtime layer's, which follow the loader's as the game
// starts) fail to be written, and the program goes on. Each run writes in a child process started as a shell
// starts the program (the signals' default actions), with the program's own signal state set as its start-up sets
// it (sys/write_signals.h). (The write after the reader had gone ended the program by SIGPIPE.)
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "host/mod/host_state.h"
#include "loader/bounded_child.h"
#include "loader/imports_list.h"
#include "support/checked_files.h"
#include "support/default_signals.h"
#include "sys/write_signals.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

TEST(ImportsList, AReaderThatLeavesAfterTheFirstLineStopsTheListNotTheProgram) {
    enum class Output { named_pipe, pipe };
    const struct {
        const char* what;
        Output output;
    } cases[] = {{"a named pipe", Output::named_pipe}, {"a pipe", Output::pipe}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempFolder folder("imports-list");
        std::string path = (folder.path() / "imports").string();
        // Whether the reader has gone, shared with the child that writes.
        void* shared = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                              -1, 0);
        ASSERT_NE(shared, MAP_FAILED) << std::strerror(errno);
        std::atomic<bool>& gone = *new (shared) std::atomic<bool>(false);
        int pipe_ends[2] = {-1, -1};
        if (c.output == Output::named_pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        } else {
            ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0) << std::strerror(errno);
            path = "/proc/self/fd/" + std::to_string(pipe_ends[1]);
        }
        // The reader: the first line, then it closes its end and is gone.
        std::string read;
        std::thread reader([&] {
            const int fd = c.output == Output::named_pipe ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : pipe_ends[0];
            char byte = 0;
            while (fd >= 0 && byte != '\n' && ::read(fd, &byte, 1) == 1) read += byte;
            if (fd >= 0) ::close(fd);
            gone = true;
        });
        const std::string written = text_of_bounded_child([&] {
            default_signal_actions({SIGXFSZ, SIGPIPE});
            take_write_signals_as_failed_writes();
            if (c.output == Output::pipe) ::close(pipe_ends[0]);  // the child's copy of the reader's end
            ::setenv("RECOMP_IMPORTS", path.c_str(), 1);
            HostState host;
            write_imports_list(host, {"absent.dll!#7", "user32.dll!DrawStateA"});
            while (!gone) std::this_thread::yield();
            add_to_imports_list(host, {"msvcrt.dll!_wcsupr"});
            add_to_imports_list(host, {"msvcrt.dll!_wcslwr"});
            return std::string("the program went on");
        });
        if (c.output == Output::named_pipe) {
            // A reader still waiting for the pipe's other end (a child that never opened it) is let go by an open
            // that writes nothing.
            while (!gone) {
                const int nothing = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (nothing >= 0) ::close(nothing);
                std::this_thread::yield();
            }
        } else {
            ::close(pipe_ends[1]);
        }
        reader.join();
        ::munmap(shared, sizeof(std::atomic<bool>));
        EXPECT_EQ(written, "the program went on");
        EXPECT_EQ(read, "absent.dll!#7\n");
    }
}

}  // namespace
}  // namespace recomp::test
