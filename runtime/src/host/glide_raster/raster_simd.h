// The fast path of the processor rasterizer eight pixels at a time (AVX2), giving the same pixels as the
// one-pixel loop: the attributes are still stepped one pixel after another.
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

// The wide form for a sampler kind, or none when the processor lacks AVX2 (or wide drawing is switched off).
FastRowWideFn pick_fast_row_wide(bool bilinear, bool clamp_s, bool clamp_t);

// Tests switch the wide form off to compare it with the one-pixel loop.
extern bool raster_wide_enabled;

}  // namespace recomp
