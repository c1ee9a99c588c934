// Finding game files without regard to letter case, and checking that the game folder holds the expected
// release.
#pragma once

#include <optional>
#include <string>

#include "loader/game_description.h"

namespace recomp {

// The host path of the file or folder at path ("/" between components) under folder, each component matched
// without regard to ASCII letter case (the first match in directory-listing order), or none.
std::optional<std::string> find_game_file(const std::string& folder, const std::string& path);

// Nothing when every module is present and unchanged, else the message for the user.
std::optional<std::string> verify_game_files(const GameDescription& description, const std::string& folder);

}  // namespace recomp
