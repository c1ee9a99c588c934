// The full per-pixel path of the processor rasterizer eight (AVX2) or sixteen (AVX-512) pixels at a time, giving
// the same pixels as the one-pixel loop: attributes are stepped one pixel after another, and every rule uses the
// same single-precision operations in the same order.
#pragma once

#include <array>
#include <cstdint>

#include "host/glide/glide_types.h"
#include "host/glide_raster/raster_setup.h"

namespace recomp {

struct FullRowArgs {
    const RenderState* rs;
    const Sampler* sampler;
    bool textured;
    float step[7];                      // r, g, b, a, oow, sow, tow per pixel
    const std::array<float, 64>* fog;   // the fog table as floats
};

// Draws groups of eight or sixteen pixels (the last one partial) from x to end while every texture coordinate converts
// without saturation; steps attr (r, g, b, a, oow, sow, tow) past them and answers the first pixel
// not drawn.
using FullRowWideFn = int32_t (*)(const FullRowArgs& args, float* attr, int32_t x, int32_t end, uint32_t* colour,
                                  float* depth);

// The widest form allowed (raster_widest) that the processor has for a sampler kind, or none without AVX2 (or
// while only one pixel at a time is allowed).
FullRowWideFn pick_full_row_wide(bool bilinear, bool clamp_s, bool clamp_t);

// The sixteen-pixel form (AVX-512); only for processors that have it.
FullRowWideFn pick_full_row_16(bool bilinear, bool clamp_s, bool clamp_t);

}  // namespace recomp
