// The parts of a unit-screen frame that the redraw hands out: the moving views of the group, model-scene and map
// pages, drawn between the start of the frame and the parts common to every page.
#pragma once

#include <cstdint>

#include "sporewake/unit_screen/unit_screen.h"

namespace sporewake::unit {

// The frame's display: the locked pixels, the pitch and the bytes per pixel.
struct Frame {
    uint32_t pixels, pitch, bytes_per_pixel;
};

// Page 2: the turning unit model, the unit's animated picture and the hint under the mouse.
void draw_unit_view(recomp::CpuContext& ctx, uint32_t return_to, const Frame& frame);
// Page 8: the model scene. Answers true when the scene reported its end.
bool draw_scene_view(recomp::CpuContext& ctx, uint32_t return_to, const Frame& frame);
// Page 6: the pick under the mouse, the 3D map view and its markers.
void draw_map_view(recomp::CpuContext& ctx, uint32_t return_to, const Frame& frame);

// The hint number (0 to 13) of a mouse position on the group page, or -1.
int32_t hint_at(int32_t x, int32_t y);

}  // namespace sporewake::unit
