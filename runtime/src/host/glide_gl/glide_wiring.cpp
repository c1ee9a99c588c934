// Connects Glide to the window and the automation picture: the window shows Glide's front buffer while Glide is
// open, the queue's flush reaches the OpenGL drawer, and screen shots read the front buffer.
#include "host/ddraw/ddraw_state.h"
#include "host/glide/glide_state.h"
#include "host/glide_gl/gl_drawer.h"
#include "host/video/picture_source.h"

namespace recomp {
namespace {

bool glide_is_open(CpuContext& ctx) { return glide_state(ctx) != nullptr; }

// The count grows at each buffer swap and each write unlock of the front buffer. It belongs to the
// open state, so reopening Glide starts it afresh.
uint64_t glide_picture_changes(CpuContext& ctx) {
    GlideState* glide = glide_state(ctx);
    return glide ? glide->picture_changes : 0;
}

bool glide_front(CpuContext& ctx, GlideFront& front) {
    GlideState* glide = glide_state(ctx);
    if (!glide) return false;
    // The two buffers are numbered 0 and 1, so with back_index 1 the picture shown is buffer 0.
    const uint64_t f = 1 - glide->back_index;
    if (glide->gl) {
        front = GlideFront{glide->gl->targets[f].texture, {}};
        return true;
    }
    const std::vector<uint32_t>& pixels = glide->colour_buffers[f];
    // The view points straight into the colour buffer without copying it, so it must not outlive
    // the Glide state. At scale 3 a row is 1920 pixels, or 7680 bytes.
    front = GlideFront{0, PictureView{pixels.data(), uint32_t(glide->width), uint32_t(glide->height),
                                      uint32_t(glide->width * 4), pixels.size() * 4}};
    return true;
}

// Draws into the current back buffer, which is why a swap flushes the queue before it flips
// back_index. Without an OpenGL drawer the queue is left untouched.
void draw_queued(GlideState& glide, std::vector<Batch>& batches, std::vector<QueuedTriangle>& triangles) {
    if (glide.gl) gl_draw_batch(*glide.gl, glide.back_index, batches, triangles);
}

std::optional<RgbPicture> glide_screen_picture(CpuContext& ctx) {
    GlideState* glide = glide_state(ctx);
    if (!glide) return std::nullopt;
    const uint64_t f = 1 - glide->back_index;
    // Declared outside the branch because pixels may point to it until the loop ends.
    std::vector<uint32_t> words;
    const std::vector<uint32_t>* pixels = &glide->colour_buffers[f];
    if (glide->gl) {
        words = gl_read_picture(*glide->gl, f);
        if (words.empty()) return std::nullopt;
        pixels = &words;
    }
    RgbPicture out;
    out.width = uint32_t(glide->width);
    out.height = uint32_t(glide->height);
    if (pixels->size() < glide->width * glide->height) return std::nullopt;
    out.rgb.resize(pixels->size() * 3);
    for (size_t i = 0; i < pixels->size(); ++i) {
        // The top byte is dropped: 0x00123456 becomes the bytes 0x12, 0x34, 0x56.
        uint32_t p = (*pixels)[i];
        out.rgb[3 * i] = uint8_t(p >> 16);
        out.rgb[3 * i + 1] = uint8_t(p >> 8);
        out.rgb[3 * i + 2] = uint8_t(p);
    }
    return out;
}

// Initialising this constant is what installs the hooks; its value carries no information.
const bool wired = [] {
    PictureSources& sources = picture_sources();
    sources.glide_open = glide_is_open;
    sources.glide_picture_changes = glide_picture_changes;
    sources.glide_front = glide_front;
    gl_draw_batch_hook = draw_queued;
    ddraw_hooks().glide_screen_picture = glide_screen_picture;
    return true;
}();

}  // namespace
}  // namespace recomp
