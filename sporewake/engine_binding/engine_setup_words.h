// The binding's words that a set-up of the engine for a mission writes: the sprite texture's number, the count
// of textures loaded, the open word, the data and scene names, and EngineConfig. A caller that undoes a mission's
// read keeps them before it and puts them back after the engine is closed again: a set-up that failed part-way
// leaves the mission's names and directories in them, and a close clears only the names of an open engine.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/guest_calls.h"

namespace sporewake {

struct EngineSetupWords {
    std::vector<uint8_t> names, config;
};

EngineSetupWords engine_setup_words(const recomp::CpuContext& ctx);

// Puts the kept words back when the engine is closed now and was closed when they were kept; false, changing
// nothing, otherwise (an open engine's words are its own, and one closed since is set up again by the next
// screen that needs it).
bool put_back_engine_setup_words(recomp::CpuContext& ctx, const EngineSetupWords& words);

}  // namespace sporewake
