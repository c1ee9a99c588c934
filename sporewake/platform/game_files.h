// The game's data-file open. Its address (0x4389e0) belongs in the function table to the text-language
// fallback, which calls this translation for the paths it does not serve itself.
#pragma once

#include "cpu/context.h"

namespace sporewake::platform {

// int __cdecl data_file_open(u32* out, const char* path), entered as the game calls it.
void data_file_open(recomp::CpuContext& ctx);

}  // namespace sporewake::platform
