// The picture builder's effect passes. Neighbours are taken on the pixel index: the pixel after a row's last is the
// next row's first. The outline and corner passes keep the game's bounds (a left neighbour only from pixel 2, one
// below only while i + W < N - 1, one above only when i > W + 1).
#include "sporewake/dialogs/picture_effects.h"

namespace sporewake::dialogs {
namespace {

// The four side neighbours that count as content: neither the background nor the pass's own colour.
uint32_t content_sides(std::span<const uint8_t> p, uint64_t i, uint64_t w, uint8_t bg, uint8_t colour) {
    uint64_t n = p.size();
    auto content = [&](uint64_t j) { return p[j] != bg && p[j] != colour; };
    uint32_t count = 0;
    if (i + 1 < n && content(i + 1)) ++count;
    if (i >= 2 && content(i - 1)) ++count;
    if (i + w + 1 < n && content(i + w)) ++count;
    if (i > w + 1 && content(i - w)) ++count;
    return count;
}

}  // namespace

void outline_pass(std::span<uint8_t> pixels, uint32_t width, uint8_t colour) {
    if (pixels.empty()) return;
    uint8_t bg = pixels[0];
    for (uint64_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == bg && content_sides(pixels, i, width, bg, colour) >= 1) pixels[i] = colour;
}

void corner_fill(std::span<uint8_t> pixels, uint32_t width, uint8_t colour) {
    if (pixels.empty()) return;
    uint8_t bg = pixels[0];
    for (uint64_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == bg && content_sides(pixels, i, width, bg, colour) >= 2) pixels[i] = colour;
}

void edge_pass(std::span<uint8_t> pixels, uint32_t width, uint8_t colour1, uint8_t colour2, uint8_t colour3) {
    if (pixels.empty()) return;
    const int64_t n = static_cast<int64_t>(pixels.size()), w = width;
    uint8_t bg = pixels[0];
    auto inside = [&](int64_t j) { return j >= 0 && j < n; };
    for (int64_t i = 0; i < n; ++i) {
        if (pixels[static_cast<size_t>(i)] != 1) continue;
        for (int64_t j : {i - 1, i + 1, i - w - 1, i + w + 1, i + w - 1, i - w + 1})
            if (inside(j) && pixels[static_cast<size_t>(j)] == bg) pixels[static_cast<size_t>(j)] = colour3;
        if (inside(i - w) && pixels[static_cast<size_t>(i - w)] != 1) pixels[static_cast<size_t>(i - w)] = colour1;
        if (inside(i + w) && pixels[static_cast<size_t>(i + w)] != 1) pixels[static_cast<size_t>(i + w)] = colour2;
    }
}

void apply_effects(std::span<uint8_t> pixels, uint32_t width, const PictureEffects& e) {
    if (e.outline != 0) {
        for (uint32_t colour : {e.colour1, e.colour2, e.colour3})
            if (colour != 0) outline_pass(pixels, width, static_cast<uint8_t>(colour));
    }
    if (e.corners != 0 && e.colour1 != 0) corner_fill(pixels, width, static_cast<uint8_t>(e.colour2));
    if (e.edge != 0)
        edge_pass(pixels, width, static_cast<uint8_t>(e.colour1), static_cast<uint8_t>(e.colour2),
                  static_cast<uint8_t>(e.colour3));
}

void ink_glyph(std::span<uint8_t> pixels) {
    if (pixels.empty()) return;
    uint8_t bg = pixels[0];
    for (uint8_t& p : pixels)
        if (p != bg) p = 1;
}

GlyphRows glyph_rows(int32_t top_row, int32_t rows_below) {
    const int32_t baseline = static_cast<int32_t>(kGlyphBaseline);
    return {baseline + rows_below - top_row, baseline - top_row};
}

}  // namespace sporewake::dialogs
