// The OpenGL drawer of Glide: queued triangles, clears and linear-frame-buffer traffic go to framebuffers of
// scale x 640 by scale x 480, drawn with one program that carries out Glide's pixel rules. Game thread only
// (it owns the context).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/glide/glide_types.h"
#include "host/video/gl_functions.h"

namespace recomp {

struct GlideState;

// Entry points beyond the window's table that the drawer uses to give its objects back; any may be missing,
// and then those objects are left to the context.
struct GlCleanupFunctions {
    decltype(&::glDeleteFramebuffers) glDeleteFramebuffers = nullptr;
    decltype(&::glDeleteBuffers) glDeleteBuffers = nullptr;
    decltype(&::glDeleteVertexArrays) glDeleteVertexArrays = nullptr;
    decltype(&::glDeleteProgram) glDeleteProgram = nullptr;
    decltype(&::glDeleteShader) glDeleteShader = nullptr;
};
GlCleanupFunctions load_gl_cleanup(GlProcLookup lookup);

inline constexpr uint64_t kCursorTarget = 2, kLfbTarget = 3;

struct GlTarget {
    uint32_t texture = 0, framebuffer = 0;
    int width = 0, height = 0;
};

struct GlFrameCounters {
    uint64_t bytes_sent = 0;
    uint32_t draws = 0, same_state_draws = 0, triangles = 0, textures_sent = 0, reads = 0;
};

struct GlCachedTexture {
    std::shared_ptr<const DecodedTexture> texture;
    uint32_t name = 0;
};

struct GlDrawer {
    GlFunctions gl;
    GlCleanupFunctions cleanup;
    int width = 640, height = 480;
    uint64_t scale = 1;

    uint32_t program = 0;
    int32_t u_texture_scale = -1, u_textured = -1, u_color = -1, u_alpha = -1, u_color_invert = -1,
            u_alpha_invert = -1, u_constant = -1, u_chroma = -1, u_chroma_value = -1, u_alpha_test = -1,
            u_alpha_reference = -1, u_fog_mode = -1, u_fog_color = -1, u_fog_table = -1;
    uint32_t vertex_array = 0, vertex_buffer = 0;
    GlTarget targets[4];  // two colour buffers, the cursor box (kCursorTarget), the LFB image (kLfbTarget)
    uint32_t depth_texture = 0, lfb_texture = 0;
    PresentShader present;
    // The program that reads a colour buffer into the LFB image, a pixel of it for each block of scale x scale.
    uint32_t read_program = 0;
    int32_t u_read_scale = -1, u_read_mark = -1;

    std::map<const DecodedTexture*, GlCachedTexture> textures;
    RenderState state_cache;
    bool state_valid = false;
    GlFrameCounters frame;
    std::vector<float> staging;
    // The frame buffer converted to 0xAARRGGBB for its upload, alpha 0 where a pixel does not land; and the LFB
    // image read back.
    std::vector<uint32_t> lfb_staging;

    GlDrawer() = default;
    GlDrawer(const GlDrawer&) = delete;
    GlDrawer& operator=(const GlDrawer&) = delete;
    ~GlDrawer();  // deletes every object it made
};

// Builds the drawer for the given scale, or gives the text of the first failure.
std::variant<std::shared_ptr<GlDrawer>, std::string> gl_glide_pipeline(const GlFunctions& gl, uint64_t scale,
                                                                       const GlCleanupFunctions& cleanup = {});

// One framebuffer target with a colour texture and, when a depth texture is given, that depth attached.
std::variant<GlTarget, std::string> gl_make_target(const GlFunctions& gl, int width, int height, GLint filter,
                                                   uint32_t depth_texture);

void gl_draw_batch(GlDrawer& d, uint64_t back_index, const std::vector<Batch>& batches,
                   const std::vector<QueuedTriangle>& triangles);
void gl_clear(GlDrawer& d, uint64_t index, bool colour, uint32_t rgb, bool depth, float depth_value);
// Fills the LFB from target [index]: each pixel the top-left pixel of its block in RGB565 (the top bits of each
// channel, as the processor drawer reads it); with `marks`, a block whose pixels are not all of one RGB565 value
// marked (marked_rgb565, avoiding `last` and `before` where they are given) and the marks beside it
// (lfb_settle_given), as a write lock of the back buffer gives it. One read of the buffer either way.
void gl_read_lfb(GlDrawer& d, uint64_t index, uint16_t* lfb, uint16_t* marks = nullptr,
                 const uint16_t* last = nullptr, const uint16_t* before = nullptr);
// Draws the LFB pixels that land onto target [index] as scale x scale blocks: with 'given' (the picture the
// lock gave the game) those that differ from it, without every pixel that is not the key.
void gl_write_lfb(GlDrawer& d, uint64_t index, const uint16_t* lfb, const uint16_t* given = nullptr);
// Copies the rectangle (x, y, w, h) of target [index] into the cursor-box target at (0, 0).
void gl_save_cursor_box(GlDrawer& d, uint64_t index, int x, int y, int w, int h);
// Copies target [from] into target [to], then, when the box is valid, the cursor-box target's (0, 0, w, h) over
// it at (x, y).
void gl_seed_from_front(GlDrawer& d, uint64_t from, uint64_t to, uint32_t box_valid, int x, int y, int w, int h);
// Target [index] as width x height words 0xAARRGGBB, rows from guest row 0.
std::vector<uint32_t> gl_read_picture(GlDrawer& d, uint64_t index);
// Deletes cached textures nothing else refers to any more.
void gl_drop_unused_textures(GlDrawer& d);

// The OpenGL comparison and blend factors for Glide's numbers (depth on 1/w, so the comparison turns round).
GLenum gl_depth_function(uint32_t glide_function);
GLenum gl_blend_source(uint32_t glide_factor);
GLenum gl_blend_dest(uint32_t glide_factor);

}  // namespace recomp
