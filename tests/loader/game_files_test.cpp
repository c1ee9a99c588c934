#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "loader/game_files.h"
#include "loader/bounded_child.h"
#include "loader/kept_out.h"
#include "support/held_lease.h"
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

TEST_F(GameFilesTest, SmallFileAfterALargeOneIsCheckedOnItsOwnBytes) {
    write(root / "demo.exe", std::string(300000, 'x'));
    write(root / "sub" / "lib.dll", "lib");
    auto message = verify_game_files(description(), root.string());
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("\nFrom a different version: Demo.exe\n"), std::string::npos) << *message;
}

// The loader reads a module as the check takes it: a regular file, whole, opened without blocking and of no more
// than the largest module file's bytes; anything else is refused with the system's error or what it is, at once.
TEST_F(GameFilesTest, ReadsWholeModuleFilesOfRegularFilesOnly) {
    std::string large(300001, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    write(root / "large", large);
    write(root / "small", "abc");
    write(root / "empty", "");
    std::vector<uint8_t> bytes;
    ASSERT_EQ(read_module_file((root / "large").string(), bytes), std::nullopt);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), large);
    ASSERT_EQ(read_module_file((root / "small").string(), bytes), std::nullopt);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    ASSERT_EQ(read_module_file((root / "empty").string(), bytes), std::nullopt);
    EXPECT_TRUE(bytes.empty());
    // A file that claims no size still gives all its bytes.
    ASSERT_EQ(read_module_file("/proc/self/cmdline", bytes), std::nullopt);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0);
    // A file of the largest module's size is read; a byte more and it is refused without being read.
    write(root / "largest", "");
    fs::resize_file(root / "largest", kLargestModuleFile);
    ASSERT_EQ(read_module_file((root / "largest").string(), bytes), std::nullopt);
    EXPECT_EQ(bytes.size(), kLargestModuleFile);
    fs::resize_file(root / "largest", kLargestModuleFile + 1);
    EXPECT_EQ(read_module_file((root / "largest").string(), bytes), std::string(std::strerror(EFBIG)));
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string path, problem;
    };
    const Case cases[] = {
        {root.string(), std::strerror(EISDIR)},
        {(root / "fifo").string(), "Is a named pipe"},
        {"/dev/zero", "Is a device"},
        {(root / "absent").string(), std::strerror(ENOENT)},
    };
    // Each in a child of bounded memory and guarded time: a read that blocked or went on without end would hang the
    // test or fill the memory.
    for (const Case& c : cases) {
        EXPECT_EQ(text_of_bounded_child([&] {
                      std::vector<uint8_t> read(3, 1);
                      const std::string problem = read_module_file(c.path, read).value_or("(read)");
                      return read.empty() ? problem : problem + " (bytes left)";
                  }),
                  c.problem)
            << c.path;
    }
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

// What verify_game_files answers for the folder, checked in a child process of bounded memory and guarded time (as
// the user that a locked folder or file keeps out, when asked): the message, or "(nothing)".
std::string verified_in_child(const GameDescription& description, const std::string& folder, bool as_kept_out_user) {
    return text_of_bounded_child([&] { return verify_game_files(description, folder).value_or("(nothing)"); },
                                 as_kept_out_user);
}

