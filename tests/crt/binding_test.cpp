#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crt/crt_fixture.h"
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

// The list RECOMP_IMPORTS names holds the loader's unserved imports and then the layer's, one name a line, whatever
// the name is: a file, a pipe (/dev/stderr of a run whose errors go to another program) or a named pipe that
// something reads, as a shell's redirection writes to any of them. The list is only ever written: an open of the
// named pipe for reading would wait for another writer, which never comes, and a pipe has no length to look at.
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
        {"a file", Output::file, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr"},
        {"a file", Output::file, {}, "msvcrt.dll!_wcsupr"},
        {"a pipe", Output::pipe, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr"},
        {"a pipe", Output::pipe, {}, "msvcrt.dll!_wcsupr"},
        {"a named pipe", Output::named_pipe, two, "absent.dll!#7\nuser32.dll!DrawStateA\nmsvcrt.dll!_wcsupr"},
        {"a named pipe", Output::named_pipe, {}, "msvcrt.dll!_wcsupr"},
    };
    const fs::path dir = fs::temp_directory_path() / ("crt-imports-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(c.loaders.size()) + " names of the loader's");
        std::string path = (dir / "imports.txt").string();
        fs::remove(path);
        // What reads the list, there before the run writes and after: the list waits in the pipe.
        int reader = -1, writer = -1;
        if (c.output == Output::named_pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(reader, 0) << std::strerror(errno);
        } else if (c.output == Output::pipe) {
            int ends[2];
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0) << std::strerror(errno);
            reader = ends[0];
            writer = ends[1];
            path = "/proc/self/fd/" + std::to_string(writer);
        } else {
            std::ofstream(path) << "a list of an earlier run\n";
        }
        ASSERT_EQ(::setenv("RECOMP_IMPORTS", path.c_str(), 1), 0);
        write_imports_list(*ctx.host, c.loaders);
        crt::append_unserved_crt_imports(ctx);
        ::unsetenv("RECOMP_IMPORTS");
        std::string got;
        if (reader >= 0) {
            if (writer >= 0) ::close(writer);
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
            ::close(reader);
        } else {
            std::ifstream in(path, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), {});
        }
        EXPECT_EQ(got, c.list);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace recomp::test
