// AVX-512 helpers shared by the sixteen-pixel forms of the rasterizer: attributes stepped in registers, texel
// coordinates wrapped or clamped, texels fetched from row windows or gathered and filtered, comparisons.
// Included only by files compiled for x86-64.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "host/glide_raster/raster_setup.h"

// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge source, which its flow analysis
// reports as possibly uninitialized wherever one is inlined: the two warnings are off for the helpers below
// only, and each file's own code of sixteen lanes turns them off around itself in the same way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace recomp::texel_simd16 {

#define WIDE16 [[gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::always_inline]] inline

// An attribute stepped one pixel after another, sixteen pixels at a time: lane k of a group holds the value
// after k single-precision adds of the step, as the one-pixel loop has it. Away from powers of two each add
// moves the value by the same amount (the step rounded to the value's precision), so a group is worked out as
// start + k x that amount, all lanes together, and then checked: lane 0 must be the start, and each lane plus
// the step must give the next lane, bit for bit. A group that fails (the values cross a power of two, an add
// rounds a tie, a value is not a number, a zero changes its sign) is stepped one add after another instead.
struct Steps16 {
    __m512 start;  // every lane: the value at the group's first pixel
    __m512 step;   // every lane: the step
    __m512 delta;  // every lane: what one add has moved the value by
};

WIDE16 __m512 moved_by(__m512 start, __m512 step) { return _mm512_sub_ps(_mm512_add_ps(start, step), start); }

WIDE16 void make_steps16(Steps16& p, float value, float step) {
    p.start = _mm512_set1_ps(value);
    p.step = _mm512_set1_ps(step);
    p.delta = moved_by(p.start, p.step);
}

// The sixteen values from 'start', one add after another; 'start' moves on to the value after sixteen.
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl"), gnu::noinline]] inline __m512 step_one_by_one(Steps16& p) {
    alignas(64) float lanes[16];
    float v = _mm512_cvtss_f32(p.start);
    const float step = _mm512_cvtss_f32(p.step);
    for (int k = 0; k < 16; ++k) {
        lanes[k] = v;
        v += step;
    }
    p.start = _mm512_set1_ps(v);
    p.delta = moved_by(p.start, p.step);
    return _mm512_load_ps(lanes);
}

// The values of the next sixteen pixels; 'start' moves on to the value after them.
WIDE16 __m512 step_sixteen(Steps16& p) {
    const __m512 iota = _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512 v = _mm512_fmadd_ps(iota, p.delta, p.start);
    // Lane k of 'before' is lane k - 1 of v (the start in lane 0), so 'after' should be v again from lane 1.
    const __m512 before =
        _mm512_castsi512_ps(_mm512_alignr_epi32(_mm512_castps_si512(v), _mm512_castps_si512(p.start), 15));
    const __m512 after = _mm512_add_ps(before, p.step);
    const __mmask16 same = _mm512_cmpeq_epi32_mask(_mm512_castps_si512(after), _mm512_castps_si512(v));
    const __mmask16 first = _mm512_cmpeq_epi32_mask(_mm512_castps_si512(v), _mm512_castps_si512(p.start));
    if (__mmask16((same & 0xFFFE) | (first & 1)) != __mmask16(0xFFFF)) [[unlikely]]
        return step_one_by_one(p);
    // The last lane, worked out again as every lane, plus one more step.
    p.start = _mm512_add_ps(_mm512_fmadd_ps(_mm512_set1_ps(15.0f), p.delta, p.start), p.step);
    return v;
}

WIDE16 __m512i wrap_or_clamp16(__m512i i, __m512i size_minus_1, bool clamp) {
    if (clamp) return _mm512_min_epi32(_mm512_max_epi32(i, _mm512_setzero_si512()), size_minus_1);
    return _mm512_and_si512(i, size_minus_1);
}

