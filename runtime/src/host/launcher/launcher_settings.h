// The launcher's settings file: key=value lines remembering the user's last choices. settings.ini beside the
// program when it is the launcher's own (or does not exist yet), else launcher.ini in SDL's preference folder.
// Read when the launcher opens and written when the game is started from it; a run without the launcher never
// touches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loader/game_description.h"
#include "loader/startup.h"

namespace recomp {

inline constexpr std::string_view kSettingsMarker = "; Launcher settings for this recompiled game";

// settings.ini in the program folder when the launcher may use it: the file begins with the marker line, or
// nothing of that name exists. A file that exists but cannot be read is reported on standard error.
std::optional<std::string> read_portable_settings();
std::optional<std::string> portable_settings_in(const std::optional<std::string>& folder);

// launcher.ini in SDL's preference folder for the organisation and the game's title; none without SDL3 or a
// preference folder.
std::optional<std::string> pref_settings_path(const std::string& title);

// The canonical absolute path when the path resolves, else the text unchanged.
std::string absolute_folder_text(const std::string& folder);

// Applies the settings text to the choices; what the arguments set is kept (see the precedence rules).
void apply_launcher_settings(const GameDescription& description, const std::vector<std::string>& args,
                             std::string_view text, LaunchChoices& choices);
// The text written for the choices, the marker line first.
std::string launcher_settings_text(const GameDescription& description, const LaunchChoices& choices);

// Reads the settings file (portable first, then the preference folder) into the choices.
void load_launcher_settings(const GameDescription& description, const std::vector<std::string>& args,
                            LaunchChoices& choices);
// Writes the settings file: the portable one when it may be used and the write succeeds, else the preference
// folder's.
void save_launcher_settings(const GameDescription& description, const LaunchChoices& choices);

// Writes text to a temporary file in the same folder and renames it over path, so the old file stays whole
// until the new one is complete. False (and no temporary file left) when any step fails.
using RenameFn = int (*)(const char* from, const char* to);
bool replace_file_contents(const std::string& path, std::string_view text, RenameFn rename_fn = nullptr);

// The most of a settings file that is read: the launcher writes a dozen short lines, and a file of a mebibyte would
// hold thousands of times as many.
inline constexpr uint64_t kLargestSettingsFile = uint64_t(1) << 20;

// The whole file as text: none when it cannot be read (a name that is no regular file, one of more than
// kLargestSettingsFile bytes) or is not valid UTF-8.
std::optional<std::string> read_settings_file(const std::string& path);

}  // namespace recomp
