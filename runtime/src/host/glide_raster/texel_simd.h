// AVX2 texel helpers shared by the eight-pixel forms of the rasterizer: coordinate wrapping, bilinear blending
// of packed texels, and gathers. Included only by files compiled for x86-64.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define RASTER_WIDE [[gnu::target("avx2"), gnu::always_inline]] inline

namespace recomp::texel_simd {

RASTER_WIDE __m256i wrap_or_clamp8(__m256i i, __m256i size_minus_1, bool clamp) {
    if (clamp) return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), size_minus_1);
    return _mm256_and_si256(i, size_minus_1);
}

// Per 8-bit channel: (c0 x g + c1 x f) >> 8, f and g (= 256 - f) repeated in both 16-bit halves of a lane.
RASTER_WIDE __m256i lerp8(__m256i c0, __m256i c1, __m256i f, __m256i g) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(c0, low), g),
                                                    _mm256_mullo_epi16(_mm256_and_si256(c1, low), f)),
                                   8);
    __m256i ag = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(c0, 8), g),
                                                    _mm256_mullo_epi16(_mm256_srli_epi16(c1, 8), f)),
                                   8);
    return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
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

// The bilinear blend of the four texels around each lane's sample, by the fractions in the low eight bits of
// the fixed-point coordinates U and V.
RASTER_WIDE __m256i blend_four(__m256i U, __m256i V, __m256i c00, __m256i c10, __m256i c01, __m256i c11) {
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(0x01000100);
    __m256i fx = _mm256_and_si256(U, byte), fy = _mm256_and_si256(V, byte);
    fx = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
    fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
    __m256i gx = _mm256_sub_epi16(full, fx), gy = _mm256_sub_epi16(full, fy);
    return lerp8(lerp8(c00, c10, fx, gx), lerp8(c01, c11, fx, gx), fy, gy);
}

}  // namespace recomp::texel_simd

#endif
