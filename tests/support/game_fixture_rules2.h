// The test values of the game data that the second part of the rules reads (the mishap roll's rule tables),
// laid down by put_rules2_data(), and the strike's aiming categories and mark rules.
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

// The strike's aiming categories by striker type (a byte per type 0..66 at 0x46c400 into four block addresses
// at 0x46c3d0): type t takes byte t mod 4, the blocks in the order category 1 (near, view or lifted), 3 (level),
// 4 (none), 2 (height).
inline constexpr uint32_t kAimIndexTable = 0x46c400, kAimBlockTable = 0x46c3d0;
inline constexpr uint32_t kAimBlock[4] = {0x46b76a, 0x46b771, 0x46b778, 0x46b77f};
enum AimType : uint8_t { kAimByEntry, kAimLevel, kAimNone, kAimHeight };
// The strike's mark rules (0x46c444, one block per mark 0x50..0x55): full damage, 70 per cent, half, 100, the
// sure miss block, the sure hit block.
inline constexpr uint32_t kMarkRuleTable = 0x46c444;
inline constexpr uint32_t kMarkRuleBlock[6] = {0x46bacb, 0x46baeb, 0x46bb27, 0x46bb61, 0x46bb6c, 0x46bb80};

// The cases of the objects on the cell ahead (a byte per kind 11..70 at 0x46e1dc into 18 block addresses at
// 0x46e194): kind k takes block (k - 11) mod 18, the blocks in this order.
inline constexpr uint32_t kCaseIndexTable = 0x46e1dc, kCaseBlockTable = 0x46e194;
inline constexpr uint32_t kCaseBlock[18] = {0x46dd67, 0x46dd88, 0x46ddc1, 0x46de06, 0x46de4b, 0x46de90,
                                            0x46ded9, 0x46df16, 0x46df51, 0x46df86, 0x46dfb7, 0x46dfe8,
                                            0x46e015, 0x46e046, 0x46e084, 0x46e0bf, 0x46e112, 0x46e126};

inline void put_rules2_data(CpuContext& ctx) {
    for (uint32_t k = 0; k < 18; ++k) write32(ctx, kCaseBlockTable + 4 * k, kCaseBlock[k]);
    for (uint32_t kind = 11; kind <= 70; ++kind) write8(ctx, kCaseIndexTable + kind - 11, static_cast<uint8_t>((kind - 11) % 18));
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, kAimBlockTable + 4 * k, kAimBlock[k]);
    for (uint32_t t = 0; t <= 66; ++t) write8(ctx, kAimIndexTable + t, static_cast<uint8_t>(t % 4));
    for (uint32_t k = 0; k < 6; ++k) write32(ctx, kMarkRuleTable + 4 * k, kMarkRuleBlock[k]);
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, kMishapBlockTable + 4 * k, kMishapBlock[k]);
    for (uint32_t r = 0; r <= 30; ++r) write8(ctx, kMishapIndexTable + r, static_cast<uint8_t>(r == kOutsideRoll ? 7 : r % 4));
}

}  // namespace recomp::test::rules2_data
