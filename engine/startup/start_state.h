// Whether each build's last start-up failed. rend_init stops at its first failing step and leaves what that step
// and the steps before it did: a start-up that fails after the models are read has neither read the texture
// directory nor set up the back end (the software build's span buffer, span routine slots and tables), so until
// a start-up succeeds again the engine draws no frame. The game's screens still ask for theirs: the frame's
// entries then return at once.
#pragma once

#include <array>

#include "cpu/engine_builds.h"
#include "host/mod/host_state.h"

namespace engine {

struct EngineStartState {
    std::array<bool, 2> failed{};  // by build, the software build first
};

inline bool& last_start_failed(recomp::CpuContext& ctx, recomp::EngineBuild build) {
    return ctx.host_state().group<EngineStartState>().failed[build == recomp::EngineBuild::software ? 0 : 1];
}

}  // namespace engine
