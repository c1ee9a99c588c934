#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "loader/game_files.h"
#include "loader/kept_out.h"
#include "sys/sha256.h"

namespace recomp::test {
namespace {

namespace fs = std::filesystem;

class GameFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("recomp-files-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string digest(const std::string& text) {
        return sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    GameDescription description() {
        GameDescription d;
        d.title = "Demo";
        d.release = "the demo release";
        d.modules = {{"Demo.exe", digest("exe"), "", 0x400000}, {"Sub/LIB.dll", digest("lib"), "", 0x11000000}};
        return d;
    }
    fs::path root;
};

const char* kAdvice =
    "Put this program in the game's folder, or put the game's files in a folder named game beside it, or start it "
    "with the folder as its argument.";

TEST_F(GameFilesTest, FindsPathsWhateverTheirLetterCase) {
    write(root / "DATA" / "Maps" / "one.MAP", "x");
    EXPECT_EQ(find_game_file(root.string(), "data/maps/ONE.map"), (root / "DATA" / "Maps" / "one.MAP").string());
    EXPECT_EQ(find_game_file(root.string(), "data/maps"), (root / "DATA" / "Maps").string());
    EXPECT_EQ(find_game_file(root.string(), "data//maps"), std::nullopt);
    EXPECT_EQ(find_game_file(root.string(), "data/maps/two.map"), std::nullopt);
    EXPECT_EQ(find_game_file((root / "nothing").string(), "a"), std::nullopt);
    EXPECT_EQ(find_game_file(root.string(), ""), std::nullopt);
}

TEST_F(GameFilesTest, AcceptsTheExpectedFilesInAnyLetterCase) {
    write(root / "DEMO.EXE", "exe");
    write(root / "sub" / "lib.DLL", "lib");
    EXPECT_EQ(verify_game_files(description(), root.string()), std::nullopt);
}

TEST_F(GameFilesTest, NamesMissingAndChangedFiles) {
    write(root / "demo.exe", "other");
    auto message = verify_game_files(description(), root.string());
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Demo can't start, because of the files in this folder:\n" + fs::canonical(root).string() +
                            "\n\nMissing: Sub/LIB.dll\n\nFrom a different version: Demo.exe\n\n"
                            "Demo needs the demo release.\n\n" + kAdvice);
}

TEST_F(GameFilesTest, EveryModuleMissingGivesNoChangedPart) {
    auto message = verify_game_files(description(), (root / "absent").string());
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Demo can't start, because of the files in this folder:\n" + (root / "absent").string() +
                            "\n\nMissing: Demo.exe, Sub/LIB.dll\n\nDemo needs the demo release.\n\n" + kAdvice);
}

TEST_F(GameFilesTest, DirectoryOrUnreadableFileCountsAsChanged) {
    fs::create_directories(root / "demo.exe");
    write(root / "sub" / "lib.dll", "lib");
    fs::permissions(root / "sub" / "lib.dll", fs::perms::none);
    auto message = verify_game_files(description(), root.string());
    ASSERT_TRUE(message);
    bool root_reads_anything = ::geteuid() == 0;
    EXPECT_NE(message->find(root_reads_anything ? "From a different version: Demo.exe\n"
                                                : "From a different version: Demo.exe, Sub/LIB.dll\n"),
              std::string::npos)
        << *message;
}

TEST_F(GameFilesTest, SmallFileAfterALargeOneIsCheckedOnItsOwnBytes) {
    write(root / "demo.exe", std::string(300000, 'x'));
    write(root / "sub" / "lib.dll", "lib");
    auto message = verify_game_files(description(), root.string());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\nFrom a different version: Demo.exe\n"), std::string::npos) << *message;
}

