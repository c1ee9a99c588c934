// A plain reference decoder for the tests: the pixels a frame's blocks must give, computed straight from the
// encoder's input (levels, quality, the test's DLL data, an identity level curve and the 5-6-5 format), one
// formula after the other, with none of the decoder's tables.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "visn/visn_data.h"
#include "visn/visn_encoder.h"

namespace recomp::test::visn {

using Samples = std::array<int32_t, 64>;

// Keeps the low 32 bits, as a 32-bit register would. Callers widen to int64_t before adding or
// multiplying, so an overflowing sum wraps here instead of being signed overflow.
inline int32_t wrap(int64_t v) { return static_cast<int32_t>(v); }

// The multiplier of coded coefficient k: the quality's step of base value j (where entry k = 63 - j) times the
// prescale of j.
inline int32_t reference_multiplier(uint32_t quality, bool chroma, uint32_t k) {
    // k must be at most 63. The first coded coefficient, k = 1, takes its step from j = 62.
    const uint32_t j = 63 - k;
    const int32_t q = static_cast<int32_t>(quality);
    // Both formulas give 100 at quality 50. The max keeps quality 0 from dividing by zero, and
    // above 100 the scale turns negative, which the clamp below lifts to a step of 1.
    const int32_t scale = q <= 50 ? 5000 / std::max(q, 1) : 200 - 2 * q;
    const int32_t base = chroma ? test_base_chroma(j) : test_base_luma(j);
    // Quality 50, luma, k = 1: base 63 and scale 100 give step 63, times 0x4000 + 62 = 16446, so
    // 1036098.
    return wrap(int64_t{std::clamp((base * scale + 50) / 100, 1, 255)} * test_prescale(j));
}

// Inverse of level_coefficient. Level -59 is written as symbol 123 with raw 69; the width is then
// 7, bit 6 is set, and 69 - 128 gives -59 again.
inline int32_t coefficient_level(const Coefficient& c) {
    if (c.symbol <= 116) return static_cast<int32_t>(c.symbol) - 58;
    const uint32_t width = c.symbol - 116;
    const int32_t raw = static_cast<int32_t>(c.raw);
    return (raw & (1 << (width - 1))) ? raw - (1 << width) : raw;
}

// The dequantised coefficients of a block, in natural order.
inline Samples reference_coefficients(const FrameBlock& b, uint32_t quality) {
    Samples out{};
    // The DC field is biased by 2048 and takes no multiplier, so quality does not affect it; its
    // 12 bits cover -2048..2047.
    out[0] = static_cast<int32_t>(b.dc_field) - 2048;
    for (uint32_t k = 1; k <= b.coefficients.size(); ++k) {
        const int32_t level = coefficient_level(b.coefficients[k - 1]);
        const int64_t product = int64_t{level} * reference_multiplier(quality, b.chroma, k);
        // The shift removes the prescale's factor of 0x4000 and rounds down: with the multiplier
        // 1036098, level 1 gives 63 but level -1 gives -64.
        out[test_zigzag(k)] = level == 0 ? 0 : wrap(product) >> 14;
    }
    return out;
}

// The integer AAN inverse transform: columns (a column of zero AC energy copied from its DC), then rows, >> 3.
inline std::array<int32_t, 8> reference_butterfly(const std::array<int32_t, 8>& x) {
    // The constants are scaled by 256 (362 is about 1.414). The product wraps to 32 bits before
    // the shift, and the shift rounds down, so the order of the two matters for large inputs.
    auto m = [](int32_t v, int32_t c) { return wrap(int64_t{v} * c) >> 8; };
    const int32_t t10 = wrap(int64_t{x[0]} + x[4]), t11 = wrap(int64_t{x[0]} - x[4]);
    const int32_t t13 = wrap(int64_t{x[2]} + x[6]);
    const int32_t t12 = wrap(int64_t{m(wrap(int64_t{x[2]} - x[6]), 362)} - t13);
    const int32_t e0 = wrap(int64_t{t10} + t13), e3 = wrap(int64_t{t10} - t13);
    const int32_t e1 = wrap(int64_t{t11} + t12), e2 = wrap(int64_t{t11} - t12);
    const int32_t z13 = wrap(int64_t{x[5]} + x[3]), z10 = wrap(int64_t{x[5]} - x[3]);
    const int32_t z11 = wrap(int64_t{x[1]} + x[7]), z12 = wrap(int64_t{x[1]} - x[7]);
    const int32_t o7 = wrap(int64_t{z11} + z13);
    const int32_t s11 = m(wrap(int64_t{z11} - z13), 362);
    const int32_t z5 = m(wrap(int64_t{z10} + z12), 473);
    const int32_t s10 = wrap(int64_t{m(z12, 277)} - z5);
    const int32_t s12 = wrap(int64_t{m(z10, -669)} + z5);
    const int32_t o6 = wrap(int64_t{s12} - o7);
    const int32_t o5 = wrap(int64_t{s11} - o6);
    const int32_t o4 = wrap(int64_t{s10} + o5);
    // Outputs n and 7 - n are the sum and difference of one even and one odd term. o4 enters with
    // the opposite sign: output 3 subtracts it and output 4 adds it.
    return {wrap(int64_t{e0} + o7), wrap(int64_t{e1} + o6), wrap(int64_t{e2} + o5), wrap(int64_t{e3} - o4),
            wrap(int64_t{e3} + o4), wrap(int64_t{e2} - o5), wrap(int64_t{e1} - o6), wrap(int64_t{e0} - o7)};
}

inline Samples reference_idct(const Samples& in) {
    Samples mid{};
    for (uint32_t c = 0; c < 8; ++c) {
        std::array<int32_t, 8> x;
        bool ac = false;
        for (uint32_t r = 0; r < 8; ++r) {
            x[r] = in[8 * r + c];
            // Row 0 is left out because it holds the column's DC.
            ac = ac || (r != 0 && x[r] != 0);
        }
        // With all AC inputs zero the butterfly would also give x[0] eight times, so the copy
        // changes no result.
        std::array<int32_t, 8> y = ac ? reference_butterfly(x) : std::array<int32_t, 8>{x[0], x[0], x[0], x[0], x[0], x[0], x[0], x[0]};
        for (uint32_t r = 0; r < 8; ++r) mid[8 * r + c] = y[r];
    }
    Samples out{};
    for (uint32_t r = 0; r < 8; ++r) {
        std::array<int32_t, 8> x;
        for (uint32_t c = 0; c < 8; ++c) x[c] = mid[8 * r + c];
        std::array<int32_t, 8> y = reference_butterfly(x);
        // The scaling down by 8 waits until both passes are done, so the first pass keeps its low
        // bits.
        for (uint32_t c = 0; c < 8; ++c) out[8 * r + c] = y[c] >> 3;
    }
    return out;
}

// A 5-6-5 pixel with an identity level curve, rounding to nearest.
inline uint16_t reference_pixel(int32_t y, int32_t cb, int32_t cr) {
    // The upper bound is 256, not 255, so the centred chroma below spans -128..128 inclusive.
    y = std::clamp(y, 0, 256);
    cb = std::clamp(cb, 0, 256) - 128;
    cr = std::clamp(cr, 0, 256) - 128;
    auto r = [](double v) { return static_cast<int32_t>(std::nearbyint(v)); };
    auto field = [](int32_t level, uint32_t width) {
        return level < 0 ? 0u : static_cast<uint32_t>(std::min(level, 255)) * ((1u << width) - 1) / 255;
    };
    const double* c = kTestColourCoefficients;
    // Each product is rounded before the sum. With cb = 1 and cr = -1, the middle field adds 0 + 1
    // = 1, where rounding the total 0.5 would add 0.
    const int32_t top = y + r(c[0] * cr), middle = y + r(c[1] * cb) + r(c[2] * cr), bottom = y + r(c[3] * cb);
    // Neutral grey, all three inputs 128, gives fields 15, 31 and 15, so 0x7bef.
    return static_cast<uint16_t>(field(top, 5) << 11 | field(middle, 6) << 5 | field(bottom, 5));
}

// How a frame's units are laid out and written.
enum class Layout { macroblocks_16, full_size, half_size };

// The picture a frame's blocks give: (width >> 4) x 16 by (height >> 4) x 16 pixels, halved for half_size, row by
// row.
struct Picture {
    uint32_t width, height;
    std::vector<uint16_t> pixels;
    uint16_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

inline Picture reference_picture(const FrameHeader& header, const std::vector<FrameBlock>& blocks, Layout layout) {
    // Partial macroblocks are dropped: a width of 40 gives 32 pixels.
    const uint32_t full_w = (header.width >> 4) * 16u, full_h = (header.height >> 4) * 16u;
    const uint32_t scale = layout == Layout::half_size ? 2 : 1;
    Picture p{full_w / scale, full_h / scale, std::vector<uint16_t>((full_w / scale) * (full_h / scale))};
    // The index is not checked, so blocks must hold six entries per macroblock for macroblocks_16,
    // or three per 8 x 8 unit for the other layouts.
    auto samples = [&](size_t i) { return reference_idct(reference_coefficients(blocks[i], header.quality)); };
    size_t next = 0;
    if (layout == Layout::macroblocks_16) {
        for (uint32_t my = 0; my < full_h / 16; ++my) {
            for (uint32_t mx = 0; mx < full_w / 16; ++mx) {
                Samples cb = samples(next), cr = samples(next + 1);
                Samples y[4] = {samples(next + 2), samples(next + 3), samples(next + 4), samples(next + 5)};
                next += 6;
                for (uint32_t py = 0; py < 16; ++py)
                    for (uint32_t px = 0; px < 16; ++px) {
                        // One chroma sample covers 2 x 2 pixels: px = 5, py = 3 reads sample 10.
                        const uint32_t chroma = 8 * (py / 2) + px / 2;
                        p.pixels[(16 * my + py) * p.width + 16 * mx + px] =
                            reference_pixel(y[2 * (py / 8) + px / 8][8 * (py % 8) + px % 8], cb[chroma], cr[chroma]);
                    }
            }
        }
        return p;
    }
    for (uint32_t uy = 0; uy < full_h / 8; ++uy) {
        for (uint32_t ux = 0; ux < full_w / 8; ++ux) {
            Samples cb = samples(next), cr = samples(next + 1), y = samples(next + 2);
            next += 3;
            if (layout == Layout::full_size) {
                for (uint32_t i = 0; i < 64; ++i)
                    p.pixels[(8 * uy + i / 8) * p.width + 8 * ux + i % 8] = reference_pixel(y[i], cb[i], cr[i]);
                continue;
            }
            // Averages the 2 x 2 samples from (r, c), rounding down. Both must be at most 6 to
            // stay in the block; the loops below pass 0, 2, 4 and 6. Averaging comes before the
            // clamping and colour conversion in reference_pixel.
            auto average = [](const Samples& s, uint32_t r, uint32_t c) {
                return wrap(int64_t{s[8 * r + c]} + s[8 * r + c + 1] + s[8 * r + c + 8] + s[8 * r + c + 9]) >> 2;
            };
            for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    p.pixels[(4 * uy + r) * p.width + 4 * ux + c] = reference_pixel(
                        average(y, 2 * r, 2 * c), average(cb, 2 * r, 2 * c), average(cr, 2 * r, 2 * c));
        }
    }
    return p;
}

}  // namespace recomp::test::visn
