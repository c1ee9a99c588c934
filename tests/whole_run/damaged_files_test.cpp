// A game folder with damaged object data files, as a user's copy may be after a failed copy from the CD: the
// start-up check of data directory 12 meets a file that is missing and a file that holds an object of a class
// the game does not know. The object framework reports each through the tools library's reporter to the game's
// error handler, whose message box the system prints (and answers yes), and the game goes on to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/checked_files.h"
#include "whole_run/archive_bytes.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

// The first object data file of each kind that the start-up check reads.
fs::path data_file(const std::string& game, const std::string& name) {
    for (const char* folder : {"obj", "anm"}) {
        fs::path p = fs::path(game) / "dir12" / folder / name;
        if (fs::exists(p)) return p;
    }
    return {};
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(WholeRun, DamagedObjectDataFilesAreReportedAndTheGameGoesOnToTheMainMenu) {
    const fs::path missing = data_file(game_folder(), "f1"), unknown = data_file(game_folder(), "f2");
    ASSERT_FALSE(missing.empty());
    ASSERT_FALSE(unknown.empty());
    fs::remove(missing);
    std::vector<uint8_t> b;
    archive_bytes::u32(b, 1);
    archive_bytes::text(b, "ClassZZ");
    recomp::test::write_whole_file(unknown, b.data(), b.size());

    RunResult r = run(std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " quit");
    SCOPED_TRACE(r.output);
    // The check of each damaged file finds no object in it (line 5636 of the world's file checks for f1, 5686 for
    // f2), and the check of all files reports each one that failed (its entry's lines 5152 and 5153).
    expect_reports(r, {{"game error from 0x409390: %s %s %d %s |  | 0x1604 |", 1, "f1 yields no object (line 5636)"},
                       {"game error from 0x407e90:  | 0x1420 |", 1, "the check of f1 failed (line 5152)"},
                       {"game error from 0x409500: %s %s %d %s |  | 0x1636 |", 1, "f2 yields no object (line 5686)"},
                       {"game error from 0x407e90:  | 0x1421 |", 1, "the check of f2 failed (line 5153)"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("the script ended the run"), std::string::npos);
    EXPECT_EQ(r.crash_log, "");
    // One message box for each damaged file, captioned with the report's kind (the synthetic library's name of
    // code 0) and naming the file with the system's error number, or the class.
    EXPECT_EQ(count_of(r.output, "message box: "), 2u);
    const std::string path = "dir12\\" + missing.parent_path().filename().string() + "\\f1";
    EXPECT_NE(r.output.find("message box: Failure: cannot open " + path + ", errno 2"), std::string::npos);
    EXPECT_NE(r.output.find("message box: Failure: no class ClassZZ is known"), std::string::npos);
}

// A page script with a line the game does not know, as a hand-edited copy may have: the menu's script stops at
// that line with a report naming it and its line, and the main page opens with what the lines before it defined.
TEST_F(WholeRun, AMenuScriptLineOfAnUnknownCommandIsReportedAndThePageKeepsTheLinesBeforeIt) {
    const fs::path script = fs::path(game_folder()) / "dir5" / "menu.scr";
    std::ifstream in(script, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string after = "I36 5 0 15 0 240 280 3 0 ;\r\n";  // the main page's last button
    const size_t at = text.find(after);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + after.size(), "X99 1 2 ;\r\n");
    recomp::test::write_whole_file(script, text);

    RunResult r = run(std::string("move:20,20 frames:10") + expect_word(kMenuPage, 0) + " quit");
    SCOPED_TRACE(r.output);
    expect_road_ended(r);
    // The interpreter's report names the keyword and the line (the ninth of the file), and the page screen's
    // report the script file (its line 409).
    expect_reports(r, {{"game error from 0x43f6e0: %s %s %d %s | X99 | 0x9 |", 1, "the unknown keyword and its line"},
                       {"game error from 0x43c450: 0x0 | 0x199 |  |  | dir5\\menu.scr", 1,
                        "the page screen's run of the script file failed"}});
}

// The saves folder replaced by a file: the settings' set-up cannot open dir6\settings.dat and WinMain gives up
// with 0, before its message loop ran a frame (the game says why only to its empty debug report). The program
// tells the player so, naming the file and the folder that is not one, and ends with status 1, not the game's 0.
TEST_F(WholeRun, AGameThatCannotOpenItsSettingsAtStartSaysSoAndFails) {
    const fs::path saves = fs::path(game_folder()) / "dir6";
    fs::remove_all(saves);
    recomp::test::write_whole_file(saves, "not a folder");

    RunResult r = run("quit");
    SCOPED_TRACE(r.output);
    // The settings' write cannot open its file, the settings' set-up reports it, and so does WinMain before it
    // gives up (its line 985).
    expect_reports(r, {{"game error from 0x4602e0: 0xffffffff |", 1, "the settings file cannot be opened"},
                       {"game error from 0x460020: ", 1, "the settings' set-up failed"},
                       {"game error from 0x44a1ac: @4c5eac | 0x3d9 |", 1, "WinMain gives up (line 985)"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("the game exited with code 0\n"), std::string::npos);
    EXPECT_NE(r.output.find("Sporewake ended while starting, before its first frame.\nThe last file it could not "
                            "open: dir6\\settings.dat (" +
                            (saves / "settings.dat").string() + "), since dir6 is not a folder\n"),
              std::string::npos);
    EXPECT_EQ(r.output.find("the script ended the run"), std::string::npos) << "the message loop ran";
    EXPECT_EQ(r.crash_log, "");
}

}  // namespace
}  // namespace whole_run