std::string verified_as_kept_out_user(const GameDescription& description, const std::string& folder) {
    return verified_in_child(description, folder, true);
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

// A module file that is there but cannot be opened is named apart from the missing and the changed ones, with the
// system's error. The check's own rule counts a file that cannot be read as empty, so as a file of another version,
// which sends the player looking for another copy of files that are the right ones: this check departs from it.
TEST_F(GameFilesTest, AModuleFileThatCannotBeOpenedIsSaidToBeUnreadableWithTheSystemsError) {
    write(root / "demo.exe", "exe");
    write(root / "sub" / "lib.dll", "lib");
    fs::permissions(root / "sub" / "lib.dll", fs::perms::none);
    EXPECT_EQ(verified_as_kept_out_user(description(), root.string()),
              "Demo can't start, because of the files in this folder:\n" + fs::canonical(root).string() +
                  "\n\nCan't be read (" + std::strerror(EACCES) + "): Sub/LIB.dll\n\nDemo needs the demo release.\n\n" +
                  kAdvice);
    // With another module missing and one changed, each is said apart.
    write(root / "demo.exe", "other");
    GameDescription d = description();
    d.modules.push_back({"Gone.dll", digest("gone"), "", 0x12000000});
    EXPECT_EQ(verified_as_kept_out_user(d, root.string()),
              "Demo can't start, because of the files in this folder:\n" + fs::canonical(root).string() +
                  "\n\nMissing: Gone.dll\n\nCan't be read (" + std::strerror(EACCES) +
                  "): Sub/LIB.dll\n\nFrom a different version: Demo.exe\n\nDemo needs the demo release.\n\n" +
                  kAdvice);
}

// A folder the user may list but not enter (mode 444) names every module, and none can be opened: each is said to
// be unreadable, on one line for the one error, where the check's own rule gave every one as another version.
TEST_F(GameFilesTest, EveryModuleOfAFolderThatCanBeListedButNotEnteredIsSaidToBeUnreadable) {
    GameDescription d = description();
    d.modules[1].file = "LIB.dll";
    const fs::path game = root / "game";
    write(game / "demo.exe", "exe");
    write(game / "lib.dll", "lib");
    fs::permissions(game, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string message = verified_as_kept_out_user(d, game.string());
    fs::permissions(game, fs::perms::owner_all);
    EXPECT_EQ(message, "Demo can't start, because of the files in this folder:\n" + game.string() +
                           "\n\nCan't be read (" + std::strerror(EACCES) +
                           "): Demo.exe, LIB.dll\n\nDemo needs the demo release.\n\n" + kAdvice);
    EXPECT_EQ(verify_game_files(d, game.string()), std::nullopt);
}

// A module's name that is no regular file is said at once to be unreadable, with what it is, where the check's own
// rule counts it as another version (a folder) or never ends (a named pipe waits for a writer for good, a device
// such as /dev/zero gives bytes until the memory runs out). A regular file larger than any module is another
// version without being read; one of the largest module's size is read and checked. Each runs in a child of
// bounded memory with a guard against a check that never ends.
TEST_F(GameFilesTest, ModuleNamesThatAreNoRegularFileAreSaidToBeUnreadableAtOnceInBoundedMemory) {
    const std::string largest_digest = [] {
        Sha256Stream zeros;
        const std::vector<uint8_t> piece(1 << 20);
        for (uint64_t done = 0; done < kLargestModuleFile; done += piece.size()) zeros.add(piece);
        std::string text;
        append_hex(zeros.finish(), text);
        return text;
    }();
    const fs::path lib = root / "sub" / "lib.dll";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string line;  // the message's line for the module; empty when the folder passes
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(lib); },
         std::string("Can't be read (") + std::strerror(EISDIR) + "): Sub/LIB.dll"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(lib.c_str(), 0644), 0); },
         "Can't be read (Is a named pipe): Sub/LIB.dll"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", lib); },
         "Can't be read (Is a device): Sub/LIB.dll"},
        {"a socket",
         [&] {
             // Bound by its name in its folder: a socket's path is short.
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, "lib.dll");
             const fs::path old = fs::current_path();
             fs::current_path(lib.parent_path());
             const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
             fs::current_path(old);
             ::close(s);
             ASSERT_EQ(bound, 0);
         },
         "Can't be read (Is a socket): Sub/LIB.dll"},
        {"a link to a named pipe",
         [&] {
             ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
             fs::create_symlink(root / "pipe", lib);
         },
         "Can't be read (Is a named pipe): Sub/LIB.dll"},
        {"a sparse file of 20 GB", [&] { write(lib, ""); fs::resize_file(lib, uint64_t(20) << 30); },
         "From a different version: Sub/LIB.dll"},
        {"a file a byte larger than the largest module",
         [&] {
             write(lib, "");
             fs::resize_file(lib, kLargestModuleFile + 1);
         },
         "From a different version: Sub/LIB.dll"},
        {"a file of the largest module's size", [&] { write(lib, ""); fs::resize_file(lib, kLargestModuleFile); }, ""},
    };
    GameDescription d = description();
    d.modules[1].sha256 = largest_digest;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        write(root / "demo.exe", "exe");
        fs::create_directories(lib.parent_path());
        c.make();
        const std::string expected = c.line.empty() ? "(nothing)"
                                                    : "Demo can't start, because of the files in this folder:\n" +
                                                          fs::canonical(root).string() + "\n\n" + c.line +
                                                          "\n\nDemo needs the demo release.\n\n" + kAdvice;
        EXPECT_EQ(verified_in_child(d, root.string(), false), expected);
    }
}

