// The game this program runs.
#pragma once

#include "loader/game_description.h"

namespace recomp {

// The one description of this game, built on first use (after every translated function has registered).
const GameDescription& sporewake_description();

}  // namespace recomp
