// The timing overlay (F10): a bar graph of the recent frame times with the rate and the presentation time, and
// the on-screen note, a short text shown for 3 s. Both are drawn with the SDL renderer in 640 x 480 coordinates.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/video/video_state.h"

namespace recomp {

// One drawing step, kept as data so the drawing can be checked without a renderer.
struct OverlayOp {
    enum Kind : uint8_t { blend_on, blend_off, colour, fill, line, text } kind = blend_on;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // fill: x, y, w, h; line: two ends; text: x, y
    uint8_t r = 0, g = 0, b = 0, a = 0;
    std::string words;
};

// "{rate} FPS {mean} ms max {max}" and "display {present_ms} ms".
std::string frame_time_line(const std::deque<float>& times);
std::string present_time_line(float present_ms);

std::vector<OverlayOp> frame_time_ops(const std::deque<float>& times, float present_ms);
// Empty unless the note was set less than 3 s before now.
std::vector<OverlayOp> note_ops(const VideoState& video, MonoClock::time_point now);
bool note_showing(const VideoState& video, MonoClock::time_point now);

void run_overlay_ops(const VideoState& video, const std::vector<OverlayOp>& ops);

void draw_frame_time(const VideoState& video);
void draw_note(const VideoState& video, MonoClock::time_point now);
void show_note(VideoState& video, std::string_view text, MonoClock::time_point now);
// The note, set now.
void show_note(VideoState& video, std::string_view text);

}  // namespace recomp