TEST_F(GameFilesTest, ReadsWholeFiles) {
    std::string large(300001, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    write(root / "large", large);
    write(root / "small", "abc");
    write(root / "empty", "");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_whole_file((root / "large").string(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), large);
    ASSERT_TRUE(read_whole_file((root / "small").string(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    ASSERT_TRUE(read_whole_file((root / "empty").string(), bytes));
    EXPECT_TRUE(bytes.empty());
    // A file that claims no size still gives all its bytes.
    ASSERT_TRUE(read_whole_file("/proc/self/cmdline", bytes));
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0);
    bool read = read_whole_file(root.string(), bytes);
    int error = errno;
    EXPECT_FALSE(read);
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(bytes.empty());
    read = read_whole_file((root / "absent").string(), bytes);
    error = errno;
    EXPECT_FALSE(read);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(GameFilesTest, RelativeFolderIsShownAbsolute) {
    write(root / "g" / "demo.exe", "exe");
    fs::path old = fs::current_path();
    fs::current_path(root);
    auto message = verify_game_files(description(), "g");
    fs::current_path(old);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->starts_with("Demo can't start, because of the files in this folder:\n" +
                                     fs::canonical(root / "g").string() + "\n"))
        << *message;
}

TEST_F(GameFilesTest, FilesWithoutDigestsAreNeverAccepted) {
    write(root / "demo.exe", "exe");
    write(root / "sub" / "lib.dll", "anything");
    GameDescription d = description();
    d.modules[1].sha256.clear();
    auto message = verify_game_files(d, root.string());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\nCan't be checked, because this program was built without their digests: Sub/LIB.dll\n"),
              std::string::npos)
        << *message;
    EXPECT_EQ(message->find("Missing"), std::string::npos);
    // A missing module is still reported as missing, not as unchecked.
    fs::remove(root / "sub" / "lib.dll");
    message = verify_game_files(d, root.string());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\nMissing: Sub/LIB.dll\n"), std::string::npos);
    EXPECT_EQ(message->find("Can't be checked"), std::string::npos);
}

// What verify_game_files answers for the folder, checked in a child process as a user that a locked folder keeps
// out; or, where the child could not become that user, a text that says so.
std::string verified_as_kept_out_user(const GameDescription& description, const std::string& folder) {
    const KeptOutUser user = kept_out_user();
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::string text =
            become(user) ? verify_game_files(description, folder).value_or("(nothing)") : "(root not given up)";
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// A game folder below a folder the user may not enter holds every module, but none can be looked at: the message says
// that the folder cannot be read, with the system's reason, in place of a list of every module as missing (which
// sent the player looking for files that are there).
TEST_F(GameFilesTest, AFolderThatCannotBeEnteredIsSaidToBeUnreadableWithTheSystemsReason) {
    const fs::path game = root / "other-user" / "game";
    write(game / "demo.exe", "exe");
    write(game / "sub" / "lib.dll", "lib");
    std::string message;
    {
        LockedFolder locked(root / "other-user");
        message = verified_as_kept_out_user(description(), game.string());
    }
    EXPECT_EQ(message, "Demo can't start, because of the files in this folder:\n" + game.string() +
                           "\n\nThis folder can't be read: " + std::strerror(EACCES) +
                           "\n\nDemo needs the demo release.\n\n" + kAdvice);
    // Once it may be entered, the same folder holds the release.
    EXPECT_EQ(verify_game_files(description(), game.string()), std::nullopt);
}

// A file given for the folder cannot be listed either, and says why; a folder that is not there at all has every
// module missing.
TEST_F(GameFilesTest, AFileGivenForTheFolderIsSaidToBeUnreadable) {
    write(root / "demo.exe", "exe");
    auto message = verify_game_files(description(), (root / "demo.exe").string());
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Demo can't start, because of the files in this folder:\n" + (root / "demo.exe").string() +
                            "\n\nThis folder can't be read: " + std::strerror(ENOTDIR) +
                            "\n\nDemo needs the demo release.\n\n" + kAdvice);
    message = verify_game_files(description(), (root / "absent" / "game").string());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\n\nMissing: Demo.exe, Sub/LIB.dll\n\n"), std::string::npos) << *message;
}

}  // namespace
}  // namespace recomp::test
