// The game-file status line, the case warning and the English-text check.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "host/launcher/english_check.h"
#include "host/launcher/launcher_run.h"
#include "host/launcher/launcher_status.h"
#include "host/mod/guest_string.h"
#include "launcher/launcher_fixture.h"
#include "loader/bounded_child.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::write_file;

// The row shows what is wrong first, then the names, then why they cannot be read, in its 36 characters: where the
// text is longer, the words that fit, then "...". The row's own rule takes a line of one or two names as it stands
// and the window keeps the last 33 characters of a longer one, which hid what is wrong: "Can't be read" never
// showed ("...(Permission denied): Wendlock.dll").
TEST(FilesStatus, ShortenedFailures) {
    struct Case {
        const char* message;
        const char* text;
    };
    const Case cases[] = {
        {"x can't start:\n/f\n\nMissing: A.exe, B.dll, C.dll\n", "Game files are missing"},
        {"x can't start:\n/f\n\nMissing: A.exe, B.dll\n", "Missing: A.exe, B.dll"},
        {"x\nMissing: A.exe\nFrom a different version: B, C, D\n", "Missing: A.exe"},
        {"x\nFrom a different version: B, C, D\n", "Game files are from a different..."},
        {"x\nFrom a different version: B\n", "From a different version: B"},
        {"x\nFrom a different version: Wendlock.dll, Pyrvane.dll\n", "From a different version..."},
        // Lines of no other kind name nothing.
        {"x\nMissing everything\n", "Game files not found"},
        {"x\nCan't be checked: A\n", "Game files not found"},
        {"", "Game files not found"},
        // A folder that cannot be read has no names: its reason stands (rather than "Game files not found").
        {"x can't start:\n/f\n\nThis folder can't be read: No such device\n",
         "This folder can't be read: No..."},
        {"x\nThis folder can't be read: Is a file\n", "This folder can't be read: Is a file"},
        // Files that are there but cannot be read: what is wrong, the names, then the system's error (or what they
        // are) as far as it fits.
        {"x can't start:\n/f\n\nCan't be read (Permission denied): Wendlock.dll\n",
         "Can't be read: Wendlock.dll..."},
        {"x\nCan't be read (Too many levels of symbolic links): Wendlock.dll\n", "Can't be read: Wendlock.dll (Too..."},
        {"x\nCan't be read (Is a named pipe): B.dll\n", "Can't be read: B.dll (Is a named..."},
        {"x\nCan't be read (Is a device): B\n", "Can't be read: B (Is a device)"},
        {"x\nCan't be read (Is a directory): A, B\nCan't be read (Is a device): C\nFrom a different version: D\n",
         "Can't be read: A, B (Is a directory)"},
        {"x can't start:\n/f\n\nCan't be read (Permission denied): A.exe, B.dll, C.dll\n",
         "Game files can't be read..."},
        {"x\nCan't be read (Is a socket): A, B, C\n", "Game files can't be read (Is a..."},
        {"x\nMissing: A.exe\nCan't be read (Permission denied): B, C, D\n", "Missing: A.exe"},
    };
    for (const Case& c : cases) {
        const std::string text = shorten_files_failure(c.message);
        EXPECT_EQ(text, c.text) << c.message;
        EXPECT_LE(utf8_decode(text).size(), kFilesRowRoom) << text;
    }
}

// The row's text for the folder, taken in a child process of bounded memory and guarded time, as the user that a
// locked file or folder keeps out when asked (this one, or nobody where the test runs as root); "(ok)" when the
// files are usable.
std::string status_in_child(const GameDescription& description, const std::string& folder, bool as_kept_out_user) {
    return test::text_of_bounded_child(
        [&] {
            const FilesStatus status = game_files_status(description, folder);
            return status.ok ? std::string("(ok)") : status.text;
        },
        as_kept_out_user);
}

TEST(FilesStatus, FolderStatus) {
    TempFolder dir;
    GameDescription d = test::launcher_description();
    EXPECT_EQ(game_files_status(d, dir.str()).text, "Missing: Game.exe, Lib.dll");
    EXPECT_FALSE(game_files_status(d, dir.str()).ok);
    test::lay_out_game(dir.path(), d);
    FilesStatus found = game_files_status(d, dir.str());
    EXPECT_EQ(found.text, "Found: Test release 1.0");
    EXPECT_TRUE(found.ok);
    d.modules[0].release_label.clear();
    EXPECT_EQ(game_files_status(d, dir.str()).text, "Game files found");
    write_file(dir.path() / "Lib.dll", "changed");
    EXPECT_EQ(game_files_status(d, dir.str()).text, "From a different version: Lib.dll");
    // A file chosen for the folder (not a disc image) cannot be listed, and the row says why, as far as it has room
    // ("Not a directory").
    FilesStatus file = game_files_status(d, (dir.path() / "Lib.dll").string());
    EXPECT_EQ(file.text, "This folder can't be read: Not a...");
    EXPECT_FALSE(file.ok);
}

