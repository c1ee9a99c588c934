// Small game fonts and styles made up for the dialog tests.
#pragma once

#include "host/dialog/game_font.h"

namespace recomp::test {

// A glyph of w x h ink bytes of value 1 (w 0 gives one byte per row), standing ascent above the baseline.
inline GameGlyph block_glyph(uint32_t w, int32_t h, int32_t ascent, int32_t x_offset = 0) {
    GameGlyph g;
    g.width = w;
    g.height = h;
    g.ascent = ascent;
    g.x_offset = x_offset;
    g.pixels.assign(size_t(w == 0 ? 1 : w) * size_t(h), 1);
    return g;
}

// Glyphs for 'A' to 'Z', 'a' to 'z', '?' and U+00E9: 6 x 9 above the baseline with 2 below; space 4,
// spacing 1. Font height 11.
inline GameFont sample_font(Rgb8 colour = {200, 190, 100}) {
    GameFont font;
    font.glyphs.resize(256);
    for (int c = 'A'; c <= 'Z'; ++c) font.glyphs[c] = block_glyph(6, 11, 9);
    for (int c = 'a'; c <= 'z'; ++c) font.glyphs[c] = block_glyph(5, 9, 7);
    font.glyphs['?'] = block_glyph(4, 9, 9);
    font.glyphs[0xE9] = block_glyph(5, 10, 8);
    font.space_width = 4;
    font.spacing = 1;
    font.colour = colour;
    font.second_colour = {10, 20, 30};
    return font;
}

inline GameDialogStyle sample_style(bool with_picture) {
    GameDialogStyle style;
    style.fonts = {sample_font({250, 240, 200}), sample_font({220, 220, 220}), sample_font({180, 180, 180})};
    if (with_picture) {
        DialogPicture picture;
        picture.width = 400;
        picture.height = 300;
        picture.pixels.assign(400 * 300, 0xFF304050u);
        style.picture = picture;
    }
    style.area_x = 30;
    style.area_y = 50;
    style.area_width = 340;
    style.area_height = 220;
    style.title_line = 25;
    style.selected_colour = {255, 255, 0};
    return style;
}

}  // namespace recomp::test
