#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "crt/crt_fixture.h"
#include "loader/bounded_child.h"
#include "loader/imports_list.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

using CrtBindingTest = CrtTest;

TEST_F(CrtBindingTest, ServedExportsReachTheLayerByDecoratedAndPlainNames) {
    EXPECT_TRUE(ctx.guest_functions.contains(fn("strlen")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("??2@YAPAXI@Z")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("?name@type_info@@QBEPBDXZ")));
    EXPECT_TRUE(ctx.guest_functions.contains(fn("??6ostream@@QAEAAV0@PBD@Z")));
    EXPECT_EQ(state().cout, fn("?cout@@3Vostream_withassign@@A"));
    put_cstr(0x1000, "hello");
    EXPECT_EQ(call_cdecl(fn("strlen"), {0x1000}), 5u);
}

TEST_F(CrtBindingTest, AnExportTheLayerDoesNotServeFailsWithTheDispatcherMessage) {
    RunningModule m;
    m.name = "msvcrt.dll";
    m.base = 0x12000000;
    m.exports.push_back(PeExport{std::string("_wcsupr"), 0x12070000, 0});
    run_module_loaded_hooks(ctx, m);
    EXPECT_FAILURE(call_cdecl(0x12070000, {0}), "no recompiled code at 0x12070000: discovery missed it");
}

TEST_F(CrtBindingTest, DllEntryPointsAnswerOneAndRemoveTheirArguments) {
    EXPECT_EQ(call_stdcall(kCrtBase + 0x10, {kCrtBase, 1, 0}), 1u);
    EXPECT_EQ(call_stdcall(kIrtBase + 0x10, {kIrtBase, 1, 0}), 1u);
}

TEST_F(CrtBindingTest, OtherModulesAreLeftAlone) {
    RunningModule m;
    m.name = "wendlock.dll";
    m.base = 0x11000000;
    m.entry_point = 0x110060a0;
    m.exports.push_back(PeExport{std::string("strlen"), 0x11001000, 0});
    run_module_loaded_hooks(ctx, m);
    EXPECT_FALSE(ctx.guest_functions.contains(0x11001000));
    EXPECT_FALSE(ctx.guest_functions.contains(0x110060a0));
}

// An executable whose import table in guest memory (a minimal PE header) takes two names from msvcrt.dll: strlen,
// which the layer serves, and _wcsupr, which it does not.
class CrtImportsTest : public CrtTest {
protected:
    CrtImportsTest() {
        const uint32_t base = 0x00400000;
        put_bytes(base, {'M', 'Z'});
        put32(base + 0x3C, 0x80);
        put32(base + 0x80, 0x00004550);
        write16(ctx, base + 0x80 + 24, 0x10B);
        put32(base + 0x80 + 24 + 92, 16);
        put32(base + 0x80 + 24 + 96 + 8, 0x2000);  // import directory
        // descriptor: lookup 0x2100, name 0x2200, slots 0x2300
        put32(base + 0x2000, 0x2100);
        put32(base + 0x2000 + 12, 0x2200);
        put32(base + 0x2000 + 16, 0x2300);
        put_cstr(base + 0x2200, "MSVCRT.dll");
        put32(base + 0x2100, 0x2400);
        put32(base + 0x2104, 0x2410);
        put32(base + 0x2108, 0);
        put_cstr(base + 0x2402, "strlen");
        put_cstr(base + 0x2412, "_wcsupr");
        RunningModule exe;
        exe.name = "sporewake.exe";
        exe.base = base;
        ctx.host->modules.insert(ctx.host->modules.begin(), exe);
    }
};

TEST_F(CrtImportsTest, ListsTheImportsTheLayerDoesNotServe) {
    EXPECT_EQ(crt::unserved_crt_imports(ctx), std::vector<std::string>{"msvcrt.dll!_wcsupr"});
    // The same table in the stream library's own image is not listed: that code never runs.
    ctx.host->modules.front().name = "msvcirt.dll";
    EXPECT_TRUE(crt::unserved_crt_imports(ctx).empty());
}

