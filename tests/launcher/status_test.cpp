// The game-file status line, the case warning and the English-text check.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/launcher/english_check.h"
#include "host/launcher/launcher_run.h"
#include "host/launcher/launcher_status.h"
#include "host/launcher/launcher_window.h"
#include "host/mod/guest_string.h"
#include "launcher/launcher_fixture.h"
#include "loader/bounded_child.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::write_file;

// A failure message of the game-file check as it comes: the title line, the folder, the given lines each after an
// empty line, then what the game needs and the advice.
std::string failure_message(const std::vector<std::string>& lines) {
    std::string message = "Testgame can't start, because of the files in this folder:\n/games/test\n";
    for (const std::string& line : lines) message += "\n" + line + "\n";
    return message + "\nTestgame needs the test release.\n\nPut this program in the game's folder, or put the game's "
                     "files in a folder named game beside it, or start it with the folder as its argument.";
}

// The files row's status line: a text of 37 characters or more is shown as "..." and its last 33 characters.
std::string shown_in_row(const std::string& text) {
    const std::u32string chars = utf8_decode(text);
    if (chars.size() < 37) return text;
    return "..." + utf8_encode(chars.substr(chars.size() - 33));
}

// The status of missing files and files of another version: the first "Missing" or "From a different" line of the
// message, as it stands with one or two names (or none), else "Game files are missing" or "Game files are from a
// different version"; the line of a folder that cannot be read as it stands; "Game files not found" without any of
// these. The row shows the text cut at its start where it is long, so that the names stay in sight.
TEST(FilesStatus, MissingAndOtherVersionFilesAsTheRowShowsThem) {
    struct Case {
        const char* situation;
        std::vector<std::string> lines;
        std::string status;
    };
    const Case cases[] = {
        {"one missing", {"Missing: Wendlock.dll"}, "Missing: Wendlock.dll"},
        {"two missing", {"Missing: Wendlock.dll, Pyrvane.dll"}, "Missing: Wendlock.dll, Pyrvane.dll"},
        {"three missing", {"Missing: Sporewake.exe, Wendlock.dll, Pyrvane.dll"}, "Game files are missing"},
        {"one from a different version", {"From a different version: Wendlock.dll"},
         "From a different version: Wendlock.dll"},
        {"one of a short name from a different version", {"From a different version: B"},
         "From a different version: B"},
        {"two from a different version", {"From a different version: Wendlock.dll, Pyrvane.dll"},
         "From a different version: Wendlock.dll, Pyrvane.dll"},
        {"three from a different version", {"From a different version: Sporewake.exe, Wendlock.dll, Pyrvane.dll"},
         "Game files are from a different version"},
        {"one missing, three from a different version",
         {"Missing: Sporewake.exe", "From a different version: Wendlock.dll, Pyrvane.dll, Holmrik.dll"},
         "Missing: Sporewake.exe"},
        {"three missing, one from a different version",
         {"Missing: Sporewake.exe, Wendlock.dll, Pyrvane.dll", "From a different version: Holmrik.dll"},
         "Game files are missing"},
        {"one missing, files without digests after it",
         {"Missing: Oskval.dll", "Can't be checked, because this program was built without their digests: A.dll"},
         "Missing: Oskval.dll"},
        {"one missing of a long name", {"Missing: Sporewake_Campaign_Editor.exe"},
         "Missing: Sporewake_Campaign_Editor.exe"},
        {"two missing of long names", {"Missing: Sporewake_Campaign_Editor.exe, Wendlock_Tools.dll"},
         "Missing: Sporewake_Campaign_Editor.exe, Wendlock_Tools.dll"},
        {"two from a different version, a long name last",
         {"From a different version: Pyrvane.dll, Sporewake_Campaign_Editor.exe"},
         "From a different version: Pyrvane.dll, Sporewake_Campaign_Editor.exe"},
        {"a line of what is missing without names", {"Missing everything"}, "Missing everything"},
        {"the folder that cannot be read: no permission", {"This folder can't be read: Permission denied"},
         "This folder can't be read: Permission denied"},
        {"the folder that cannot be read: a file", {"This folder can't be read: Not a directory"},
         "This folder can't be read: Not a directory"},
        {"the folder that cannot be read: short reason", {"This folder can't be read: I/O"},
         "This folder can't be read: I/O"},
        {"files without digests only",
         {"Can't be checked, because this program was built without their digests: A.dll"}, "Game files not found"},
        {"no lines of files", {}, "Game files not found"},
    };
    bool some_cut = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const std::string status = shorten_files_failure(failure_message(c.lines));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(files_status_line(status), shown_in_row(c.status));
        some_cut |= shown_in_row(c.status) != c.status;
    }
    EXPECT_TRUE(some_cut) << "the table has no status long enough for the row to cut";
    EXPECT_EQ(shorten_files_failure(""), "Game files not found");
}

