#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "host/kernel32/files.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/process.h"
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

    // Runs the service in a child process; answers its exit status and what it printed on standard output and
    // on standard error.
    struct Child {
        int status;
        std::string out, err;
    };
    Child in_child(const char* name, std::initializer_list<uint32_t> args) {
        GuestFn fn = resolve_host_import("kernel32.dll", name);
        int out_fds[2], err_fds[2];
        EXPECT_EQ(pipe(out_fds), 0);
        EXPECT_EQ(pipe(err_fds), 0);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out_fds[1], 1);
            dup2(err_fds[1], 2);
            close(out_fds[0]);
            close(err_fds[0]);
            setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
            std::printf("earlier output\n");
            invoke(fn, args);
            _exit(99);
        }
        close(out_fds[1]);
        close(err_fds[1]);
        // The child's lines are short: each pipe holds all of them, so one is read after the other.
        Child child{-1, read_all(out_fds[0]), read_all(err_fds[0])};
        int status = 0;
        waitpid(pid, &status, 0);
        child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return child;
    }
    static std::string read_all(int fd) {
        std::string text;
        char buf[256];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(fd);
        return text;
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
    ctx.host->loop_turns = 1;
    Child c = in_child("ExitProcess", {3});
    EXPECT_EQ(c.status, 3);
    EXPECT_EQ(c.out, "earlier output\nthe game exited with code 3\n");
    EXPECT_EQ(c.err, "");
}

TEST_F(ProcessTest, TerminateProcessPrintsFlushesAndExits) {
    ctx.host->loop_turns = 1;
    Child c = in_child("TerminateProcess", {0xFFFFFFFFu, 7});
    EXPECT_EQ(c.status, 7);
    EXPECT_EQ(c.out, "earlier output\nthe game ended itself with code 7\n");
    EXPECT_EQ(c.err, "");
}

// The end line says the game's code as the game gives it, a signed number (its WinMain's int): the -1 of a game
// that gave up is "-1", not 4294967295; the status is the code's low byte, as for any code.
TEST_F(ProcessTest, TheEndLineSaysTheGamesCodeAsItsOwnSignedNumber) {
    ctx.host->loop_turns = 1;
    struct Case {
        uint32_t code;
        const char* said;
        int status;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, "-1", 255},
        {0xFFFFFF9Cu, "-100", 156},
        {0x80000000u, "-2147483648", 0},
        {0x7FFFFFFFu, "2147483647", 255},
        {3, "3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Child exited = in_child("ExitProcess", {c.code});
        EXPECT_EQ(exited.status, c.status);
        EXPECT_EQ(exited.out, std::string("earlier output\nthe game exited with code ") + c.said + "\n");
        Child ended = in_child("TerminateProcess", {0xFFFFFFFFu, c.code});
        EXPECT_EQ(ended.status, c.status);
        EXPECT_EQ(ended.out, std::string("earlier output\nthe game ended itself with code ") + c.said + "\n");
        EXPECT_EQ(exit_code_text(c.code), c.said);
    }
}