// The list RECOMP_IMPORTS names holds the loader's unserved imports and then the layer's, one name a line, each
// with its line end (the next output on /dev/stderr, say, begins a line of its own), whatever the name is: a file, a
// pipe (/dev/stderr of a run whose errors go to another program) or a named pipe that a reader reads to its end, as
// cat does, as a shell's redirection writes to any of them. The list is opened once for the run: a second open of the
// named pipe, for the layer's names, would wait for a reader that has gone with the end of the loader's. Each run
// writes in a child process, ended as soon as it waits in an open; the list is read as that process ends. The game
// starts between the loader's list and the layer's: the layer writes here once the reader has read the loader's
// names, or has read to the end of them and gone.
TEST_F(CrtImportsTest, TheLayersUnservedImportsFollowTheLoadersOneALineInAFileOrAPipe) {
    enum class Output { file, named_pipe, pipe };
    struct Case {
        const char* label;
        Output output;
        std::vector<std::string> loaders;
        const char* list;
    };
    const std::vector<std::string> two = {"absent.dll!#7", "user32.dll!DrawStateA"};
    const Case cases[] = {
        {"a file", Output::file, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr\n"},
        {"a file", Output::file, {}, "msvcrt.dll!_wcsupr\n"},
        {"a pipe", Output::pipe, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr\n"},
        {"a pipe", Output::pipe, {}, "msvcrt.dll!_wcsupr\n"},
        {"a named pipe", Output::named_pipe, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr\n"},
        {"a named pipe", Output::named_pipe, {}, "msvcrt.dll!_wcsupr\n"},
    };
    const fs::path dir = fs::temp_directory_path() / ("crt-imports-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(c.loaders.size()) + " names of the loader's");
        std::string path = (dir / "imports.txt").string();
        fs::remove(path);
        std::string got;
        // The reader of a named pipe: it opens the pipe, reads to the end of what is written and is gone, as cat. What
        // it has read so far, and whether it has gone, is shared with the run's process.
        struct ReaderProgress {
            std::atomic<size_t> bytes{0};
            std::atomic<bool> gone{false};
        };
        void* shared = ::mmap(nullptr, sizeof(ReaderProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(shared, MAP_FAILED) << std::strerror(errno);
        ReaderProgress& progress = *new (shared) ReaderProgress;
        size_t loaders_bytes = 0;  // each name and its line end
        for (const std::string& name : c.loaders) loaders_bytes += name.size() + 1;
        std::thread reader;
        int pipe_reader = -1, pipe_writer = -1;
        if (c.output == Output::named_pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
            reader = std::thread([&] {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                char buffer[4096];
                for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                    got.append(buffer, size_t(n));
                    progress.bytes += size_t(n);
                }
                if (fd >= 0) ::close(fd);
                progress.gone = true;
            });
        } else if (c.output == Output::pipe) {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
            pipe_reader = ends[0];
            pipe_writer = ends[1];
            path = "/proc/self/fd/" + std::to_string(pipe_writer);
        } else {
            std::ofstream(path) << "a list of an earlier run\n";
        }
        const std::string written = text_of_bounded_child([&] {
            ::setenv("RECOMP_IMPORTS", path.c_str(), 1);
            write_imports_list(*ctx.host, c.loaders);
            if (c.output == Output::named_pipe)
                while (!progress.gone && progress.bytes < loaders_bytes) std::this_thread::yield();
            crt::append_unserved_crt_imports(ctx);
            return std::string();
        });
        EXPECT_EQ(written, "");
        if (c.output == Output::named_pipe) {
            // A reader still waiting for the pipe's other end (one that no run opened) is let go by an open that
            // writes nothing.
            while (!progress.gone) {
                const int nothing = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (nothing >= 0) ::close(nothing);
                std::this_thread::yield();
            }
            reader.join();
        } else if (c.output == Output::pipe) {
            ::close(pipe_writer);
            char buffer[4096];
            for (ssize_t n; (n = ::read(pipe_reader, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
            ::close(pipe_reader);
        } else {
            std::ifstream in(path, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), {});
        }
        ::munmap(shared, sizeof(ReaderProgress));
        EXPECT_EQ(got, c.list);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace recomp::test
