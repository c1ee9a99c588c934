// What the launcher says about the chosen game files: the status line with its usable flag, the warning about
// names that differ only in letter case, and which warning is shown under the rows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "loader/game_description.h"
#include "loader/startup.h"

namespace recomp {

struct FilesStatus {
    std::string text;
    bool ok = false;  // "Start game" works only when set
};

// Two lines shown under the rows in the warning colour.
using LauncherWarning = StartupWarning;

// The characters the status line of the files row shows: its 288 pixels of 8-pixel characters.
inline constexpr size_t kFilesRowRoom = 36;

FilesStatus game_files_status(const GameDescription& description, const std::string& folder);
// The one-line form of a verify_game_files message, in the row's room: what is wrong with the first files the
// message names ("Missing", "Can't be read", "From a different version"), then their names, or for more than two
// files what is wrong with the game's files ("Game files are missing"), then why they cannot be read where the
// message says it; or the reason a folder cannot be read. A longer text keeps the words that fit, then "...". The
// row's own rule takes a line of one or two names as it stands, and the window shows a longer text as "..." and
// its last 33 characters, which hid what is wrong ("...(Permission denied): Wendlock.dll"): the words a player
// reads first are kept instead, and the window never has to cut a text of the game files.
std::string shorten_files_failure(const std::string& message);

// Files below the folder whose names differ only in letter case (one file on the game's own system); each
// such folder is named on standard error. Symbolic links found below the folder are not followed (the folder
// itself may be one); a path that is no folder gives none.
std::optional<LauncherWarning> game_files_warnings(const std::string& folder);

// The description's start-up checks first, then the case warning for the chosen folder.
std::optional<LauncherWarning> launcher_warning(const GameDescription& description, const LaunchChoices& choices);

}  // namespace recomp
