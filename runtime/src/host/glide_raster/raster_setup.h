// Per-triangle set-up of the processor rasterizer, shared by its pixel loops.
#pragma once

#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/glide/glide_types.h"

namespace recomp {

#define RASTER_INLINE [[gnu::always_inline]] inline

// Float to 32-bit integer, truncating, with saturation; not-a-number gives 0.
[[gnu::noinline]] inline int32_t saturate_i32_slow(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return int32_t(v);
}
RASTER_INLINE int32_t saturate_i32(float v) {
    // The processor's truncating conversion answers 0x80000000 for every value out of range and for
    // not-a-number; only then is the slow form needed.
#if defined(__x86_64__)
    int32_t r = _mm_cvttss_si32(_mm_set_ss(v));
    if (r == -2147483647 - 1) [[unlikely]]
        return saturate_i32_slow(v);
    return r;
#else
    return saturate_i32_slow(v);
#endif
}
inline int32_t saturate_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int32_t(v);
}

// What a pixel loop needs of the triangle's texture level.
struct Sampler {
    const uint32_t* texels = nullptr;
    int32_t width = 1, height = 1;
    float kx = 1.0f, ky = 1.0f;
    bool clamp_s = false, clamp_t = false;
};

// How the sampler treats the two axes: bit 0 clamps s, bit 1 clamps t; wrapping otherwise.
template <int Mode>
struct Wrap {
    static constexpr bool clamp_s = (Mode & 1) != 0, clamp_t = (Mode & 2) != 0;
};

RASTER_INLINE int32_t wrap_or_clamp(int32_t i, int32_t size, bool clamp) {
    if (clamp) return i < 0 ? 0 : (i >= size ? size - 1 : i);
    return i & (size - 1);
}

RASTER_INLINE uint32_t lerp_texel(uint32_t c0, uint32_t c1, uint32_t f) {
    uint32_t g = 256 - f;
    uint32_t rb = (((c0 & 0x00FF00FFu) * g + (c1 & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((((c0 >> 8) & 0x00FF00FFu) * g + ((c1 >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | ag << 8;
}

template <bool ClampS, bool ClampT>
RASTER_INLINE uint32_t sample_point(const Sampler& s, float u, float v) {
    int32_t x = wrap_or_clamp(saturate_i32(u * 256.0f) >> 8, s.width, ClampS);
    int32_t y = wrap_or_clamp(saturate_i32(v * 256.0f) >> 8, s.height, ClampT);
    return s.texels[x + s.width * y];
}

template <bool ClampS, bool ClampT>
RASTER_INLINE uint32_t sample_bilinear(const Sampler& s, float u, float v) {
    int32_t U = saturate_i32((u - 0.5f) * 256.0f), V = saturate_i32((v - 0.5f) * 256.0f);
    int32_t x0 = U >> 8, y0 = V >> 8;
    uint32_t fx = uint32_t(U) & 255, fy = uint32_t(V) & 255;
    int32_t x1 = wrap_or_clamp(x0 + 1, s.width, ClampS), y1 = wrap_or_clamp(y0 + 1, s.height, ClampT);
    x0 = wrap_or_clamp(x0, s.width, ClampS);
    y0 = wrap_or_clamp(y0, s.height, ClampT);
    const uint32_t* row0 = s.texels + s.width * y0;
    const uint32_t* row1 = s.texels + s.width * y1;
    uint32_t top = lerp_texel(row0[x0], row0[x1], fx);
    uint32_t bottom = lerp_texel(row1[x0], row1[x1], fx);
    return lerp_texel(top, bottom, fy);
}

// Either filter with the sampler's own clamp flags, for paths that are not specialised.
RASTER_INLINE uint32_t sample(const Sampler& s, bool bilinear, float u, float v) {
    switch ((bilinear ? 4 : 0) | (s.clamp_s ? 1 : 0) | (s.clamp_t ? 2 : 0)) {
        case 0: return sample_point<false, false>(s, u, v);
        case 1: return sample_point<true, false>(s, u, v);
        case 2: return sample_point<false, true>(s, u, v);
        case 3: return sample_point<true, true>(s, u, v);
        case 4: return sample_bilinear<false, false>(s, u, v);
        case 5: return sample_bilinear<true, false>(s, u, v);
        case 6: return sample_bilinear<false, true>(s, u, v);
        default: return sample_bilinear<true, true>(s, u, v);
    }
}

// The mip level for a triangle: texels of level 0 per pixel, by area, halved in log2.
uint32_t choose_mip_level(const DecodedTexture& tex, const HostVertex* v, double area);

}  // namespace recomp
