// The whole start-up as a user runs it: the probe program (a description of the cross-compiled test modules)
// and the game's own program, each in a child process with its own folder, environment and arguments.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "loader/bounded_child.h"
#include "loader/kept_out.h"
#include "support/file_kinds.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The memory a bounded run may map, far more than the start-up needs up to the files' message (under 256 MiB).
constexpr uint64_t kBoundedRunMemory = uint64_t(1) << 30;

// Runs program in folder with the arguments and the environment changes (name, value; a null value unsets).
// With `user`, the program runs as that user. A `bounded` run may map at most kBoundedRunMemory (under the address
// checker, which maps far more for its own books, its resident memory is bounded by the checker's own limit), is
// ended as soon as it is seen waiting in an open, and an alarm ends it after kHangGuardSeconds: a guard against a
// start that never ends, no bound on its speed.
Outcome run(const std::string& program, const fs::path& folder, const std::vector<std::string>& args,
            const std::vector<std::pair<std::string, const char*>>& env, const KeptOutUser* user = nullptr,
            bool bounded = false) {
    fs::path out = folder / ".stdout", err = folder / ".stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(90);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0) _exit(91);
        dup2(o, 1);
        dup2(e, 2);
        for (const char* name : {"RECOMP_SCRIPT", "RECOMP_TRACE", "RECOMP_IMPORTS", "RECOMP_SCALE", "PROBE_MODE"})
            unsetenv(name);
        setenv("RECOMP_HEADLESS", "1", 1);
        for (const auto& [name, value] : env) {
            if (value) setenv(name.c_str(), value, 1);
            else unsetenv(name.c_str());
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (user && !become(*user)) _exit(93);
        if (bounded) {
#if defined(__SANITIZE_ADDRESS__)
            const char* options = getenv("ASAN_OPTIONS");
            const std::string bound = std::string(options ? options : "") + (options && *options ? ":" : "") +
                                      "hard_rss_limit_mb=" + std::to_string(kBoundedRunMemory >> 20);
            setenv("ASAN_OPTIONS", bound.c_str(), 1);
#else
            const rlimit limit{kBoundedRunMemory, kBoundedRunMemory};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(94);
#endif
            alarm(kHangGuardSeconds);
        }
        execv(program.c_str(), argv.data());
        _exit(92);
    }
    Outcome r;
    // A bounded run that waits in an open is ended at once (loader/bounded_child.h), rather than at its alarm.
    ChildEnd end;
    if (bounded) end = wait_watching_opens(pid, -1, nullptr);
    else waitpid(pid, &end.status, 0);
    r.status = WIFEXITED(end.status) ? WEXITSTATUS(end.status) : 200 + WTERMSIG(end.status);
    r.out = slurp(out);
    r.err = slurp(err) + (end.waited_in_an_open ? "(waited in an open)" : "");
    return r;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("recomp-program-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A game folder holding the test modules, named as they might be on a disc.
    fs::path make_game(const fs::path& where) {
        fs::create_directories(where);
        fs::copy_file(fs::path(RECOMP_PE_FIXTURES) / "fixapp.exe", where / "FIXAPP.EXE");
        fs::copy_file(fs::path(RECOMP_PE_FIXTURES) / "fixuser.dll", where / "FixUser.Dll");
        fs::copy_file(fs::path(RECOMP_PE_FIXTURES) / "fixbase.dll", where / "fixbase.dll");
        return where;
    }
    bool have_fixtures() const { return !std::string(RECOMP_PE_FIXTURES).empty(); }

    fs::path root;
};

TEST_F(ProgramTest, GameWithoutFilesNamesEveryModuleAsMissing) {
    Outcome r = run(RECOMP_PROGRAM, root, {"--play"}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Sporewake can't start, because of the files in this folder:\ngame\n\n"
              "Missing: Sporewake.exe, Wendlock.dll, MSVCRT.DLL, msvcirt.dll, OSKVAL.DLL, HOLMRIK.DLL, Pyrvane.dll\n\n"
              "Sporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.\n\n"
              "Put this program in the game's folder, or put the game's files in a folder named game beside it, or "
              "start it with the folder as its argument.\n");
    EXPECT_EQ(r.out, "");
}

// The game folder is below a folder the user may not enter: the message box says the folder cannot be read, with
// the system's reason, instead of naming every module as missing, and the run ends with status 1.
TEST_F(ProgramTest, AGameFolderThatCannotBeEnteredIsSaidToBeUnreadable) {
    const fs::path game = root / "other-user" / "game";
    fs::create_directories(game);
    std::ofstream(game / "Sporewake.exe") << "not the game";
    Outcome r;
    {
        LockedFolder locked(root / "other-user");
        const KeptOutUser user = kept_out_user();
        r = run(RECOMP_PROGRAM, root, {"--play", game.string()}, {}, &user);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Sporewake can't start, because of the files in this folder:\n" + game.string() +
                         "\n\nThis folder can't be read: " + std::strerror(EACCES) +
                         "\n\nSporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.\n\n"
                         "Put this program in the game's folder, or put the game's files in a folder named game beside "
                         "it, or start it with the folder as its argument.\n");
    EXPECT_EQ(r.out, "");
}

const char* const kGameModules[] = {"Sporewake.exe", "Wendlock.dll", "MSVCRT.DLL", "msvcirt.dll",
                                    "OSKVAL.DLL",    "HOLMRIK.DLL",  "Pyrvane.dll"};
const char* const kGameFilesAdvice =
    "\n\nSporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.\n\n"
    "Put this program in the game's folder, or put the game's files in a folder named game beside it, or start it "
    "with the folder as its argument.\n";
const char* const kProbeAdvice =
    "\n\nProbe needs the probe release.\n\nPut this program in the game's folder, or put the game's files in a "
    "folder named game beside it, or start it with the folder as its argument.\n";

// Game files that are there but cannot be opened, in a folder the user may list but not enter (mode 444) or a file
// the user may not read (mode 000), are said to be unreadable with the system's error, apart from the missing and
// the other-version files, where the files' check's own rule gave them as from a different version. The child runs
// as the user (or, where the test runs as root, whom permission bits do not stop, as nobody). The game's own
// program (in a build without the release's digests the readable six cannot be checked; with them, they are from
// another version) and the probe, whose other modules are the expected ones.
TEST_F(ProgramTest, GameFilesThatCannotBeOpenedAreSaidToBeUnreadableWithTheSystemsError) {
    const std::string denied = std::strerror(EACCES);
    const fs::perms listed_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct Case {
        const char* name;
        bool probe;
        const char* locked;  // below the game folder, or "" for the folder itself
        fs::perms mode;
        std::string line;  // the message's line for the locked files
    };
    const Case cases[] = {
        {"the game's folder at 444", false, "", listed_only,
         "Can't be read (" + denied +
             "): Sporewake.exe, Wendlock.dll, MSVCRT.DLL, msvcirt.dll, OSKVAL.DLL, HOLMRIK.DLL, Pyrvane.dll"},
        {"the game's Pyrvane.dll at 000", false, "Pyrvane.dll", fs::perms::none,
         "Can't be read (" + denied + "): Pyrvane.dll"},
        {"the probe's folder at 444", true, "", listed_only,
         "Can't be read (" + denied + "): FixApp.exe, fixuser.dll, FIXBASE.DLL"},
        {"the probe's fixbase.dll at 000", true, "fixbase.dll", fs::perms::none,
         "Can't be read (" + denied + "): FIXBASE.DLL"},
    };
    const KeptOutUser user = kept_out_user();
    for (const Case& c : cases) {
        if (c.probe && !have_fixtures()) continue;  // no i686-w64-mingw32 cross-compiler
        SCOPED_TRACE(c.name);
        const fs::path game = root / "game";
        fs::remove_all(game);
        if (c.probe) {
            make_game(game);
        } else {
            fs::create_directories(game);
            for (const char* name : kGameModules) std::ofstream(game / name) << "not the game";
        }
        const fs::path locked = game / c.locked;
        fs::permissions(locked, c.mode);
        Outcome r =
            run(c.probe ? RECOMP_STARTUP_PROBE : RECOMP_PROGRAM, root, {"--play", game.string()}, {}, &user, true);
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        const std::string head = std::string(c.probe ? "Probe" : "Sporewake") +
                                 " can't start, because of the files in this folder:\n" + game.string() + "\n\n";
        if (c.probe || !*c.locked) {
            EXPECT_EQ(r.err, head + c.line + (c.probe ? kProbeAdvice : kGameFilesAdvice));
        } else {
            EXPECT_TRUE(r.err.starts_with(head + c.line + "\n\n")) << r.err;
            EXPECT_EQ(r.err.find("Pyrvane.dll"), r.err.rfind("Pyrvane.dll")) << "said once only: " << r.err;
        }
    }
}

// A module's name that is no regular file is said at once to be unreadable with what it is, where the start hung
// for good before any message (a named pipe), read until the memory ran out (a link to /dev/zero: "unexpected
// error: std::bad_alloc") or called it another version (a folder). A sparse file of 20 GB, larger than any module,
// is another version without being read (it too ran out of memory). Each run's memory is bounded and its time
// guarded. The probe, whose other modules are the expected ones, and the game's own program.
TEST_F(ProgramTest, ModuleNamesThatAreNoRegularFileAreSaidAtOnceInBoundedMemory) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file);
        const char* problem;  // the line's reason; none for another version
    };
    const Case cases[] = {
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "Is a named pipe"},
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "Is a directory"},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "Is a device"},
        {"a sparse file of 20 GB",
         [](const fs::path& file) {
             std::ofstream(file).put('x');
             fs::resize_file(file, uint64_t(20) << 30);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        for (const bool probe : {true, false}) {
            if (probe && !have_fixtures()) continue;  // no i686-w64-mingw32 cross-compiler
            SCOPED_TRACE(std::string(c.name) + (probe ? ", the probe" : ", the game's program"));
            const fs::path game = root / "game";
            fs::remove_all(game);
            if (probe) {
                make_game(game);
                fs::remove(game / "fixbase.dll");
            } else {
                fs::create_directories(game);
                for (const char* name : kGameModules)
                    if (std::string(name) != "Pyrvane.dll") std::ofstream(game / name) << "not the game";
            }
            c.make(game / (probe ? "fixbase.dll" : "Pyrvane.dll"));
            Outcome r = run(probe ? RECOMP_STARTUP_PROBE : RECOMP_PROGRAM, root, {"--play", "game"}, {}, nullptr, true);
            fs::remove_all(game);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.out, "");
            const std::string head = std::string(probe ? "Probe" : "Sporewake") +
                                     " can't start, because of the files in this folder:\n" +
                                     fs::weakly_canonical(game).string() + "\n\n";
            if (probe) {
                const std::string line = c.problem ? std::string("Can't be read (") + c.problem + "): FIXBASE.DLL"
                                                   : "From a different version: FIXBASE.DLL";
                EXPECT_EQ(r.err, head + line + kProbeAdvice);
            } else if (c.problem) {
                EXPECT_NE(r.err.find("\n\nCan't be read (" + std::string(c.problem) + "): Pyrvane.dll\n\n"),
                          std::string::npos)
                    << r.err;
            } else {
                // Without the release's digests in this build, the file is not looked at beyond its kind.
                EXPECT_TRUE(r.err.find(", Pyrvane.dll\n") != std::string::npos) << r.err;
            }
        }
    }
}