// Files that are there but cannot be read ("Can't be read (reason): names", a line of this program's own): the
// window's cut of a long text would keep the names and the end of the reason, never "Can't be read", so the status
// says what is wrong first and names the first file, with the reason in parentheses only where the whole fits the
// row's 36 characters, and "..." at the end where anything is left out (the reason, more names, the end of a long
// name); the row shows it as it is.
TEST(FilesStatus, FilesThatCannotBeReadNameTheFirstInTheRowsRoom) {
    struct Case {
        std::vector<std::string> lines;
        const char* status;
    };
    const Case cases[] = {
        {{"Can't be read (Is a device): B"}, "Can't be read: B (Is a device)"},
        {{"Can't be read (Is a device): Lib.dll"}, "Can't be read: Lib.dll (Is a device)"},  // 36: it fits
        {{"Can't be read (Permission denied): Wendlock.dll"}, "Can't be read: Wendlock.dll..."},
        {{"Can't be read (Is a named pipe): B.dll"}, "Can't be read: B.dll..."},  // 38 with the reason
        {{"Can't be read (Too many levels of symbolic links): Wendlock.dll"}, "Can't be read: Wendlock.dll..."},
        {{"Can't be read (Is a directory): A, B"}, "Can't be read: A (Is a directory)..."},
        {{"Can't be read (Is a socket): A, B, C"}, "Can't be read: A (Is a socket)..."},
        {{"Can't be read (Permission denied): Sporewake.exe, Wendlock.dll, Pyrvane.dll"},
         "Can't be read: Sporewake.exe..."},
        {{"Can't be read (Is a device): Sporewake_Campaign_Editor.exe"}, "Can't be read: Sporewake_Campaign..."},
        {{"Can't be read (Is a directory): A, B", "Can't be read (Is a device): C", "From a different version: D"},
         "Can't be read: A (Is a directory)..."},
        {{"Can't be read (Permission denied): Wendlock.dll", "From a different version: Pyrvane.dll"},
         "Can't be read: Wendlock.dll..."},
        // A line of missing files before it is the status, by the rule of those lines.
        {{"Missing: Sporewake.exe", "Can't be read (Permission denied): Wendlock.dll, Pyrvane.dll, Holmrik.dll"},
         "Missing: Sporewake.exe"},
    };
    for (const Case& c : cases) {
        const std::string message = failure_message(c.lines);
        const std::string status = shorten_files_failure(message);
        EXPECT_EQ(status, c.status) << message;
        EXPECT_LE(utf8_decode(status).size(), kFilesRowRoom) << status;
        EXPECT_EQ(files_status_line(status), status);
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
    // A file chosen for the folder (not a disc image) cannot be listed, and the status says why.
    FilesStatus file = game_files_status(d, (dir.path() / "Lib.dll").string());
    EXPECT_EQ(file.text, "This folder can't be read: Not a directory");
    EXPECT_FALSE(file.ok);
}

// A module whose name is no regular file, or a file the user may not open (in a child process as the user that the
// file keeps out, where the test runs as root), gives a row that says it cannot be read and names the first such
// file, with why where the row has room, not that the files are from another version; the check ends at once for a
// named pipe.
TEST(FilesStatus, FilesThatCannotBeReadAreSaidSoInTheRow) {
    TempFolder dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    GameDescription d = test::launcher_description();
    d.modules.push_back({"Tools.dll", test::digest_of(test::module_bytes("Tools.dll")), "", 0x12000000});
    test::lay_out_game(dir.path(), d);
    fs::remove(dir.path() / "Lib.dll");
    ASSERT_EQ(::mkfifo((dir.path() / "Lib.dll").c_str(), 0644), 0);
    EXPECT_EQ(status_in_child(d, dir.str(), false), "Can't be read: Lib.dll...");  // "(Is a named pipe)": no room

    struct Case {
        const char* name;
        fs::path locked;  // given mode 0 (a file) or 0444 (the folder) while the status is taken
        fs::perms mode;
        std::string text;
    };
    const Case cases[] = {
        {"one file at mode 000", dir.path() / "Tools.dll", fs::perms::none,
         "Can't be read: Lib.dll..."},  // the first reason's line, the named pipe's
        {"the folder at mode 444", dir.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         "Can't be read: Game.exe..."},  // all three, "(Permission denied)" has no room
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

// A chosen image's name that is itself a named pipe is said to be one, as the start-up says it, at once: the row
// said the folder could not be read ("Not a directory"). The look runs in a child process that is ended as soon as
// it waits in an open.
TEST(FilesStatus, AnImageNameThatIsANamedPipeIsSaidToBeOne) {
    TempFolder dir;
    const std::string image = (dir.path() / "x.iso").string();
    ASSERT_EQ(::mkfifo(image.c_str(), 0644), 0);
    EXPECT_EQ(test::text_of_bounded_child([&] {
                  const FilesStatus status = game_files_status(test::launcher_description(), image);
                  return status.text + (status.ok ? " (ok)" : " (not ok)");
              }),
              image + " can't be opened: Is a named pipe (not ok)");
}

// A chosen image's name that is a link to nothing (its file removed) is said to be one, as the start-up says it: the
// row took it for a folder with all of the game's files missing.
TEST(FilesStatus, AnImageNameThatIsALinkToNothingIsSaidToBeOne) {
    TempFolder dir;
    const std::string image = (dir.path() / "x.iso").string();
    fs::create_symlink(dir.path() / "removed.iso", image);
    const FilesStatus status = game_files_status(test::launcher_description(), image);
    EXPECT_EQ(status.text + (status.ok ? " (ok)" : " (not ok)"),
              image + " can't be opened: Is a link to nothing (not ok)");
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
