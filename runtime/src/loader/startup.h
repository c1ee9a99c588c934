// The program's start-up on the main thread: the command line and the environment become the game folder and
// the user's choices; the folder is checked; the game thread (512 MiB of stack) runs the game.
//
// Seams for the parts that other service families provide: the disc-image preparation and the launcher
// window. Each family installs its function with the setter (for example from a static
// object's constructor); without one, the start-up goes on as described at each setter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "loader/game_description.h"

namespace recomp {

struct LaunchChoices {
    std::string folder;  // the game folder, or the path of a CD image
    std::vector<bool> add_ons;
    std::vector<uint64_t> option_values;
    size_t renderer = 0;
    size_t language = 0;
    uint32_t scale = 3;  // 1 to 6
    bool fullscreen = false;
    bool processor_drawing = false;
};

// The process's arguments without the program's path; answers the exit status. Installs the failure hook,
// reads the choices, runs the launcher when wanted, publishes the environment, prepares a disc image, verifies
// the game files and runs the game thread. A failure on the main thread is reported and answers 101.
int run_program(const GameDescription& description, const std::vector<std::string>& args);

// The steps of run_program, for tests.
bool launcher_wanted(const std::vector<std::string>& args);
uint32_t choose_scale(const std::vector<std::string>& args, const char* recomp_scale);
// The first of the default places (game in the current folder, game beside the program, the current folder, the
// program's folder) that holds the game's executable; none when none does.
std::optional<std::string> find_default_game_folder(const GameDescription& description,
                                                    const std::optional<std::string>& program_file_folder);
// The folder argument, else the default place found, else "game".
std::string choose_game_folder(const GameDescription& description, const std::vector<std::string>& args,
                               const std::optional<std::string>& program_file_folder);
LaunchChoices read_choices(const GameDescription& description, const std::vector<std::string>& args,
                           const std::optional<std::string>& program_file_folder);
// The lines the start-up prints on standard error for the "--renderer=" and "--language=" arguments whose value
// names no renderer or language (by name or switch, any letter case): each names the argument and the names that
// are taken. Such an argument chooses nothing.
std::vector<std::string> passed_over_choices(const GameDescription& description, const std::vector<std::string>& args);
void publish_choices(const LaunchChoices& choices);
std::string game_command_line(const GameDescription& description, const LaunchChoices& choices);
std::string disc_failure_message(const GameDescription& description, const std::string& folder,
                                 const std::string& failure);

// --- Disc images ---------------------------------------------------------------------------------------------
struct DiscPreparation {
    bool ok = false;
    std::string folder;   // on success: the game folder of the unpacked image
    std::string failure;  // otherwise: what went wrong
};
// None when the folder argument does not name a disc image; else unpacks it. Without a preparer no folder
// argument is taken for a disc image.
using DiscImagePreparer = std::optional<DiscPreparation> (*)(const GameDescription& description,
                                                             const std::string& folder);
void set_disc_image_preparer(DiscImagePreparer preparer);
DiscImagePreparer disc_image_preparer();

// --- Launcher ------------------------------------------------------------------------------------------------
// How the launcher ended, with the choices the game starts with: the user's complete choices on start; those
// read from the settings file when no window could be opened; nothing to start with when the user quit.
struct LauncherOutcome {
    enum Tag { start = 0, quit = 1, no_window = 2 } tag = start;
    LaunchChoices choices;
};

struct Launcher {
    // Serves the automation script's launcher picture; called before launcher_wanted.
    void (*prepare)(const GameDescription& description, const LaunchChoices& choices) = nullptr;
    // Runs the launcher window on the main thread. The arguments tell which choices the command line made (those
    // the settings file leaves alone).
    LauncherOutcome (*run)(const GameDescription& description, const LaunchChoices& choices,
                           const std::vector<std::string>& args) = nullptr;
};
// Without a launcher the game starts as with "--play".
void set_launcher(Launcher launcher);
Launcher launcher();

}  // namespace recomp