// A disc image named on the command line that is there but no file (a named pipe, a socket, a link to a device) is
// said to be an image that cannot be opened, named with what it is, at once: it was taken for a game folder, "This
// folder can't be read: Not a directory", and a link to /dev/zero gave the folder as /dev/zero.
// Each run's memory is bounded and its time guarded, and it is ended as soon as it waits in an open.
TEST_F(ProgramTest, ADiscImageThatIsNoFileIsSaidToBeWhatItIs) {
    for (OtherKind kind : kOtherKinds) {
        if (kind == OtherKind::folder) continue;  // a folder of that name is a game folder
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(root / "x.iso", kind);
        Outcome r = run(RECOMP_PROGRAM, root, {"x.iso", "--play"}, {}, nullptr, true);
        fs::remove_all(root / "x.iso");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Sporewake can't use this disc image:\nx.iso\n\nx.iso can't be opened: " +
                             other_kind_refusal(kind) +
                             ".\n\nSporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.\n");
    }
}

// A disc image named on the command line that is a link to nothing (its file removed) is said to be an image that
// cannot be opened, as a link to nothing: it was taken for a game folder with all seven of its files missing.
TEST_F(ProgramTest, ADiscImageThatIsALinkToNothingIsSaidToBeOne) {
    fs::create_symlink(root / "removed.iso", root / "x.iso");
    Outcome r = run(RECOMP_PROGRAM, root, {"x.iso", "--play"}, {}, nullptr, true);
    fs::remove(root / "x.iso");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Sporewake can't use this disc image:\nx.iso\n\nx.iso can't be opened: Is a link to nothing."
                     "\n\nSporewake needs the Tallowmere release of Marrowgate: Sporewake, version 1.52e.\n");
}

