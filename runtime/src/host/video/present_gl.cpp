/*
 * Draws a frame into the window's back buffer: the picture inside the letterbox, then the overlay
 * blended over it. The texture last shown is remembered in the output record, so a later call can
 * repeat it without new pixels, which is also how the window is read back. Swapping the buffers is
 * left to the caller.
 */
#include "host/video/present_gl.h"

#include <algorithm>
#include <cstring>

namespace recomp {
namespace {

// Sets the state its draw depends on, except blending and the viewport, which the caller chooses
// beforehand. The three vertices make one triangle.
void draw_texture(const GlOutput& out, uint32_t texture) {
    const GlFunctions& gl = out.functions;
    gl.glUseProgram(out.shader.program);
    gl.glUniform1i(out.shader.u_turn, 1);
    gl.glUniform1i(out.shader.u_key, 0);
    gl.glBindVertexArray(out.shader.vertex_array);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(1, 1, 1, 1);
    gl.glDepthMask(0);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace

void present_gl(VideoState& video, const GlPicture& picture, bool overlay) {
    if (!video.gl) return;
    GlOutput& out = *video.gl;
    const GlFunctions& gl = out.functions;
    out.overlay_drawn = overlay;

    // A picture of kind keep shows this texture again; it is 0 until a first picture arrives, and
    // then only black is drawn.
    uint32_t texture = out.current_texture;
    switch (picture.kind) {
        case GlPicture::texture:
            texture = picture.texture_name;
            out.current_texture = texture;
            break;
        case GlPicture::pixels:
            gl.glBindTexture(GL_TEXTURE_2D, out.picture_texture);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, picture.width, picture.height, 0, picture.format,
                            picture.type, picture.rows);
            texture = out.picture_texture;
            out.current_texture = texture;
            break;
        case GlPicture::keep: break;
    }

    int w = 0, h = 0;
    out.SDL_GetWindowSizeInPixels(video.window, &w, &h);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glViewport(0, 0, w, h);
    // glClear ignores the viewport but obeys the scissor and the colour mask, so both are reset
    // first; otherwise the letterbox bars could keep old pixels.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_BLEND);
    gl.glColorMask(1, 1, 1, 1);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);

    out.SDL_GetWindowSizeInPixels(video.window, &w, &h);
    Letterbox area = letterbox(w, h);
    gl.glViewport(area.x, area.y, area.width, area.height);

    if (texture != 0) draw_texture(out, texture);

    if (overlay) {
        // The renderer queues its drawing; without the flush the surface's pixels could lack the
        // newest overlay operations when they are uploaded.
        out.SDL_FlushRenderer(video.renderer);
        gl.glBindTexture(GL_TEXTURE_2D, out.overlay_texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        out.overlay_surface->pixels);
        gl.glEnable(GL_BLEND);
        // The overlay's colours count as already multiplied by their alpha, so they are added
        // whole. Black at alpha 225 leaves 30/255 of the picture beneath.
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw_texture(out, out.overlay_texture);
        gl.glDisable(GL_BLEND);
    }
}

std::optional<WindowPicture> read_window_picture(VideoState& video) {
    if (!video.gl) return std::nullopt;
    GlOutput& out = *video.gl;
    // Draws the last frame again, overlay included, because the back buffer's contents are
    // undefined after a swap.
    present_gl(video, GlPicture{}, out.overlay_drawn);
    int w = 0, h = 0;
    out.SDL_GetWindowSizeInPixels(video.window, &w, &h);
    WindowPicture picture;
    // A window without area gives an empty picture, distinct from the nullopt returned without
    // OpenGL.
    if (w <= 0 || h <= 0) return picture;
    picture.width = w;
    picture.height = h;
    const size_t row = size_t(w) * 3;
    std::vector<uint8_t> bottom_first(row * size_t(h));
    // Rows are packed without padding: at width 5 a row is 15 bytes, which the default alignment
    // of 4 would stretch to 16, past the buffer's size.
    out.functions.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    out.functions.glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, bottom_first.data());
    picture.rgb.resize(bottom_first.size());
    for (int y = 0; y < h; ++y) {
        // OpenGL returns the bottom row first, so the rows are reversed: with 480 rows, row 0
        // comes from row 479.
        std::memcpy(picture.rgb.data() + row * size_t(y), bottom_first.data() + row * size_t(h - 1 - y), row);
    }
    return picture;
}

}  // namespace recomp
