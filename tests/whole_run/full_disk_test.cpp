// The whole-run support on a full disk: a folder or file the tests make that the disk has no room for fails the
// test, naming it and the system's error, instead of ending the test program or leaving a file written short.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "support/checked_files.h"
#include "support/own_mounts.h"
#include "support/scoped_env.h"
#include "support/temp_game_folder.h"
#include "whole_run/synthetic_game.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

const std::string kNoRoom = std::strerror(ENOSPC);

// The fixture of the whole runs alone, without a test of its own.
class FixtureOnly : public WholeRun {
    void TestBody() override {}
};

// What the fixture's set-up says when it fails, or "" when it does not.
std::string fixture_failure() {
    try {
        FixtureOnly fixture;
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The whole-run fixture with its temporary folder on a disk that has no room for the folder itself (a single
// inode, the disk's own root), and on one whose room the synthetic game (some 17 MB) does not fit: the test fails
// naming the folder or the file under the disk and the system's error, and leaves nothing on the disk.
struct FullDiskCase {
    const char* what;
    const char* options;
    const char* named;  // the beginning of the path the failure names, below the disk
};
const FullDiskCase kFullDisks[] = {
    {"no room for the run's folder", "size=8m,nr_inodes=1", "/whole-run-XXXXXX: "},
    {"no room for the game", "size=2m", "/whole-run-"},
};

TEST(WholeRunOnAFullDisk, TheFixtureFailsNamingWhatItCouldNotMakeAndTheErrorAndLeavesNothingBehind) {
    ASSERT_EQ(std::getenv("WHOLE_RUN_KEEP"), nullptr) << "the test leaves nothing behind: WHOLE_RUN_KEEP is set";
    for (const FullDiskCase& c : kFullDisks) {
        SCOPED_TRACE(c.what);
        recomp::test::ScopedTempFolder disk("full-disk");
        const bool mounted = recomp::test::on_own_tmpfs(disk.path().string(), c.options, [&] {
            recomp::test::ScopedEnv tmpdir("TMPDIR", disk.path().string());
            const std::string failure = fixture_failure();
            EXPECT_NE(failure.find(disk.path().string() + c.named), std::string::npos) << failure;
            EXPECT_TRUE(failure.ends_with(": " + kNoRoom)) << failure;
            EXPECT_TRUE(fs::is_empty(disk.path()))
                << "left on the disk: " << fs::directory_iterator(disk.path())->path();
        });
        if (!mounted) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
    }
}

// The small disk is the child's alone: this test process keeps its ids, its user and mount namespaces and its view
// of the folder, so that the tests after a full-disk test (of unreadable and read-only files) run as they would
// alone; and what fails in the child fails the test.
TEST(WholeRunOnAFullDisk, TheSmallDiskIsMadeInAChildAndThisProcessStaysAsItWas) {
    const uid_t uid = getuid(), euid = geteuid();
    const gid_t gid = getgid(), egid = getegid();
    const fs::path user_namespace = fs::read_symlink("/proc/self/ns/user");
    const fs::path mount_namespace = fs::read_symlink("/proc/self/ns/mnt");
    recomp::test::ScopedTempFolder disk("full-disk");
    const bool mounted = recomp::test::on_own_tmpfs(disk.path().string(), "size=1m", [&] {
        struct statvfs room {};
        ASSERT_EQ(statvfs(disk.path().c_str(), &room), 0) << std::strerror(errno);
        EXPECT_EQ(uint64_t(room.f_blocks) * room.f_frsize, 1u << 20) << "the child's folder is the small disk";
        std::ofstream(disk.path() / "written") << "on the small disk";
        EXPECT_TRUE(fs::exists(disk.path() / "written"));
    });
    if (!mounted) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
    EXPECT_EQ(getuid(), uid);
    EXPECT_EQ(geteuid(), euid);
    EXPECT_EQ(getgid(), gid);
    EXPECT_EQ(getegid(), egid);
    EXPECT_EQ(fs::read_symlink("/proc/self/ns/user"), user_namespace);
    EXPECT_EQ(fs::read_symlink("/proc/self/ns/mnt"), mount_namespace);
    EXPECT_TRUE(fs::is_empty(disk.path())) << "the child's file seen here";
    EXPECT_NONFATAL_FAILURE(
        recomp::test::on_own_tmpfs(disk.path().string(), "size=1m", [] { ADD_FAILURE() << "failed in the child"; }),
        "failed in the child");
}

// The files a script saves, on a disk of 1 MB (the run's RECOMP_OUT) that has no room for them: a dump larger than
// the disk, and a shot and the launcher's picture where another file takes most of the disk. Each ends the run with
// status 3 and the line naming the file and the system's error, and leaves no file of it, neither the file nor a
// part of it under another name: the disk holds the other file alone. The launcher's picture needs a window.
TEST_F(WholeRun, AFileTheScriptSavesThatDoesNotFitEndsTheRunAndLeavesNoFile) {
    const struct {
        const char* what;
        const char* script;
        const char* file;
        size_t other;  // the bytes the other file takes
        const char* environment;
    } cases[] = {
        {"a dump of 1.5 MiB", "dump:memory,400000,180000 quit", "memory.bin", 1, kHeadless},
        {"a shot of 640 x 480 (some 922 KB)", "shot:menu quit", "menu.png", 400 * 1024, kHeadless},
        {"the launcher's picture (320 x 240 or more)", "launcher:look quit", "look.png", 900 * 1024, ""},
    };
    const fs::path out = out_folder();
    auto names_in = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
        return names;
    };
    bool refused = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string_view(c.environment).empty() && !std::getenv("DISPLAY")) continue;
        const bool mounted = recomp::test::on_own_tmpfs(out.string(), "size=1m", [&] {
            recomp::test::write_whole_file(out / "other", std::string(c.other, 'o'));
            RunResult r = run(c.script, "", c.environment);
            expect_no_reports(r);
            EXPECT_EQ(r.status, 3) << r.output;
            const std::string line = "couldn't write " + (out / c.file).string() + ": " + kNoRoom + "\n";
            EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
            EXPECT_EQ(names_in(out), std::vector<std::string>{"other"});
        });
        refused |= !mounted;
    }
    if (refused) GTEST_SKIP() << "this machine gives the test no file system of its own to fill";
}

