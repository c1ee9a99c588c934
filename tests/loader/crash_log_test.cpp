#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cpu/dispatch.h"
#include "host/video/message_box.h"
#include "loader/bounded_child.h"
#include "loader/crash_log.h"
#include "support/file_calls_seen.h"
#include "support/file_kinds.h"
#include "support/file_size_limit.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CrashLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("recomp-crash-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        old = fs::current_path();
        fs::current_path(dir);
        install_failure_hook("Sporewake");
    }
    void TearDown() override {
        fs::current_path(old);
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    fs::path dir, old;
};

TEST_F(CrashLogTest, ReportHasTitleBlankLineLocationAndMessage) {
    RuntimeFailure failure("the game's heap is full", std::source_location::current());
    ::testing::internal::CaptureStderr();
    write_crash_log(failure);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string log = read_file(dir / "recomp-crash.log");
    EXPECT_EQ(log.rfind("Sporewake stopped with an error:\n\nfailure at ", 0), 0u) << log;
    EXPECT_NE(log.find("crash_log_test.cpp:"), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 24), "\nthe game's heap is full") << "no line break at the end";
    EXPECT_EQ(err, log + "\n") << "the message box text also goes to standard error";
}

TEST_F(CrashLogTest, MissingServiceFailureReachesTheLog) {
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    add_host_service(ctx, "kernel32.dll!CreateProcessA", nullptr);
    ::testing::internal::CaptureStderr();
    try {
        call_indirect(ctx, 0xF0000000u);
    } catch (const RuntimeFailure& f) {
        write_crash_log(f);
    }
    ::testing::internal::GetCapturedStderr();
    std::string log = read_file(dir / "recomp-crash.log");
    EXPECT_NE(log.find("\nthe runtime doesn't have kernel32.dll!CreateProcessA yet"), std::string::npos) << log;
}

TEST_F(CrashLogTest, UnwritableDirectoryIsSaidOnStandardError) {
    if (geteuid() == 0) {
        // root writes anywhere; make the log name a directory instead so the open fails.
        fs::create_directory(dir / "recomp-crash.log");
    } else {
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ::testing::internal::CaptureStderr();
    write_crash_log("boom");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("couldn't write recomp-crash.log in "), std::string::npos) << err;
    EXPECT_NE(err.find("Sporewake stopped with an error:\n\nboom\n"), std::string::npos) << err;
}

// The current folder (most often the game folder) may hold anything at the log's name: only a regular file is
// written, at once. A name that is no regular file is left as it is, the log skipped with what the name is said on
// standard error, and the failure still reported. A named pipe held the failing run in the log's open, without a
// word, until something read it; the link to /dev/zero took the report (a link is not followed at all: see below).
// Each report runs in a child process that is ended as soon as it waits in an open.
TEST_F(CrashLogTest, ALogNameThatIsNoRegularFileIsSkippedAndTheFailureStillReported) {
    for (OtherKind kind : kOtherKinds) {
        SCOPED_TRACE(other_kind_label(kind));
        make_other_kind(dir / "recomp-crash.log", kind);
        const std::string what = kind == OtherKind::link_to_dev_zero ? "Is a link" : other_kind_refusal(kind);
        EXPECT_EQ(text_of_bounded_child([] {
                      ::testing::internal::CaptureStderr();
                      write_crash_log("the game's heap is full");
                      return ::testing::internal::GetCapturedStderr();
                  }),
                  "couldn't write recomp-crash.log in " + fs::current_path().string() + ": " + what +
                      "\nSporewake stopped with an error:\n\nthe game's heap is full\n");
        EXPECT_EQ(fs::symlink_status(dir / "recomp-crash.log").type(), other_kind_type(kind));
    }
}

// No link is followed at the log's name: written through, a link to a file outside the folder had that file
// replaced by the log, and a dangling link created the file it names. The log is skipped as for a named pipe, said
// on standard error, and the failure still shown; the link stays, and what it leads to is left as it was, or not
// made. A link to a file of the folder is no different.
TEST_F(CrashLogTest, ALinkAtTheLogsNameIsNotFollowedAndTheLogSkipped) {
    const fs::path outside = fs::temp_directory_path() / ("recomp-crash-outside-" + std::to_string(getpid()));
    fs::create_directories(outside);
    struct Case {
        const char* label;
        fs::path target;
        bool there;  // whether the target is a file before the report
    };
    const Case cases[] = {
        {"a link to a file outside the folder", outside / "notes.txt", true},
        {"a dangling link", outside / "never-made.txt", false},
        {"a link to a file of the folder", dir / "kept.log", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.there) std::ofstream(c.target) << "the player's own text, longer than the report";
        fs::create_symlink(c.target, dir / "recomp-crash.log");
        ::testing::internal::CaptureStderr();
        write_crash_log("boom");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "couldn't write recomp-crash.log in " + fs::current_path().string() +
                           ": Is a link\nSporewake stopped with an error:\n\nboom\n");
        EXPECT_EQ(fs::symlink_status(dir / "recomp-crash.log").type(), fs::file_type::symlink);
        if (c.there) EXPECT_EQ(read_file(c.target), "the player's own text, longer than the report");
        else EXPECT_FALSE(fs::exists(fs::symlink_status(c.target)));
        fs::remove(dir / "recomp-crash.log");
    }
    fs::remove_all(outside);
}

