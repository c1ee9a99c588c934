// GlideState: the one Glide record of a run, made by grSstWinOpen and reached through the host state's Glide
// group. Absent means Glide is closed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cpu/context.h"
#include "host/glide/glide_types.h"
#include "host/mod/host_state.h"
#include "host/pool/job_pool.h"

namespace recomp {

struct GlDrawer;  // the OpenGL drawer, built when the video output presents through OpenGL

struct GlCursorBox {
    uint32_t valid = 0, x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of LFB pixels, [x0, x1) x [y0, y1); empty when it has no pixel.
struct LfbRect {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    void add(const LfbRect& r) {
        if (r.empty()) return;
        if (empty()) {
            *this = r;
            return;
        }
        x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
    }
};

// A rectangle of LFB pixels (640 x 480) as a write lock gave them: rows of 'width' values one after the other,
// the first at column x of row y; current while they are what a lock would give there.
struct GivenBox {
    bool current = false;
    uint32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint16_t> marks;  // the pixels' marks (lfb_settle_given)
};

struct GlideState {
    std::vector<uint32_t> colour_buffers[2];  // 0x00RRGGBB, processor drawer only
    std::vector<float> depth_buffer;          // w values, processor drawer only
    TextureStore textures;
    TriangleQueue queue;
    // The region around the cursor saved at the last write unlock of the back buffer, before the frame buffer
    // landed on it (processor drawer; the OpenGL drawer keeps it in a framebuffer of its own, gl_cursor_box).
    // The next frame without drawing starts from the front buffer with this pasted back, which takes away the
    // cursor the game drew into it.
    CursorBox cursor_box;
    std::shared_ptr<GlDrawer> gl;  // absent: the processor draws
    MonoClock::time_point last_swap = MonoClock::now();
    JobPool pool;
    uint64_t scale = 1, width = 640, height = 480;
    uint64_t back_index = 0;
    uint64_t frames = 0, picture_changes = 0;
    double draw_seconds = 0.0, lfb_seconds = 0.0, lfb_locks = 0.0, longest_frame = 0.0;
    uint64_t bytes_sent = 0;
    uint32_t draws = 0, same_state_draws = 0, triangles_drawn = 0, textures_sent = 0, reads = 0;
    GlCursorBox gl_cursor_box;
    uint32_t lfb_address = 0;
    // The picture the last write lock of the back buffer gave the game in the LFB (RGB565, 640 x 480): its
    // unlock lands the pixels the game changed from it. Empty until the first such lock.
    std::vector<uint16_t> lfb_given;
    // Where lfb_given holds a mark (a block of finer colours than the LFB holds), the block's first mark; 0
    // elsewhere (lfb_settle_given). Sized with it.
    std::vector<uint16_t> lfb_marks;
    // The LFB as it stood at the last write unlock of the back buffer (what the game wrote there, landed or not)
    // and at the one before: a mark given at a pixel is neither value held there (marked_rgb565). Empty until
    // the first (the second) such unlock.
    std::vector<uint16_t> lfb_last, lfb_before;
    // What the last write unlock of the back buffer did to lfb_given and lfb_marks waits for their next use
    // (lfb_settle_given against lfb_last and lfb_before), which may read part of them again, or not come at all
    // (after a swap, a frame that draws before its first write lock reads the buffer anew).
    bool given_settle_waiting = false;
    // lfb_given is also the back buffer as a write lock would give it now: set by the back buffer's write lock
    // and unlock, cleared by whatever else changes the back buffer (a clear of the colour, the swap; with the
    // OpenGL drawer a flush that draws). The next write lock of the back buffer then gives it without reading
    // the buffer, or, with the processor drawer, reading only the rectangle given_stale: the blocks the flushes
    // since drew in (the frame's 3D view), where lfb_given is not what a lock would give.
    bool lfb_given_current = false;
    LfbRect given_stale;
    // The same for the front buffer, handed over from lfb_given at the swap; a write of the front buffer drops
    // it. With the cursor box's own part (cursor_given, the part of lfb_given under the box when it was saved)
    // it gives the seed of a frame without drawing without reading it.
    std::vector<uint16_t> front_given;
    std::vector<uint16_t> front_marks;
    bool front_given_current = false;
    bool front_settle_waiting = false;  // given_settle_waiting, handed over at the swap
    GivenBox cursor_given;
    bool drawn = false;
    bool back_prepared = false;
    // A clear of the back buffer (and of the depth buffer) that the next flush does, together with the
    // triangles it draws (processor drawer only).
    BufferFill pending_clear;
    // The seed of the back buffer that is not copied yet (processor drawer only): the back buffer is to be the
    // front buffer with the cursor box pasted back. The next flush that draws copies it only where its
    // triangles leave it showing or blend with it; whatever else reads or writes the back buffer, or writes the
    // front one, copies it first (settle_back_buffer); a clear of the colour drops it. The box it pastes is
    // seed_box, the cursor box as it was at the seed: a write unlock while the seed waits saves a new one.
    bool seed_waiting = false;
    CursorBox seed_box;
};

// The host state's Glide group.
struct GlideGroup {
    std::unique_ptr<GlideState> state;
};

inline GlideState* glide_state(CpuContext& ctx) { return ctx.host_state().group<GlideGroup>().state.get(); }

// A fresh state for the processor drawer at the given scale (1 to 6) with a pool of the given thread count:
// zeroed buffers, the initial render state, empty queue and texture store.
std::unique_ptr<GlideState> make_processor_glide_state(uint64_t scale, uint64_t threads);

// Hands the queue to the drawer and empties it (nothing when no triangle is queued); with the processor drawer,
// first does the clear that waits, if any.
void flush_triangles(GlideState& glide);

// The back buffer's waiting seed as a fill of its colour (colour_from null when none waits).
BufferFill pending_seed_fill(const GlideState& glide);

// The pixels of the rectangle (x, y, w, h) of the back buffer as it is once its waiting seed (if any) is
// copied into it, row after row (processor drawer).
std::vector<uint32_t> back_buffer_rect(const GlideState& glide, uint64_t x, uint64_t y, uint64_t w, uint64_t h);

// Copies the back buffer's waiting seed into it, spread over the pool, if one waits.
void settle_back_buffer(GlideState& glide);

// flush_triangles for the services that reach the colour buffers only (the linear frame buffer): with no
// triangle queued, a waiting clear of the depth buffer keeps waiting for the next flush (which fills the depth
// buffer as it draws over it), and only the colour buffer's part is done now.
void flush_for_colour(GlideState& glide);

// The OpenGL drawer's flush, installed by that drawer: draws the batches and triangles taken from the queue.
using GlDrawBatchFn = void (*)(GlideState& glide, std::vector<Batch>& batches, std::vector<QueuedTriangle>& triangles);
extern GlDrawBatchFn gl_draw_batch_hook;

}  // namespace recomp
