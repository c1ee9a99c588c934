// The launcher's first look when a new user starts the program without arguments: the synthetic game laid out in
// each of the places the program searches (game in the current folder, game beside the program, the current
// folder, the program's folder), and a folder the launcher's settings remember or a folder argument, which come
// first. The program is the runner linked into a folder of the case, started in another; it prints the folder and
// the status the launcher starts with and saves the launcher's picture (with a window).
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/checked_files.h"
#include "whole_run/whole_run.h"

namespace whole_run {
namespace {

namespace fs = std::filesystem;

class LauncherFirstLook : public WholeRun {
protected:
    struct Look {
        std::string output;
        std::optional<Picture> picture;
    };

    // A case's folders: `here` to start in and `bin` holding the program.
    fs::path here(const std::string& name) const { return fs::path(root_) / name / "here"; }
    fs::path bin(const std::string& name) const { return fs::path(root_) / name / "bin"; }

    void lay_game(const fs::path& folder) const {
        fs::create_directories(folder);
        fs::copy(game_folder(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Starts the program of case `name` in its `here` folder with the arguments, without a script, a headless
    // setting or a settings file of the user's own.
    Look look(const std::string& name, const std::string& arguments = "") const {
        fs::create_directories(here(name));
        fs::create_directories(bin(name));
        const fs::path program = bin(name) / "whole_run_game";
        if (!fs::exists(program)) {
            std::error_code error;
            fs::create_hard_link(whole_run_program(), program, error);
            if (error) fs::copy_file(whole_run_program(), program);
        }
        const fs::path out = fs::path(root_) / name / "out", home = fs::path(root_) / name / "home";
        fs::remove_all(out);
        fs::create_directories(out);
        fs::create_directories(home);
        const std::string command = "cd '" + here(name).string() +
                                    "' && env -u RECOMP_SCRIPT -u RECOMP_HEADLESS -u APPIMAGE WHOLE_RUN_FIRST_LOOK=1 "
                                    "SDL_AUDIO_DRIVER=dummy HOME='" + home.string() + "' XDG_DATA_HOME='" +
                                    home.string() + "' RECOMP_OUT='" + out.string() + "' timeout 180 '" +
                                    program.string() + "' '" + game_folder() + "' " + arguments + " 2>&1";
        Look result;
        const std::optional<int> status = run_command(command, result.output);
        if (!status) return result;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << result.output;
        result.picture = read_png((out / "first_look.png").string());
        return result;
    }

    static std::string first_look_line(const std::string& output) {
        const size_t at = output.find("first look: ");
        if (at == std::string::npos) return "";
        return output.substr(at, output.find('\n', at) - at);
    }
};

TEST_F(LauncherFirstLook, StartsWithTheFolderTheDefaultSearchFindsAndShowsItFound) {
    struct Case {
        const char* name;
        std::vector<std::string> games;  // the places of the game below the case's folder
        const char* place;               // the place the launcher starts with
        bool beside_program;             // the folder is shown as the program's folder, else as searched ("game", ".")
        const char* shown;               // below the program's folder or as searched
    };
    const Case cases[] = {
        {"game_here", {"here/game"}, "here/game", false, "game"},
        {"game_beside_program", {"bin/game"}, "bin/game", true, "/game"},
        {"here", {"here"}, "here", false, "."},
        {"program_folder", {"bin"}, "bin", true, ""},
        {"game_here_before_beside_program", {"here/game", "bin/game"}, "here/game", false, "game"},
        {"game_beside_program_before_here", {"bin/game", "here"}, "bin/game", true, "/game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(root_) / c.name;
        for (const std::string& place : c.games) lay_game(folder / place);
        fs::create_directories(bin(c.name));
        const std::string shown = c.beside_program ? fs::canonical(bin(c.name)).string() + c.shown : c.shown;
        const Look first = look(c.name);
        const std::string line = first_look_line(first.output);
        ASSERT_TRUE(line.starts_with("first look: folder '" + shown + "', Found: ")) << first.output;

        // The picture is the one the launcher shows when given that folder as the argument.
        const std::string absolute = fs::canonical(folder / c.place).string();
        const Look given = look(c.name, "'" + absolute + "'");
        EXPECT_EQ(first_look_line(given.output),
                  "first look: folder '" + absolute + "', " + line.substr(line.find("Found: ")));
        if (!first.picture) continue;  // no window for the picture
        ASSERT_TRUE(given.picture);
        EXPECT_EQ(first.picture->width, given.picture->width);
        EXPECT_TRUE(first.picture->rgb == given.picture->rgb);
    }
}

// A folder the settings remember comes before the default search, and a folder argument before both; with the
// game nowhere, the launcher starts with no folder and shows the files missing.
TEST_F(LauncherFirstLook, RememberedFolderAndArgumentComeFirstAndNoGameGivesNoFolder) {
    lay_game(here("remembered") / "game");
    const fs::path kept = fs::path(root_) / "remembered" / "kept", given = fs::path(root_) / "remembered" / "given";
    lay_game(kept);
    lay_game(given);
    fs::create_directories(bin("remembered"));
    recomp::test::write_whole_file(bin("remembered") / "settings.ini",
                                   "; Launcher settings for this recompiled game\nfolder=" + fs::canonical(kept).string() +
                                       "\n");
    EXPECT_TRUE(first_look_line(look("remembered").output)
                    .starts_with("first look: folder '" + fs::canonical(kept).string() + "', Found: "));
    EXPECT_TRUE(first_look_line(look("remembered", "'" + given.string() + "'").output)
                    .starts_with("first look: folder '" + given.string() + "', Found: "));

    const Look nowhere = look("nowhere");
    const std::string line = first_look_line(nowhere.output);
    EXPECT_TRUE(line.starts_with("first look: folder '', ")) << nowhere.output;
    EXPECT_EQ(line.find("Found"), std::string::npos) << line;
    lay_game(here("nowhere") / "game");
    const Look found = look("nowhere");
    if (nowhere.picture && found.picture) {
        EXPECT_FALSE(nowhere.picture->rgb == found.picture->rgb);
    }
}

}  // namespace
}  // namespace whole_run
