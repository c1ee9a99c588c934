/*
 * Gathers the triangles the guest draws and draws them together at a flush. The draw services read
 * vertices from guest memory and queue_triangle files them under batches of one texture and render
 * state. flush_triangles then gives the queue to the processor rasterizer or, with GL, to the
 * hook. A clear and a seed (the other colour buffer copied into the back buffer, with a cursor box
 * pasted in) are put off in the same way. Both belong underneath the queued triangles, so each
 * path here applies them first or along with the drawing.
 */
#include "host/glide/glide_queue.h"

#include <algorithm>
#include <cmath>

#include "cpu/kit.h"
#include "host/glide_raster/raster.h"
#include "host/mod/service_registry.h"

namespace recomp {

// While this is null, a flush with GL empties the queue without drawing.
GlDrawBatchFn gl_draw_batch_hook = nullptr;

namespace {

float unsnap(float v) { return v >= 393216.0f ? v - 786432.0f : v; }

}  // namespace

// The words at offsets 8 and 24 (z and ooz in Glide's GrVertex) are skipped, and nothing from
// offset 44 on is read.
HostVertex read_vertex(const CpuContext& ctx, uint32_t a) {
    return {unsnap(read_f32(ctx, a)),      unsnap(read_f32(ctx, a + 4)), read_f32(ctx, a + 12),
            read_f32(ctx, a + 16),         read_f32(ctx, a + 20),        read_f32(ctx, a + 28),
            read_f32(ctx, a + 32),         read_f32(ctx, a + 36),        read_f32(ctx, a + 40)};
}

// The batch gets its own copy of the render state, so a setter called later does not change
// triangles already queued.
void queue_triangle(GlideState& glide, const HostVertex& v0, const HostVertex& v1, const HostVertex& v2) {
    TextureStore& store = glide.textures;
    std::shared_ptr<const DecodedTexture> texture;
    // With no texture source, or one that is not in the map, the pointer stays null and the
    // triangle is queued all the same.
    if (store.texture_source) {
        auto it = store.texture_map.find(*store.texture_source);
        if (it != store.texture_map.end()) texture = it->second;
    }
    TriangleQueue& q = glide.queue;
    // Only the last batch is compared: states A, B, A make three batches. Joining the first and
    // third would change the drawing order, which blending and depth tests depend on.
    if (q.batches.empty() || q.batches.back().texture != texture || !(q.batches.back().state == store.render_state))
        q.batches.push_back(Batch{std::move(texture), store.render_state});
    // The batch is named by index, which stays valid when the vector of batches grows.
    q.triangles.push_back(QueuedTriangle{uint32_t(q.batches.size() - 1), {v0, v1, v2}});
}

bool triangle_accepted(double area, uint32_t cull_mode) {
    // A NaN area is not equal to 0, so the isfinite test is what rejects it.
    if (area == 0.0 || !std::isfinite(area)) return false;
    // The corners (0,0), (10,0), (0,10) give +100, which mode 2 drops and mode 1 keeps. Other
    // modes keep both signs.
    if (cull_mode == 1 && area < 0.0) return false;
    if (cull_mode == 2 && area > 0.0) return false;
    return true;
}

namespace {

// A NaN fails the first comparison and comes out as low, so the results can be converted to
// integers.
double saturate(double v, double low, double high) { return v >= low ? (v <= high ? v : high) : low; }

// The blocks of LFB pixels in which the queued triangles can draw: each triangle that is drawn at all, over the
// box of scaled pixels the processor rasterizer draws it in (its corners' box within its clip window and the
// buffer), widened to whole blocks.
LfbRect drawn_blocks(const TriangleQueue& queue, uint64_t scale) {
    const double s = double(scale), width = 640 * s, height = 480 * s;
    LfbRect blocks;
    for (const QueuedTriangle& t : queue.triangles) {
        if (t.batch >= queue.batches.size()) continue;
        const RenderState& rs = queue.batches[t.batch].state;
        double X[3], Y[3];
        for (int i = 0; i < 3; ++i) X[i] = double(t.v[i].x) * s, Y[i] = double(t.v[i].y) * s;
        // Twice the signed area; its sign tells the winding that the cull mode tests.
        const double area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        if (!triangle_accepted(area, rs.cull_mode)) continue;
        const double x0 = saturate(std::max(std::floor(std::min({X[0], X[1], X[2]})), rs.clip_min_x * s), 0, width);
        const double x1 = saturate(std::min(std::ceil(std::max({X[0], X[1], X[2]})), rs.clip_max_x * s), 0, width);
        const double y0 = saturate(std::max(std::floor(std::min({Y[0], Y[1], Y[2]})), rs.clip_min_y * s), 0, height);
        const double y1 = saturate(std::min(std::ceil(std::max({Y[0], Y[1], Y[2]})), rs.clip_max_y * s), 0, height);
        // Rounds outwards in LFB pixels: at scale 2, scaled columns 5 to 9 become 2 to 5, since
        // 2.5 goes down and 4.5 goes up.
        blocks.add({uint32_t(std::floor(x0 / s)), uint32_t(std::floor(y0 / s)), uint32_t(std::ceil(x1 / s)),
                    uint32_t(std::ceil(y1 / s))});
    }
    return blocks;
}

}  // namespace

void flush_triangles(GlideState& glide) {
    // Taken out and reset first, so that one clear is applied by one flush only.
    BufferFill clear = glide.pending_clear;
    glide.pending_clear = BufferFill{};
    if (glide.queue.triangles.empty()) {
        if (!glide.gl && (clear.colour || clear.depth)) {
            clear_on_processor(clear.colour ? glide.colour_buffers[glide.back_index].data() : nullptr,
                               clear.colour_value, clear.depth ? glide.depth_buffer.data() : nullptr,
                               clear.depth_value, glide.pool, glide.width, glide.height);
        }
        return;
    }
    glide.drawn = true;
    MonoClock::time_point start = MonoClock::now();
    if (!glide.gl) {
        // Worked out before the drawing call, while the queue still holds its triangles. Only the
        // touched blocks become stale; the GL branch gives up the whole copy instead.
        if (glide.lfb_given_current) glide.given_stale.add(drawn_blocks(glide.queue, glide.scale));
        // A waiting seed is copied as the triangles are drawn over it (a clear of the colour comes after it).
        if (glide.seed_waiting && !clear.colour) {
            const BufferFill seed = pending_seed_fill(glide);
            clear.colour_from = seed.colour_from;
            clear.box = seed.box;
        }
        // Reset even when a colour clear is pending, because that clear covers whatever the seed
        // would have put there.
        glide.seed_waiting = false;
        draw_on_processor(glide.queue, glide.colour_buffers[glide.back_index].data(), glide.depth_buffer.data(),
                          glide.pool, glide.width, glide.height, glide.scale, clear);
    } else {
        glide.lfb_given_current = false;
        // Moved out before the hook runs, so a flush from inside the hook finds an empty queue and
        // cannot draw these triangles twice.
        std::vector<Batch> batches = std::move(glide.queue.batches);
        std::vector<QueuedTriangle> triangles = std::move(glide.queue.triangles);
        glide.queue.batches.clear();
        glide.queue.triangles.clear();
        if (gl_draw_batch_hook) gl_draw_batch_hook(glide, batches, triangles);
    }
    glide.draw_seconds += std::chrono::duration<double>(MonoClock::now() - start).count();
}

// The result points into glide's other colour buffer and its seed box, so it must be used before
// either changes. The waiting flag is left for the caller to reset.
BufferFill pending_seed_fill(const GlideState& glide) {
    BufferFill fill;
    if (!glide.seed_waiting) return fill;
    fill.colour_from = glide.colour_buffers[1 - glide.back_index].data();
    fill.box = &glide.seed_box;
    return fill;
}

// Shows a waiting seed without carrying it out. Queued triangles and a pending clear are not
// included, and the rectangle must lie inside the buffer, as nothing here checks it.
std::vector<uint32_t> back_buffer_rect(const GlideState& glide, uint64_t x, uint64_t y, uint64_t w, uint64_t h) {
    std::vector<uint32_t> pixels;
    pixels.reserve(w * h);
    const bool seeded = glide.seed_waiting;
    const std::vector<uint32_t>& from = glide.colour_buffers[seeded ? 1 - glide.back_index : glide.back_index];
    for (uint64_t r = 0; r < h; ++r) {
        const uint32_t* row = from.data() + (y + r) * glide.width + x;
        pixels.insert(pixels.end(), row, row + w);
    }
    if (!seeded) return pixels;
    // The cursor box pasted into the seed, where it lies in the rectangle.
    const CursorBox& box = glide.seed_box;
    // An empty box has nothing to paste, and its width is the divisor below.
    if (box.width == 0) return pixels;
    const uint64_t box_rows = box.pixels.size() / box.width;
    // The overlap, with exclusive ends. For x = 100, w = 50 and a box at 140 that is 32 wide, X
    // runs from 140 to 149 and fills columns 40 to 49 of the result. Without an overlap the loops
    // do not run.
    const uint64_t x0 = std::max(x, box.x), x1 = std::min(x + w, box.x + box.width);
    const uint64_t y0 = std::max(y, box.y), y1 = std::min(y + h, box.y + box_rows);
    for (uint64_t Y = y0; Y < y1; ++Y)
        for (uint64_t X = x0; X < x1; ++X)
            pixels[(Y - y) * w + X - x] = box.pixels[(Y - box.y) * box.width + X - box.x];
    return pixels;
}

void settle_back_buffer(GlideState& glide) {
    if (!glide.seed_waiting) return;
    // Fetched before the flag is reset; afterwards pending_seed_fill would return an empty fill.
    const BufferFill seed = pending_seed_fill(glide);
    glide.seed_waiting = false;
    fill_on_processor(glide.colour_buffers[glide.back_index].data(), nullptr, seed, glide.pool, glide.width,
                      glide.height);
}

// Brings the back buffer's colour up to date. If only a clear is waiting, its depth half can stay
// pending and be done together with the next triangles; in the other cases everything is flushed.
void flush_for_colour(GlideState& glide) {
    BufferFill& clear = glide.pending_clear;
    if (glide.gl || !glide.queue.triangles.empty() || !clear.depth) {
        flush_triangles(glide);
        return;
    }
    if (clear.colour) {
        clear_on_processor(glide.colour_buffers[glide.back_index].data(), clear.colour_value, nullptr, 0.0f,
                           glide.pool, glide.width, glide.height);
        // Otherwise the next flush would clear the colour again, over pixels written in the
        // meantime.
        clear.colour = false;
    }
}

// Scale 2 gives 1280 by 960, or 1,228,800 entries in each of the three buffers.
std::unique_ptr<GlideState> make_processor_glide_state(uint64_t scale, uint64_t threads) {
    auto glide = std::make_unique<GlideState>();
    glide->scale = scale;
    glide->width = 640 * scale;
    glide->height = 480 * scale;
    size_t pixels = size_t(glide->width * glide->height);
    glide->colour_buffers[0].assign(pixels, 0);
    glide->colour_buffers[1].assign(pixels, 0);
    glide->depth_buffer.assign(pixels, 0.0f);
    glide->pool = job_pool_new(threads);
    return glide;
}

namespace {

// The largest count of 'stride'-byte items from 'address' that lies inside guest memory.
uint32_t items_inside(uint32_t address, uint32_t stride, uint32_t count) {
    // Computed in 64 bits because 2^32 does not fit in 32. From address 0xFFFFFFF0 with stride 4
    // the room is 4 items, so a count of 10 becomes 4.
    uint64_t room = ((uint64_t(1) << 32) - address) / stride;
    return count < room ? count : uint32_t(room);
}

// While Glide is closed nothing is queued, but the three arguments are still removed.
void gr_draw_triangle(CpuContext& ctx) {
    if (GlideState* glide = glide_state(ctx)) {
        queue_triangle(*glide, read_vertex(ctx, arg(ctx, 0)), read_vertex(ctx, arg(ctx, 1)),
                       read_vertex(ctx, arg(ctx, 2)));
    }
    return_stdcall(ctx, 3, 0);
}

// Arguments 3 to 5, the edge antialiasing flags, are not read: the triangle is queued like a plain
// one.
void gr_aa_draw_triangle(CpuContext& ctx) {
    if (GlideState* glide = glide_state(ctx)) {
        queue_triangle(*glide, read_vertex(ctx, arg(ctx, 0)), read_vertex(ctx, arg(ctx, 1)),
                       read_vertex(ctx, arg(ctx, 2)));
    }
    return_stdcall(ctx, 6, 0);
}

// Splits the polygon into a fan around its first vertex: five vertices give (0,1,2), (0,2,3) and
// (0,3,4). The list holds 32-bit indices of 60-byte vertices.
void gr_draw_polygon(CpuContext& ctx) {
    int32_t n = arg_i32(ctx, 0);
    uint32_t ilist = arg(ctx, 1), vertices = arg(ctx, 2);
    GlideState* glide = glide_state(ctx);
    // The count is tested as a signed number, so a negative one is rejected before it is converted
    // to unsigned.
    if (glide && n >= 3) {
        uint32_t count = items_inside(ilist, 4, uint32_t(n));
        auto vertex = [&](uint32_t k) { return read_vertex(ctx, vertices + 60u * read32(ctx, ilist + 4 * k)); };
        if (count >= 3) {
            HostVertex v0 = vertex(0), prev = vertex(1);
            for (uint32_t k = 2; k < count; ++k) {
                HostVertex next = vertex(k);
                queue_triangle(*glide, v0, prev, next);
                prev = next;
            }
        }
    }
    return_stdcall(ctx, 3, 0);
}

// The same fan over vertices that lie one after another. The limited count keeps 60 * k from
// wrapping.
void gr_draw_polygon_vertex_list(CpuContext& ctx) {
    int32_t n = arg_i32(ctx, 0);
    uint32_t vertices = arg(ctx, 1);
    GlideState* glide = glide_state(ctx);
    if (glide && n >= 3) {
        uint32_t count = items_inside(vertices, 60, uint32_t(n));
        if (count >= 3) {
            HostVertex v0 = read_vertex(ctx, vertices), prev = read_vertex(ctx, vertices + 60);
            for (uint32_t k = 2; k < count; ++k) {
                HostVertex next = read_vertex(ctx, vertices + 60 * k);
                queue_triangle(*glide, v0, prev, next);
                prev = next;
            }
        }
    }
    return_stdcall(ctx, 2, 0);
}

}  // namespace

// The number behind "@" is four times the argument count the handler passes to return_stdcall.
// Planar and antialiased variants share a handler because their arguments are laid out alike.
HOST_SERVICE("glide2x.dll", "_grDrawTriangle@12", gr_draw_triangle);
HOST_SERVICE("glide2x.dll", "_grAADrawTriangle@24", gr_aa_draw_triangle);
HOST_SERVICE("glide2x.dll", "_grDrawPolygon@12", gr_draw_polygon);
HOST_SERVICE("glide2x.dll", "_grDrawPlanarPolygon@12", gr_draw_polygon);
HOST_SERVICE("glide2x.dll", "_grAADrawPolygon@12", gr_draw_polygon);
HOST_SERVICE("glide2x.dll", "_grDrawPolygonVertexList@8", gr_draw_polygon_vertex_list);
HOST_SERVICE("glide2x.dll", "_grDrawPlanarPolygonVertexList@8", gr_draw_polygon_vertex_list);
HOST_SERVICE("glide2x.dll", "_grAADrawPolygonVertexList@8", gr_draw_polygon_vertex_list);

}  // namespace recomp
