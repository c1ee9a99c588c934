// The picture builder's passes over a frame's pixels (one byte per pixel, rows top first, no padding): the
// outline rings, the corner fill, the raised edge of glyph ink, and the glyph steps (ink, the frame's rows and
// anchor against the baseline).
#pragma once

#include <cstdint>
#include <span>

namespace sporewake::dialogs {

// The effect switches and colours of the builder's parameter record.
struct PictureEffects {
    uint32_t outline = 0;  // +32: the three outline passes
    uint32_t colour1 = 0;  // +36
    uint32_t colour2 = 0;  // +40
    uint32_t colour3 = 0;  // +44
    uint32_t corners = 0;  // +72: corner fill (only with colour1 set)
    uint32_t edge = 0;     // +76: the raised edge of ink 1
};

// One ring of `colour` around everything that is neither the background (pixel 0) nor the colour.
void outline_pass(std::span<uint8_t> pixels, uint32_t width, uint8_t colour);
// Background pixels with content on two or more of their four sides become `colour`.
void corner_fill(std::span<uint8_t> pixels, uint32_t width, uint8_t colour);
// Around each ink pixel (1): background on its sides and diagonals becomes colour3, above colour1, below colour2.
// Neighbours outside the picture are skipped.
void edge_pass(std::span<uint8_t> pixels, uint32_t width, uint8_t colour1, uint8_t colour2, uint8_t colour3);
// The passes the switches ask for, in the builder's order.
void apply_effects(std::span<uint8_t> pixels, uint32_t width, const PictureEffects& effects);

// Glyph pictures: the pen stands on this row, the text's baseline.
inline constexpr uint32_t kGlyphPenX = 320, kGlyphBaseline = 160;
// Every pixel that differs from the first (the background) becomes ink 1.
void ink_glyph(std::span<uint8_t> pixels);
// A trimmed glyph frame whose highest ink is on `top_row`: it reaches down to the baseline's row plus the rows
// kept below it, and its anchor stands on the baseline.
struct GlyphRows {
    int32_t height;
    int32_t anchor_y;
};
GlyphRows glyph_rows(int32_t top_row, int32_t rows_below);

}  // namespace sporewake::dialogs
