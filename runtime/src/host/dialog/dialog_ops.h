// The question dialog's drawing, kept as a list of steps so that what is drawn can be checked without a
// renderer. Every step lies inside the 640 x 480 picture: the builders cut rectangles, lines and texts to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dialog/game_font.h"
#include "host/video/video_state.h"

namespace recomp {

struct DialogOp {
    enum Kind : uint8_t {
        clear,          // the whole target in the current colour
        colour,         // r, g, b, a
        blend_on,
        blend_off,
        fill,           // x, y, w, h
        line,           // (x, y) to (w, h)
        debug_text,     // SDL's 8 x 8 text at (x, y) in units of the scale w, in colour r, g, b
        game_picture,   // the game's last picture over the whole area
        style_picture,  // the dialog picture's part from (sx, sy) into x, y, w, h
        present,
    } kind = clear;
    float x = 0, y = 0, w = 0, h = 0;
    float sx = 0, sy = 0;
    uint8_t r = 0, g = 0, b = 0, a = 255;
    std::string text;
};

inline constexpr float kPictureWidth = 640.0f;
inline constexpr float kPictureHeight = 480.0f;

void push_colour(std::vector<DialogOp>& ops, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
void push_colour(std::vector<DialogOp>& ops, Rgb8 colour);
// A filled rectangle, cut to the picture; nothing when no part of it is inside.
void push_fill(std::vector<DialogOp>& ops, float x, float y, float w, float h);
// A horizontal or vertical line, cut to the picture.
void push_line(std::vector<DialogOp>& ops, float x1, float y1, float x2, float y2);

// Carries the steps out with the video output's renderer; picture is the dialog picture's texture, or null.
void run_dialog_ops(const VideoState& video, const std::vector<DialogOp>& ops, SDL_Texture* picture);

}  // namespace recomp
