/*
 * Draws rows of one colour, in which only w changes from pixel to pixel. flat_rules judges from
 * the render state whether a row can qualify, and the two draw functions choose between the scalar
 * loop and the sixteen-pixel AVX-512 loops through flat_rows_wide. draw_flat_rows interleaves two
 * to four rows when w is stepped, and otherwise hands them one by one to draw_flat_row. Every loop
 * leaves a pixel that fails the depth test untouched in both buffers.
 */
#include "host/glide_raster/raster_flat.h"

#include "host/glide/pixel_rules.h"
#include "host/glide_raster/raster_simd.h"
#include "host/glide_raster/texel_simd16.h"

namespace recomp {

bool raster_dedicated_paths = true;

bool flat_rules(const RenderState& rs, bool sampled) {
    // With a colour mask of zero no colour is stored, so the blend factors cannot matter;
    // otherwise only source 4 with destination 0 passes, as the result then does not depend on the
    // buffer.
    const bool replace = rs.blend_source == 4 && rs.blend_dest == 0;
    return !sampled && (rs.fog_mode & 3) != 2 && (replace || !rs.colour_mask);
}

namespace {

void flat_row_1(const FlatRow& row, float oow, float d_oow, int32_t x, int32_t end, uint32_t* colour,
                float* depth) {
    for (; x < end; ++x) {
        float w = 1.0f / oow;
        if (!row.depth_test || compare_passes(row.depth_function, w, depth[x])) {
            if (row.write_colour) colour[x] = row.colour;
            if (row.write_depth) depth[x] = w;
        }
        // Stepped after failing pixels too, because oow belongs to the position: from 0.5 with a
        // step of 0.5, the second pixel gets w = 1 / 1.0 whether or not the first was drawn.
        oow += d_oow;
    }
}

#if defined(__x86_64__)
using namespace texel_simd16;

template <bool Stepped>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] void flat_row_16(const FlatRow& row, float oow, float d_oow,
                                                                     int32_t x, int32_t end, uint32_t* colour,
                                                                     float* depth) {
    const __m512i c = _mm512_set1_epi32(int32_t(row.colour));
    Steps16 steps;
    make_steps16(steps, oow, d_oow);
    // Without stepping, this one division serves the whole row; the stepped form replaces it
    // before its first use.
    __m512 w = _mm512_div_ps(_mm512_set1_ps(1.0f), steps.start);
    for (; x < end; x += 16) {
        const int n = end - x < 16 ? end - x : 16;
        // One bit per pixel left: 5 give 0x1F, 16 give 0xFFFF. The masked loads and stores below
        // therefore touch nothing at or past end.
        __mmask16 alive = __mmask16((1u << n) - 1);
        if constexpr (Stepped) {
            // Must come before the skip below, so that a group failing the depth test still moves
            // the chain on.
            w = _mm512_div_ps(_mm512_set1_ps(1.0f), step_sixteen(steps));
        }
        if (row.depth_test) alive &= compare16(row.depth_function, w, _mm512_maskz_loadu_ps(alive, depth + x));
        if (!alive) continue;
        if (row.write_colour) _mm512_mask_storeu_epi32(colour + x, alive, c);
        if (row.write_depth) _mm512_mask_storeu_ps(depth + x, alive, w);
    }
}

// flat_row_16<true> on R rows at once: the same operations for each row, the rows' groups of sixteen taken in
// turn so that the rows' divisions and depth reads overlap.
template <int R>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl")]] void flat_rows_16(const FlatRow& row, float d_oow,
                                                                      const FlatSpan* spans) {
    __m512i c[R];
    Steps16 steps[R];
    int32_t x[R], end[R];
    for (int r = 0; r < R; ++r) {
        c[r] = _mm512_set1_epi32(int32_t(spans[r].colour));
        make_steps16(steps[r], spans[r].oow, d_oow);
        x[r] = spans[r].x;
        end[r] = spans[r].end;
    }
    for (bool more = true; more;) {
        more = false;
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r) {
            if (x[r] >= end[r]) continue;
            const int32_t at = x[r];
            const int n = end[r] - at < 16 ? end[r] - at : 16;
            x[r] = at + 16;
            // Rows may differ in length: with 40 and 10 pixels the loop runs three rounds, and the
            // shorter row sits out the last two.
            more = more || x[r] < end[r];
            __mmask16 alive = __mmask16((1u << n) - 1);
            const __m512 w = _mm512_div_ps(_mm512_set1_ps(1.0f), step_sixteen(steps[r]));
            float* depth = spans[r].depth_row;
            if (row.depth_test) alive &= compare16(row.depth_function, w, _mm512_maskz_loadu_ps(alive, depth + at));
            if (!alive) continue;
            if (row.write_colour) _mm512_mask_storeu_epi32(spans[r].colour_row + at, alive, c[r]);
            if (row.write_depth) _mm512_mask_storeu_ps(depth + at, alive, w);
        }
    }
}
#endif

}  // namespace

bool flat_rows_wide() {
    return raster_widest == RasterWidth::sixteen && raster_width_available(RasterWidth::sixteen);
}

void draw_flat_row(const FlatRow& row, float oow, float d_oow, int32_t x, int32_t end, uint32_t* colour,
                   float* depth) {
#if defined(__x86_64__)
    if (flat_rows_wide()) {
        // A step of 0 leaves every value but -0 as it is; -0 becomes +0 after the first pixel.
        if (d_oow == 0.0f && oow != 0.0f)
            flat_row_16<false>(row, oow, d_oow, x, end, colour, depth);
        else
            flat_row_16<true>(row, oow, d_oow, x, end, colour, depth);
        return;
    }
#endif
    flat_row_1(row, oow, d_oow, x, end, colour, depth);
}

void draw_flat_rows(const FlatRow& row, float d_oow, const FlatSpan* spans, int count) {
#if defined(__x86_64__)
    // Only rows that step w have a chain of steps to overlap.
    if (flat_rows_wide() && d_oow != 0.0f) {
        // Any other count, such as a single row, falls through to the loop below.
        switch (count) {
            case 2: flat_rows_16<2>(row, d_oow, spans); return;
            case 3: flat_rows_16<3>(row, d_oow, spans); return;
            case 4: flat_rows_16<4>(row, d_oow, spans); return;
            default: break;
        }
    }
#endif
    for (int r = 0; r < count; ++r) {
        FlatRow one = row;
        // draw_flat_row takes its colour from the rules, so each span's colour goes into a copy.
        one.colour = spans[r].colour;
        draw_flat_row(one, spans[r].oow, d_oow, spans[r].x, spans[r].end, spans[r].colour_row, spans[r].depth_row);
    }
}

}  // namespace recomp
