// The unit screen's mission-name lookup: the file-name text of the mission a map code stands for.
//
// Its guest address (0x45c200) belongs in the function table to the launcher's set_start_mission, which calls
// this translation by name and may then write the mission named on the command line over its text; so this
// translation has no table entry of its own.
#pragma once

#include "cpu/context.h"

namespace sporewake {

// int __cdecl screen2_text_source(int code, char* text), entered as the game calls 0x45c200: codes 51 to 129
// whose case names a text copy that text with its NUL to `text`; every code answers 1.
void screen2_text_source(recomp::CpuContext& ctx);

}  // namespace sporewake
