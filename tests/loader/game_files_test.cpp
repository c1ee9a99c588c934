#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "loader/game_files.h"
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

}  // namespace
}  // namespace recomp::test
