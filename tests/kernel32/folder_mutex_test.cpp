// A mutex name the game makes is held for the game folder across processes: a second process on the same folder
// that makes the name gets its handle with ERROR_ALREADY_EXISTS (183), as on the game's own system, so that the
// game's check of a copy already running ends that copy, and the program says on standard error that the game
// already runs on this folder, in which process. (A mutex without state, which these services are otherwise,
// remembers no name: every copy ran on the one folder. This departs from it across processes; within one process
// a name made twice is still made anew, threads_test.cpp.) The hold ends with its process however it ends, with its
// run, and before the message a copy that has ended shows. The run that holds the folder removes what registry
// saves that were killed left there. Each process here is a child of the test's own.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "host/kernel32/paths.h"
#include "host/mod/host_state.h"
#include "host/registry/registry.h"
#include "host/video/message_box.h"
#include "kernel32/kernel_fixture.h"
#include "loader/bounded_child.h"
#include "loader/crash_log.h"
#include "sys/regular_file.h"
#include "sys/sha256.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

void write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// A child process that runs body, sends what it gives, then stays until it is killed or let go; it ends with the
// test too (the end of its line to the test, or the test's own end). A body that does not come back (one that ends
// its run and stays in a message box) sends and stays by send_and_stay itself.
class StayingChild {
public:
    template <typename Body>
    explicit StayingChild(Body body) {
        int text[2], line[2];
        if (::pipe2(text, O_CLOEXEC) != 0 || ::pipe2(line, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::alarm(kHangGuardSeconds);
            ::close(text[0]);
            ::close(line[1]);
            text_to_test_ = text[1];
            line_from_test_ = line[0];
            std::string said;
            try {
                said = body();
            } catch (...) {
                said = "(threw)";
            }
            send_and_stay(said);
        }
        ::close(text[1]);
        ::close(line[0]);
        line_ = line[1];
        char buffer[256];
        for (ssize_t n; (n = ::read(text[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            said_.append(buffer, size_t(n));
        }
        ::close(text[0]);
    }
    ~StayingChild() { kill(); }
    StayingChild(const StayingChild&) = delete;
    StayingChild& operator=(const StayingChild&) = delete;

    // In the child: sends the text to the test, then stays until it is killed or let go, and ends.
    [[noreturn]] static void send_and_stay(const std::string& said) {
        write_all(text_to_test_, said);
        ::close(text_to_test_);
        char byte;
        while (::read(line_from_test_, &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }

    pid_t pid() const { return pid_; }
    const std::string& said() const { return said_; }
    // Ends it with SIGKILL, as a crash or the system's killer ends a process: nothing of its own runs.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        if (line_ >= 0) ::close(line_);
        line_ = -1;
    }

private:
    pid_t pid_ = -1;
    int line_ = -1;
    std::string said_;
    // The child's ends of its lines to the test.
    static inline int text_to_test_ = -1, line_from_test_ = -1;
};

class FolderMutexTest : public KernelTest {
protected:
    // CreateMutexA (no security, owned, the name) in this process's run: "handle" or "no handle", and the last error.
    std::string create(const std::string& name) {
        const uint32_t handle = k32("CreateMutexA", {0, 1, text(name)});
        return std::string(handle != 0 ? "handle" : "no handle") + ", last error " + std::to_string(last_error());
    }
    // The same with what it said on standard error after it.
    std::string create_saying(const std::string& name) {
        testing::internal::CaptureStderr();
        const std::string result = create(name);
        const std::string said = testing::internal::GetCapturedStderr();
        return result + (said.empty() ? "" : "; " + said);
    }
    // The line a process on this test's folder is told when pid holds the name.
    std::string already_runs(pid_t pid) const {
        return "the game already runs on this game folder (" + folder + "), in process " + std::to_string(pid) + "\n";
    }
    // Every name directly or deeper in the test's own folder (the game folder's parent), as paths below it.
    std::set<std::string> names_below_root() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            names.insert(fs::relative(entry.path(), root).string());
        return names;
    }
};

constexpr char kName[] = "SporewakeInstance";
constexpr char kAlone[] = "handle, last error 0";
constexpr char kHeld[] = "handle, last error 183";

// The second process on the folder finds the name held and is told who holds it; once the holder is killed
// (SIGKILL: nothing of its own runs), the next process takes the name, and after that one ends the next again.
TEST_F(FolderMutexTest, ASecondProcessOnTheFolderFindsTheNameHeldUntilTheFirstEndsHoweverItEnds) {
    StayingChild first([&] { return create(kName); });
    ASSERT_EQ(first.said(), kAlone);
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying(kName); }),
              std::string(kHeld) + "; " + already_runs(first.pid()));
    // Asked again by the same second process: still held.
    EXPECT_EQ(text_of_bounded_child([&] { return create(kName) + " / " + create(kName); }),
              std::string(kHeld) + " / " + kHeld);
    first.kill();
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying(kName); }), kAlone);
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying(kName); }), kAlone);
}

