// AVX2 helpers shared by the eight-pixel forms of the rasterizer: attributes stepped in registers, texel
// coordinates wrapped or clamped, texels fetched from row windows or gathered and filtered, comparisons.
// Included only by files compiled for x86-64.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "host/glide_raster/raster_setup.h"

// The target leaves out FMA on purpose: without it the compiler cannot fuse a product with the add after it,
// and the one-pixel loop rounds after each of the two. Adding it would change pixels.
#define RASTER_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace recomp::texel_simd {

RASTER_WIDE __m256i iota8() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }

// Lanes 0 to n - 1 set (n from 1 to 8).
RASTER_WIDE __m256i first_lanes(int n) { return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), iota8()); }

RASTER_WIDE int32_t lane7(__m256i v) { return _mm_extract_epi32(_mm256_extracti128_si256(v, 1), 3); }

// One attribute stepped along a row, eight pixels to a vector: lane k holds the value at the k-th pixel of
// the next group, after as many single-precision adds of the step one after another as the one-pixel loop
// does. Each lane moves on to the next group by eight more adds of its own, which are the same adds the
// one-pixel loop makes.
struct Stepped8 {
    __m256 v;
    __m256 d;
};

RASTER_WIDE Stepped8 stepped8(float start, float d) {
    const __m256 step = _mm256_set1_ps(d), keep = _mm256_set1_ps(-0.0f);
    __m256 v = _mm256_set1_ps(start);
    // The k-th add goes to lanes k and up; -0.0 leaves the lanes below exactly as they are (signed zeros and
    // not-a-number included).
#pragma GCC unroll 7
    for (int k = 0; k < 7; ++k)
        v = _mm256_add_ps(
            v, _mm256_blendv_ps(keep, step, _mm256_castsi256_ps(_mm256_cmpgt_epi32(iota8(), _mm256_set1_epi32(k)))));
    return {v, step};
}

// An attribute that does not change along the row: a step of 0 on a value that is not zero (whose sign the
// step could change). Stepping it anyway leaves it as it is.
RASTER_WIDE bool constant_along_row(float start, float d) { return d == 0.0f && start != 0.0f; }

// The values of the next group, the spare lanes of a partial group (n < 8) repeating the last pixel; the
// attribute moves on past the group.
RASTER_WIDE __m256 take8(Stepped8& a, int n) {
    __m256 v = a.v, next = a.v;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) next = _mm256_add_ps(next, a.d);
    a.v = next;
    if (n < 8) v = _mm256_permutevar8x32_ps(v, _mm256_min_epi32(iota8(), _mm256_set1_epi32(n - 1)));
    return v;
}

// A texture level as the eight-pixel forms sample it, its sizes ready in every lane.
struct Level8 {
    const uint32_t* texels;
    int32_t width;
    int64_t count;                         // texels in the level
    __m256i last_column, last_row, width_lanes, last_left;  // width - 1, height - 1, width, width - 2
    __m256 kx, ky;
};

RASTER_WIDE Level8 level8(const Sampler& s) {
    return {s.texels,
            s.width,
            int64_t(s.width) * int64_t(s.height),
            _mm256_set1_epi32(s.width - 1),
            _mm256_set1_epi32(s.height - 1),
            _mm256_set1_epi32(s.width),
            _mm256_set1_epi32(s.width - 2),
            _mm256_set1_ps(s.kx),
            _mm256_set1_ps(s.ky)};
}

RASTER_WIDE __m256i wrap_or_clamp8(__m256i i, __m256i size_minus_1, bool clamp) {
    if (clamp) return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), size_minus_1);
    return _mm256_and_si256(i, size_minus_1);
}

