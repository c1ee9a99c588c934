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

// Whether a row's pixels are its texels added to the frame: the colour unit passes the texel's colour on
// unchanged, both blend factors are one, no alpha test, no fog, the colour is written (the chroma key and
// the depth rules may be anything).
inline bool additive_texel_rules(const RenderState& rs, bool sampled) {
    const CombineState& cc = rs.colour_combine;
    const uint32_t fog = rs.fog_mode & 3;
    return sampled && cc.function == 3 && cc.factor == 8 && cc.other == 1 && !cc.invert && rs.blend_source == 4 &&
           rs.blend_dest == 4 && rs.alpha_test == 7 && (fog == 0 || fog == 3) && rs.colour_mask;
}

// The widest form allowed for rows of additive_texel_rules, or none without AVX2 or while only one pixel at a
// time is allowed (then the one-pixel loop draws them).
FullRowWideFn pick_additive_row_wide(bool bilinear, bool clamp_s, bool clamp_t);
FullRowWideFn pick_additive_row_16(bool bilinear, bool clamp_s, bool clamp_t);

}  // namespace recomp
