// The fast path sixteen pixels at a time (AVX-512), giving the same pixels as the one-pixel loop. Each lane of
// an attribute is its value after one add after another (step_sixteen); texels of a row come from a window of
// 32 texels picked apart in registers, which covers sixteen pixels whenever the chosen mip level has at most two
// texels a pixel.
#include "host/glide_raster/raster_simd.h"

#include "host/glide_raster/texel_simd16.h"

namespace recomp {

#if defined(__x86_64__)
// The intrinsics' false warnings are off for this file's code of sixteen lanes (see texel_simd16.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
namespace {

using namespace texel_simd16;

template <bool Bilinear, bool ClampS, bool ClampT>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] int32_t fast_row_16(const Sampler& s, FastRowState& st,
                                                                          int32_t x, int32_t end,
                                                                          uint32_t* colour, float* depth) {
    const __m512 kx = _mm512_set1_ps(s.kx), ky = _mm512_set1_ps(s.ky), one = _mm512_set1_ps(1.0f);
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const int64_t texel_count = int64_t(s.width) * int64_t(s.height);
    // Along a row of constant oow (a flat layer) stepping leaves oow as it is, unless it is zero (whose sign
    // the step may change), so w is worked out once.
    const bool flat = st.d_oow == 0.0f && st.oow != 0.0f;
    const __m512 flat_w = _mm512_div_ps(one, _mm512_set1_ps(st.oow));
    Steps16 s_steps, t_steps, oow_steps;
    make_steps16(s_steps, st.sow, st.d_sow);
    make_steps16(t_steps, st.tow, st.d_tow);
    make_steps16(oow_steps, st.oow, st.d_oow);
    for (; x < end; x += 16) {
        const int n = end - x < 16 ? end - x : 16;
        const __mmask16 active = __mmask16((1u << n) - 1);
        const __m512 group_s = s_steps.start, group_t = t_steps.start, group_oow = oow_steps.start;
        __m512 s_lanes = step_sixteen(s_steps);
        __m512 t_lanes = step_sixteen(t_steps);
        __m512 w = flat_w;
        if (!flat) {
            __m512 o = step_sixteen(oow_steps);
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
        if (!sample16<Bilinear, ClampS, ClampT>(s, texel_count, u, v, texel)) {
            s_steps.start = group_s;
            t_steps.start = group_t;
            oow_steps.start = group_oow;
            break;
        }
        texel = _mm512_and_si512(texel, _mm512_set1_epi32(0x00FFFFFF));
        __mmask16 keep = active;
        if (st.depth_test) keep &= compare16(st.depth_function, w, _mm512_maskz_loadu_ps(active, depth + x));
        _mm512_mask_storeu_epi32(colour + x, keep, texel);
        if (st.depth_write) _mm512_mask_storeu_ps(depth + x, keep, w);
    }
    // The state at x: the start of the group not drawn, or past the last one (never used then).
    st.sow = _mm512_cvtss_f32(s_steps.start);
    st.tow = _mm512_cvtss_f32(t_steps.start);
    if (!flat) st.oow = _mm512_cvtss_f32(oow_steps.start);
    return x < end ? x : end;
}

}  // namespace
#pragma GCC diagnostic pop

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
