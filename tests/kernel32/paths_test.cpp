#include <unistd.h>

#include <functional>

#include "host/kernel32/files.h"
#include "host/kernel32/paths.h"
#include "kernel32/kernel_fixture.h"
#include "support/file_calls_seen.h"
#include "sys/regular_file.h"

namespace recomp::test {
namespace {

using PathTest = KernelTest;

TEST_F(PathTest, ComponentsTakeTheHostSpelling) {
    make_file(host("data/intro.bmp"), "x");
    EXPECT_EQ(guest_path_to_host(ctx, "C:\\GAME\\Data\\Intro.BMP"), host("data/intro.bmp"));
    EXPECT_EQ(guest_path_to_host(ctx, "c:\\game"), folder);
    EXPECT_EQ(guest_path_to_host(ctx, "C:\\GAME\\"), folder);
    for (const char* p : {".\\x.dat", "x.dat", "\\x.dat", "C:/GAME/x.dat", "e:\\x.dat"})
        EXPECT_EQ(guest_path_to_host(ctx, p), host("x.dat")) << p;
    EXPECT_EQ(guest_path_to_host(ctx, "C:\\GAMES\\A.TXT"), host("S/A.TXT"));
    EXPECT_EQ(guest_path_to_host(ctx, "DATA\\NEW\\Y.BIN"), host("data/NEW/Y.BIN"));
}

TEST_F(PathTest, NamesDifferingOnlyInCaseWarnOncePerDirectory) {
    make_file(host("Save.dat"), "a");
    make_file(host("SAVE.DAT"), "b");
    testing::internal::CaptureStderr();
    EXPECT_EQ(guest_path_to_host(ctx, "save.dat"), host("SAVE.DAT"));
    EXPECT_EQ(guest_path_to_host(ctx, "Save.dat"), host("Save.dat"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "warning: " + folder + " has files that differ only in case: SAVE.DAT, Save.dat; keep one of them\n");
}

// A file standing where a folder of a path should be is named as the path writes it; a missing folder, the
// path's own last part and anything outside the game folder are not.
TEST_F(PathTest, AFileInPlaceOfAFolderOfThePath) {
    make_file(host("dir6"), "not a folder");
    make_file(host("data/maps"), "not a folder either");
    make_file(host("data/in.txt"), "in");
    make_file(root + "/outside.txt", "outside");
    const struct {
        const char* path;
        const char* named;
    } cases[] = {{"dir6\\settings.dat", "dir6"},
                 {"C:\\GAME\\Dir6\\settings.dat", "C:\\GAME\\Dir6"},
                 {"DATA\\MAPS\\a\\b.map", "DATA\\MAPS"},
                 {"data/maps/b.map", "data/maps"},
                 {"data\\in.txt\\x", "data\\in.txt"},
                 {"data\\missing.txt", ""},
                 {"missing\\x.dat", ""},
                 {"dir6", ""},
                 {"..\\outside.txt\\x", ""},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(file_in_place_of_folder(ctx, c.path), c.named) << c.path;
}

TEST_F(PathTest, DriveDStaysInTheGameFolderWithoutADisc) {
    EXPECT_EQ(guest_path_to_host(ctx, "D:\\SETUP\\X"), host("SETUP/X"));
    ctx.host->disc_label = "DISC";
    make_file(root + "/setup/x", "cd");
    EXPECT_EQ(guest_path_to_host(ctx, "D:\\SETUP\\X"), root + "/setup/x");
    make_file(host("setup/x"), "here");
    EXPECT_EQ(guest_path_to_host(ctx, "D:\\SETUP\\X"), host("setup/x"));
}

TEST_F(PathTest, ClimbingAboveTheFolderIsRefused) {
    make_file(root + "/outside.txt", "secret");
    make_file(host("data/in.txt"), "in");
    for (const char* p : {"..\\outside.txt", "C:\\GAME\\..\\outside.txt", "data\\..\\..\\outside.txt",
                          "C:\\GAMES\\..\\..\\outside.txt", "d:\\..\\outside.txt"}) {
        EXPECT_EQ(map_guest_path(ctx, p).refusal, ERROR_PATH_NOT_FOUND) << p;
        ctx.host->last_error = 0;
        EXPECT_EQ(k32("GetFileAttributesA", {text(p)}), 0xFFFFFFFFu) << p;
        EXPECT_EQ(last_error(), ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(k32("DeleteFileA", {text(p)}), 0u);
        EXPECT_EQ(k32("CopyFileA", {text("data\\in.txt"), text(p), 0}), 0u);
        EXPECT_EQ(k32("MoveFileA", {text(p), text("stolen.txt")}), 0u);
    }
    EXPECT_EQ(contents_of(root + "/outside.txt"), "secret");
    EXPECT_FALSE(exists(host("stolen.txt")));
    EXPECT_TRUE(map_guest_path(ctx, "data\\..\\in.txt").ok());
    EXPECT_EQ(k32("GetFileAttributesA", {text("data\\..\\data\\in.txt")}), 32u);
}

TEST_F(PathTest, SymbolicLinksLeadingOutAreRefused) {
    std::filesystem::create_directory(root + "/private");
    make_file(root + "/private/key", "k");
    ASSERT_EQ(symlink((root + "/private").c_str(), host("link").c_str()), 0);
    ASSERT_EQ(symlink((root + "/created").c_str(), host("dangling").c_str()), 0);
    ASSERT_EQ(symlink(host("data").c_str(), host("inner").c_str()), 0);
    make_file(host("data/a.txt"), "a");
    EXPECT_EQ(map_guest_path(ctx, "link\\key").refusal, ERROR_ACCESS_DENIED);
    EXPECT_EQ(k32("GetFileAttributesA", {text("LINK\\KEY")}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(k32("DeleteFileA", {text("link\\key")}), 0u);
    EXPECT_EQ(k32("CopyFileA", {text("data\\a.txt"), text("dangling"), 0}), 0u);
    EXPECT_EQ(k32("CreateDirectoryA", {text("link\\new"), 0}), 0u);
    EXPECT_EQ(k32("CreateFileA", {text("dangling"), 0x40000000u, 0, 0, 2, 0, 0}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(exists(root + "/private/key"));
    EXPECT_FALSE(exists(root + "/created"));
    EXPECT_FALSE(exists(root + "/private/new"));
    // A link that stays inside the folder is followed.
    EXPECT_EQ(k32("GetFileAttributesA", {text("inner\\a.txt")}), 32u);
}

// A link for which a path is refused is named as the path writes it, with what it is: one to nothing (its file gone,
// or a loop of links) or one out of the game folder, the path's own last part or a folder on its way. A link that
// stays inside, a missing file, a file in place of a folder and a climb above the folder are no such link.
TEST_F(PathTest, TheLinkForWhichAPathIsRefused) {
    make_file(root + "/outside/key", "k");
    make_file(host("data/in.txt"), "in");
    make_file(host("dir6"), "not a folder");
    ASSERT_EQ(symlink((root + "/outside").c_str(), host("out").c_str()), 0);
    ASSERT_EQ(symlink((root + "/outside/key").c_str(), host("data/key").c_str()), 0);
    ASSERT_EQ(symlink(host("data/gone.txt").c_str(), host("data/gone").c_str()), 0);
    ASSERT_EQ(symlink(host("data/b").c_str(), host("data/a").c_str()), 0);
    ASSERT_EQ(symlink(host("data/a").c_str(), host("data/b").c_str()), 0);
    ASSERT_EQ(symlink(host("data").c_str(), host("inner").c_str()), 0);
    const struct {
        const char* path;
        const char* name;
        const char* what;
    } cases[] = {{"DATA\\KEY", "DATA\\KEY", "a link out of the game folder"},
                 {"C:\\GAME\\Out\\key", "C:\\GAME\\Out", "a link out of the game folder"},
                 {"out/key/x", "out", "a link out of the game folder"},
                 {"data\\gone", "data\\gone", "a link to nothing"},
                 {"data\\a", "data\\a", "a link to nothing"},
                 {"inner\\in.txt", "", ""},
                 {"inner\\gone", "inner\\gone", "a link to nothing"},
                 {"data\\missing.txt", "", ""},
                 {"dir6\\settings.dat", "", ""},
                 {"..\\outside\\key", "", ""},
                 {"", "", ""}};
    for (const auto& c : cases) {
        const RefusedLink link = refused_link(ctx, c.path);
        EXPECT_EQ(link.name, c.name) << c.path;
        EXPECT_EQ(link.what, c.what) << c.path;
    }
}

// The copy onto the file itself (the same name, or another spelling of it) fails and leaves the file whole; a copy
// takes the source's permission bits.
TEST_F(PathTest, CopyOntoItselfFailsAndACopyKeepsThePermissions) {
    make_file(host("a.txt"), "one");
    EXPECT_EQ(k32("CopyFileA", {text("a.txt"), text("a.txt"), 0}), 0u);
    EXPECT_EQ(k32("CopyFileA", {text("a.txt"), text("A.TXT"), 0}), 0u);
    EXPECT_EQ(contents_of(host("a.txt")), "one");
    std::filesystem::permissions(host("a.txt"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_EQ(k32("CopyFileA", {text("a.txt"), text("b.txt"), 0}), 1u);
    EXPECT_EQ(contents_of(host("b.txt")), "one");
    EXPECT_EQ(std::filesystem::status(host("b.txt")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
}

TEST_F(PathTest, DeleteMoveCopyAndDirectories) {
    make_file(host("a.txt"), "one");
    make_file(host("b.txt"), "two");
    EXPECT_EQ(k32("CreateDirectoryA", {text("C:\\GAME\\SAVE"), 0}), 1u);
    EXPECT_EQ(k32("CreateDirectoryA", {text("SAVE"), 0}), 0u);
    EXPECT_EQ(k32("GetFileAttributesA", {text("save")}), 16u);
    EXPECT_EQ(k32("CopyFileA", {text("A.TXT"), text("save\\c.txt"), 1}), 1u);
    EXPECT_EQ(contents_of(host("SAVE/c.txt")), "one");
    // Windows refuses: the file at the target would be lost.
    EXPECT_EQ(k32("CopyFileA", {text("b.txt"), text("a.txt"), 1}), 0u);
    EXPECT_EQ(last_error(), ERROR_FILE_EXISTS);
    EXPECT_EQ(contents_of(host("a.txt")), "one");
    EXPECT_EQ(contents_of(host("b.txt")), "two");
    EXPECT_EQ(k32("CopyFileA", {text("b.txt"), text("a.txt"), 0}), 1u);
    EXPECT_EQ(contents_of(host("a.txt")), "two");
    EXPECT_EQ(k32("MoveFileA", {text("B.TXT"), text("save\\moved.txt")}), 1u);
    EXPECT_EQ(contents_of(host("SAVE/moved.txt")), "two");
    EXPECT_EQ(k32("RemoveDirectoryA", {text("save")}), 0u);
    EXPECT_EQ(k32("DeleteFileA", {text("SAVE\\MOVED.TXT")}), 1u);
    EXPECT_EQ(k32("DeleteFileA", {text("save\\c.txt")}), 1u);
    EXPECT_EQ(k32("DeleteFileA", {text("save\\c.txt")}), 0u);
    EXPECT_EQ(k32("RemoveDirectoryA", {text("save")}), 1u);
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("GetFileAttributesA", {text("missing")}), 0xFFFFFFFFu);
    EXPECT_EQ(last_error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PathTest, MoveReplacesTheTargetOrLeavesBothFiles) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        uint32_t answer;
        std::vector<std::pair<std::string, std::string>> after;  // host name, contents ("" = absent)
    } cases[] = {
        {"onto an existing file", "new.sav", "old.sav", 1, {{"new.sav", ""}, {"old.sav", "new"}}},
        {"onto a file spelt in other case", "new.sav", "OLD.SAV", 1, {{"new.sav", ""}, {"old.sav", "new"}}},
        {"from a missing file", "gone.sav", "old.sav", 0, {{"new.sav", "new"}, {"old.sav", "old"}}},
        {"onto a folder", "new.sav", "save", 0, {{"new.sav", "new"}, {"old.sav", "old"}, {"save/keep", "k"}}},
        {"onto itself", "NEW.SAV", "new.sav", 1, {{"new.sav", "new"}, {"old.sav", "old"}}},
        {"to a new name", "new.sav", "save\\x.sav", 1, {{"new.sav", ""}, {"save/x.sav", "new"}, {"old.sav", "old"}}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        make_file(host("new.sav"), "new");
        make_file(host("old.sav"), "old");
        make_file(host("save/keep"), "k");
        EXPECT_EQ(k32("MoveFileA", {text(c.from), text(c.to)}), c.answer) << c.name;
        for (const auto& [name, contents] : c.after) {
            if (contents.empty())
                EXPECT_FALSE(exists(host(name))) << c.name << ": " << name;
            else
                EXPECT_EQ(contents_of(host(name)), contents) << c.name << ": " << name;
        }
        EXPECT_FALSE(exists(host("OLD.SAV"))) << c.name;
    }
}

// The read-only attribute of a Windows file becomes a file without write permission: a move onto it is refused,
// and it keeps its contents and its mode, also for a user whom the permissions do not stop.
TEST_F(PathTest, MoveOntoAReadOnlyFileIsRefused) {
    make_file(host("new.sav"), "new");
    make_file(host("old.sav"), "old");
    std::filesystem::permissions(host("old.sav"), std::filesystem::perms(0444));
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("MoveFileA", {text("new.sav"), text("OLD.SAV")}), 0u);
    EXPECT_EQ(last_error(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(contents_of(host("old.sav")), "old");
    EXPECT_EQ(contents_of(host("new.sav")), "new");
    EXPECT_EQ(std::filesystem::status(host("old.sav")).permissions(), std::filesystem::perms(0444));
    std::filesystem::permissions(host("old.sav"), std::filesystem::perms(0644));
    EXPECT_EQ(k32("MoveFileA", {text("new.sav"), text("old.sav")}), 1u);
    EXPECT_EQ(contents_of(host("old.sav")), "new");
}

// Each service that changes the game folder makes the change inside a file call, as the reads and writes of a file
// are, so that the quit watch waits for it as the disk allows rather than taking a game inside it for stuck: a
// delete, a rename and the sync of the folder after it, a folder made or removed, the end of a file set and the
// close after it. Each file call, as it begins, finds the folder as it was just before its change; nothing of it
// is done outside one.
TEST_F(PathTest, EachChangeOfTheFolderIsMadeInsideAFileCall) {
    constexpr uint32_t kReadWrite = 0xC0000000u, kOpenExisting = 3;
    const std::string before = "empty/, new.sav 3, old.sav 5";
    struct Case {
        const char* name;
        std::function<bool()> steps;
        std::vector<std::string> seen;  // the folder as each file call began
        std::string after;
    } cases[] = {
        {"a delete", [&] { return k32("DeleteFileA", {text("old.sav")}) == 1; }, {before}, "empty/, new.sav 3"},
        {"a rename onto a file, then the folder's sync",
         [&] { return k32("MoveFileA", {text("new.sav"), text("old.sav")}) == 1; },
         {before, "empty/, old.sav 3"}, "empty/, old.sav 3"},
        {"a folder made", [&] { return k32("CreateDirectoryA", {text("saves"), 0}) == 1; }, {before},
         "empty/, new.sav 3, old.sav 5, saves/"},
        {"a folder removed", [&] { return k32("RemoveDirectoryA", {text("empty")}) == 1; }, {before},
         "new.sav 3, old.sav 5"},
        {"the end of a file set, then its close",
         [&] {
             const uint32_t file = k32("CreateFileA", {text("old.sav"), kReadWrite, 0, 0, kOpenExisting, 0x80, 0});
             return file != kInvalidHandle && k32("SetFilePointer", {file, 2, 0, 0}) == 2 &&
                    k32("SetEndOfFile", {file}) == 1 && k32("CloseHandle", {file}) == 1;
         },
         {before, "empty/, new.sav 3, old.sav 2"}, "empty/, new.sav 3, old.sav 2"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        make_file(host("new.sav"), "new");
        make_file(host("old.sav"), "older");
        std::filesystem::create_directory(host("empty"));
        FileCallsSeen calls(folder);
        EXPECT_TRUE(c.steps()) << c.name;
        EXPECT_FALSE(inside_regular_file_call()) << c.name;
        EXPECT_EQ(calls.seen(), c.seen) << c.name;
        EXPECT_EQ(calls.now(), c.after) << c.name;
    }
}

TEST_F(PathTest, FullPathAndCurrentDirectory) {
    uint32_t buf = room(64), part = room(4);
    fill_guest(ctx, buf, 0xAA, 64);
    EXPECT_EQ(k32("GetFullPathNameA", {text("map.dat"), 10, buf, part}), 15u);
    EXPECT_EQ(read8(ctx, buf), 0xAA);
    EXPECT_EQ(read32(ctx, part), buf + 8);
    EXPECT_EQ(k32("GetFullPathNameA", {text("map.dat"), 16, buf, part}), 15u);
    EXPECT_EQ(get_cstr(buf), "C:\\GAME\\map.dat");
    EXPECT_EQ(read32(ctx, part), buf + 8);
    EXPECT_EQ(k32("GetFullPathNameA", {text("D:x"), 16, buf, 0}), 3u);
    EXPECT_EQ(get_cstr(buf), "D:x");
    EXPECT_EQ(k32("GetFullPathNameA", {text("D:x"), 16, buf, part}), 3u);
    EXPECT_EQ(read32(ctx, part), buf);
    fill_guest(ctx, buf, 0xAA, 64);
    EXPECT_EQ(k32("GetCurrentDirectoryA", {260, buf}), 7u);
    EXPECT_EQ(get_bytes(buf, 9), (std::vector<uint8_t>{'C', ':', '\\', 'G', 'A', 'M', 'E', 0, 0xAA}));
    fill_guest(ctx, buf, 0xAA, 64);
    EXPECT_EQ(k32("GetCurrentDirectoryA", {4, buf}), 8u);
    EXPECT_EQ(read8(ctx, buf), 0xAA);
    // A buffer at the very top of the space is never written past it.
    EXPECT_EQ(k32("GetFullPathNameA", {text("map.dat"), 0xFFFFFFFFu, 0xFFFFFFF8u, 0}), 15u);
}

TEST_F(PathTest, Drives) {
    EXPECT_EQ(k32("GetLogicalDrives", {}), 4u);
    EXPECT_EQ(k32("GetDriveTypeA", {text("c:\\")}), 3u);
    EXPECT_EQ(k32("GetDriveTypeA", {text("d:\\")}), 1u);
    EXPECT_EQ(k32("GetDriveTypeA", {text("")}), 1u);
    uint32_t name = room(32), fsname = room(32), serial = room(4), maxc = room(4), flags = room(4);
    fill_guest(ctx, name, 0xAA, 32);
    put32(flags, 7);
    EXPECT_EQ(k32("GetVolumeInformationA", {text("C:\\"), name, 32, serial, maxc, flags, fsname, 32}), 1u);
    EXPECT_EQ(get_cstr(name), "");
    EXPECT_EQ(get_cstr(fsname), "FAT");
    EXPECT_EQ(read32(ctx, serial), 0x12345678u);
    EXPECT_EQ(read32(ctx, maxc), 255u);
    EXPECT_EQ(read32(ctx, flags), 0u);
    EXPECT_EQ(k32("GetVolumeInformationA", {text("E:\\"), name, 32, serial, maxc, flags, fsname, 32}), 0u);
    EXPECT_EQ(k32("GetVolumeInformationA", {text("D:\\"), name, 32, 0, 0, 0, 0, 0}), 0u);
    ctx.host->disc_label = "SPOREWAKE";
    EXPECT_EQ(k32("GetLogicalDrives", {}), 12u);
    EXPECT_EQ(k32("GetDriveTypeA", {text("D:\\")}), 5u);
    EXPECT_EQ(k32("GetVolumeInformationA", {text("d:\\"), name, 32, 0, 0, 0, fsname, 4}), 1u);
    EXPECT_EQ(get_cstr(name), "SPOREWAKE");
    EXPECT_EQ(get_cstr(fsname), "FAT");  // "CDFS" does not fit in 4 bytes with its 0
    EXPECT_EQ(k32("GetVolumeInformationA", {text("d:\\"), name, 32, 0, 0, 0, fsname, 5}), 1u);
    EXPECT_EQ(get_cstr(fsname), "CDFS");
    uint32_t figures = room(16);
    EXPECT_EQ(k32("GetDiskFreeSpaceA", {text("C:\\"), figures, figures + 4, 0, figures + 12}), 1u);
    EXPECT_EQ(read32(ctx, figures), 8u);
    EXPECT_EQ(read32(ctx, figures + 4), 512u);
    EXPECT_EQ(read32(ctx, figures + 12), 0x80000u);
}

}  // namespace
}  // namespace recomp::test