// Per 8-bit channel: (c0 x (256 - f) + c1 x f) >> 8, f repeated in both 16-bit halves of a lane. The sum is
// worked out as c0 x 256 + (c1 - c0) x f in 16-bit lanes: the terms may wrap, but the sum lies in 0..65280, so
// it comes out exact with one multiplication per half instead of two.
RASTER_WIDE __m256i lerp8(__m256i c0, __m256i c1, __m256i f) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF), high = _mm256_set1_epi32(int32_t(0xFF00FF00u));
    __m256i l0 = _mm256_and_si256(c0, low), l1 = _mm256_and_si256(c1, low);
    __m256i rb = _mm256_add_epi16(_mm256_slli_epi16(l0, 8), _mm256_mullo_epi16(_mm256_sub_epi16(l1, l0), f));
    __m256i h0 = _mm256_srli_epi16(c0, 8), h1 = _mm256_srli_epi16(c1, 8);
    __m256i ag = _mm256_add_epi16(_mm256_and_si256(c0, high), _mm256_mullo_epi16(_mm256_sub_epi16(h1, h0), f));
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_and_si256(ag, high));
}

// Lanes of 'yes' where the mask is set, of 'no' elsewhere.
RASTER_WIDE __m256i blend_lanes(__m256i no, __m256i yes, __m256 mask) {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(no), _mm256_castsi256_ps(yes), mask));
}

RASTER_WIDE __m256i gather(const uint32_t* texels, __m256i index) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), index, 4);
}

// The texels at index and index + 1 for eight lanes (index + 1 lying in the same row).
RASTER_WIDE void gather_pairs(const uint32_t* texels, __m256i index, __m256i& left, __m256i& right) {
    const long long* base = reinterpret_cast<const long long*>(texels);
    __m256 lo = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(index), 4));
    __m256 hi = _mm256_castsi256_ps(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(index, 1), 4));
    left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _MM_SHUFFLE(3, 1, 2, 0));
    right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
}

// The four texels around each lane's sample by gathers: columns x0 and x1 of the rows starting at texel
// indices row0 and row1.
RASTER_WIDE void gather_four(const uint32_t* texels, __m256i row0, __m256i row1, __m256i x0, __m256i x1,
                             __m256i& c00, __m256i& c10, __m256i& c01, __m256i& c11) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, _mm256_set1_epi32(1)))) == -1) {
        // Both columns side by side in every lane: one 64-bit fetch per row gives the pair.
        gather_pairs(texels, _mm256_add_epi32(row0, x0), c00, c10);
        gather_pairs(texels, _mm256_add_epi32(row1, x0), c01, c11);
    } else {
        c00 = gather(texels, _mm256_add_epi32(row0, x0));
        c10 = gather(texels, _mm256_add_epi32(row0, x1));
        c01 = gather(texels, _mm256_add_epi32(row1, x0));
        c11 = gather(texels, _mm256_add_epi32(row1, x1));
    }
}

// Eight texels from index 'at' of a level of texel_count texels; texels past the end of the level are never
// read (those lanes are zero and never picked). 'Whole' promises that the eight lie within the level.
template <bool Whole>
RASTER_WIDE __m256i load8(const uint32_t* texels, int64_t at, int64_t texel_count) {
    const int64_t left = texel_count - at;
    if (Whole || left >= 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + at));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + at), first_lanes(int(left < 0 ? 0 : left)));
}

// How a group's texels of one row are fetched: by gathers, from one load of eight texels per column kind, or
// from a window of sixteen in two loads.
enum class Window { gather, eight, sixteen };

// Every lane reads the same texel row y, and its columns (plus 'span' to the right, 0 or 1) lie within the row
// and within eight or sixteen of the first or last lane's, 'first'; the gathers otherwise.
RASTER_WIDE Window row_window(const Level8& level, __m256i column, __m256i row, int span, int32_t& first,
                              int32_t& y, __m256i& offset) {
    y = _mm256_cvtsi256_si32(row);
    // Along a row the columns run one way, so the smaller end is the smallest; a lane below it (rounding can
    // make a few) gives a negative offset, which sends the group to the gathers.
    const int32_t left = _mm256_cvtsi256_si32(column), right = lane7(column);
    first = left < right ? left : right;
    offset = _mm256_sub_epi32(column, _mm256_set1_epi32(first));
    const __m256i bad = _mm256_or_si256(_mm256_cmpgt_epi32(column, span ? level.last_left : level.last_column),
                                        _mm256_xor_si256(_mm256_cmpeq_epi32(row, _mm256_set1_epi32(y)),
                                                         _mm256_set1_epi32(-1)));
    if (!_mm256_testz_si256(bad, bad)) return Window::gather;
    // Offsets within 0..7 (no bit above the lowest three set): the columns to the right come from a second load
    // one texel on. Else offsets and offsets + span within 0..15 (no bit above the lowest four).
    if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7))) return Window::eight;
    const __m256i reach = _mm256_or_si256(offset, _mm256_add_epi32(offset, _mm256_set1_epi32(span)));
    if (_mm256_testz_si256(reach, _mm256_set1_epi32(~15))) return Window::sixteen;
    return Window::gather;
}

