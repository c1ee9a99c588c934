#include "host/glide_raster/raster_simd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "host/glide_raster/texel_simd.h"

namespace recomp {

RasterWidth raster_widest = RasterWidth::sixteen;

bool raster_width_available(RasterWidth width) {
#if defined(__x86_64__)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    static const bool has_avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    switch (width) {
        case RasterWidth::one_pixel: return true;
        case RasterWidth::eight: return has_avx2;
        case RasterWidth::sixteen: return has_avx512;
    }
    return false;
#else
    return width == RasterWidth::one_pixel;
#endif
}

#if defined(__x86_64__)
namespace {

using namespace texel_simd;

// Eight pixels at a time: the attributes stepped in registers, texels from row windows where the mip level has
// at most two texels a pixel, depth read only for the test, colour and depth stored under a lane mask.
template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx2")]] int32_t fast_row_wide(const Sampler& sampler, FastRowState& st, int32_t x, int32_t end,
                                              uint32_t* colour, float* depth) {
    // Copies: the colour and depth stores could otherwise change them, as far as the compiler knows, and it
    // would read them again for every group.
    const Level8 level = level8(sampler);
    const bool depth_test = st.depth_test, depth_write = st.depth_write;
    const uint32_t depth_function = st.depth_function;
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    // Along a row of constant oow (a flat layer) w is worked out once.
    const bool flat = constant_along_row(st.oow, st.d_oow);
    const __m256 flat_w = _mm256_div_ps(one, _mm256_set1_ps(st.oow));
    Stepped8 sow = stepped8(st.sow, st.d_sow), tow = stepped8(st.tow, st.d_tow), oow = stepped8(st.oow, st.d_oow);
    __m256 group_s = sow.v, group_t = tow.v, group_o = oow.v;
    for (; x < end; x += 8) {
        // The last group may be partial: its spare lanes repeat the last pixel and are never stored.
        const int n = end - x < 8 ? end - x : 8;
        group_s = take8(sow, n);
        group_t = take8(tow, n);
        if (!flat) group_o = take8(oow, n);
        const __m256 w = flat ? flat_w : _mm256_div_ps(one, group_o);
        __m256i texel;
        if (!sample8<Bilinear, ClampS, ClampT>(level, _mm256_mul_ps(group_s, w), _mm256_mul_ps(group_t, w), texel))
            break;
        texel = _mm256_and_si256(texel, rgb);
        const __m256i in_row = n == 8 ? _mm256_set1_epi32(-1) : first_lanes(n);
        __m256i keep = in_row;
        if (depth_test) {
            const __m256 stored = n == 8 ? _mm256_loadu_ps(depth + x) : _mm256_maskload_ps(depth + x, in_row);
            keep = _mm256_and_si256(keep, _mm256_castps_si256(compare8(depth_function, w, stored)));
        }
        if (_mm256_movemask_ps(_mm256_castsi256_ps(keep)) == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour + x), texel);
            if (depth_write) _mm256_storeu_ps(depth + x, w);
        } else {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(colour + x), keep, texel);
            if (depth_write) _mm256_maskstore_ps(depth + x, keep, w);
        }
    }
    // The state at x: the start of the group not drawn (lane 0 of its values), or past the last one (never
    // used then).
    if (x < end) {
        st.sow = _mm256_cvtss_f32(group_s);
        st.tow = _mm256_cvtss_f32(group_t);
        if (!flat) st.oow = _mm256_cvtss_f32(group_o);
        return x;
    }
    return end;
}

}  // namespace

FastRowWideFn pick_fast_row_wide(bool bilinear, bool clamp_s, bool clamp_t) {
    if (raster_widest == RasterWidth::sixteen && raster_width_available(RasterWidth::sixteen))
        return pick_fast_row_16(bilinear, clamp_s, clamp_t);
    if (raster_widest == RasterWidth::one_pixel || !raster_width_available(RasterWidth::eight)) return nullptr;
    static constexpr FastRowWideFn kRows[8] = {
        fast_row_wide<false, false, false>, fast_row_wide<false, true, false>, fast_row_wide<false, false, true>,
        fast_row_wide<false, true, true>,   fast_row_wide<true, false, false>, fast_row_wide<true, true, false>,
        fast_row_wide<true, false, true>,   fast_row_wide<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

#else

FastRowWideFn pick_fast_row_wide(bool, bool, bool) { return nullptr; }

#endif

}  // namespace recomp