// A language the game does not have is named before anything else, with the two it has; the run goes on as without
// the argument (here to the files' message).
TEST_F(ProgramTest, ALanguageTheGameDoesNotHaveIsNamed) {
    Outcome r = run(RECOMP_PROGRAM, root, {"--play", "--language=French"}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("--language=French names neither English nor German, so it is passed over\n"
                                  "Sporewake can't start, because of the files in this folder:\ngame\n\nMissing: "))
        << r.err;
}

// A RECOMP_GLIDE value that chooses nothing is named at the start, before anything else, in every mode: here
// headless, where no window opens and nothing else would say it, and where OpenGL is never tried: the line says
// the processor draws. The values that choose, in any letter case, and an empty one, are not named; the run goes
// on as without the value (here to the files' message).
TEST_F(ProgramTest, ARecompGlideValueThatChoosesNothingIsNamedHeadlessToo) {
    const std::string files = "Sporewake can't start, because of the files in this folder:\ngame\n\nMissing: ";
    Outcome r = run(RECOMP_PROGRAM, root, {"--play"}, {{"RECOMP_GLIDE", "gl"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("RECOMP_GLIDE=gl is neither cpu nor gpu, and headless the processor draws\n" + files))
        << r.err;
    for (const char* value : {"GPU", "Cpu", "cpu", ""}) {
        Outcome chosen = run(RECOMP_PROGRAM, root, {"--play"}, {{"RECOMP_GLIDE", value}});
        EXPECT_EQ(chosen.status, 1) << value;
        EXPECT_TRUE(chosen.err.starts_with(files)) << value << "\n" << chosen.err;
    }
}

// No folder argument, no folder remembered by the settings and no display for the launcher's window: the launcher
// was handed a blank folder to decide, and without its window the start-up goes on not with that blank but with
// the folder it found, "game" when no place holds the game, as with "--play": the files' message names it.
TEST_F(ProgramTest, LauncherWithoutAWindowLeavesTheFolderFoundForTheFilesMessage) {
    const fs::path app = root / "app";  // a program folder without a settings file
    fs::create_directories(app);
    const std::string appimage = (app / "Sporewake.AppImage").string(), data = (root / "data").string();
    Outcome r = run(RECOMP_PROGRAM, root, {},
                    {{"RECOMP_HEADLESS", nullptr},
                     {"DISPLAY", nullptr},
                     {"WAYLAND_DISPLAY", nullptr},
                     {"SDL_VIDEO_DRIVER", "x11"},
                     {"APPIMAGE", appimage.c_str()},
                     {"XDG_DATA_HOME", data.c_str()},
                     {"HOME", root.c_str()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("Sporewake can't start, because of the files in this folder:\ngame\n\n"
                                  "Missing: Sporewake.exe, Wendlock.dll, "))
        << r.err;
    EXPECT_FALSE(fs::exists(app / "settings.ini")) << "nothing saved without the launcher's window";
}

TEST_F(ProgramTest, GameRefusesFilesItCannotCheckWithoutDigests) {
    // This build's description may carry no digests; then present files are never taken as the release.
    fs::create_directories(root / "game");
    std::ofstream(root / "game" / "sporewake.EXE") << "not the game";
    Outcome r = run(RECOMP_PROGRAM, root, {}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Missing: Wendlock.dll, MSVCRT.DLL"), std::string::npos) << r.err;
    bool named = r.err.find("From a different version: Sporewake.exe") != std::string::npos ||
                 r.err.find("Can't be checked, because this program was built without their digests: Sporewake.exe") !=
                     std::string::npos;
    EXPECT_TRUE(named) << r.err;
    EXPECT_NE(r.err.find(fs::canonical(root / "game").string() + "\n"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, RunsTheGameUntilItsEntryPointReturns) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    make_game(root / "game");
    std::ofstream(root / "game" / "recomp-registry.txt") << "HKEY_LOCAL_MACHINE\\Software\\Probe\\From File=1:3100\n";
    fs::path imports = root / "imports.txt";
    Outcome r = run(RECOMP_STARTUP_PROBE, root, {"--renderer=alpha", "--extra", "--mod=speed: slow"},
                    {{"RECOMP_IMPORTS", imports.c_str()}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The guest reached GetVersion (a kernel32 service); the DLL entries ran in the description's order with
    // (base, 1, 0) and a return address of 0, after the module-loaded hooks.
    const std::string expected =
        "3 modules loaded, 3 functions, 3 imports for the runtime\n"
        "probe: loaded fixapp.exe with entry after placing\n"
        "probe: loaded fixuser.dll with entry after placing\n"
        "probe: loaded fixbase.dll with entry after placing\n"
        "probe: DllMain of 0x12000000 reason 1 reserved 0 return address 0x0\n"
        "probe: DllMain of 0x11000000 reason 1 reserved 0 return address 0x0\n"
        "probe: entry return address 0x0 esp 0x6ffffefc\n"
        "probe: stack of 512 MiB: yes\n"
        "probe: module fixapp.exe at 0x400000 called\n"
        "probe: module fixuser.dll at 0x11000000 called\n"
        "probe: module fixbase.dll at 0x12000000 called\n"
        "probe: game folder game\n"
        "probe: registry hkey_local_machine\\software\\probe\\answer = yes\n"
        "probe: registry hkey_local_machine\\software\\probe\\from file = 1\n"
        "probe: command line probe.exe -a -x\n"
        "probe: add-on mark 0x1\n"
        "probe: option speed = 0\n"
        "probe: thread block 0x70000000 0x6fc00000 0x7ffd0000\n"
        "probe: GetVersion answered 0xc0000a04\n"
        "the game's entry point returned\n";
    EXPECT_EQ(r.out, expected);
    // kernel32.dll!GetLastError and GetVersion are served; fixuser.dll's absent.dll!#7 is not. fixapp.exe's own
    // GetLastError shares the one entry.
    EXPECT_EQ(slurp(imports), "absent.dll!#7\n");
}

TEST_F(ProgramTest, CallOfAnUnservedImportStopsTheRunWithACrashLog) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    make_game(root / "game");
    Outcome r = run(RECOMP_STARTUP_PROBE, root, {"--play"}, {{"PROBE_MODE", "missing"}});
    EXPECT_EQ(r.status, 1);
    std::string log = slurp(root / "recomp-crash.log");
    EXPECT_TRUE(log.starts_with("Probe stopped with an error:\n\nfailure at ")) << log;
    EXPECT_TRUE(log.ends_with("\nthe runtime doesn't have absent.dll!#7 yet")) << log;
    EXPECT_NE(r.err.find(log), std::string::npos);
    EXPECT_EQ(r.out.find("the game's entry point returned"), std::string::npos);
}

TEST_F(ProgramTest, FindsTheGameBesideTheProgramFromAnotherFolder) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    fs::path bin = root / "bin";
    make_game(bin / "game");
    fs::copy_file(RECOMP_STARTUP_PROBE, bin / "probe");
    fs::create_directories(root / "elsewhere");
    Outcome r = run((bin / "probe").string(), root / "elsewhere", {"--play"}, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("probe: game folder " + (bin / "game").string() + "\n"), std::string::npos) << r.out;
}

TEST_F(ProgramTest, ChangedModuleIsNamedAndTheRunRefused) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    fs::path game = make_game(root / "folder");
    std::ofstream(game / "fixbase.dll", std::ios::app) << "x";
    fs::remove(game / "FixUser.Dll");
    Outcome r = run(RECOMP_STARTUP_PROBE, root, {"folder"}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Probe can't start, because of the files in this folder:\n" + fs::canonical(game).string() +
                         "\n\nMissing: fixuser.dll\n\nFrom a different version: FIXBASE.DLL\n\n"
                         "Probe needs the probe release.\n\nPut this program in the game's folder, or put the "
                         "game's files in a folder named game beside it, or start it with the folder as its "
                         "argument.\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(ProgramTest, FailureOnTheMainThreadEndsWithStatus101) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    make_game(root / "game");
    Outcome r = run(RECOMP_STARTUP_PROBE, root, {}, {{"PROBE_MODE", "main-failure"}});
    EXPECT_EQ(r.status, 101);
    EXPECT_TRUE(slurp(root / "recomp-crash.log").ends_with("\nthe disc seam failed on purpose"));
}

TEST_F(ProgramTest, AnSdl3WithoutTheMessageBoxLeavesTheFirstFailureInTheLog) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    // The probe with a stand-in SDL3 beside it, which is preferred to the system's and has no message box.
    fs::path bin = root / "bin";
    fs::create_directories(bin);
    fs::copy_file(RECOMP_STARTUP_PROBE, bin / "probe");
    fs::copy_file(RECOMP_SDL3_WITHOUT_MESSAGE_BOX, bin / "libSDL3.so.0");
    make_game(root / "game");
    struct Case {
        const char* mode;
        int status;
        const char* failure;
    };
    const Case cases[] = {
        {"missing", 1, "the runtime doesn't have absent.dll!#7 yet"},     // on the game thread
        {"main-failure", 101, "the disc seam failed on purpose"},          // on the main thread
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs::remove(root / "recomp-crash.log");
        Outcome r = run((bin / "probe").string(), root, {"--play"},
                        {{"PROBE_MODE", c.mode}, {"PROBE_MESSAGE_BOX", "1"}, {"RECOMP_HEADLESS", nullptr}});
        EXPECT_EQ(r.status, c.status) << r.err;
        std::string log = slurp(root / "recomp-crash.log");
        EXPECT_TRUE(log.starts_with("Probe stopped with an error:\n\nfailure at ")) << log;
        EXPECT_TRUE(log.ends_with(std::string("\n") + c.failure)) << log;
        EXPECT_EQ(r.err, log + "\ncouldn't show the message box: this SDL3 has no SDL_ShowSimpleMessageBox\n");
    }
}

TEST_F(ProgramTest, ImportTraceFollowsRecompTrace) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    make_game(root / "game");
    Outcome r = run(RECOMP_STARTUP_PROBE, root, {}, {{"RECOMP_TRACE", "Version"}, {"RECOMP_SCRIPT", "errors: "}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("probe: thread block 0x70000000 0x6fc00000 0x7ffd0000\n"
                         "kernel32.dll!GetVersion [0, 0, 0] from 0x401234\n"
                         "probe: GetVersion answered 0xc0000a04\n"),
              std::string::npos)
        << r.out;
}

TEST_F(ProgramTest, LauncherDecidesUnlessPlayOrHeadless) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    make_game(root / "game");
    Outcome quit = run(RECOMP_STARTUP_PROBE, root, {}, {{"PROBE_MODE", "launcher-quit"}, {"RECOMP_HEADLESS", nullptr}});
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.out, "probe: launcher prepared for game\nprobe: launcher got folder 'game' fullscreen on\n");

    Outcome play = run(RECOMP_STARTUP_PROBE, root, {"elsewhere", "--WINDOW"},
                       {{"PROBE_MODE", "launcher-play"}, {"RECOMP_HEADLESS", nullptr}});
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_TRUE(play.out.starts_with("probe: launcher prepared for elsewhere\n"
                                     "probe: launcher got folder 'elsewhere' fullscreen on\n"))
        << play.out;
    EXPECT_NE(play.out.find("probe: command line probe.exe -b -x\n"), std::string::npos) << play.out;

    Outcome window = run(RECOMP_STARTUP_PROBE, root, {"--window"}, {{"PROBE_MODE", "launcher-quit"}, {"RECOMP_HEADLESS", nullptr}});
    EXPECT_EQ(window.out, "probe: launcher prepared for game\nprobe: launcher got folder 'game' fullscreen off\n");

    Outcome skipped = run(RECOMP_STARTUP_PROBE, root, {"--Play"}, {{"PROBE_MODE", "launcher-quit"}, {"RECOMP_HEADLESS", nullptr}});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_TRUE(skipped.out.ends_with("the game's entry point returned\n")) << skipped.out;
    EXPECT_EQ(skipped.out.find("launcher got"), std::string::npos);
}

// Without a folder argument the launcher starts with the first of the default places that holds the game: game in
// the current folder, game beside the program, the current folder, the program's folder; with the game in none of
// them, with no folder.
TEST_F(ProgramTest, LauncherStartsWithTheDefaultPlaceThatHoldsTheGame) {
    if (!have_fixtures()) GTEST_SKIP() << "no i686-w64-mingw32 cross-compiler";
    struct Case {
        std::vector<const char*> games;  // below the case's folder: "here" is the current folder, "bin" the program's
        const char* folder;              // as the launcher gets it; "bin" stands for the program's folder
    };
    const Case cases[] = {
        {{"here/game"}, "game"},
        {{"bin/game"}, "bin/game"},
        {{"here"}, "."},
        {{"bin"}, "bin"},
        {{"bin/game", "here/game"}, "game"},
        {{"bin", "here"}, "."},
        {{}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = root / ("case" + std::to_string(n++)), here = folder / "here", bin = folder / "bin";
        SCOPED_TRACE(folder.filename().string());
        fs::create_directories(here);
        fs::create_directories(bin);
        fs::copy_file(RECOMP_STARTUP_PROBE, bin / "probe");
        for (const char* place : c.games) make_game(folder / place);
        std::string expected = c.folder;
        if (expected.starts_with("bin")) expected = fs::canonical(bin).string() + expected.substr(3);
        Outcome r =
            run((bin / "probe").string(), here, {}, {{"PROBE_MODE", "launcher-quit"}, {"RECOMP_HEADLESS", nullptr}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out.ends_with("probe: launcher got folder '" + expected + "' fullscreen on\n")) << r.out;
    }
}

}  // namespace
}  // namespace recomp::test