// Lanes of a sixteen-texel window lo:hi at offsets 0 to 15.
RASTER_WIDE __m256i pick16(__m256i lo, __m256i hi, __m256i offset) {
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(offset, 28));  // bit 3 to the sign
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lo, offset)),
                                                _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(hi, offset)), upper));
}

template <bool Pairs, bool Whole>
RASTER_WIDE void pick_row_from(const uint32_t* texels, int64_t texel_count, int64_t at, Window window,
                               __m256i offset, __m256i& left, __m256i& right) {
    if (window == Window::eight) {
        left = _mm256_permutevar8x32_epi32(load8<Whole>(texels, at, texel_count), offset);
        if constexpr (Pairs) right = _mm256_permutevar8x32_epi32(load8<Whole>(texels, at + 1, texel_count), offset);
    } else {
        const __m256i lo = load8<Whole>(texels, at, texel_count), hi = load8<Whole>(texels, at + 8, texel_count);
        left = pick16(lo, hi, offset);
        if constexpr (Pairs) right = pick16(lo, hi, _mm256_add_epi32(offset, _mm256_set1_epi32(1)));
    }
}

// The texels of one texel row at 'offset' (and offset + 1 as 'right' when pairs) from index 'at' on. The loads
// reach at most sixteen texels on; only near the level's end are they cut short.
template <bool Pairs>
RASTER_WIDE void pick_row(const uint32_t* texels, int64_t texel_count, int64_t at, Window window, __m256i offset,
                          __m256i& left, __m256i& right) {
    if (at + 16 <= texel_count) [[likely]]
        pick_row_from<Pairs, true>(texels, texel_count, at, window, offset, left, right);
    else
        pick_row_from<Pairs, false>(texels, texel_count, at, window, offset, left, right);
}

// Glide's comparison functions on eight lanes, for the depth and the alpha test.
RASTER_WIDE __m256 compare8(uint32_t fn, __m256 value, __m256 reference) {
    switch (fn) {
        case 0: return _mm256_setzero_ps();
        case 1: return _mm256_cmp_ps(value, reference, _CMP_LT_OQ);
        case 2: return _mm256_cmp_ps(value, reference, _CMP_EQ_OQ);
        case 3: return _mm256_cmp_ps(value, reference, _CMP_LE_OQ);
        case 4: return _mm256_cmp_ps(value, reference, _CMP_GT_OQ);
        case 5: return _mm256_cmp_ps(value, reference, _CMP_NEQ_UQ);
        case 6: return _mm256_cmp_ps(value, reference, _CMP_GE_OQ);
        default: return _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    }
}

