// Where the program lives.
#pragma once

#include <optional>
#include <string>

namespace recomp {

// The folder of the running program's own file (from /proc/self/exe; where /proc is not mounted, from the path the
// program was started by, its links followed), or none.
std::optional<std::string> program_file_folder();

// The program's folder: the parent of APPIMAGE when that is set, else the folder of the program's own file.
std::optional<std::string> program_folder();

}  // namespace recomp
