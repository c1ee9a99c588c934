// The fast path sixteen pixels at a time (AVX-512), giving the same pixels as the one-pixel loop. The
// attributes are still stepped one pixel after another; texels of a row come from a window of 32 texels picked
// apart in registers, which covers sixteen pixels whenever the chosen mip level has at most two texels a pixel.
#include "host/glide_raster/raster_simd.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge source, which its flow analysis
// reports as possibly uninitialized.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#endif

namespace recomp {

#if defined(__x86_64__)
namespace {

#define WIDE16 [[gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline

// Two stepped values side by side: the low eight lanes step one attribute, the high eight another (or the same
// one twice). from[k - 1] adds the step to lanes k to 7 of each half and -0.0 below, which leaves a value
// exactly as it is (signed zeros and NaNs included), so lane k ends up with k single-precision adds in turn,
// as the one-pixel loop does them.
struct PairSteps {
    __m512 from[7];
    __m512 all;
};

WIDE16 void make_pair_steps(PairSteps& p, float low, float high) {
    const __m512 d = _mm512_insertf32x8(_mm512_set1_ps(low), _mm256_set1_ps(high), 1);
    const __m512i lane = _mm512_and_si512(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi32(7));
    for (int k = 1; k < 8; ++k) {
        __mmask16 on = _mm512_cmpge_epi32_mask(lane, _mm512_set1_epi32(k));
        p.from[k - 1] = _mm512_mask_blend_ps(on, _mm512_set1_ps(-0.0f), d);
    }
    p.all = d;
}

// Eight steps from 'start' (every lane of a half holding that half's value): lane k of each half is the value
// after k steps; 'start' moves on to the value after eight.
WIDE16 __m512 step_eight(__m512& start, const PairSteps& p) {
    const __m512i last = _mm512_setr_epi32(7, 7, 7, 7, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15, 15);
    __m512 v = start;
    for (int k = 0; k < 7; ++k) v = _mm512_add_ps(v, p.from[k]);
    start = _mm512_add_ps(_mm512_permutexvar_ps(last, v), p.all);
    return v;
}

WIDE16 __m512i wrap_or_clamp16(__m512i i, __m512i size_minus_1, bool clamp) {
    if (clamp) return _mm512_min_epi32(_mm512_max_epi32(i, _mm512_setzero_si512()), size_minus_1);
    return _mm512_and_si512(i, size_minus_1);
}

// Per 8-bit channel: (c0 x g + c1 x f) >> 8, f and g (= 256 - f) repeated in both 16-bit halves of a lane.
WIDE16 __m512i lerp16(__m512i c0, __m512i c1, __m512i f, __m512i g) {
    const __m512i low = _mm512_set1_epi32(0x00FF00FF);
    __m512i rb = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(c0, low), g),
                                                    _mm512_mullo_epi16(_mm512_and_si512(c1, low), f)),
                                   8);
    __m512i ag = _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(c0, 8), g),
                                                    _mm512_mullo_epi16(_mm512_srli_epi16(c1, 8), f)),
                                   8);
    return _mm512_or_si512(rb, _mm512_slli_epi16(ag, 8));
}

WIDE16 __m512i gather16(const uint32_t* texels, __m512i index) {
    return _mm512_i32gather_epi32(index, reinterpret_cast<const int*>(texels), 4);
}

// The 32 texels from 'at' on, as two vectors; texels past the end of the level are never read (those lanes
// are zero and never picked).
struct Window {
    __m512i lo, hi;
};

WIDE16 Window load_window(const uint32_t* at, int64_t left) {
    __mmask16 lo = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
    int64_t rest = left - 16;
    __mmask16 hi = rest >= 16 ? __mmask16(0xFFFF) : (rest <= 0 ? __mmask16(0) : __mmask16((1u << rest) - 1));
    return {_mm512_maskz_loadu_epi32(lo, at), _mm512_maskz_loadu_epi32(hi, at + 16)};
}

WIDE16 __m512i pick(const Window& w, __m512i offset) { return _mm512_permutex2var_epi32(w.lo, offset, w.hi); }

// Every lane reads the same texel row y and its columns (plus 'span' to the right) lie within 32 of the
// smallest, 'first', without passing the row's last column; answers false (the caller gathers) otherwise.
WIDE16 bool row_window(const Sampler& s, __m512i column, __m512i row, int span, int32_t& first, int32_t& y,
                       __m512i& offset) {
    y = _mm_cvtsi128_si32(_mm512_castsi512_si128(row));
    first = _mm512_reduce_min_epi32(column);
    offset = _mm512_sub_epi32(column, _mm512_set1_epi32(first));
    __mmask16 bad = _mm512_cmpneq_epi32_mask(row, _mm512_set1_epi32(y)) |
                    _mm512_cmpgt_epi32_mask(offset, _mm512_set1_epi32(31 - span)) |
                    _mm512_cmpgt_epi32_mask(column, _mm512_set1_epi32(s.width - 1 - span));
    return bad == 0;
}

