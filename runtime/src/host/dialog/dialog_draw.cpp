/*
 * Builds one dialog frame as a flat list of drawing steps, then has the list run against the
 * renderer. dialog_draw_ops works from its arguments alone and touches no renderer; draw_dialog
 * derives the two renderer-dependent switches and passes the list to run_dialog_ops. The order of
 * the steps matters: later steps paint over earlier ones, and a colour step applies to the fills
 * and lines that follow it.
 */
#include "host/dialog/dialog_draw.h"

#include <algorithm>
#include <cmath>

namespace recomp {
namespace {

DialogOp step(DialogOp::Kind kind) {
    DialogOp op;
    op.kind = kind;
    return op;
}

// Draws in the colour set last. The end points are inclusive, hence the - 1: a rectangle at x = 10
// with width 100 has its right edge at 109.
void push_border(std::vector<DialogOp>& ops, const DialogRect& r) {
    const float right = r.x + r.w - 1, bottom = r.y + r.h - 1;
    push_line(ops, r.x, r.y, right, r.y);
    push_line(ops, r.x, bottom, right, bottom);
    push_line(ops, r.x, r.y, r.x, bottom);
    push_line(ops, right, r.y, right, bottom);
}

// The picture drawn one to one into the panel, only where the panel lies inside the 640 x 480 area.
void push_style_picture(std::vector<DialogOp>& ops, const DialogRect& panel) {
    // The part cut off on the left or top becomes the source offset, which keeps the picture at
    // its own scale. A panel at x = -20 with width 300 is drawn at 0, 280 wide, starting at source
    // column 20.
    const double left = std::max(double(panel.x), 0.0), top = std::max(double(panel.y), 0.0);
    const double right = std::min(double(panel.x) + panel.w, double(kPictureWidth));
    const double bottom = std::min(double(panel.y) + panel.h, double(kPictureHeight));
    // Written as negated comparisons so that a NaN coordinate is dropped along with an empty or
    // fully outside panel.
    if (!(right > left) || !(bottom > top)) return;
    DialogOp op;
    op.kind = DialogOp::style_picture;
    op.x = float(left);
    op.y = float(top);
    op.w = float(right - left);
    op.h = float(bottom - top);
    op.sx = float(left - panel.x);
    op.sy = float(top - panel.y);
    ops.push_back(std::move(op));
}

}  // namespace

// A selection of 0 or 1 marks that button; any other value marks neither.
std::vector<DialogOp> dialog_draw_ops(const DialogLayout& layout, DialogLabels labels, int selection,
                                      const GameDialogStyle* style, bool processor, bool picture_texture) {
    std::vector<DialogOp> ops;
    const DialogFonts fonts = dialog_fonts(style);

    // The window's own renderer starts from opaque black and the game picture. The overlay starts
    // fully transparent instead, so that the picture it is laid over can show through.
    if (processor) {
        push_colour(ops, 0, 0, 0, 255);
        ops.push_back(step(DialogOp::clear));
        ops.push_back(step(DialogOp::game_picture));
    } else {
        push_colour(ops, 0, 0, 0, 0);
        ops.push_back(step(DialogOp::clear));
    }

    // Blending must be on before the dimming fill, or its alpha of 150 would not let the game
    // picture through. With it, a game pixel of 200 keeps about 200 * 105 / 255 = 82.
    ops.push_back(step(DialogOp::blend_on));
    push_colour(ops, 0, 0, 0, 150);
    push_fill(ops, 0, 0, kPictureWidth, kPictureHeight);

    // Both conditions are needed: if the texture could not be made, a layout meant for the picture
    // still gets the plain panel.
    if (layout.picture && picture_texture) {
        push_style_picture(ops, layout.panel);
    } else {
        push_colour(ops, 20, 24, 32, 235);
        push_fill(ops, layout.panel.x, layout.panel.y, layout.panel.w, layout.panel.h);
        push_colour(ops, 150, 160, 180);
        push_border(ops, layout.panel);
    }

    push_text(ops, fonts.title, layout.title, style ? style->fonts[0].colour : Rgb8{255, 220, 120}, layout.title_x,
              layout.title_y);
    const Rgb8 text_colour = style ? style->fonts[1].colour : Rgb8{230, 230, 230};
    for (const DialogLine& line : layout.lines) push_text(ops, fonts.text, line.text, text_colour, line.x, line.y);

    const float label_height = font_height(fonts.button);
    for (int i = 0; i < 2; ++i) {
        const DialogRect& button = i == 0 ? layout.first_button : layout.second_button;
        const std::string_view label = i == 0 ? labels.first : labels.second;
        const bool selected = i == selection;
        Rgb8 label_colour;
        if (style) {
            label_colour = selected ? style->selected_colour : style->fonts[2].colour;
            // In a picture layout the buttons get no fill or border of their own, and the label
            // colour alone shows the selection.
            if (!layout.picture) {
                if (selected) {
                    push_colour(ops, 88, 94, 112);
                } else {
                    push_colour(ops, 44, 48, 60);
                }
                push_fill(ops, button.x, button.y, button.w, button.h);
                if (selected) {
                    push_colour(ops, 200, 196, 200);
                    push_border(ops, button);
                }
            }
        } else {
            if (selected) {
                push_colour(ops, 230, 180, 70);
            } else {
                push_colour(ops, 60, 66, 82);
            }
            push_fill(ops, button.x, button.y, button.w, button.h);
            label_colour = selected ? Rgb8{20, 20, 20} : Rgb8{230, 230, 230};
        }
        // Centres the label and rounds down to whole pixels: a 45-pixel label in a 120-pixel
        // button at x = 100 starts at 137, not 137.5. A label wider than its button sticks out on
        // both sides.
        const float x = std::floor(button.x + (button.w - measure_text(fonts.button, label)) / 2);
        const float y = std::floor(button.y + (button.h - label_height) / 2);
        push_text(ops, fonts.button, label, label_colour, x, y);
    }

    ops.push_back(step(DialogOp::blend_off));
    // Presenting comes last, and just for the window's own renderer; the overlay is left for
    // OpenGL to composite.
    if (processor) ops.push_back(step(DialogOp::present));
    return ops;
}

void draw_dialog(const VideoState& video, const DialogLayout& layout, DialogLabels labels, int selection,
                 const GameDialogStyle* style, SDL_Texture* picture_texture) {
    run_dialog_ops(video, dialog_draw_ops(layout, labels, selection, style, !video.gl, picture_texture != nullptr),
                   picture_texture);
}

}  // namespace recomp