// A game that ends before its message loop ran a frame gave up while starting, whatever code it ends with (its
// WinMain answers 0 after a failed step, and says why only to its empty debug report): the player is told, with
// the last file it could not open, and the status is not 0. A game that ran its loop ends with its own code, 0 too.
TEST(GameEnd, AGameThatEndsBeforeItsFirstFrameSaysSoAndFails) {
    const std::string early = "Sporewake ended while starting, before its first frame.";
    struct Case {
        uint32_t code;
        uint64_t frames;
        const char* failed_open;
        const char* host_path;
        const char* not_a_folder;
        uint32_t status;
        std::string report;
    };
    const Case cases[] = {
        {0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "", 1,
         early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat)"},
        {0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "dir6", 1,
         early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat), since dir6 is not "
                 "a folder"},
        {0xFFFFFFFFu, 0, "", "", "", 0xFFFFFFFFu, early + " It had not failed to open any file."},
        {1, 0, "a.dat", "", "", 1, early + "\nThe last file it could not open: a.dat"},
        {0x100, 0, "", "", "", 1, early + " It had not failed to open any file."},  // the status is the code's low byte
        {0, 1, "dir6\\settings.dat", "/g/dir6/settings.dat", "dir6", 0, ""},
        {1, 500, "", "", "", 1, ""},
        {0x100, 3, "", "", "", 0x100, ""},
    };
    for (const Case& c : cases) {
        const GameEnd end = game_end("Sporewake", c.code, c.frames, c.failed_open, c.host_path, c.not_a_folder);
        EXPECT_EQ(end.status, c.status) << c.code << " after " << c.frames << " frames";
        EXPECT_EQ(end.report, c.report) << c.code << " after " << c.frames << " frames";
    }
    EXPECT_TRUE(game_end("", 0, 0, "", "", "").report.starts_with("The game ended while starting"));
    // A name that is there but is no file (the open refused it as a file that cannot be opened) is said to be what
    // it is; a folder of the path that is a file is what made the open fail, where there is one.
    EXPECT_EQ(game_end("Sporewake", 0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "", "a named pipe").report,
              early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat), since it is a "
                      "named pipe, not a file");
    EXPECT_EQ(game_end("Sporewake", 0, 0, "dir6\\a.dat", "/g/dir6/a.dat", "dir6", "a directory").report,
              early + "\nThe last file it could not open: dir6\\a.dat (/g/dir6/a.dat), since dir6 is not a folder");
    EXPECT_EQ(game_end("Sporewake", 0, 2, "dir6\\settings.dat", "/g/dir6/settings.dat", "", "a named pipe").report, "");
    // A copy that found the game already running on its folder ended for that, whatever file it could not open; one
    // that ran a frame says nothing.
    const std::string running = "the game already runs on this game folder (/g), in process 12";
    EXPECT_EQ(game_end("Sporewake", 0xFFFFFFFFu, 0, "", "", "", "", "", "", running).report,
              early + "\nIt found that the game already runs on this game folder (/g), in process 12.");
    EXPECT_EQ(game_end("Sporewake", 0xFFFFFFFFu, 0, "a.dat", "/g/a.dat", "", "", "", "", running).report,
              early + "\nIt found that the game already runs on this game folder (/g), in process 12.");
    EXPECT_EQ(game_end("Sporewake", 0, 4, "", "", "", "", "", "", running).report, "");
    // A link the open refused, the name's own or a folder's on its way, is said to be what it is; a name that is
    // there but no file, its links followed, is said to be that first (a link out of the game folder to /dev/zero is
    // a device, not a file).
    EXPECT_EQ(game_end("Sporewake", 0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "", "", "dir6\\settings.dat",
                       "a link to nothing")
                  .report,
              early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat), since it is a "
                      "link to nothing");
    EXPECT_EQ(game_end("Sporewake", 0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "", "", "dir6",
                       "a link out of the game folder")
                  .report,
              early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat), since dir6 is a "
                      "link out of the game folder");
    EXPECT_EQ(game_end("Sporewake", 0, 0, "dir6\\settings.dat", "/g/dir6/settings.dat", "", "a device",
                       "dir6\\settings.dat", "a link out of the game folder")
                  .report,
              early + "\nThe last file it could not open: dir6\\settings.dat (/g/dir6/settings.dat), since it is a "
                      "device, not a file");
}

// The whole end of a game that gave up while starting after its settings file could not be opened, where the
// name, or a folder on its way, is a link for which the open was refused: one to nothing (its file was removed,
// say) and one out of the game folder. The report says what the name is, as it says it for a named pipe; it named
// the file and nothing more.
TEST_F(ProcessTest, ExitBeforeTheFirstFrameSaysWhatLinkTheLastFileItCouldNotOpenIs) {
    make_file(root + "/elsewhere/settings.dat", "outside");
    std::filesystem::create_directories(host("dir6"));
    std::filesystem::create_directories(host("dir7"));
    ctx.host->title = "Sporewake";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* opened;
        std::string why;
    };
    const Case cases[] = {
        {"a link to nothing", [&] { std::filesystem::create_symlink(host("dir6/gone.dat"), host("dir6/settings.dat")); },
         "dir6\\settings.dat", "it is a link to nothing"},
        {"a link round a loop",
         [&] {
             std::filesystem::create_symlink(host("dir6/settings.dat"), host("dir6/loop.dat"));
             std::filesystem::create_symlink(host("dir6/loop.dat"), host("dir6/settings.dat"));
         },
         "dir6\\settings.dat", "it is a link to nothing"},
        {"a link out of the game folder",
         [&] { std::filesystem::create_symlink(root + "/elsewhere/settings.dat", host("dir6/settings.dat")); },
         "dir6\\settings.dat", "it is a link out of the game folder"},
        {"a folder on the way that is a link out of the game folder",
         [&] {
             std::filesystem::remove_all(host("dir7"));
             std::filesystem::create_directory_symlink(root + "/elsewhere", host("dir7"));
         },
         "dir7\\settings.dat", "dir7 is a link out of the game folder"},
    };
    constexpr uint32_t GENERIC_READ_WRITE = 0xC0000000u, OPEN_EXISTING = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(host("dir6"));
        std::filesystem::create_directories(host("dir6"));
        c.make();
        EXPECT_EQ(k32("CreateFileA", {text(c.opened), GENERIC_READ_WRITE, 0, 0, OPEN_EXISTING, 0x80, 0}),
                  0xFFFFFFFFu);
        Child child = in_child("ExitProcess", {0});
        EXPECT_EQ(child.status, 1);
        std::string host_path = host(c.opened);
        host_path.replace(host_path.find('\\'), 1, "/");
        EXPECT_EQ(child.err, "Sporewake ended while starting, before its first frame.\nThe last file it could not "
                             "open: " + std::string(c.opened) + " (" + host_path + "), since " + c.why + "\n");
    }
}

