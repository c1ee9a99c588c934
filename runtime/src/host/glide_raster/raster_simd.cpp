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

#define WIDE RASTER_WIDE
using namespace texel_simd;

// Eight stepped values as one vector, put together in registers: a vector load of eight separate stores
// would wait for them to reach the cache.
WIDE __m256 lanes_of(const float* v) {
    __m128 lo = _mm_unpacklo_ps(_mm_set_ss(v[0]), _mm_set_ss(v[1]));
    __m128 lo2 = _mm_unpacklo_ps(_mm_set_ss(v[2]), _mm_set_ss(v[3]));
    __m128 hi = _mm_unpacklo_ps(_mm_set_ss(v[4]), _mm_set_ss(v[5]));
    __m128 hi2 = _mm_unpacklo_ps(_mm_set_ss(v[6]), _mm_set_ss(v[7]));
    return _mm256_set_m128(_mm_movelh_ps(hi, hi2), _mm_movelh_ps(lo, lo2));
}

// Eight values stepped one after another from x (each the previous plus d, as the one-pixel loop does);
// x is left at the ninth.
WIDE __m256 step8(float& x, float d) {
    float a0 = x, a1 = a0 + d, a2 = a1 + d, a3 = a2 + d, a4 = a3 + d, a5 = a4 + d, a6 = a5 + d, a7 = a6 + d;
    x = a7 + d;
    return _mm256_setr_ps(a0, a1, a2, a3, a4, a5, a6, a7);
}

// The smallest lane, in every lane.
WIDE __m256i lane_min(__m256i v) {
    __m256i m = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm256_min_epi32(m, _mm256_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
}

// When every lane reads the same texel row and its columns lie within eight of the smallest one (a magnified
// or one-to-one texture along the row), the texels come from one or two plain loads of that row picked
// apart in registers, which is much cheaper than a gather. 'span' is how many columns past the eighth the
// caller reads (0 for single texels, 1 for pairs). Answers false (leaving the caller to gather) otherwise.
WIDE bool row_window(const Sampler& s, __m256i column, __m256i row, int span, int32_t& first, int32_t& y,
                     __m256i& offset) {
    y = _mm256_cvtsi256_si32(row);
    __m256i mn = lane_min(column);
    first = _mm256_cvtsi256_si32(mn);
    offset = _mm256_sub_epi32(column, mn);
    __m256i bad = _mm256_or_si256(_mm256_cmpgt_epi32(offset, _mm256_set1_epi32(7)),
                                  _mm256_xor_si256(_mm256_cmpeq_epi32(row, _mm256_set1_epi32(y)),
                                                   _mm256_set1_epi32(-1)));
    return _mm256_testz_si256(bad, bad) && first + 7 + span < s.width;
}

WIDE __m256i pick(const uint32_t* at, __m256i offset) {
    return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), offset);
}