// A file whose writes all fail for want of room (the full device, in the file's place): the game's and the
// fixture's writes of it fail naming it and the error, for a file that the writes take at once and for one that
// the disk refuses only when it is closed (a few bytes, which a buffered stream holds until then).
const size_t kFileSizes[] = {16, 1 << 20};

TEST(WholeRunOnAFullDisk, TheSyntheticGamesFileThatDoesNotFitFailsItsWriteNamingItAndTheError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device here";
    for (size_t size : kFileSizes) {
        SCOPED_TRACE(size);
        recomp::test::ScopedTempFolder scratch("full-disk");
        SyntheticGame game;
        game.add_file("dir0/full.bin", std::vector<uint8_t>(size, 7));
        fs::create_directories(scratch.path() / "dir0");
        fs::create_symlink("/dev/full", scratch.path() / "dir0" / "full.bin");
        std::string failure;
        try {
            game.write(scratch.path().string());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_NE(failure.find((scratch.path() / "dir0" / "full.bin").string()), std::string::npos) << failure;
        EXPECT_TRUE(failure.ends_with(": " + kNoRoom)) << failure;
    }
}

TEST(WholeRunOnAFullDisk, ATestGameFoldersFileThatDoesNotFitFailsItsWriteNamingItAndTheError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no full device here";
    for (size_t size : kFileSizes) {
        SCOPED_TRACE(size);
        recomp::CpuContext ctx;
        recomp::test::TempGameFolder folder(ctx);
        const fs::path path = fs::path(ctx.host_state().game_folder) / "full.bin";
        fs::create_symlink("/dev/full", path);
        std::string failure;
        try {
            folder.make_file("full.bin", std::string(size, 'x'));
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_NE(failure.find(path.string()), std::string::npos) << failure;
        EXPECT_TRUE(failure.ends_with(": " + kNoRoom)) << failure;
    }
}

}  // namespace
}  // namespace whole_run
