// Drawing the window's picture with OpenGL: the picture (or a texture) fills the letterboxed 640 x 480 area, the
// overlay is composited over it, and the window's picture can be read back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/video/video_state.h"

namespace recomp {

struct GlPicture {
    enum Kind : uint8_t { texture, pixels, keep } kind = keep;
    uint32_t texture_name = 0;  // kind texture
    int width = 0, height = 0;  // kind pixels: rows top first, tightly packed
    GLenum format = 0, type = 0;
    const void* rows = nullptr;
};

void present_gl(VideoState& video, const GlPicture& picture, bool overlay);

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // R, G, B per pixel, top row first
};

// The window's picture, letterbox bars included; nothing without OpenGL output.
std::optional<WindowPicture> read_window_picture(VideoState& video);

}  // namespace recomp
