// The kernel's record of the game's opens that failed, for the report of a game that ends before its first frame:
// the file that made it give up is most often the last one it could not open.
#pragma once

#include <string>

#include "host/mod/host_state.h"

namespace recomp {

// The guest path of the last CreateFileA, CreateFileW or OpenFile that answered no file; empty when none has.
const std::string& last_failed_open(HostState& host);

}  // namespace recomp
