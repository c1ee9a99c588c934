// The start mission: a mission named on the command line ("--mission=NAME", also with one dash or none, or
// "mission=NAME" among the words of RECOMP_COMMAND) that every lookup of a mission's file name gives.
#pragma once

#include <optional>

#include "cpu/context.h"
#include <string>
#include <string_view>
#include <vector>

namespace recomp::mods {

// The mission named by the last matching candidate: the arguments (without the program's name), then the
// words of the command text. A name that is empty, longer than 12 bytes or holds anything but letters, digits
// and "_" is ignored with a line on standard error.
std::optional<std::string> find_mission_argument(const std::vector<std::string>& arguments, std::string_view command);

// The start mission of this process, worked out from its arguments and RECOMP_COMMAND at the first call.
const std::optional<std::string>& mission_argument();

// The body of the mission-name lookup's replacement: the game's lookup runs with the context as received, then
// a start mission, when there is one, takes the place of the name it wrote.
void start_mission_lookup(CpuContext& ctx, GuestFn game_lookup, const std::optional<std::string>& mission);

}  // namespace recomp::mods
