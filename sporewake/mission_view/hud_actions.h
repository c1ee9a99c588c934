// The mission screen's action dispatch. Its address (0x453900) belongs in the function table to the give-up
// question, which calls this translation to carry an action out.
#pragma once

#include "cpu/context.h"

namespace sporewake::mission_view {

// int __cdecl hud_action_dispatch(int action), entered as the game calls it.
void hud_action_dispatch(recomp::CpuContext& ctx);

}  // namespace sporewake::mission_view
