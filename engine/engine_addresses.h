// Where the engine's shared routines and globals sit in each build: one entry each, software build (Pyrvane.dll)
// first, then the 3dfx build (HOLMRIK.DLL). A routine written with ENGINE_FUNCTION(name) is entered at at::name;
// its body reads globals as at::global[build]. A jump table read by rank is an entry like any other, used as
// JumpTable<Block>{at::table[build], entries}. Keep the entries grouped by subsystem, in address order.
#pragma once

#include "cpu/engine_builds.h"

namespace engine::at {

using recomp::BuildAddress;

// The images.
inline constexpr BuildAddress image_base{0x16000000, 0x15000000};

}  // namespace engine::at