WIDE __m256 depth_pass(uint32_t fn, __m256 w, __m256 stored) {
    switch (fn) {
        case 0: return _mm256_setzero_ps();
        case 1: return _mm256_cmp_ps(w, stored, _CMP_LT_OQ);
        case 2: return _mm256_cmp_ps(w, stored, _CMP_EQ_OQ);
        case 3: return _mm256_cmp_ps(w, stored, _CMP_LE_OQ);
        case 4: return _mm256_cmp_ps(w, stored, _CMP_GT_OQ);
        case 5: return _mm256_cmp_ps(w, stored, _CMP_NEQ_UQ);
        case 6: return _mm256_cmp_ps(w, stored, _CMP_GE_OQ);
        default: return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}

template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx2")]] int32_t fast_row_wide(const Sampler& s, FastRowState& st, int32_t x, int32_t end,
                                              uint32_t* colour, float* depth) {
    const __m256 kx = _mm256_set1_ps(s.kx), ky = _mm256_set1_ps(s.ky), one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f), k256 = _mm256_set1_ps(256.0f);
    const __m256i wmax = _mm256_set1_epi32(s.width - 1), hmax = _mm256_set1_epi32(s.height - 1);
    const __m256i width = _mm256_set1_epi32(s.width), invalid = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    // Along a row of constant oow (a flat layer) stepping leaves oow as it is, unless it is zero (whose sign
    // the step may change), so w is worked out once.
    const bool flat = st.d_oow == 0.0f && st.oow != 0.0f;
    const __m256 flat_w = _mm256_div_ps(one, _mm256_set1_ps(st.oow));
    for (; x < end; x += 8) {
        // The last group may be partial: its spare lanes repeat the last pixel and are never stored.
        const int n = end - x < 8 ? end - x : 8;
        float oow = st.oow, sow = st.sow, tow = st.tow;
        __m256 w, s_lanes, t_lanes;
        if (n == 8) {
            s_lanes = step8(sow, st.d_sow);
            t_lanes = step8(tow, st.d_tow);
            w = flat ? flat_w : _mm256_div_ps(one, step8(oow, st.d_oow));
        } else {
            float o[8], sv[8], tv[8];
            for (int k = 0; k < n; ++k) {
                o[k] = oow;
                sv[k] = sow;
                tv[k] = tow;
                if (!flat) oow += st.d_oow;
                sow += st.d_sow;
                tow += st.d_tow;
            }
            for (int k = n; k < 8; ++k) o[k] = o[n - 1], sv[k] = sv[n - 1], tv[k] = tv[n - 1];
            w = flat ? flat_w : _mm256_div_ps(one, lanes_of(o));
            s_lanes = lanes_of(sv);
            t_lanes = lanes_of(tv);
        }
        __m256 u = _mm256_mul_ps(_mm256_mul_ps(s_lanes, w), kx);
        __m256 v = _mm256_mul_ps(_mm256_mul_ps(t_lanes, w), ky);
        __m256i texel;
        if constexpr (Bilinear) {
            __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, half), k256));
            __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, half), k256));
            if (!_mm256_testz_si256(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid)),
                                    _mm256_set1_epi32(-1)))
                return x;
            __m256i x0 = _mm256_srai_epi32(U, 8), y0 = _mm256_srai_epi32(V, 8);
            __m256i one_i = _mm256_set1_epi32(1);
            __m256i x1 = wrap_or_clamp8(_mm256_add_epi32(x0, one_i), wmax, ClampS);
            __m256i y1 = wrap_or_clamp8(_mm256_add_epi32(y0, one_i), hmax, ClampT);
            x0 = wrap_or_clamp8(x0, wmax, ClampS);
            y0 = wrap_or_clamp8(y0, hmax, ClampT);
            __m256i c00, c10, c01, c11;
            int32_t first, ty0;
            __m256i offset;
            const int32_t ty1 = _mm256_cvtsi256_si32(y1);
            // With wrapping, one row y0 in every lane means one row y1, and a window that ends before the
            // last column means x1 = x0 + 1 in every lane; clamping can break both, so they are checked.
            const bool one_row1 =
                !ClampT || _mm256_movemask_epi8(_mm256_cmpeq_epi32(y1, _mm256_set1_epi32(ty1))) == -1;
            const bool pairs =
                !ClampS || _mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one_i))) == -1;
            if (pairs && one_row1 && row_window(s, x0, y0, 1, first, ty0, offset)) {
                const uint32_t* r0 = s.texels + size_t(ty0) * size_t(s.width) + first;
                const uint32_t* r1 = s.texels + size_t(ty1) * size_t(s.width) + first;
                c00 = pick(r0, offset);
                c10 = pick(r0 + 1, offset);
                c01 = pick(r1, offset);
                c11 = pick(r1 + 1, offset);
            } else {
                gather_four(s.texels, _mm256_mullo_epi32(y0, width), _mm256_mullo_epi32(y1, width), x0, x1, c00,
                            c10, c01, c11);
            }
            texel = blend_four(U, V, c00, c10, c01, c11);
        } else {
            __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(u, k256));
            __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(v, k256));
            if (!_mm256_testz_si256(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid)),
                                    _mm256_set1_epi32(-1)))
                return x;
            __m256i tx = wrap_or_clamp8(_mm256_srai_epi32(U, 8), wmax, ClampS);
            __m256i ty = wrap_or_clamp8(_mm256_srai_epi32(V, 8), hmax, ClampT);
            int32_t first, row;
            __m256i offset;
            if (row_window(s, tx, ty, 0, first, row, offset))
                texel = pick(s.texels + size_t(row) * size_t(s.width) + first, offset);
            else
                texel = gather(s.texels, _mm256_add_epi32(_mm256_mullo_epi32(ty, width), tx));
        }
        texel = _mm256_and_si256(texel, rgb);
        __m256i* out = reinterpret_cast<__m256i*>(colour + x);
        if (n < 8) {
            __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            __m256i keep = lanes;
            if (st.depth_test) {
                __m256 stored = _mm256_maskload_ps(depth + x, lanes);
                keep = _mm256_and_si256(keep, _mm256_castps_si256(depth_pass(st.depth_function, w, stored)));
            }
            _mm256_maskstore_epi32(reinterpret_cast<int*>(colour + x), keep, texel);
            if (st.depth_write) _mm256_maskstore_ps(depth + x, keep, w);
        } else if (st.depth_test) {
            __m256 stored = _mm256_loadu_ps(depth + x);
            __m256 pass = depth_pass(st.depth_function, w, stored);
            __m256i old = _mm256_loadu_si256(out);
            _mm256_storeu_si256(out, _mm256_blendv_epi8(old, texel, _mm256_castps_si256(pass)));
            if (st.depth_write) _mm256_storeu_ps(depth + x, _mm256_blendv_ps(stored, w, pass));
        } else {
            _mm256_storeu_si256(out, texel);
            if (st.depth_write) _mm256_storeu_ps(depth + x, w);
        }
        st.oow = oow;
        st.sow = sow;
        st.tow = tow;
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
