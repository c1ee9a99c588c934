// Finding game files without regard to letter case, and checking that the game folder holds the expected
// release.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loader/game_description.h"

namespace recomp {

// The host path of the file or folder at path ("/" between components) under folder, each component matched
// without regard to ASCII letter case (the first match in directory-listing order), or none.
std::optional<std::string> find_game_file(const std::string& folder, const std::string& path);

// Reads the whole file into bytes; false (bytes empty, errno set) when it cannot be read.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes);

// Nothing when every module is present and unchanged, else the message for the user: the modules missing, changed
// or unchecked, or, for a folder that is there but cannot be listed, that it cannot be read and the system's reason.
std::optional<std::string> verify_game_files(const GameDescription& description, const std::string& folder);

}  // namespace recomp
