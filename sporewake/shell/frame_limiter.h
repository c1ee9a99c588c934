// The game's own frame limiter. Its address (0x47f2e0) belongs in the function table to the launcher's
// limiter, which paces by itself and calls this translation where the game's own pacing is wanted.
#pragma once

#include "cpu/context.h"

namespace sporewake {

// int __cdecl game_frame_limiter(int rate_a, int rate_b), entered as the game calls it.
void game_frame_limiter(recomp::CpuContext& ctx);

}  // namespace sporewake
