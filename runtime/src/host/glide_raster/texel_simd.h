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

}  // namespace recomp::texel_simd

#endif
