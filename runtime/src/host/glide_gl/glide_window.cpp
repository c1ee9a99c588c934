#include "host/glide_gl/glide_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/glide/glide_state.h"
#include "host/glide_gl/gl_drawer.h"
#include "host/glide_gl/glide_lfb.h"
#include "host/glide_raster/raster.h"
#include "host/mod/guest_heap.h"
#include "host/mod/service_registry.h"
#include "host/video/frame_pacing.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"

namespace recomp {

uint64_t parse_glide_scale(const char* text) {
    if (!text) return 3;
    const char* p = text;
    if (*p == '+') ++p;
    if (!*p) return 3;
    uint64_t v = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return 3;
        if (v < 1000) v = v * 10 + uint64_t(*p - '0');
    }
    if (v == 0) return 1;
    return v > 6 ? 6 : v;
}

namespace {

void output_line(FILE* stream, const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

void* gl_proc_through_sdl(const char* name) {
    void* lib = sdl_library();
    if (!lib) return nullptr;
    static auto get_proc = SDL_ENTRY(lib, SDL_GL_GetProcAddress);
    return reinterpret_cast<void*>(get_proc(name));
}

double seconds_since(MonoClock::time_point start) {
    return std::chrono::duration<double>(MonoClock::now() - start).count();
}

uint16_t* lfb_words(CpuContext& ctx, const GlideState& glide) {
    return reinterpret_cast<uint16_t*>(guest_ptr(ctx, glide.lfb_address));
}

GlideState& open_state(CpuContext& ctx) {
    GlideState* glide = glide_state(ctx);
    if (!glide) fail("Glide isn't open");
    return *glide;
}

void gr_sst_win_open(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    std::unique_ptr<GlideState>& slot = host.group<GlideGroup>().state;
    // The earlier open's threads, OpenGL objects and frame-buffer block go before anything new is made.
    close_glide(ctx);

    const uint64_t scale = parse_glide_scale(std::getenv("RECOMP_SCALE"));
    const uint64_t width = 640 * scale, height = 480 * scale;
    const uint32_t lfb = guest_alloc(ctx, kLfbBytes);

    VideoState* video = video_output(host).get();
    std::shared_ptr<GlDrawer> drawer;
    if (video && video->gl) {
        auto built = gl_glide_pipeline(video->gl->functions, scale, load_gl_cleanup(gl_proc_through_sdl));
        if (auto* text = std::get_if<std::string>(&built)) {
            output_line(stderr, "Glide is drawn by the processor: " + *text);
        } else {
            drawer = std::get<std::shared_ptr<GlDrawer>>(std::move(built));
        }
    }
    output_line(stdout, "Glide at " + std::to_string(width) + "x" + std::to_string(height) + ", drawn by the " +
                            (drawer ? "graphics card" : "processor"));

    const uint64_t threads = pool_thread_count();
    std::unique_ptr<GlideState> glide;
    if (drawer) {
        glide = std::make_unique<GlideState>();
        glide->scale = scale;
        glide->width = width;
        glide->height = height;
        glide->pool = job_pool_new(threads);
        glide->gl = std::move(drawer);
    } else {
        glide = make_processor_glide_state(scale, threads);
    }

    if (video && !video->gl && video->renderer) {
        SDL_Texture* texture = video->sdl.SDL_CreateTexture(video->renderer, SDL_PIXELFORMAT_XRGB8888,
                                                            SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
        if (texture) {
            if (video->texture) video->sdl.SDL_DestroyTexture(video->texture);
            video->texture = texture;
        }
    }

    glide->lfb_address = lfb;
    glide->last_swap = MonoClock::now();
    slot = std::move(glide);
    return_stdcall(ctx, 7, 1);
}

void gr_buffer_clear(CpuContext& ctx) {
    uint32_t colour = arg(ctx, 0);
    uint32_t depth = arg(ctx, 2) & 0xFFFF;
    if (GlideState* glide = glide_state(ctx)) {
        flush_triangles(*glide);
        const RenderState& rs = glide->textures.render_state;
        glide->drawn = glide->drawn || rs.colour_mask;
        if (rs.colour_mask) {
            glide->seed_waiting = false;  // every pixel is cleared over it
            glide->lfb_given_current = false;
        }
        if (!glide->gl) {
            // The clear waits for the next flush, which fills the buffers as it draws the frame's first
            // triangles over them (or, with none, fills them alone).
            BufferFill& clear = glide->pending_clear;
            if (rs.colour_mask) clear.colour = true, clear.colour_value = colour & 0xFFFFFF;
            if (rs.depth_mask) {
                clear.depth = true;
                clear.depth_value = depth == 0xFFFF ? std::numeric_limits<float>::infinity() : float(depth);
            }
        } else if (rs.colour_mask || rs.depth_mask) {
            float d = depth == 0xFFFF ? 0.0f : 1.0f / float(depth);
            gl_clear(*glide->gl, glide->back_index, rs.colour_mask, colour, rs.depth_mask, d);
        }
    }
    return_stdcall(ctx, 3, 0);
}

void gr_buffer_swap(CpuContext& ctx) {
    if (GlideState* glide = glide_state(ctx)) {
        flush_triangles(*glide);
        settle_back_buffer(*glide);
        glide->back_index = 1 - glide->back_index;
        // What a write lock gave of the buffer now shown, for the seed of the next frame without drawing.
        glide->front_given.swap(glide->lfb_given);
        glide->front_marks.swap(glide->lfb_marks);
        glide->front_given_current = glide->lfb_given_current && glide->given_stale.empty();
        glide->front_settle_waiting = std::exchange(glide->given_settle_waiting, false);
        glide->lfb_given_current = false;
        glide->given_stale = LfbRect{};
        if (glide->gl) {
            GlDrawer& d = *glide->gl;
            gl_drop_unused_textures(d);
            glide->bytes_sent += d.frame.bytes_sent;
            glide->draws += d.frame.draws;
            glide->same_state_draws += d.frame.same_state_draws;
            glide->triangles_drawn += d.frame.triangles;
            glide->textures_sent += d.frame.textures_sent;
            glide->reads += d.frame.reads;
            d.frame = GlFrameCounters{};
        }
        glide->drawn = false;
        glide->back_prepared = false;
        glide->frames += 1;
        glide->picture_changes += 1;
        MonoClock::time_point now = MonoClock::now();
        double t = std::chrono::duration<double>(now - glide->last_swap).count();
        glide->longest_frame = std::isnan(glide->longest_frame) ? t : std::max(glide->longest_frame, t);
        glide->last_swap = now;
    }
    pace_flip(ctx);
    update_window(ctx);
    return_stdcall(ctx, 1, 0);
}

bool tracing_lfb(const CpuContext& ctx) { return ctx.import_trace_filter && *ctx.import_trace_filter == "lfb"; }

// Seeds the back buffer of a frame without drawing with the picture shown, the front buffer, with the cursor box
// pasted back: the game's 2D then starts from what the player sees, as on the software build's display surface,
// less the cursor the game drew into it in the frame before. Every frame without drawing starts so, not only the
// first one after a frame with drawing: one picture saved then and given to all the frames without drawing after
// it would be the mission's last picture (or black, before any), and a screen that copies the display at its
// start, such as the saved-games screen opened from the main menu, would copy that instead of the menu shown.
// The processor drawer's seed waits: most such frames draw over much of it, and the flush that draws copies it
// only where it still shows. What a write lock gives of the seed is made of what the locks gave of the front
// buffer and of the box, when both still are what a lock would give. Returns whether the picture given is in
// `lfb` (the LFB of the lock that seeds) already.
bool seed_back_buffer(GlideState& glide, uint16_t* lfb) {
    const uint64_t back = glide.back_index, front = 1 - back;
    if (glide.gl) {
        const GlCursorBox& box = glide.gl_cursor_box;
        gl_seed_from_front(*glide.gl, front, back, box.valid, int(box.x), int(box.y), int(box.width),
                           int(box.height));
    } else {
        glide.seed_waiting = true;
        glide.seed_box = glide.cursor_box;
    }
    const GivenBox& box = glide.cursor_given;
    glide.lfb_given_current = glide.front_given_current && box.current;
    glide.given_stale = LfbRect{};
    glide.given_settle_waiting = false;
    if (!glide.lfb_given_current) return false;
    // The front picture as the last unlock before the swap left it (no write unlock of the back buffer has come
    // since: the seed is made at the frame's first write lock), then the box as that unlock saved it. The front
    // picture moves over: a frame seeds once, and the swap hands over the next one. Its settle lands in the LFB
    // in the same pass, and the box is copied there after it.
    const bool settle = std::exchange(glide.front_settle_waiting, false);
    if (settle)
        lfb_settle_given(glide.front_given.data(), glide.front_marks.data(), glide.lfb_last.data(),
                         kept_lfb(glide.lfb_before), lfb);
    glide.lfb_given.swap(glide.front_given);
    glide.lfb_marks.swap(glide.front_marks);
    glide.front_given_current = false;
    for (uint32_t r = 0; r < box.height; ++r) {
        std::copy_n(box.pixels.data() + size_t(r) * box.width, box.width,
                    glide.lfb_given.data() + size_t(box.y + r) * 640 + box.x);
        std::copy_n(box.marks.data() + size_t(r) * box.width, box.width,
                    glide.lfb_marks.data() + size_t(box.y + r) * 640 + box.x);
    }
    // The box is as the lock whose unlock saved it gave it, its marks picked against what the two locks before
    // that one left: they are picked again against what that lock and the one before it left.
    if (const uint16_t* last = kept_lfb(glide.lfb_last))
        lfb_avoid_last(glide.lfb_given.data(), glide.lfb_marks.data(), last, kept_lfb(glide.lfb_before), box.x, box.y,
                       box.width, box.height);
    if (!settle) return false;
    for (uint32_t r = 0; r < box.height; ++r) {
        const size_t at = size_t(box.y + r) * 640 + box.x;
        std::copy_n(glide.lfb_given.data() + at, box.width, lfb + at);
    }
    return true;
}

void gr_lfb_lock(CpuContext& ctx) {
    uint32_t type = arg(ctx, 0), buffer = arg(ctx, 1), mode = arg(ctx, 2), origin = arg(ctx, 3);
    uint32_t info = arg(ctx, 5);
    GlideState* open = glide_state(ctx);
    if (tracing_lfb(ctx)) {
        bool drawn = open && open->drawn, queued = open && !open->queue.triangles.empty();
        output_line(stdout, "lfb lock kind " + std::to_string(type) + " buffer " + std::to_string(buffer) +
                                " mode " + std::to_string(mode) + " origin " + std::to_string(origin) + " frame " +
                                std::to_string(open ? open->frames : 0) + " 3d " + (drawn ? "true" : "false") +
                                " queued " + (queued ? "true" : "false"));
    }
    GlideState& glide = open_state(ctx);
    flush_for_colour(glide);
    MonoClock::time_point start = MonoClock::now();
    uint16_t* lfb = lfb_words(ctx, glide);
    if ((type & 1) != 0 && buffer != 0) {
        bool in_lfb = false;  // the picture given is in the LFB already
        if (!glide.drawn && !glide.back_prepared) {
            glide.back_prepared = true;
            in_lfb = seed_back_buffer(glide, lfb);
        }
        // The lock gives the game the picture it draws over, the back buffer as a read lock gives it, and the
        // unlock lands the pixels the game changed in it. The game's 2D reads what it writes over (a band it
        // darkens halves the pixels it reads, the saved-games screen copies the screen for its background). A
        // buffer filled with the not-written key, which would mark the pixels written without comparing, hands
        // the game the key there instead, and the key read and darkened is a colour that lands: a magenta band
        // where the game darkens its own picture. A block of finer colours than the LFB holds is given marked
        // (marked_rgb565), so that the game's write of the colour it shows there lands too, and its mark is not
        // what the game wrote there at the last lock, so that a colour written again lands.
        if (glide.lfb_given_current) {
            // The last unlock's settle, done now, straight into the LFB; with a part to be read again, outside
            // that part, in the same pass as the read, which copies the part there.
            const bool settle = std::exchange(glide.given_settle_waiting, false);
            const LfbSettle settled{glide.lfb_given.data(), glide.lfb_marks.data(), glide.lfb_last.data(),
                                    kept_lfb(glide.lfb_before), lfb};
            if (!settle && !in_lfb) std::memcpy(lfb, glide.lfb_given.data(), kLfbBytes);
            if (!glide.given_stale.empty())
                lfb_read_back_processor(glide, glide.lfb_given.data(), glide.lfb_marks.data(), glide.given_stale,
                                        lfb, settle ? &settled : nullptr);
            else if (settle)
                lfb_settle_given(settled.given, settled.marks, settled.lfb, settled.before, lfb);
            glide.given_stale = LfbRect{};
        } else {
            glide.given_settle_waiting = false;
            glide.lfb_marks.resize(kLfbBytes / 2);
            if (glide.gl) {
                gl_read_lfb(*glide.gl, glide.back_index, lfb, glide.lfb_marks.data(), kept_lfb(glide.lfb_last),
                            kept_lfb(glide.lfb_before));
                glide.lfb_given.assign(lfb, lfb + kLfbBytes / 2);
            } else {
                glide.lfb_given.resize(kLfbBytes / 2);
                lfb_read_back_processor(glide, lfb, glide.lfb_marks.data(), {0, 0, 640, 480}, glide.lfb_given.data());
            }
            glide.lfb_given_current = true;
            glide.given_stale = LfbRect{};
        }
    } else {
        uint64_t f = buffer != 0 ? glide.back_index : 1 - glide.back_index;
        if (f == glide.back_index) settle_back_buffer(glide);
        if (glide.gl) {
            gl_read_lfb(*glide.gl, f, lfb);
        } else {
            lfb_read_processor(glide, f, lfb);
        }
    }
    write32(ctx, info + 4, glide.lfb_address);
    write32(ctx, info + 8, 1280);
    write32(ctx, info + 12, 0);
    write32(ctx, info + 16, 0);
    glide.lfb_seconds += seconds_since(start);
    glide.lfb_locks += 1;
    return_stdcall(ctx, 6, 1);
}

// The pixels that land: those that differ from the picture given, or, without one, those that are not the key.
void trace_unlock(uint32_t buffer, const uint16_t* lfb, const uint16_t* given) {
    uint64_t n = 0, x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (uint64_t i = 0; i < kLfbBytes / 2; ++i) {
        if (given ? lfb[i] == given[i] : lfb[i] == kLfbKey) continue;
        uint64_t x = i % 640, y = i / 640;
        if (n == 0) {
            x_min = x_max = x;
            y_min = y_max = y;
        } else {
            x_min = std::min(x_min, x);
            x_max = std::max(x_max, x);
            y_min = std::min(y_min, y);
            y_max = std::max(y_max, y);
        }
        ++n;
    }
    output_line(stdout, "lfb unlock buffer " + std::to_string(buffer) + ": " + std::to_string(n) +
                            " pixels written, x " + std::to_string(x_min) + "-" + std::to_string(x_max) + ", y " +
                            std::to_string(y_min) + "-" + std::to_string(y_max));
}

// At each write unlock of the back buffer, before the LFB lands on it: the region around the cursor, which the
// seed of the next frame without drawing pastes back over the game's cursor, and what the lock gave of it. The
// box is saved in frames without drawing too: the game draws its cursor into every frame, and a frame seeded
// from the one before keeps that frame's cursor where the game's 2D does not draw over it, a trail where the
// pointer moved (a screen that draws a panel over part of the last 3D picture).
void save_cursor_box(CpuContext& ctx, GlideState& glide) {
    HostState& host = ctx.host_state();
    const ScaledBox box = cursor_box_at(int32_t(host.cursor_x), int32_t(host.cursor_y), glide);
    if (glide.gl) {
        if (box.w > 0 && box.h > 0) {
            glide.gl_cursor_box =
                GlCursorBox{1, uint32_t(box.x0), uint32_t(box.y0), uint32_t(box.w), uint32_t(box.h)};
            gl_save_cursor_box(*glide.gl, glide.back_index, box.x0, box.y0, box.w, box.h);
        } else {
            glide.gl_cursor_box = GlCursorBox{};
        }
    } else {
        CursorBox& saved = glide.cursor_box;
        saved.pixels =
            back_buffer_rect(glide, uint64_t(box.x0), uint64_t(box.y0), uint64_t(box.w), uint64_t(box.h));
        saved.x = uint64_t(box.x0);
        saved.y = uint64_t(box.y0);
        saved.width = uint64_t(box.w);
    }
    // The box covers whole blocks: it starts and ends on multiples of the scale.
    GivenBox& given = glide.cursor_given;
    given.current = glide.lfb_given_current && glide.given_stale.empty();
    const uint32_t s = uint32_t(glide.scale);
    given.x = uint32_t(box.x0) / s;
    given.y = uint32_t(box.y0) / s;
    given.width = uint32_t(box.w) / s;
    given.height = uint32_t(box.h) / s;
    given.pixels.clear();
    given.marks.clear();
    if (!given.current) return;
    for (uint32_t r = 0; r < given.height; ++r) {
        const size_t at = size_t(given.y + r) * 640 + given.x;
        given.pixels.insert(given.pixels.end(), glide.lfb_given.data() + at, glide.lfb_given.data() + at + given.width);
        given.marks.insert(given.marks.end(), glide.lfb_marks.data() + at,
                            glide.lfb_marks.data() + at + given.width);
    }
}

void gr_lfb_unlock(CpuContext& ctx) {
    uint32_t type = arg(ctx, 0), buffer = arg(ctx, 1);
    if ((type & 1) == 0) {
        return_stdcall(ctx, 2, 1);
        return;
    }
    GlideState& glide = open_state(ctx);
    flush_for_colour(glide);
    MonoClock::time_point start = MonoClock::now();
    const uint64_t t = buffer != 0 ? glide.back_index : 1 - glide.back_index;
    const uint16_t* lfb = lfb_words(ctx, glide);
    // The back buffer's lock gave the game its picture: what the game changed in it lands. The front buffer's
    // gave the front picture, and every pixel but the key lands.
    const uint16_t* given = buffer != 0 && !glide.lfb_given.empty() ? glide.lfb_given.data() : nullptr;
    // The back buffer's LFB is kept as it stands (lfb_last), the one kept before it moving to lfb_before, in the
    // same pass as the comparison. A settle still waiting (an unlock with no lock since the last) is done first,
    // against the LFBs it was left for.
    bool written;
    if (buffer != 0) {
        if (std::exchange(glide.given_settle_waiting, false))
            lfb_settle_given(glide.lfb_given.data(), glide.lfb_marks.data(), glide.lfb_last.data(),
                             kept_lfb(glide.lfb_before), nullptr);
        glide.lfb_before.swap(glide.lfb_last);
        glide.lfb_last.resize(kLfbBytes / 2);
        if (given) {
            written = lfb_changed_kept(lfb, given, glide.lfb_last.data());
        } else {
            std::memcpy(glide.lfb_last.data(), lfb, kLfbBytes);
            written = lfb_written(lfb);
        }
    } else {
        written = lfb_written(lfb);
    }
    if (buffer == 0) {
        glide.picture_changes += 1;
        if (written) glide.front_given_current = false;
    }
    // A waiting seed is copied before the LFB lands: on the back buffer it lands on the seed, and on the front
    // buffer it would change what the seed is copied from.
    if (written) settle_back_buffer(glide);
    if (buffer != 0) save_cursor_box(ctx, glide);
    if (tracing_lfb(ctx)) trace_unlock(buffer, lfb, given);
    // With no pixel to land the picture stays as it is.
    if (written) {
        if (glide.gl) {
            gl_write_lfb(*glide.gl, t, lfb, given);
        } else {
            lfb_write_processor(glide, t, lfb, given);
        }
    }
    // The back buffer now reads as the LFB stands where pixels landed, each a block of the value written; a marked
    // pixel left as given keeps its mark's other value, which is not what the LFB holds there now. That settle
    // of lfb_given waits for its next use.
    if (buffer != 0) glide.given_settle_waiting = given && glide.lfb_given_current;
    glide.lfb_seconds += seconds_since(start);
    return_stdcall(ctx, 2, 1);
}

}  // namespace

void close_glide(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    std::unique_ptr<GlideState>& slot = host.group<GlideGroup>().state;
    if (!slot) return;
    // The window's last presentation may have shown one of this drawer's buffers; its texture goes with the
    // drawer, and a later presentation of what the window holds must not bind a deleted name.
    VideoState* video = video_output(host).get();
    if (slot->gl && video && video->gl) {
        for (const GlTarget& t : slot->gl->targets) {
            if (t.texture != 0 && video->gl->current_texture == t.texture) video->gl->current_texture = 0;
        }
    }
    uint32_t old_lfb = slot->lfb_address;
    slot.reset();
    if (old_lfb) guest_free(ctx, old_lfb);
}

HOST_SERVICE("glide2x.dll", "_grSstWinOpen@28", gr_sst_win_open);
HOST_SERVICE("glide2x.dll", "_grBufferClear@12", gr_buffer_clear);
HOST_SERVICE("glide2x.dll", "_grBufferSwap@4", gr_buffer_swap);
HOST_SERVICE("glide2x.dll", "_grLfbLock@24", gr_lfb_lock);
HOST_SERVICE("glide2x.dll", "_grLfbUnlock@8", gr_lfb_unlock);

}  // namespace recomp