// The whole end: the game's line on standard output, the report on standard error (and in the message box), the
// status 1 for the code 0, after a failed open of a file under a folder that is a file, which the report names.
TEST_F(ProcessTest, ExitBeforeTheFirstFrameNamesTheLastFileTheGameCouldNotOpen) {
    make_file(host("dir6"), "not a folder");
    constexpr uint32_t GENERIC_READ_WRITE = 0xC0000000u, OPEN_ALWAYS = 4;
    EXPECT_EQ(k32("CreateFileA", {text("dir6\\settings.dat"), GENERIC_READ_WRITE, 0, 0, OPEN_ALWAYS, 0x80, 0}),
              0xFFFFFFFFu);
    ctx.host->title = "Sporewake";
    for (const char* service : {"ExitProcess", "TerminateProcess"}) {
        Child c = service == std::string("ExitProcess") ? in_child(service, {0}) : in_child(service, {0xFFFFFFFFu, 0});
        EXPECT_EQ(c.status, 1) << service;
        EXPECT_TRUE(c.out.starts_with("earlier output\nthe game ")) << c.out;
        EXPECT_TRUE(c.out.ends_with(" with code 0\n")) << c.out;
        EXPECT_EQ(c.err, "Sporewake ended while starting, before its first frame.\nThe last file it could not open: "
                         "dir6\\settings.dat (" + host("dir6/settings.dat") + "), since dir6 is not a folder\n");
    }
    // After a frame the same end is the game's own: status 0, nothing more said.
    ctx.host->loop_turns = 1;
    Child c = in_child("ExitProcess", {0});
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.err, "");
}

// The open services' record: the last open that answered no file, by each of the three services; a later open
// that succeeds leaves it.
TEST_F(ProcessTest, TheLastFailedOpenIsKept) {
    EXPECT_EQ(last_failed_open(ctx), "");
    make_file(host("there.txt"), "x");
    constexpr uint32_t GENERIC_READ = 0x80000000u, OPEN_EXISTING = 3;
    EXPECT_EQ(k32("CreateFileA", {text("missing.txt"), GENERIC_READ, 0, 0, OPEN_EXISTING, 0x80, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(last_failed_open(ctx), "missing.txt");
    EXPECT_NE(k32("CreateFileA", {text("there.txt"), GENERIC_READ, 0, 0, OPEN_EXISTING, 0x80, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(last_failed_open(ctx), "missing.txt");
    uint32_t wide = room(32);
    write_guest_wstr(ctx, wide, "wide.txt");
    EXPECT_EQ(k32("CreateFileW", {wide, GENERIC_READ, 0, 0, OPEN_EXISTING, 0x80, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(last_failed_open(ctx), "wide.txt");
    EXPECT_EQ(k32("OpenFile", {text("gone.txt"), room(136), 0}), 0xFFFFFFFFu);
    EXPECT_EQ(last_failed_open(ctx), "gone.txt");
}

// Two threads that end the process together (the game's and the script's watchdog): the first one's line and
// status only. The second comes while the first is still in its end report, and waits there for its exit.
TEST_F(ProcessTest, TheProcessEndsOnceThoughTwoThreadsEndIt) {
    const std::filesystem::path printed =
        std::filesystem::temp_directory_path() / ("process-end-" + std::to_string(::getpid()) + ".txt");
    static std::mutex mutex;
    static std::condition_variable ending;
    static bool reporting = false;
    for (bool elsewhere : {false, true}) {
        EXPECT_EXIT(
            {
                if (!std::freopen(printed.c_str(), "w", stdout)) _Exit(9);
                set_process_end_report([] {
                    {
                        std::lock_guard lock(mutex);
                        reporting = true;
                    }
                    ending.notify_all();
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                });
                std::thread([] { end_process("first\n", 3); }).detach();
                {
                    std::unique_lock lock(mutex);
                    ending.wait(lock, [] { return reporting; });
                }
                if (elsewhere) end_process_elsewhere("second\n", 4);
                end_process("second\n", 4);
            },
            testing::ExitedWithCode(3), "")
            << (elsewhere ? "the second from another thread" : "the second as the game's");
        std::ifstream in(printed);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\n");
    }
    std::filesystem::remove(printed);
}

// An end from another thread (the script's watchdog, the quit's watch of a stuck game) while the game's thread is
// held inside standard output, with its lock, in a write that does not come back (a pipe nobody reads, a
// terminal whose output is stopped): the process ends all the same, by its status or its signal, without the
// line the stream cannot take. A thread that locks the stream and never lets go stands for the game's; the
// child's alarm after 30 s (SIGALRM) stops an end that waits for the stream.
TEST_F(ProcessTest, AnEndFromAnotherThreadIsNotHeldByAThreadStuckInsideStandardOutput) {
    static std::atomic<bool> held{false};
    auto hold_standard_output = [] {
        ::alarm(30);
        std::thread([] {
            flockfile(stdout);
            held.store(true);
            for (;;) ::pause();
        }).detach();
        while (!held.load()) std::this_thread::yield();
    };
    EXPECT_EXIT(
        {
            hold_standard_output();
            end_process_elsewhere("expect failed\n", 3);
        },
        testing::ExitedWithCode(3), "")
        << "the script's watchdog";
    EXPECT_EXIT(
        {
            hold_standard_output();
            end_process_by_signal_elsewhere(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "")
        << "the quit's watch";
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
