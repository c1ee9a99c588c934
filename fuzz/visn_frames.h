// VISN frames of our own making for the seeds of the targets that decode them: the tests' encoder, with the
// tests' frame codes (the zero level in 1 bit, 2 for chroma, the escapes in 6 bits, 7 for chroma, every other
// level in 9 bits).
#pragma once

#include <cstdint>
#include <vector>

#include "visn/visn_data.h"
#include "visn/visn_encoder.h"

namespace recomp::fuzz {

// A frame of this size, quality and type whose blocks hold this DC field and the levels given, block after block
// in turn: two chroma blocks then four luma blocks per 16 x 16 unit (types 0 and 1), one luma block per 8 x 8
// unit (type 2).
inline std::vector<uint8_t> visn_frame(uint16_t width, uint16_t height, uint8_t quality, uint8_t type, uint32_t dc,
                                       const std::vector<int32_t>& levels = {}) {
    std::vector<uint8_t> luma(129, 9);
    luma[58] = 1;
    for (uint32_t s = 117; s <= 128; ++s) luma[s] = 6;
    std::vector<uint8_t> chroma = luma;
    chroma[58] = 2;
    for (uint32_t s = 117; s <= 128; ++s) chroma[s] = 7;
    const test::visn::FrameCodes codes{test::kTestLengthCode, chroma, luma};
    const uint32_t units = type == 2 ? (width / 8u) * (height / 8u) : (width / 16u) * (height / 16u);
    const uint32_t luma_blocks = type == 2 ? 1 : 4;
    std::vector<test::visn::FrameBlock> blocks;
    size_t next = 0;
    for (uint32_t u = 0; u < units; ++u) {
        for (uint32_t b = 0; b < 2 + luma_blocks; ++b) {
            test::visn::FrameBlock block{b < 2, dc, {}};
            if (!levels.empty()) block.coefficients.push_back(test::visn::level_coefficient(levels[next++ % levels.size()]));
            blocks.push_back(block);
        }
    }
    return test::visn::encode_frame({width, height, quality, type}, codes, blocks);
}

}  // namespace recomp::fuzz