WIDE16 __mmask16 depth_pass(uint32_t fn, __m512 w, __m512 stored) {
    switch (fn) {
        case 0: return 0;
        case 1: return _mm512_cmp_ps_mask(w, stored, _CMP_LT_OQ);
        case 2: return _mm512_cmp_ps_mask(w, stored, _CMP_EQ_OQ);
        case 3: return _mm512_cmp_ps_mask(w, stored, _CMP_LE_OQ);
        case 4: return _mm512_cmp_ps_mask(w, stored, _CMP_GT_OQ);
        case 5: return _mm512_cmp_ps_mask(w, stored, _CMP_NEQ_UQ);
        case 6: return _mm512_cmp_ps_mask(w, stored, _CMP_GE_OQ);
        default: return 0xFFFF;
    }
}

template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] int32_t fast_row_16(const Sampler& s, FastRowState& st,
                                                                          int32_t x, int32_t end,
                                                                          uint32_t* colour, float* depth) {
    const __m512 kx = _mm512_set1_ps(s.kx), ky = _mm512_set1_ps(s.ky), one = _mm512_set1_ps(1.0f);
    const __m512 half = _mm512_set1_ps(0.5f), k256 = _mm512_set1_ps(256.0f);
    const __m512i wmax = _mm512_set1_epi32(s.width - 1), hmax = _mm512_set1_epi32(s.height - 1);
    const __m512i width = _mm512_set1_epi32(s.width), invalid = _mm512_set1_epi32(int32_t(0x80000000u));
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int64_t texel_count = int64_t(s.width) * int64_t(s.height);
    // Along a row of constant oow (a flat layer) stepping leaves oow as it is, unless it is zero (whose sign
    // the step may change), so w is worked out once.
    const bool flat = st.d_oow == 0.0f && st.oow != 0.0f;
    const __m512 flat_w = _mm512_div_ps(one, _mm512_set1_ps(st.oow));
    PairSteps st_steps, oow_steps;
    make_pair_steps(st_steps, st.d_sow, st.d_tow);
    make_pair_steps(oow_steps, st.d_oow, st.d_oow);
    __m512 st_start = _mm512_insertf32x8(_mm512_set1_ps(st.sow), _mm256_set1_ps(st.tow), 1);
    __m512 oow_start = _mm512_set1_ps(st.oow);
    for (; x < end; x += 16) {
        const int n = end - x < 16 ? end - x : 16;
        const __mmask16 active = __mmask16((1u << n) - 1);
        const __m512 group_st = st_start, group_oow = oow_start;
        __m512 first8 = step_eight(st_start, st_steps);
        __m512 next8 = step_eight(st_start, st_steps);
        __m512 s_lanes = _mm512_shuffle_f32x4(first8, next8, _MM_SHUFFLE(1, 0, 1, 0));
        __m512 t_lanes = _mm512_shuffle_f32x4(first8, next8, _MM_SHUFFLE(3, 2, 3, 2));
        __m512 w = flat_w;
        if (!flat) {
            __m512 o_first = step_eight(oow_start, oow_steps);
            __m512 o_next = step_eight(oow_start, oow_steps);
            __m512 o = _mm512_shuffle_f32x4(o_first, o_next, _MM_SHUFFLE(1, 0, 1, 0));
            if (n < 16) o = _mm512_permutexvar_ps(_mm512_min_epi32(iota, _mm512_set1_epi32(n - 1)), o);
            w = _mm512_div_ps(one, o);
        }
        if (n < 16) {
            // The spare lanes repeat the last pixel and are never stored.
            const __m512i last = _mm512_min_epi32(iota, _mm512_set1_epi32(n - 1));
            s_lanes = _mm512_permutexvar_ps(last, s_lanes);
            t_lanes = _mm512_permutexvar_ps(last, t_lanes);
        }
        __m512 u = _mm512_mul_ps(_mm512_mul_ps(s_lanes, w), kx);
        __m512 v = _mm512_mul_ps(_mm512_mul_ps(t_lanes, w), ky);
        __m512i texel;
        if constexpr (Bilinear) {
            __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, half), k256));
            __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v, half), k256));
            if (_mm512_cmpeq_epi32_mask(U, invalid) | _mm512_cmpeq_epi32_mask(V, invalid)) {
                st_start = group_st;
                oow_start = group_oow;
                break;
            }
            const __m512i one_i = _mm512_set1_epi32(1);
            __m512i x0 = _mm512_srai_epi32(U, 8), y0 = _mm512_srai_epi32(V, 8);
            __m512i x1 = wrap_or_clamp16(_mm512_add_epi32(x0, one_i), wmax, ClampS);
            __m512i y1 = wrap_or_clamp16(_mm512_add_epi32(y0, one_i), hmax, ClampT);
            x0 = wrap_or_clamp16(x0, wmax, ClampS);
            y0 = wrap_or_clamp16(y0, hmax, ClampT);
            __m512i c00, c10, c01, c11;
            int32_t first, ty0;
            __m512i offset;
            const int32_t ty1 = _mm_cvtsi128_si32(_mm512_castsi512_si128(y1));
            // With wrapping, one row y0 in every lane means one row y1, and columns before the last mean
            // x1 = x0 + 1; clamping can break both, so they are checked.
            const bool one_row1 = !ClampT || _mm512_cmpneq_epi32_mask(y1, _mm512_set1_epi32(ty1)) == 0;
            const bool pairs = !ClampS || _mm512_cmpneq_epi32_mask(x1, _mm512_add_epi32(x0, one_i)) == 0;
            if (pairs && one_row1 && row_window(s, x0, y0, 1, first, ty0, offset)) {
                const int64_t at0 = int64_t(ty0) * s.width + first, at1 = int64_t(ty1) * s.width + first;
                const Window r0 = load_window(s.texels + at0, texel_count - at0);
                const Window r1 = load_window(s.texels + at1, texel_count - at1);
                const __m512i right = _mm512_add_epi32(offset, one_i);
                c00 = pick(r0, offset);
                c10 = pick(r0, right);
                c01 = pick(r1, offset);
                c11 = pick(r1, right);
            } else {
                __m512i row0 = _mm512_mullo_epi32(y0, width), row1 = _mm512_mullo_epi32(y1, width);
                c00 = gather16(s.texels, _mm512_add_epi32(row0, x0));
                c10 = gather16(s.texels, _mm512_add_epi32(row0, x1));
                c01 = gather16(s.texels, _mm512_add_epi32(row1, x0));
                c11 = gather16(s.texels, _mm512_add_epi32(row1, x1));
            }
            const __m512i byte = _mm512_set1_epi32(255), full = _mm512_set1_epi32(0x01000100);
            __m512i fx = _mm512_and_si512(U, byte), fy = _mm512_and_si512(V, byte);
            fx = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
            fy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
            __m512i gx = _mm512_sub_epi16(full, fx), gy = _mm512_sub_epi16(full, fy);
            texel = lerp16(lerp16(c00, c10, fx, gx), lerp16(c01, c11, fx, gx), fy, gy);
        } else {
            __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(u, k256));
            __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(v, k256));
            if (_mm512_cmpeq_epi32_mask(U, invalid) | _mm512_cmpeq_epi32_mask(V, invalid)) {
                st_start = group_st;
                oow_start = group_oow;
                break;
            }
            __m512i tx = wrap_or_clamp16(_mm512_srai_epi32(U, 8), wmax, ClampS);
            __m512i ty = wrap_or_clamp16(_mm512_srai_epi32(V, 8), hmax, ClampT);
            int32_t first, row;
            __m512i offset;
            if (row_window(s, tx, ty, 0, first, row, offset)) {
                const int64_t at = int64_t(row) * s.width + first;
                texel = pick(load_window(s.texels + at, texel_count - at), offset);
            } else {
                texel = gather16(s.texels, _mm512_add_epi32(_mm512_mullo_epi32(ty, width), tx));
            }
        }
        texel = _mm512_and_si512(texel, _mm512_set1_epi32(0x00FFFFFF));
        __mmask16 keep = active;
        if (st.depth_test) keep &= depth_pass(st.depth_function, w, _mm512_maskz_loadu_ps(active, depth + x));
        _mm512_mask_storeu_epi32(colour + x, keep, texel);
        if (st.depth_write) _mm512_mask_storeu_ps(depth + x, keep, w);
    }
    // The state at x: the start of the group not drawn, or past the last one (never used then).
    st.sow = _mm512_cvtss_f32(st_start);
    st.tow = _mm512_cvtss_f32(_mm512_shuffle_f32x4(st_start, st_start, _MM_SHUFFLE(3, 2, 3, 2)));
    if (!flat) st.oow = _mm512_cvtss_f32(oow_start);
    return x < end ? x : end;
}

}  // namespace

FastRowWideFn pick_fast_row_16(bool bilinear, bool clamp_s, bool clamp_t) {
    static constexpr FastRowWideFn kRows[8] = {
        fast_row_16<false, false, false>, fast_row_16<false, true, false>, fast_row_16<false, false, true>,
        fast_row_16<false, true, true>,   fast_row_16<true, false, false>, fast_row_16<true, true, false>,
        fast_row_16<true, false, true>,   fast_row_16<true, true, true>,
    };
    return kRows[(bilinear ? 4 : 0) | (clamp_s ? 1 : 0) | (clamp_t ? 2 : 0)];
}

#else

FastRowWideFn pick_fast_row_16(bool, bool, bool) { return nullptr; }

#endif

}  // namespace recomp