// A module whose name is no regular file, or a file the user may not open (in a child process as the user that the
// file keeps out, where the test runs as root), gives a row that says it cannot be read, which file and why, as far
// as the row has room, not that the files are from another version; the check ends at once for a named pipe.
TEST(FilesStatus, FilesThatCannotBeReadAreSaidSoInTheRow) {
    TempFolder dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    GameDescription d = test::launcher_description();
    d.modules.push_back({"Tools.dll", test::digest_of(test::module_bytes("Tools.dll")), "", 0x12000000});
    test::lay_out_game(dir.path(), d);
    fs::remove(dir.path() / "Lib.dll");
    ASSERT_EQ(::mkfifo((dir.path() / "Lib.dll").c_str(), 0644), 0);
    EXPECT_EQ(status_in_child(d, dir.str(), false), "Can't be read: Lib.dll (Is a...");

    struct Case {
        const char* name;
        fs::path locked;  // given mode 0 (a file) or 0444 (the folder) while the status is taken
        fs::perms mode;
        std::string text;
    };
    const Case cases[] = {
        {"one file at mode 000", dir.path() / "Tools.dll", fs::perms::none,
         "Can't be read: Lib.dll (Is a..."},  // the first reason's line
        {"the folder at mode 444", dir.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         "Game files can't be read..."},  // "(Permission denied)" has no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::perms old = fs::status(c.locked).permissions();
        fs::permissions(c.locked, c.mode);
        const std::string text = status_in_child(d, dir.str(), true);
        fs::permissions(c.locked, old);
        EXPECT_EQ(text, c.text);
    }
    fs::remove(dir.path() / "Lib.dll");
    test::write_file(dir.path() / "Lib.dll", test::module_bytes("Lib.dll"));
    fs::permissions(dir.path() / "Tools.dll", fs::perms::none);
    EXPECT_EQ(status_in_child(d, dir.str(), true), "Can't be read: Tools.dll...");
    fs::permissions(dir.path() / "Tools.dll", fs::perms::owner_read);
}

TEST(FilesStatus, DamagedDiscImage) {
    TempFolder dir;
    write_file(dir.path() / "disc.iso", "not a disc");
    FilesStatus status = game_files_status(test::launcher_description(), (dir.path() / "disc.iso").string());
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.text.empty());
    EXPECT_EQ(game_files_warnings((dir.path() / "disc.iso").string()), std::nullopt);
}

// The launcher's first look at a chosen CloneCD control file whose image beside it is a named pipe: the image does
// not open, so the chosen path gives its folder, and the files row says it is no image this can read, at once. Both
// waited in the image's open until something wrote to the pipe. Each look runs in a child process that is ended as
// soon as it waits in an open.
TEST(FilesStatus, AnImageThatIsANamedPipeIsNoDiscImageAtOnce) {
    TempFolder dir;
    write_file(dir.path() / "x.ccd", "[CloneCD]\nVersion=3\n");
    ASSERT_EQ(::mkfifo((dir.path() / "x.img").c_str(), 0644), 0);
    const std::string sheet = (dir.path() / "x.ccd").string();
    EXPECT_EQ(test::text_of_bounded_child([&] { return folder_from_chosen_path(sheet); }), dir.str());
    EXPECT_EQ(test::text_of_bounded_child([&] {
                  const FilesStatus status = game_files_status(test::launcher_description(), sheet);
                  return status.text + (status.ok ? " (ok)" : " (not ok)");
              }),
              "Not a disc image this can read (not ok)");
}

TEST(CaseWarning, CountsNamesThatDifferOnlyInCase) {
    TempFolder dir;
    fs::create_directories(dir.path() / "Data");
    fs::create_directories(dir.path() / "DATA");
    testing::internal::CaptureStderr();
    auto one = game_files_warnings(dir.str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "launcher: " + dir.str() + " has names that differ only in case\n");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->problem, "Warning: 1 file is there twice");
    EXPECT_EQ(one->remedy, "Patch not copied over the old one?");

    write_file(dir.path() / "Data" / "a.txt", "");
    write_file(dir.path() / "Data" / "A.txt", "");
    write_file(dir.path() / "Data" / "A.TXT", "");
    testing::internal::CaptureStderr();
    auto three = game_files_warnings(dir.str());
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("launcher: " + (dir.path() / "Data").string() + " has names"), std::string::npos);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->problem, "Warning: 3 files are there twice");
    EXPECT_EQ(three->remedy, "Patch not copied over the old ones?");
}

