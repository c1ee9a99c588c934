// The Glide triangle queue: vertices read from the game, batches of one state and texture.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "host/glide/glide_state.h"

namespace recomp {

// A GrVertex at a guest address in host form, with the vertex-snapping offset taken off x and y.
HostVertex read_vertex(const CpuContext& ctx, uint32_t address);

// Appends one triangle, joining the last batch when its texture and render state are the current ones.
void queue_triangle(GlideState& glide, const HostVertex& v0, const HostVertex& v1, const HostVertex& v2);

// Whether a triangle is drawn: its area on the given coordinates is finite and not 0, and the cull mode
// keeps it. Both drawers apply it.
bool triangle_accepted(double area, uint32_t cull_mode);

}  // namespace recomp
