/*
 * Builds the list of drawing steps and plays it through SDL. The builders only append, so the
 * order of the calls is the order of drawing, and a colour or blend step holds for the steps after
 * it until another changes it. Nothing reaches the renderer before run_dialog_ops walks the list.
 */
#include "host/dialog/dialog_ops.h"

#include <algorithm>
#include <cmath>

namespace recomp {

void push_colour(std::vector<DialogOp>& ops, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    DialogOp op;
    op.kind = DialogOp::colour;
    op.r = r;
    op.g = g;
    op.b = b;
    op.a = a;
    ops.push_back(std::move(op));
}

void push_colour(std::vector<DialogOp>& ops, Rgb8 colour) { push_colour(ops, colour.r, colour.g, colour.b); }

void push_fill(std::vector<DialogOp>& ops, float x, float y, float w, float h) {
    // A fill at x -10 with width 30 becomes x 0, width 20. The value must stay the first argument
    // of std::max and std::min: they return it when a comparison with NaN fails, so NaN reaches
    // the test below.
    const double left = std::max(double(x), 0.0);
    const double top = std::max(double(y), 0.0);
    const double right = std::min(double(x) + w, double(kPictureWidth));
    const double bottom = std::min(double(y) + h, double(kPictureHeight));
    if (!(right > left) || !(bottom > top)) return;  // also when any value is NaN
    DialogOp op;
    op.kind = DialogOp::fill;
    op.x = float(left);
    op.y = float(top);
    op.w = float(right - left);
    op.h = float(bottom - top);
    ops.push_back(std::move(op));
}

void push_line(std::vector<DialogOp>& ops, float x1, float y1, float x2, float y2) {
    // Both ends of a line are drawn, so the limits are the last pixels, 639 and 479, not the
    // picture's size.
    const double last_x = kPictureWidth - 1.0, last_y = kPictureHeight - 1.0;
    DialogOp op;
    op.kind = DialogOp::line;
    if (y1 == y2) {
        if (!(y1 >= 0.0f && y1 <= last_y)) return;
        // The ends may come in either order. A line from 700 to -5 becomes 0 to 639; a single
        // point also takes this branch and stays a point.
        const double from = std::max(double(std::min(x1, x2)), 0.0);
        const double to = std::min(double(std::max(x1, x2)), last_x);
        if (!(from <= to)) return;
        op.x = float(from);
        op.w = float(to);
        op.y = op.h = y1;
    } else if (x1 == x2) {
        if (!(x1 >= 0.0f && x1 <= last_x)) return;
        const double from = std::max(double(std::min(y1, y2)), 0.0);
        const double to = std::min(double(std::max(y1, y2)), last_y);
        if (!(from <= to)) return;
        op.y = float(from);
        op.h = float(to);
        op.x = op.w = x1;
    } else {
        return;  // the dialog draws only borders
    }
    ops.push_back(std::move(op));
}

void run_dialog_ops(const VideoState& video, const std::vector<DialogOp>& ops, SDL_Texture* picture) {
    const SdlVideoApi& sdl = video.sdl;
    SDL_Renderer* r = video.renderer;
    // Without a renderer the whole list is dropped.
    if (!r) return;
    for (const DialogOp& op : ops) {
        switch (op.kind) {
            case DialogOp::clear: sdl.SDL_RenderClear(r); break;
            case DialogOp::colour: sdl.SDL_SetRenderDrawColor(r, op.r, op.g, op.b, op.a); break;
            case DialogOp::blend_on: sdl.SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND); break;
            case DialogOp::blend_off: sdl.SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE); break;
            case DialogOp::fill: {
                SDL_FRect rect{op.x, op.y, op.w, op.h};
                sdl.SDL_RenderFillRect(r, &rect);
                break;
            }
            case DialogOp::line: sdl.SDL_RenderLine(r, op.x, op.y, op.w, op.h); break;
            case DialogOp::debug_text:
                // This replaces the current draw colour, so a fill after a text needs its own
                // colour step.
                sdl.SDL_SetRenderDrawColor(r, op.r, op.g, op.b, 255);
                // The scale also multiplies the position: at scale 2 a text meant for pixel (100,
                // 40) has x 50 and y 20. It must go back to 1, or the following steps would be
                // scaled too.
                sdl.SDL_SetRenderScale(r, op.w, op.w);
                sdl.SDL_RenderDebugText(r, op.x, op.y, op.text.c_str());
                sdl.SDL_SetRenderScale(r, 1.0f, 1.0f);
                break;
            case DialogOp::game_picture:
                if (video.texture) sdl.SDL_RenderTexture(r, video.texture, nullptr, nullptr);
                break;
            case DialogOp::style_picture:
                if (picture) {
                    // Source and target share w and h, so the part is copied without stretching.
                    SDL_FRect from{op.sx, op.sy, op.w, op.h};
                    SDL_FRect to{op.x, op.y, op.w, op.h};
                    sdl.SDL_RenderTexture(r, picture, &from, &to);
                }
                break;
            case DialogOp::present: sdl.SDL_RenderPresent(r); break;
        }
    }
}

}  // namespace recomp