TEST(CaseWarning, UnicodeLowerCaseAndNoLinksFollowed) {
    TempFolder dir;
    write_file(dir.path() / "inner" / "\xc3\x84rger", "");  // Ärger
    write_file(dir.path() / "inner" / "\xc3\xa4rger", "");  // ärger
    fs::create_directory_symlink(dir.path() / "inner", dir.path() / "link");
    testing::internal::CaptureStderr();
    auto warning = game_files_warnings(dir.str());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->problem, "Warning: 1 file is there twice");  // not counted again through the link
    EXPECT_EQ(game_files_warnings((dir.path() / "nothing").string()), std::nullopt);
}

// The chosen folder a link to the game's folder (as a user may keep it): the walk starts at the folder the link
// names, and a link found in the walk is still not followed.
TEST(CaseWarning, ChosenFolderThatIsALinkIsWalked) {
    TempFolder dir;
    write_file(dir.path() / "real" / "Game.exe", "");
    write_file(dir.path() / "real" / "GAME.EXE", "");
    write_file(dir.path() / "other" / "a.txt", "");
    write_file(dir.path() / "other" / "A.TXT", "");
    fs::create_directory_symlink(dir.path() / "other", dir.path() / "real" / "inner");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "chosen");
    const std::string chosen = (dir.path() / "chosen").string();
    testing::internal::CaptureStderr();
    auto warning = game_files_warnings(chosen);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "launcher: " + chosen + " has names that differ only in case\n");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->problem, "Warning: 1 file is there twice");  // the names of "other" not counted
}

TEST(CaseWarning, CleanFolderHasNone) {
    TempFolder dir;
    test::lay_out_game(dir.path(), test::launcher_description());
    EXPECT_EQ(game_files_warnings(dir.str()), std::nullopt);
}

std::string inverted(const std::string& text) {
    std::string out(1, static_cast<char>(0xFE));
    for (char c : text) out += static_cast<char>(~static_cast<uint8_t>(c));
    return out;
}

TEST(EnglishCheck, WarnsOnlyForGermanTextsInTheEnglishFolder) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* language;
        bool warns;
    };
    const std::string padding(395, 'x');
    const Case cases[] = {
        {"plain German text", "%:1 Deutsch\r\n", "English", true},
        {"any case of the language", "Deutsch", "eNGLISH", true},
        {"German chosen", "Deutsch", "German", false},
        {"English text", "%:1 English\r\n", "English", false},
        {"inverted, starting Deutsch", inverted("Deutsch und mehr"), "English", true},
        {"inverted English", inverted("English"), "English", false},
        {"after byte 400", std::string(400, ' ') + "Deutsch", "English", false},
        {"split by the limit", padding + "Deutsch", "English", false},
        {"ends at the limit", std::string(393, ' ') + "Deutsch", "English", true},
        {"inverted, last bytes within the limit", inverted(std::string(393, ' ') + "Deutsch"), "English", true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        write_file(dir.path() / "data" / "TXT" / "english" / "gui" / "TXTMOD_A.LCL", c.bytes);
        auto warning = check_english_texts(dir.str(), c.language);
        EXPECT_EQ(warning.has_value(), c.warns) << c.name;
        if (warning) {
            EXPECT_EQ(warning->problem, "English texts are German here");
            EXPECT_EQ(warning->remedy, "Copy Tallowmere's DATA/TXT/English");
        }
    }
}

TEST(EnglishCheck, MissingFilesGiveNoWarning) {
    TempFolder dir;
    EXPECT_EQ(check_english_texts(dir.str(), "English"), std::nullopt);
    EXPECT_EQ(check_english_texts((dir.path() / "none").string(), "English"), std::nullopt);
}

TEST(LauncherWarningChoice, ChecksComeFirst) {
    TempFolder dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "A");
    write_file(dir.path() / "DATA" / "TXT" / "English" / "GUI" / "Txtmod_a.lcl", "Deutsch");
    GameDescription d = test::launcher_description();
    LaunchChoices c = test::default_choices(d);
    c.folder = dir.str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(launcher_warning(d, c)->problem, "Warning: 1 file is there twice");
    d.checks = {check_english_texts};
    EXPECT_EQ(launcher_warning(d, c)->problem, "English texts are German here");
    c.language = 1;
    EXPECT_EQ(launcher_warning(d, c)->problem, "Warning: 1 file is there twice");
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace recomp