// Modules unreadable for different reasons are said on a line for each reason, in the order the modules come.
TEST_F(GameFilesTest, UnreadableModulesAreGroupedByTheirReason) {
    GameDescription d = description();
    d.modules = {{"A.dll", digest("a"), "", 0x11000000}, {"B.dll", digest("b"), "", 0x12000000},
                 {"C.dll", digest("c"), "", 0x13000000}};
    ASSERT_EQ(::mkfifo((root / "a.dll").c_str(), 0644), 0);
    fs::create_directories(root / "b.dll");
    ASSERT_EQ(::mkfifo((root / "c.dll").c_str(), 0644), 0);
    EXPECT_EQ(verified_in_child(d, root.string(), false),
              "Demo can't start, because of the files in this folder:\n" + fs::canonical(root).string() +
                  "\n\nCan't be read (Is a named pipe): A.dll, C.dll\n\nCan't be read (" + std::strerror(EISDIR) +
                  "): B.dll\n\nDemo needs the demo release.\n\n" + kAdvice);
}

// A module under another's write lease (a file that a file server of this machine shares, which another machine
// holds) is checked and read as any other, once the holder has given the lease up, which the open's own break asks
// it to: an open that did not wait for it said "Can't be read (Resource temporarily unavailable)" of a good module.
TEST_F(GameFilesTest, AModuleUnderAnothersLeaseIsCheckedAndReadAsAnyOther) {
    write(root / "demo.exe", "exe");
    write(root / "sub" / "lib.dll", "lib");
    {
        HeldLease lease(root / "sub" / "lib.dll");
        if (!lease.problem().empty()) GTEST_SKIP() << "no lease can be taken here (" << lease.problem() << ")";
        EXPECT_EQ(verify_game_files(description(), root.string()).value_or("(nothing)"), "(nothing)");
        EXPECT_TRUE(lease.given_up());
    }
    HeldLease lease(root / "demo.exe");
    ASSERT_EQ(lease.problem(), "");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(read_module_file((root / "demo.exe").string(), bytes).value_or("(read)"), "(read)");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "exe");
    EXPECT_TRUE(lease.given_up());
}

// A build without the digests still says a file that cannot be read, rather than that it cannot be checked.
TEST_F(GameFilesTest, AnUnreadableFileIsSaidSoEvenWithoutItsDigest) {
    GameDescription d = description();
    for (GameModule& m : d.modules) m.sha256.clear();
    write(root / "demo.exe", "exe");
    fs::create_directories(root / "sub");
    ASSERT_EQ(::mkfifo((root / "sub" / "lib.dll").c_str(), 0644), 0);
    EXPECT_EQ(verified_in_child(d, root.string(), false),
              "Demo can't start, because of the files in this folder:\n" + fs::canonical(root).string() +
                  "\n\nCan't be read (Is a named pipe): Sub/LIB.dll\n\nCan't be checked, because this program was "
                  "built without their digests: Demo.exe\n\nDemo needs the demo release.\n\n" + kAdvice +
                  "\n\nTo check the files, build the program with the release's SHA-256 digests (the CMake settings "
                  "RECOMP_DIGEST_...).");
}

}  // namespace
}  // namespace recomp::test
