// The test values of the game data that the second part of the rules reads (the mishap roll's rule tables),
// laid down by put_rules2_data().
#pragma once

#include <cstdint>

#include "cpu/memory.h"

namespace recomp::test::rules2_data {

// The mishap roll's rules by roll 0..30: a byte per roll (0x46d3d4) into four block addresses (0x46d3c4) in the
// order by class, stop, removal, quiet; roll r takes rule r mod 4, and roll 30 a byte past the four entries.
inline constexpr uint32_t kMishapIndexTable = 0x46d3d4, kMishapBlockTable = 0x46d3c4;
inline constexpr uint32_t kMishapBlock[4] = {0x46d1fa, 0x46d29b, 0x46d2d8, 0x46d3b8};
enum MishapRule : uint32_t { kByClass, kStop, kRemoval, kQuiet };
inline constexpr uint32_t kOutsideRoll = 30;

inline void put_rules2_data(CpuContext& ctx) {
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, kMishapBlockTable + 4 * k, kMishapBlock[k]);
    for (uint32_t r = 0; r <= 30; ++r) write8(ctx, kMishapIndexTable + r, static_cast<uint8_t>(r == kOutsideRoll ? 7 : r % 4));
}

}  // namespace recomp::test::rules2_data