// The texels at (u, v) of eight lanes (the texture coordinates times w), point-sampled or bilinear; false when
// a coordinate saturates (the one-pixel loop handles those). No texel past the level's end is read.
template <bool Bilinear, bool ClampS, bool ClampT>
RASTER_WIDE bool sample8(const Level8& level, __m256 s_w, __m256 t_w, __m256i& texel) {
    const __m256 u = _mm256_mul_ps(s_w, level.kx), v = _mm256_mul_ps(t_w, level.ky);
    const __m256 half = _mm256_set1_ps(0.5f), k256 = _mm256_set1_ps(256.0f);
    const __m256i invalid = _mm256_set1_epi32(int32_t(0x80000000u));
    const uint32_t* texels = level.texels;
    if constexpr (Bilinear) {
        __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u, half), k256));
        __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v, half), k256));
        if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid))))
            return false;
        const __m256i one_i = _mm256_set1_epi32(1);
        __m256i x0 = _mm256_srai_epi32(U, 8), y0 = _mm256_srai_epi32(V, 8);
        __m256i x1 = wrap_or_clamp8(_mm256_add_epi32(x0, one_i), level.last_column, ClampS);
        __m256i y1 = wrap_or_clamp8(_mm256_add_epi32(y0, one_i), level.last_row, ClampT);
        x0 = wrap_or_clamp8(x0, level.last_column, ClampS);
        y0 = wrap_or_clamp8(y0, level.last_row, ClampT);
        __m256i c00, c10, c01, c11;
        int32_t first, ty0;
        __m256i offset;
        const int32_t ty1 = _mm256_cvtsi256_si32(y1);
        // With wrapping, one row y0 in every lane means one row y1, and columns before the last mean
        // x1 = x0 + 1; clamping can break both, so they are checked.
        const bool one_row1 =
            !ClampT || _mm256_movemask_epi8(_mm256_cmpeq_epi32(y1, _mm256_set1_epi32(ty1))) == -1;
        bool pairs = !ClampS || _mm256_movemask_epi8(_mm256_cmpeq_epi32(x1, _mm256_add_epi32(x0, one_i))) == -1;
        // Lanes clamped at an edge read one column twice. Their two columns still lie within the pair from
        // 'base' (the column, or the one before it at the last), so the pair is fetched and each lane picks its
        // two texels from it: a surface sampled past its texture's edge is not drawn by gathers.
        __m256i base = x0;
        const bool picked = ClampS && !pairs && level.width >= 2;
        if (picked) {
            base = _mm256_min_epi32(x0, level.last_left);
            pairs = true;
        }
        Window window = Window::gather;
        if (pairs && one_row1) window = row_window(level, base, y0, 1, first, ty0, offset);
        if (window != Window::gather) {
            const int64_t at0 = int64_t(ty0) * level.width + first, at1 = int64_t(ty1) * level.width + first;
            pick_row<true>(texels, level.count, at0, window, offset, c00, c10);
            pick_row<true>(texels, level.count, at1, window, offset, c01, c11);
        } else if (picked) {
            gather_pairs(texels, _mm256_add_epi32(_mm256_mullo_epi32(y0, level.width_lanes), base), c00, c10);
            gather_pairs(texels, _mm256_add_epi32(_mm256_mullo_epi32(y1, level.width_lanes), base), c01, c11);
        } else {
            gather_four(texels, _mm256_mullo_epi32(y0, level.width_lanes), _mm256_mullo_epi32(y1, level.width_lanes),
                        x0, x1, c00, c10, c01, c11);
        }
        if (picked) {
            // x0 is the pair's right column past the last but one; x1 its left one before the first.
            const __m256 right0 = _mm256_castsi256_ps(_mm256_cmpgt_epi32(x0, base));
            const __m256 left1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(x1, base));
            const __m256i left0 = c00, left_below = c01;
            c00 = blend_lanes(c00, c10, right0);
            c01 = blend_lanes(c01, c11, right0);
            c10 = blend_lanes(c10, left0, left1);
            c11 = blend_lanes(c11, left_below, left1);
        }
        const __m256i byte = _mm256_set1_epi32(255);
        __m256i fx = _mm256_and_si256(U, byte), fy = _mm256_and_si256(V, byte);
        fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
        fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
        texel = lerp8(lerp8(c00, c10, fx), lerp8(c01, c11, fx), fy);
    } else {
        __m256i U = _mm256_cvttps_epi32(_mm256_mul_ps(u, k256));
        __m256i V = _mm256_cvttps_epi32(_mm256_mul_ps(v, k256));
        if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi32(U, invalid), _mm256_cmpeq_epi32(V, invalid))))
            return false;
        __m256i tx = wrap_or_clamp8(_mm256_srai_epi32(U, 8), level.last_column, ClampS);
        __m256i ty = wrap_or_clamp8(_mm256_srai_epi32(V, 8), level.last_row, ClampT);
        int32_t first, row;
        __m256i offset;
        const Window window = row_window(level, tx, ty, 0, first, row, offset);
        if (window != Window::gather) {
            __m256i unused;
            pick_row<false>(texels, level.count, int64_t(row) * level.width + first, window, offset, texel, unused);
        } else {
            texel = gather(texels, _mm256_add_epi32(_mm256_mullo_epi32(ty, level.width_lanes), tx));
        }
    }
    return true;
}

}  // namespace recomp::texel_simd

#endif