// Per 8-bit channel: (c0 x (256 - f) + c1 x f) >> 8, f repeated in both 16-bit halves of a lane. The sum is
// worked out as c0 x 256 + (c1 - c0) x f in 16-bit lanes: the terms may wrap, but the sum lies in 0..65280, so
// it comes out exact with one multiplication per half instead of two.
WIDE16 __m512i lerp16(__m512i c0, __m512i c1, __m512i f) {
    const __m512i low = _mm512_set1_epi32(0x00FF00FF), high = _mm512_set1_epi32(int32_t(0xFF00FF00u));
    __m512i l0 = _mm512_and_si512(c0, low), l1 = _mm512_and_si512(c1, low);
    __m512i rb = _mm512_add_epi16(_mm512_slli_epi16(l0, 8), _mm512_mullo_epi16(_mm512_sub_epi16(l1, l0), f));
    __m512i h0 = _mm512_srli_epi16(c0, 8), h1 = _mm512_srli_epi16(c1, 8);
    __m512i ag = _mm512_add_epi16(_mm512_and_si512(c0, high), _mm512_mullo_epi16(_mm512_sub_epi16(h1, h0), f));
    return _mm512_or_si512(_mm512_srli_epi16(rb, 8), _mm512_and_si512(ag, high));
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

// Whether every lane's column and its right one lie in the 32 columns from 'first'; their offsets from it.
WIDE16 bool in_window(__m512i column, __m512i right, int32_t first, __m512i& offset, __m512i& right_offset) {
    const __m512i from = _mm512_set1_epi32(first), last = _mm512_set1_epi32(31);
    offset = _mm512_sub_epi32(column, from);
    right_offset = _mm512_sub_epi32(right, from);
    return (_mm512_cmpgt_epu32_mask(offset, last) | _mm512_cmpgt_epu32_mask(right_offset, last)) == 0;
}

// The 32 columns from 'first', the smaller end lane of 'column', hold every lane's column and its 'right' one
// (the same or further right, where wrapping does not bring it back to the row's start); the offsets of both
// from 'first', or false (the caller gathers). Along a row the columns run one way, so the smaller end is the
// smallest; a lane below it (rounding can make a few) gives a negative offset, which the unsigned comparison
// sends to the gathers. Wrapped or clamped columns lie within the row, so no texel of the next row is picked.
WIDE16 bool column_window(__m512i column, __m512i right, int32_t& first, __m512i& offset, __m512i& right_offset) {
    const int32_t left_end = _mm_cvtsi128_si32(_mm512_castsi512_si128(column));
    const int32_t right_end = _mm_extract_epi32(_mm512_extracti32x4_epi32(column, 3), 3);
    first = left_end < right_end ? left_end : right_end;
    return in_window(column, right, first, offset, right_offset);
}

// The texel rows of the lanes when they are at most two: 'a' (the first lane's) and 'b', the lanes of 'b' in
// 'at_b' (none when every lane reads row a); false for more rows. A row drawn across a texture at a slant
// steps from one texel row to the next within a group.
struct TwoRows {
    int32_t a, b;
    __mmask16 at_b;
};

WIDE16 bool two_rows(__m512i row, TwoRows& r) {
    r.a = _mm_cvtsi128_si32(_mm512_castsi512_si128(row));
    r.at_b = _mm512_cmpneq_epi32_mask(row, _mm512_set1_epi32(r.a));
    r.b = r.a;
    if (r.at_b == 0) return true;
    r.b = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_maskz_compress_epi32(r.at_b, row)));
    return _mm512_mask_cmpneq_epi32_mask(r.at_b, row, _mm512_set1_epi32(r.b)) == 0;
}

// The texels at 'offset' from column 'first' in the lanes' rows (two_rows), from one window per row.
struct RowWindows {
    Window a, b;
};

WIDE16 RowWindows load_row_windows(const Sampler& s, int64_t texel_count, const TwoRows& r, int32_t first) {
    const int64_t at_a = int64_t(r.a) * s.width + first;
    RowWindows w;
    w.a = load_window(s.texels + at_a, texel_count - at_a);
    if (r.at_b != 0) {
        const int64_t at_b = int64_t(r.b) * s.width + first;
        w.b = load_window(s.texels + at_b, texel_count - at_b);
    }
    return w;
}

WIDE16 __m512i pick_rows(const RowWindows& w, const TwoRows& r, __m512i offset) {
    const __m512i texel = pick(w.a, offset);
    if (r.at_b == 0) return texel;
    return _mm512_mask_mov_epi32(texel, r.at_b, pick(w.b, offset));
}

