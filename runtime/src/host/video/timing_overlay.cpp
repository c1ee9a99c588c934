/*
 * Turns frame times and the current note into lists of drawing operations, which one function then
 * plays through the window's SDL renderer. Building a list makes no SDL call, so layout and text
 * can be examined without a window. Operations run strictly in order, since a colour or blend mode
 * applies to whatever follows it.
 */
#include "host/video/timing_overlay.h"

#include <algorithm>
#include <cstdio>

#include "host/video/frame_pacing.h"

namespace recomp {
namespace {

OverlayOp plain(OverlayOp::Kind kind) {
    OverlayOp op;
    op.kind = kind;
    return op;
}

OverlayOp colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    OverlayOp op = plain(OverlayOp::colour);
    op.r = r;
    op.g = g;
    op.b = b;
    op.a = a;
    return op;
}

// The second pair depends on the kind: for a fill it is width and height, for a line its end
// point.
OverlayOp shape(OverlayOp::Kind kind, float x1, float y1, float x2, float y2) {
    OverlayOp op = plain(kind);
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    return op;
}

OverlayOp words(float x, float y, std::string text) {
    OverlayOp op = plain(OverlayOp::text);
    op.x1 = x;
    op.y1 = y;
    op.words = std::move(text);
    return op;
}

}  // namespace

// Times of 30 and 50 ms give a mean of 40 and read "25 FPS 40.0 ms max 50". The two lower bounds
// keep an empty list from dividing by zero: its mean is 0 and its rate 1000 / 0.1 = 10000.
std::string frame_time_line(const std::deque<float>& times) {
    float sum = 0.0f, max = 0.0f;
    for (float t : times) {
        sum += t;
        max = std::max(max, t);
    }
    float mean = sum / static_cast<float>(std::max<size_t>(times.size(), 1));
    float rate = 1000.0f / std::max(mean, 0.1f);
    char line[96];
    std::snprintf(line, sizeof line, "%.0f FPS %.1f ms max %.0f", static_cast<double>(rate),
                  static_cast<double>(mean), static_cast<double>(max));
    return line;
}

std::string present_time_line(float present_ms) {
    char line[64];
    std::snprintf(line, sizeof line, "display %.1f ms", static_cast<double>(present_ms));
    return line;
}

std::vector<OverlayOp> frame_time_ops(const std::deque<float>& times, float present_ms) {
    std::vector<OverlayOp> ops;
    ops.reserve(times.size() * 2 + 12);
    ops.push_back(plain(OverlayOp::blend_on));
    ops.push_back(colour(0, 0, 0, 225));
    ops.push_back(shape(OverlayOp::fill, 2, 2, 176, 78));
    float i = 0;
    for (float t : times) {
        // Green reaches 3 ms beyond 33.33 ms, so slight jitter around 30 frames a second does not
        // change the colour.
        if (t <= 36.333332f) {
            ops.push_back(colour(60, 220, 60, 255));
        } else if (t <= 50.0f) {
            ops.push_back(colour(240, 200, 60, 255));
        } else {
            ops.push_back(colour(240, 50, 60, 255));
        }
        // One column per frame, one pixel per millisecond upward from y = 78. Times are cut at 50
        // ms, so the tallest bar ends at y = 28, clear of the text rows starting at 4 and 15.
        ops.push_back(shape(OverlayOp::line, i + 4, 78, i + 4, 78 - std::min(t, 50.0f)));
        i += 1;
    }
    ops.push_back(colour(255, 255, 255, 110));
    // The guide lines mark 16.67 ms (78 - 61.33) and 33.33 ms (78 - 44.67), on the same scale as
    // the bars.
    ops.push_back(shape(OverlayOp::line, 4, 61.333336f, 124, 61.333336f));
    ops.push_back(shape(OverlayOp::line, 4, 44.666668f, 124, 44.666668f));
    ops.push_back(colour(255, 255, 255, 255));
    ops.push_back(words(4, 4, frame_time_line(times)));
    ops.push_back(words(4, 15, present_time_line(present_ms)));
    ops.push_back(plain(OverlayOp::blend_off));
    return ops;
}

// A note shows for less than three seconds after it was set; at exactly three it is gone, though
// it stays stored.
bool note_showing(const VideoState& video, MonoClock::time_point now) {
    return video.note && now - video.note->set_at < std::chrono::seconds(3);
}

std::vector<OverlayOp> note_ops(const VideoState& video, MonoClock::time_point now) {
    std::vector<OverlayOp> ops;
    if (!note_showing(video, now)) return ops;
    // The timing panel ends at y = 80, so with it on the note's box starts at 84, just below.
    float y = video.overlay_on ? 86.0f : 4.0f;
    // SDL's debug font is 8 pixels wide: ten characters give a box of 84, from x = 2 to 86, around
    // text from 4 to 84. The size counts bytes, so multi-byte characters widen the box beyond the
    // text.
    float width = 8.0f * static_cast<float>(video.note->text.size()) + 4.0f;
    ops.push_back(plain(OverlayOp::blend_on));
    ops.push_back(colour(0, 0, 0, 225));
    ops.push_back(shape(OverlayOp::fill, 2, y - 2, width, 12));
    ops.push_back(colour(255, 255, 255, 255));
    ops.push_back(words(4, y, video.note->text));
    ops.push_back(plain(OverlayOp::blend_off));
    return ops;
}

void run_overlay_ops(const VideoState& video, const std::vector<OverlayOp>& ops) {
    const SdlVideoApi& sdl = video.sdl;
    SDL_Renderer* r = video.renderer;
    // Without a renderer the list is dropped, so callers need not check.
    if (!r) return;
    for (const OverlayOp& op : ops) {
        switch (op.kind) {
            case OverlayOp::blend_on: sdl.SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND); break;
            case OverlayOp::blend_off: sdl.SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE); break;
            case OverlayOp::colour: sdl.SDL_SetRenderDrawColor(r, op.r, op.g, op.b, op.a); break;
            case OverlayOp::fill: {
                SDL_FRect rect{op.x1, op.y1, op.x2, op.y2};
                sdl.SDL_RenderFillRect(r, &rect);
                break;
            }
            case OverlayOp::line: sdl.SDL_RenderLine(r, op.x1, op.y1, op.x2, op.y2); break;
            case OverlayOp::text: sdl.SDL_RenderDebugText(r, op.x1, op.y1, op.words.c_str()); break;
        }
    }
}

void draw_frame_time(const VideoState& video) {
    run_overlay_ops(video, frame_time_ops(video.recent_frame_times, video.present_ms));
}

// Once the note has expired the list is empty and nothing is drawn.
void draw_note(const VideoState& video, MonoClock::time_point now) { run_overlay_ops(video, note_ops(video, now)); }

void show_note(VideoState& video, std::string_view text, MonoClock::time_point now) {
    // A new note replaces the current one and starts its own three seconds; notes do not queue.
    // The text is copied, so the caller's view may end after the call.
    video.note = ScreenNote{std::string(text), now};
}

void show_note(VideoState& video, std::string_view text) { show_note(video, text, pacing_now()); }

}  // namespace recomp
