// The software build's deferred polygons: keyed, additive, saturating and translucent polygons and the sprites are
// copied into a queue and drawn after the opaque geometry, last queued first.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace pyrvane {

// The queueing step of the queueing primitives and sprite routines: copies the n corners of `list` and a trailer
// (n, current_colour, current_texture, the depth table, the keyed pair, `replay`) to the queue's end.
// Dropped when the queue is full, or when the polygon has more corners than a replay list holds (23). Answers
// whether it was queued.
bool queue_deferred_polygon(recomp::CpuContext& ctx, uint32_t n, uint32_t list, uint32_t replay,
                            bool translucent = false);

}  // namespace pyrvane
