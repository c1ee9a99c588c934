// The fast path of the processor rasterizer eight (AVX2) or sixteen (AVX-512) pixels at a time, giving the
// same pixels as the one-pixel loop: the attributes are still stepped one pixel after another.
#pragma once

#include <cstdint>

#include "host/glide_raster/raster_setup.h"

namespace recomp {

struct FastRowState {
    float oow, sow, tow;            // at the next pixel, stepped in single precision
    float d_oow, d_sow, d_tow;
    uint32_t depth_function;
    bool depth_test, depth_write;
};

// Draws groups of eight pixels (the last one partial) from x to end while every texture coordinate converts
// without saturation; steps st past them and answers the first pixel not drawn.
using FastRowWideFn = int32_t (*)(const Sampler& s, FastRowState& st, int32_t x, int32_t end, uint32_t* colour,
                                  float* depth);

// How many pixels at a time the rasterizer may draw at most: the widest form the processor has is used up to
// this. Tests lower it to compare the forms with one another.
enum class RasterWidth { one_pixel, eight, sixteen };
extern RasterWidth raster_widest;

// Whether the processor has the instructions of a form.
bool raster_width_available(RasterWidth width);

// The widest form of the fast path for a sampler kind, or none when the processor lacks AVX2 (or only one
// pixel at a time is allowed).
FastRowWideFn pick_fast_row_wide(bool bilinear, bool clamp_s, bool clamp_t);

// The sixteen-pixel form (AVX-512); only for processors that have it.
FastRowWideFn pick_fast_row_16(bool bilinear, bool clamp_s, bool clamp_t);

}  // namespace recomp
