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
// The one-line form of a verify_game_files message, from the first of its lines of these kinds:
// - "Missing..." or "From a different..." with one or two names after ": " (or none): the line as it stands; with
//   more names, "Game files are missing" or "Game files are from a different version". The window shows a text of
//   37 characters or more as "..." and its last 33, which keeps the names ("...a different version: Wendlock.dll").
// - "This folder can't be read: " and the system's reason: the line as it stands, cut the same way by the window.
// - "Can't be read (reason): A, B", this program's own line for files that are there but cannot be read: taken as
//   it stands, the window's cut would show the names with the end of the reason but never "Can't be read"
//   ("...(Permission denied): Wendlock.dll"), so here what is wrong comes first: "Can't be read: " and the first
//   name, the reason in parentheses only where the whole fits the row's room, and "..." where anything is left
//   out ("Can't be read: Wendlock.dll...", "Can't be read: B (Is a device)"); the window shows it uncut.
// A message with none of these lines gives "Game files not found".
std::string shorten_files_failure(const std::string& message);

// Files below the folder whose names differ only in letter case (one file on the game's own system); each
// such folder is named on standard error. Symbolic links found below the folder are not followed (the folder
// itself may be one); a path that is no folder gives none.
std::optional<LauncherWarning> game_files_warnings(const std::string& folder);

// The description's start-up checks first, then the case warning for the chosen folder.
std::optional<LauncherWarning> launcher_warning(const GameDescription& description, const LaunchChoices& choices);

}  // namespace recomp
