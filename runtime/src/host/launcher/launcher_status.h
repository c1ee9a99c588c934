// What the launcher says about the chosen game files: the status line with its usable flag, the warning about
// names that differ only in letter case, and which warning is shown under the rows.
#pragma once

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

FilesStatus game_files_status(const GameDescription& description, const std::string& folder);
// The one-line form of a verify_game_files message.
std::string shorten_files_failure(const std::string& message);

// Files below the folder whose names differ only in letter case (one file on the game's own system); each
// such folder is named on standard error. Symbolic links found below the folder are not followed (the folder
// itself may be one); a path that is no folder gives none.
std::optional<LauncherWarning> game_files_warnings(const std::string& folder);

// The description's start-up checks first, then the case warning for the chosen folder.
std::optional<LauncherWarning> launcher_warning(const GameDescription& description, const LaunchChoices& choices);

}  // namespace recomp