// Glide's comparison functions on sixteen lanes, for the depth and the alpha test.
WIDE16 __mmask16 compare16(uint32_t fn, __m512 w, __m512 stored) {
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

// The texels at (u, v) of sixteen lanes, point-sampled or bilinear; false when a coordinate saturates (the
// one-pixel loop handles those). texel_count is the level's size: no texel past it is read.
template <bool Bilinear, bool ClampS, bool ClampT>
WIDE16 bool sample16(const Sampler& s, int64_t texel_count, __m512 u, __m512 v, __m512i& texel) {
    const __m512 half = _mm512_set1_ps(0.5f), k256 = _mm512_set1_ps(256.0f);
    const __m512i wmax = _mm512_set1_epi32(s.width - 1), hmax = _mm512_set1_epi32(s.height - 1);
    const __m512i width = _mm512_set1_epi32(s.width), invalid = _mm512_set1_epi32(int32_t(0x80000000u));
    if constexpr (Bilinear) {
        __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(u, half), k256));
        __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_sub_ps(v, half), k256));
        if (_mm512_cmpeq_epi32_mask(U, invalid) | _mm512_cmpeq_epi32_mask(V, invalid)) return false;
        const __m512i one_i = _mm512_set1_epi32(1);
        __m512i x0 = _mm512_srai_epi32(U, 8), y0 = _mm512_srai_epi32(V, 8);
        __m512i x1 = wrap_or_clamp16(_mm512_add_epi32(x0, one_i), wmax, ClampS);
        __m512i y1 = wrap_or_clamp16(_mm512_add_epi32(y0, one_i), hmax, ClampT);
        x0 = wrap_or_clamp16(x0, wmax, ClampS);
        y0 = wrap_or_clamp16(y0, hmax, ClampT);
        __m512i c00, c10, c01, c11;
        int32_t first;
        __m512i offset, right;
        TwoRows rows0, rows1;
        if (two_rows(y0, rows0) && two_rows(y1, rows1) && column_window(x0, x1, first, offset, right)) {
            const RowWindows r0 = load_row_windows(s, texel_count, rows0, first);
            const RowWindows r1 = load_row_windows(s, texel_count, rows1, first);
            c00 = pick_rows(r0, rows0, offset);
            c10 = pick_rows(r0, rows0, right);
            c01 = pick_rows(r1, rows1, offset);
            c11 = pick_rows(r1, rows1, right);
        } else {
            __m512i row0 = _mm512_mullo_epi32(y0, width), row1 = _mm512_mullo_epi32(y1, width);
            c00 = gather16(s.texels, _mm512_add_epi32(row0, x0));
            c10 = gather16(s.texels, _mm512_add_epi32(row0, x1));
            c01 = gather16(s.texels, _mm512_add_epi32(row1, x0));
            c11 = gather16(s.texels, _mm512_add_epi32(row1, x1));
        }
        const __m512i byte = _mm512_set1_epi32(255);
        __m512i fx = _mm512_and_si512(U, byte), fy = _mm512_and_si512(V, byte);
        fx = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
        fy = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
        texel = lerp16(lerp16(c00, c10, fx), lerp16(c01, c11, fx), fy);
    } else {
        __m512i U = _mm512_cvttps_epi32(_mm512_mul_ps(u, k256));
        __m512i V = _mm512_cvttps_epi32(_mm512_mul_ps(v, k256));
        if (_mm512_cmpeq_epi32_mask(U, invalid) | _mm512_cmpeq_epi32_mask(V, invalid)) return false;
        __m512i tx = wrap_or_clamp16(_mm512_srai_epi32(U, 8), wmax, ClampS);
        __m512i ty = wrap_or_clamp16(_mm512_srai_epi32(V, 8), hmax, ClampT);
        int32_t first;
        __m512i offset, same;
        TwoRows rows;
        if (two_rows(ty, rows) && column_window(tx, tx, first, offset, same)) {
            texel = pick_rows(load_row_windows(s, texel_count, rows, first), rows, offset);
        } else {
            texel = gather16(s.texels, _mm512_add_epi32(_mm512_mullo_epi32(ty, width), tx));
        }
    }
    return true;
}

}  // namespace recomp::texel_simd16

#pragma GCC diagnostic pop

#endif