// The hold is the run's: a run that ends (its host state gone) gives the name up although its process goes on.
TEST_F(FolderMutexTest, TheHoldEndsWithItsRun) {
    StayingChild first([&] {
        std::string said = create(kName);
        ctx.host = std::make_unique<HostState>(folder);
        return said;
    });
    ASSERT_EQ(first.said(), kAlone);
    EXPECT_EQ(text_of_bounded_child([&] { return create(kName); }), kAlone);
}

// Two copies on two different folders run side by side, and another name on the same folder is another mutex.
TEST_F(FolderMutexTest, OtherFoldersAndOtherNamesAreNotHeld) {
    const std::string other = root + "/other game";
    fs::create_directory(other);
    StayingChild first([&] { return create(kName); });
    ASSERT_EQ(first.said(), kAlone);
    EXPECT_EQ(text_of_bounded_child([&] {
                  ctx.host->game_folder = other;
                  return create_saying(kName);
              }),
              kAlone);
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying("SporewakeSetup"); }), kAlone);
    // Mutex names tell case apart, as the game's own system does.
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying("sporewakeinstance"); }), kAlone);
}

// A mutex without a name (none given, or an empty one) is nobody's: two processes both make one alone.
TEST_F(FolderMutexTest, AMutexWithoutANameIsNotHeld) {
    auto unnamed = [&] {
        const uint32_t handle = k32("CreateMutexA", {0, 1, 0});
        return std::string(handle != 0 ? "handle" : "no handle") + ", last error " + std::to_string(last_error()) +
               " / " + create("");
    };
    StayingChild first(unnamed);
    ASSERT_EQ(first.said(), std::string(kAlone) + " / " + kAlone);
    EXPECT_EQ(text_of_bounded_child(unnamed), std::string(kAlone) + " / " + kAlone);
    EXPECT_EQ(names_below_root(), std::set<std::string>{"game"});
}

// The name is the game's (guest text): whatever it holds, the lock file is one plain name directly in the game
// folder, recomp-mutex- and the first 16 hexadecimal digits of the SHA-256 digest of the name, with .lock; nothing
// is made outside the folder or below it, and each such name is still held across processes.
TEST_F(FolderMutexTest, AnyNameHoldsThroughOneFileDirectlyInTheGameFolder) {
    const std::string names[] = {"../../outside", "..\\..\\outside", "/tmp/x", "a/b/c", "..", ".", "name\n"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        StayingChild first([&] { return create(name); });
        ASSERT_EQ(first.said(), kAlone);
        EXPECT_EQ(text_of_bounded_child([&] { return create(name); }), kHeld);
        const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
        const std::string file = "recomp-mutex-" + sha256_hex(std::span(bytes, name.size())).substr(0, 16) + ".lock";
        EXPECT_EQ(names_below_root(), (std::set<std::string>{"game", "game/" + file}));
        first.kill();
        fs::remove(folder + "/" + file);
    }
}

// A link at the lock file's name is never written through (it could lead out of the game folder): the name cannot
// be held there, and the run goes on alone, as with a game folder that cannot be written. What the link leads to
// stays as it was.
TEST_F(FolderMutexTest, ALinkAtTheLockFilesNameIsNotWrittenThrough) {
    const std::string outside = root + "/outside.txt";
    make_file(outside, "the player's own text\n");
    const auto* bytes = reinterpret_cast<const uint8_t*>(kName);
    const std::string file =
        folder + "/recomp-mutex-" + sha256_hex(std::span(bytes, sizeof kName - 1)).substr(0, 16) + ".lock";
    fs::create_symlink(outside, file);
    StayingChild first([&] { return create(kName); });
    EXPECT_EQ(first.said(), kAlone);
    EXPECT_EQ(text_of_bounded_child([&] { return create(kName); }), kAlone);
    EXPECT_EQ(contents_of(outside), "the player's own text\n");
    EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::symlink);
}

// The message box of a child: the test is told what it shows, and the box stays until the child is killed, as a
// box stays until the player closes it.
void box_that_stays(std::string_view, std::string_view text) {
    StayingChild::send_and_stay("box: " + std::string(text));
}

// The child's standard output and error to nowhere, where a run's end writes its lines.
void quiet() {
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);
    ::close(nowhere);
}

