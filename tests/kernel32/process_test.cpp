#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "host/kernel32/paths.h"
#include "host/mod/guest_heap.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEngineBase = 0x10000000u, kEngineEntry = 0x10001000u;

int g_dll_main_calls;
uint32_t g_dll_main_args[4];
void engine_dll_main(CpuContext& ctx) {
    ++g_dll_main_calls;
    for (unsigned i = 0; i < 3; ++i) g_dll_main_args[i] = arg(ctx, i);
    g_dll_main_args[3] = return_address(ctx);
    ctx.ebx = 0x1234;  // scribbled: LoadLibraryA must still hand the caller's registers back
    return_stdcall(ctx, 3, 1);
}

class ProcessTest : public KernelTest {
protected:
    ProcessTest() {
        RunningModule exe{"sporewake.exe", {}, 0x400000, 0x401000, true};
        RunningModule engine{"engine3d.dll", {}, kEngineBase, kEngineEntry, false};
        engine.exports.push_back({std::string("grGlideInit"), 0x10002000u, 1});
        engine.exports.push_back({std::nullopt, 0x10003000u, 5});
        engine.exports.push_back({std::string("grSstWinOpen"), 0x10004000u, 6});
        RunningModule nomain{"helper.dll", {}, 0x11000000u, 0, false};
        ctx.host->modules = {exe, engine, nomain};
        register_function(kEngineEntry, engine_dll_main);
        g_dll_main_calls = 0;
    }

    // Runs the service in a child process; answers its exit status and what it printed.
    std::pair<int, std::string> in_child(const char* name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import("kernel32.dll", name);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
            std::printf("earlier output\n");
            invoke(fn, args);
            _exit(99);
        }
        close(fds[1]);
        std::string out;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }
};

TEST_F(ProcessTest, LoadLibraryRunsDllMainOnce) {
    ctx.esp -= 64;
    EXPECT_EQ(k32("LoadLibraryA", {text("ENGINE3D.DLL")}), kEngineBase);
    EXPECT_EQ(g_dll_main_calls, 1);
    EXPECT_EQ(g_dll_main_args[0], kEngineBase);
    EXPECT_EQ(g_dll_main_args[1], 1u);
    EXPECT_EQ(g_dll_main_args[2], 0u);
    EXPECT_EQ(g_dll_main_args[3], 0u);
    EXPECT_TRUE(ctx.host->modules[1].entry_called);
    EXPECT_EQ(k32("LoadLibraryA", {text("engine3d")}), kEngineBase);
    EXPECT_EQ(k32("LoadLibraryA", {text("C:\\GAME\\Engine3D.dll")}), kEngineBase);
    EXPECT_EQ(g_dll_main_calls, 1);
    EXPECT_EQ(k32("LoadLibraryA", {text("helper")}), 0x11000000u);
    EXPECT_EQ(k32("LoadLibraryA", {text("ddraw.dll")}), 0u);
}

TEST_F(ProcessTest, ModuleHandlesAndExports) {
    EXPECT_EQ(k32("GetModuleHandleA", {0}), 0x400000u);
    EXPECT_EQ(k32("GetModuleHandleA", {text("Engine3D.DLL")}), kEngineBase);
    EXPECT_EQ(k32("GetModuleHandleA", {text("kernel32.dll")}), 0u);
    EXPECT_EQ(g_dll_main_calls, 0);
    EXPECT_EQ(k32("GetProcAddress", {kEngineBase, 5}), 0x10003000u);
    EXPECT_EQ(k32("GetProcAddress", {kEngineBase, text("grSstWinOpen")}), 0x10004000u);
    EXPECT_EQ(k32("GetProcAddress", {kEngineBase, text("grsstwinopen")}), 0u);
    EXPECT_EQ(k32("GetProcAddress", {kEngineBase, 9}), 0u);
    EXPECT_EQ(k32("GetProcAddress", {0x12345678u, 1}), 0u);
}