// The log's write, and its close, which writes what the file system deferred, are file calls, as the game's writes
// are: a failure's report, written on the game's thread, is waited for as the disk allows if the player's Ctrl+C
// comes meanwhile. The write begins with the log empty, the close with the report whole.
TEST_F(CrashLogTest, TheLogsWriteAndCloseAreFileCalls) {
    const std::string report = "Sporewake stopped with an error:\n\nboom";
    ::testing::internal::CaptureStderr();
    {
        FileCallsSeen calls(dir);
        write_crash_log("boom");
        EXPECT_EQ(calls.seen(), (std::vector<std::string>{"recomp-crash.log 0",
                                                          "recomp-crash.log " + std::to_string(report.size())}));
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(dir / "recomp-crash.log"), report);
}

// A log that the file size limit (`ulimit -f`) cuts short, in the program's own signal state (sys/write_signals.h,
// set from the default actions a shell starts it with): the log is written as far as the limit lets it, as on a
// full disk, and the failure is still shown, on standard error. Made in a child, since the limit is the whole
// process's. (The log's write ended the program by its signal, before the failure was shown.)
TEST_F(CrashLogTest, ALogPastTheFileSizeLimitStillShowsTheFailure) {
    const std::string seen = text_of_bounded_child([] {
        if (const auto failed = limit_file_size_as_the_program_runs(16)) return *failed;
        int said[2];
        if (::pipe(said) != 0 || ::dup2(said[1], STDERR_FILENO) < 0) return std::string("no pipe");
        ::close(said[1]);
        write_crash_log("the game's heap is full");
        ::close(STDERR_FILENO);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        return text + "(went on)";
    });
    EXPECT_EQ(seen, "Sporewake stopped with an error:\n\nthe game's heap is full\n(went on)");
}

TEST_F(CrashLogTest, LogIsWrittenWhenStandardErrorIsClosed) {
    pid_t child = fork();
    if (child == 0) {
        close(STDERR_FILENO);
        write_crash_log("closed stderr");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(dir / "recomp-crash.log"), "Sporewake stopped with an error:\n\nclosed stderr");
}

TEST_F(CrashLogTest, UncaughtFailureOnAnyThreadEndsWithStatusOne) {
    pid_t child = fork();
    if (child == 0) {
        install_failure_hook("Sporewake");
        std::thread([] { fail("no recompiled code at 0x00000000: discovery missed it"); }).join();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(read_file(dir / "recomp-crash.log").find("\nno recompiled code at 0x00000000: discovery missed it"),
              std::string::npos);
}

// A message box that fails as an SDL3 without the entry point does.
void failing_message_box(std::string_view, std::string_view) { fail("this SDL3 has no SDL_ShowSimpleMessageBox"); }

TEST_F(CrashLogTest, FailingMessageBoxNeitherStopsTheReportNorReplacesTheFailure) {
    set_message_box_presenter(failing_message_box);
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(write_crash_log("the game's heap is full"));
    std::string err = ::testing::internal::GetCapturedStderr();
    set_message_box_presenter(nullptr);
    std::string log = read_file(dir / "recomp-crash.log");
    EXPECT_EQ(log, "Sporewake stopped with an error:\n\nthe game's heap is full");
    EXPECT_EQ(err, log + "\ncouldn't show the message box: this SDL3 has no SDL_ShowSimpleMessageBox\n");
}

TEST_F(CrashLogTest, UncaughtFailureWithAFailingMessageBoxStillEndsWithStatusOne) {
    pid_t child = fork();
    if (child == 0) {
        install_failure_hook("Sporewake");
        set_message_box_presenter(failing_message_box);
        std::thread([] { fail("no recompiled code at 0x00000000: discovery missed it"); }).join();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(read_file(dir / "recomp-crash.log")
                    .ends_with("\nno recompiled code at 0x00000000: discovery missed it"));
}

}  // namespace
}  // namespace recomp::test
