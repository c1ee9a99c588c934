// The test values of the VISN decoder's DLL data, laid down in guest memory for one engine build. Shared by the
// tests' fixture and the decoder's benchmark, so it needs nothing of the test framework.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/kit.h"
#include "engine/video/visn_addresses.h"

namespace recomp::test {

// The test's length code: complete, every code at most 6 bits.
inline const std::vector<uint8_t> kTestLengthCode = {2, 3, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 4, 3, 3};

// The test frames' codes: the zero level in 1 bit (2 for chroma), the escapes in 6 bits (7), every other level in
// 9 bits, through nodes.
inline std::vector<uint8_t> test_luma_lengths() {
    std::vector<uint8_t> lengths(129, 9);
    lengths[58] = 1;
    for (uint32_t s = 117; s <= 128; ++s) lengths[s] = 6;
    return lengths;
}
inline std::vector<uint8_t> test_chroma_lengths() {
    std::vector<uint8_t> lengths = test_luma_lengths();
    lengths[58] = 2;
    for (uint32_t s = 117; s <= 128; ++s) lengths[s] = 7;
    return lengths;
}

// The test's decoder data: the coded order runs down the columns (coded coefficient k at row k % 8, column k / 8),
// the quality tables fill the dequantisation entries backwards, and the prescale of coefficient j is 0x4000 + j.
inline uint8_t test_zigzag(uint32_t k) { return static_cast<uint8_t>((k % 8) * 8 + k / 8); }
inline uint8_t test_coefficient_index(uint32_t j) { return static_cast<uint8_t>(63 - j); }
inline int32_t test_prescale(uint32_t j) { return 0x4000 + static_cast<int32_t>(j); }
inline uint8_t test_base_luma(uint32_t j) { return j == 5 ? 0 : static_cast<uint8_t>(j + 1); }
inline uint8_t test_base_chroma(uint32_t j) { return static_cast<uint8_t>(3 * j); }

// The test's colour coefficients (Cr for the top field, Cb and Cr for the middle, Cb for the bottom).
inline constexpr double kTestColourCoefficients[4] = {1.5, -0.25, -0.75, 1.75};

// The DLL's initial quality and pitch, and the row offsets its output_converter_0 holds.
inline constexpr uint32_t kTestInitialQuality = 50;
inline constexpr uint32_t kTestInitialPitch = 256;
inline constexpr uint32_t kStoredRowOffsets[4] = {0x200, 0x204, 0x208, 0x20c};

inline void put_decoder_data(CpuContext& ctx, EngineBuild build) {
    namespace at = ::engine::at;
    for (uint32_t j = 0; j < 64; ++j) {
        write8(ctx, at::visn_zigzag[build] + j, test_zigzag(j));
        write8(ctx, at::visn_coefficient_index[build] + j, test_coefficient_index(j));
        write32(ctx, at::visn_prescale[build] + 4 * j, static_cast<uint32_t>(test_prescale(j)));
        write8(ctx, at::visn_base_luma[build] + j, test_base_luma(j));
        write8(ctx, at::visn_base_chroma[build] + j, test_base_chroma(j));
    }
}

// An identity level curve (or the given one) and the test's colour coefficients.
inline void put_colour_data(CpuContext& ctx, EngineBuild build, const std::vector<uint8_t>& curve = {}) {
    namespace at = ::engine::at;
    for (uint32_t j = 0; j < 256; ++j)
        write8(ctx, at::visn_level_curve[build] + j, curve.empty() ? static_cast<uint8_t>(j) : curve[j]);
    for (uint32_t n = 0; n < 4; ++n)
        write_f64(ctx, at::visn_colour_coefficients[build] + 8 * n, kTestColourCoefficients[n]);
}

// Everything of the DLL's data that the decoder reads: the decoder data, the colour data, the length code, entries
// 0 and 1 of the decoder table (both the 16 x 16 decoder), the initial quality and pitch, and the row offsets.
inline void put_dll_data(CpuContext& ctx, EngineBuild build) {
    namespace at = ::engine::at;
    put_decoder_data(ctx, build);
    put_colour_data(ctx, build);
    for (uint32_t s = 0; s < kTestLengthCode.size(); ++s) write8(ctx, at::visn_length_code_default[build] + s, kTestLengthCode[s]);
    write32(ctx, at::visn_decoder_table[build], at::decode_macroblocks_a[build]);
    write32(ctx, at::visn_decoder_table[build] + 4, at::decode_macroblocks_a[build]);
    write32(ctx, at::visn_quality[build], kTestInitialQuality);
    write32(ctx, at::visn_pitch[build], kTestInitialPitch);
    for (uint32_t m = 0; m < 4; ++m) write32(ctx, at::converter_row_offsets[m][build], kStoredRowOffsets[m]);
}

}  // namespace recomp::test