TEST_F(ProcessTest, ModuleFileNames) {
    uint32_t buf = room(300);
    EXPECT_EQ(k32("GetModuleFileNameA", {0, buf, 260}), 21u);
    EXPECT_EQ(get_cstr(buf), "C:\\GAME\\sporewake.exe");
    EXPECT_EQ(k32("GetModuleFileNameA", {kEngineBase, buf, 260}), 20u);
    EXPECT_EQ(get_cstr(buf), "C:\\GAME\\engine3d.dll");
    EXPECT_EQ(k32("GetModuleFileNameA", {0x999, buf, 260}), 21u);
    fill_guest(ctx, buf, 0xAA, 32);
    EXPECT_EQ(k32("GetModuleFileNameA", {0, buf, 8}), 8u);
    EXPECT_EQ(get_cstr(buf), "C:\\GAME");
    EXPECT_EQ(read8(ctx, buf + 8), 0xAA);
    EXPECT_EQ(k32("GetModuleFileNameA", {0, 0xFFFFFFF8u, 260}), 21u);  // never past the top of the space
}

TEST_F(ProcessTest, CommandLineAndEnvironmentAreBuiltOnce) {
    unsetenv("RECOMP_COMMAND");
    ctx.host->command_line = "sporewake.exe -x \xC3\xA9";
    uint32_t a = k32("GetCommandLineA", {});
    EXPECT_EQ(get_cstr(a), "sporewake.exe -x \xE9");
    EXPECT_EQ(k32("GetCommandLineA", {}), a);
    uint32_t w = k32("GetCommandLineW", {});
    EXPECT_EQ(read16(ctx, w), 's');
    EXPECT_EQ(read16(ctx, w + 2 * 17), 0xE9u);
    EXPECT_EQ(read16(ctx, w + 2 * 18), 0u);
    uint32_t env = k32("GetEnvironmentStrings", {});
    EXPECT_EQ(k32("GetEnvironmentStringsW", {}), env);
    EXPECT_EQ(read32(ctx, env), 0u);
}

TEST_F(ProcessTest, CommandLineFromTheEnvironment) {
    setenv("RECOMP_COMMAND", "", 1);
    ctx.host->command_line = "ignored";
    uint32_t a = k32("GetCommandLineA", {});
    unsetenv("RECOMP_COMMAND");
    EXPECT_EQ(get_cstr(a), "");
}

TEST_F(ProcessTest, StartupInfo) {
    uint32_t info = room(72);
    fill_guest(ctx, info, 0xAA, 72);
    EXPECT_EQ(k32("GetStartupInfoA", {info}), 0u);
    EXPECT_EQ(read32(ctx, info), 68u);
    EXPECT_EQ(get_bytes(info + 4, 64), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(read8(ctx, info + 68), 0xAA);
}

TEST_F(ProcessTest, ExitProcessPrintsFlushesAndExits) {
    auto [status, out] = in_child("ExitProcess", {3});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(out, "earlier output\nthe game exited with code 3\n");
}

TEST_F(ProcessTest, TerminateProcessPrintsFlushesAndExits) {
    auto [status, out] = in_child("TerminateProcess", {0xFFFFFFFFu, 7});
    EXPECT_EQ(status, 7);
    EXPECT_EQ(out, "earlier output\nthe game ended itself with code 7\n");
}

TEST_F(ProcessTest, DebugStringsOnlyUnderTrace) {
    uint32_t s = text("hello \xE9 \r\n\t");
    testing::internal::CaptureStdout();
    EXPECT_EQ(k32("OutputDebugStringA", {s}), 0u);
    ctx.trace_imports = true;
    k32("OutputDebugStringA", {s});
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // The service's own line follows the dispatcher's import-trace line.
    EXPECT_EQ(out.find("debug"), out.rfind("debug"));
    EXPECT_TRUE(out.ends_with("\n  debug: hello \xC3\xA9\n")) << out;
}

}  // namespace
}  // namespace recomp::test