// A copy that has ended but shows the box of its end until the player closes it (a game that ended while starting,
// a failure) holds the folder no more: a copy started beside the box takes the name and is not told that the game
// runs on the folder, since none does. (The names went only with the process, once its box was closed.)
TEST_F(FolderMutexTest, ACopyThatHasEndedHoldsTheFolderNoMoreWhileItsBoxShows) {
    struct Case {
        const char* end;
        const char* box;  // how the box's text begins
        std::function<void()> ends;
    };
    const Case cases[] = {
        {"the game ends while starting", "box: Sporewake ended while starting, before its first frame.",
         [&] { k32("ExitProcess", {0xFFFFFFFFu}); }},
        {"a failure stops the run", "box: Sporewake stopped with an error:",
         [&] {
             install_failure_hook("Sporewake");
             write_crash_log("a failure of the test's own");
         }},
    };
    ctx.host->title = "Sporewake";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        StayingChild first([&] {
            const std::string taken = create(kName);
            if (taken != kAlone) return "not taken: " + taken;
            // The crash log goes into the current folder: the test's own, removed with it.
            if (::chdir(root.c_str()) != 0) return std::string("(no chdir)");
            quiet();
            set_message_box_presenter(box_that_stays);
            c.ends();
            return std::string("(no box)");
        });
        ASSERT_TRUE(first.said().starts_with(c.box)) << first.said();
        EXPECT_EQ(text_of_bounded_child([&] { return create_saying(kName); }), kAlone);
        first.kill();
    }
}

// Saves the registry of the folder in a child process that is killed (SIGKILL) as soon as its temporary file is
// made, before its rename, as a save a kill cuts short; answers the name of the temporary it left, or "" where the
// child did not end so.
std::string g_killed_save_temporary;
std::string left_by_a_killed_save(const std::string& folder) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(kHangGuardSeconds);
        g_killed_save_temporary = folder + "/recomp-registry.txt." + std::to_string(::getpid()) + "-0.tmp";
        set_regular_file_pause([] {
            if (::access(g_killed_save_temporary.c_str(), F_OK) == 0) ::raise(SIGKILL);
        });
        RegistryState registry = load_registry_file(folder, {});
        registry.values["software\\x"] = RegistryValue{4, {1, 0, 0, 0}};
        save_registry_file(registry);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return "";
    return folder + "/recomp-registry.txt." + std::to_string(pid) + "-0.tmp";
}

// The run that holds the folder (the game's mutex name taken through its lock) removes what saves that were killed
// left: the temporary of a process that no longer runs. A temporary of a process that runs stays, and so does every
// one while the run does not hold the folder: where another copy holds it, or where the name cannot be held there
// (a link at its lock file's name), and every copy runs.
TEST_F(FolderMutexTest, TheRunThatHoldsTheFolderRemovesWhatSavesThatWereKilledLeft) {
    const std::string killed = left_by_a_killed_save(folder);
    ASSERT_FALSE(killed.empty()) << "the save was not killed";
    ASSERT_EQ(fs::symlink_status(killed).type(), fs::file_type::regular);
    // This test's own process runs.
    const std::string live = folder + "/recomp-registry.txt." + std::to_string(::getpid()) + "-7.tmp";
    make_file(live, "the temporary of a save under way\n");
    const auto* bytes = reinterpret_cast<const uint8_t*>(kName);
    const std::string lock =
        folder + "/recomp-mutex-" + sha256_hex(std::span(bytes, sizeof kName - 1)).substr(0, 16) + ".lock";

    fs::create_symlink(root + "/elsewhere", lock);
    EXPECT_EQ(text_of_bounded_child([&] { return create(kName); }), kAlone);
    EXPECT_TRUE(exists(killed)) << "removed by a run that does not hold the folder";
    fs::remove(lock);

    StayingChild first([&] { return create(kName); });
    ASSERT_EQ(first.said(), kAlone);
    EXPECT_FALSE(exists(killed)) << "not removed by the run that holds the folder";
    EXPECT_EQ(contents_of(live), "the temporary of a save under way\n");

    // Another save killed while the first copy holds the folder: the second copy, which finds it held, leaves it.
    const std::string killed_later = left_by_a_killed_save(folder);
    ASSERT_FALSE(killed_later.empty()) << "the save was not killed";
    EXPECT_EQ(text_of_bounded_child([&] { return create_saying(kName); }),
              std::string(kHeld) + "; " + already_runs(first.pid()));
    EXPECT_TRUE(exists(killed_later)) << "removed by a copy that found the folder held";
    first.kill();
    EXPECT_EQ(text_of_bounded_child([&] { return create(kName); }), kAlone);
    EXPECT_FALSE(exists(killed_later));
    EXPECT_EQ(contents_of(live), "the temporary of a save under way\n");
}

}  // namespace
}  // namespace recomp::test
