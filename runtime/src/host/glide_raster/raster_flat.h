// Rows whose every pixel gets the same colour: only w is stepped, the depth test is the one rule left per
// pixel. A layer drawn in its constant colour (or an iterated colour that does not change) with the depth test
// and depth write is the commonest of these.
#pragma once

#include <cstdint>

#include "host/glide/glide_types.h"

namespace recomp {

// What a row of one colour writes where the depth test passes.
struct FlatRow {
    uint32_t colour;  // 0x00RRGGBB
    bool write_colour, write_depth, depth_test;
    uint32_t depth_function;
};

// Whether the rasterizer takes its dedicated paths: rows of one colour (below) and additive textured rows
// (additive_texel_rules). Tests turn them off to compare them with the full path.
extern bool raster_dedicated_paths;

// Whether shade_pixel can give a row the same result at every pixel: no texel is read, no table fog (which
// follows w) and no blending with what the buffer holds. The iterated colour and alpha must then also stay the
// same along the row, which the caller checks by their steps.
bool flat_rules(const RenderState& rs, bool sampled);

// Whether rows of one colour are drawn sixteen pixels at a time (otherwise one at a time, which is no quicker
// than the full path's eight-pixel form).
bool flat_rows_wide();

// Pixels [x, end) of a row of one colour; oow is the value at x, stepped by d_oow after each pixel in single
// precision as the full path steps it, and w = 1 / oow is compared with and written to the depth buffer.
void draw_flat_row(const FlatRow& row, float oow, float d_oow, int32_t x, int32_t end, uint32_t* colour,
                   float* depth);

// A row of one colour among several of a triangle: its colour, its oow at x, its pixels [x, end) and the rows
// of the colour and depth buffers it lies in.
struct FlatSpan {
    uint32_t colour;
    float oow;
    int32_t x, end;
    uint32_t* colour_row;
    float* depth_row;
};

// The most rows draw_flat_rows takes at once.
inline constexpr int kFlatRowsTogether = 4;

// Rows of one triangle (distinct rows, the same step of oow) drawn together: each gets the pixels and depths
// draw_flat_row gives it with the rules of 'row' and its own colour. Along a row each w waits for the one
// before it; rows drawn side by side do not wait for each other.
void draw_flat_rows(const FlatRow& row, float d_oow, const FlatSpan* spans, int count);

}  // namespace recomp
