// What the system tells the player, for the game adaptations and the game's own code alike.
#pragma once

#include <string_view>

#include "host/mod/host_state.h"

namespace recomp {

// "note: " + text on standard output, and the text as the on-screen note (timing_overlay.h) while the window
// is open.
void player_note(HostState& host, std::string_view text);

}  // namespace recomp
