#include "support/game_fixture_action.h"

#include <cstdio>

#include "cpu/memory.h"
#include "support/game_fixture_shared_texts.h"

namespace recomp::test::action_data {
namespace {

void text(CpuContext& ctx, uint32_t address, const std::string& s) {
    copy_to_guest(ctx, address, s.c_str(), static_cast<uint32_t>(s.size() + 1));
}

// The action's blocks, in address order: the 25 kind branches and the default, the 15 impact branches and the
// way on without one, the group-sound blocks.
constexpr uint32_t kKindBranches[26] = {0x40cc66, 0x40ccb4, 0x40ccc5, 0x40cd74, 0x40cda9, 0x40cdee, 0x40ce35,
                                        0x40ce7d, 0x40ceca, 0x40ced3, 0x40cf20, 0x40cf65, 0x40cff9, 0x40d02c,
                                        0x40d077, 0x40d0fd, 0x40d160, 0x40d1a6, 0x40d1eb, 0x40d269, 0x40d2d8,
                                        0x40d31e, 0x40d364, 0x40d3a9, 0x40d3ee, 0x40d42c};
constexpr uint32_t kImpactBranches[16] = {0x40d4fa, 0x40d52c, 0x40d55e, 0x40d590, 0x40d5f8, 0x40d63a,
                                          0x40d65c, 0x40d70b, 0x40d76a, 0x40d7ac, 0x40d803, 0x40d87d,
                                          0x40d8ad, 0x40d927, 0x40d93d, 0x40da07};
constexpr uint32_t kGroupBlocks[4] = {0x40c837, 0x40c872, 0x40c8a9, 0x40c8eb};
constexpr uint32_t kSampleGroupBlocks[8] = {0x40e683, 0x40e6ca, 0x40e711, 0x40e758,
                                            0x40e79f, 0x40e7cc, 0x40e810, 0x40e8cc};

template <size_t N>
uint8_t rank_of(const uint32_t (&blocks)[N], uint32_t block) {
    for (size_t i = 0; i < N; ++i)
        if (blocks[i] == block) return static_cast<uint8_t>(i);
    return 0xFF;
}

}  // namespace

std::string sound_name(uint32_t address) { return shared_texts::sample_name(address); }

void put_action_data(CpuContext& ctx) {
    // The per-frame step's message table.
    const uint32_t messages[5] = {0x40b7bb, 0x40b7da, 0x40b789, 0x40b7b3, 0x40b7da};
    for (uint32_t i = 0; i < 5; ++i) write32(ctx, 0x40bd58 + 4 * i, messages[i]);

    // The event sample's group table (17 entries) and index bytes by type.
    for (uint32_t i = 0; i < 17; ++i) write32(ctx, 0x40e8f4 + 4 * i, kSampleGroupBlocks[i < 8 ? i : 7]);
    for (uint32_t t = 0; t < 69; ++t) write8(ctx, 0x40e938 + t, static_cast<uint8_t>(t < kGroupTypes ? t : 7));

    // The kind switch (32 entries; the last six the default) and its index bytes for kinds 2..47.
    for (uint32_t i = 0; i < 32; ++i) write32(ctx, 0x40e524 + 4 * i, kKindBranches[i < 26 ? i : 25]);
    for (uint32_t k = 2; k <= 47; ++k) route_kind(ctx, k, 0x40d42c);
    // The impact switch (16 entries) and the group sounds (11 entries; the last eight without a sound).
    for (uint32_t i = 0; i < 16; ++i) write32(ctx, 0x40e5d4 + 4 * i, kImpactBranches[i]);
    for (uint32_t i = 0; i < 11; ++i) write32(ctx, 0x40e4c8 + 4 * i, kGroupBlocks[i < 4 ? i : 3]);
    for (uint32_t k = 0; k <= 44; ++k) route_group_sound(ctx, k, 0x40c8eb);
    // The mark-to-block table of the floating texts.
    const uint32_t marks[4] = {0x40c592, 0x40c5d9, 0x40c675, 0x40c6ef};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, 0x40e4b8 + 4 * i, marks[i]);

    write_f64(ctx, 0x4b11d0, kViewpointThreshold);

    text(ctx, 0x4c11d4, kCaptionFormat);
    text(ctx, 0x4c11c4, kKindSoundFormat);
    text(ctx, 0x4c11cc, kValueFormat);
    text(ctx, shared_texts::kMarkText, kMarkText);
    text(ctx, 0x4fa524, "");
    for (uint32_t a : {0x4c1244u, 0x4c1234u, 0x4c1228u, 0x4c1218u, 0x4c120cu, 0x4c1198u, 0x4c1188u, 0x4c1178u,
                       0x4c1154u, 0x4c1124u, 0x4c1134u, 0x4c1144u, 0x4c1100u, 0x4c110cu, 0x4c1118u, 0x4c10dcu,
                       0x4c10e8u, 0x4c10f4u})
        text(ctx, a, sound_name(a));
}

void route_kind(CpuContext& ctx, uint32_t kind, uint32_t branch_block, uint32_t impact_block) {
    if (kind >= 2 && kind <= 47) write8(ctx, 0x40e5a4 + kind - 2, rank_of(kKindBranches, branch_block));
    if (kind >= 7 && kind <= 46) write8(ctx, 0x40e614 + kind - 7, rank_of(kImpactBranches, impact_block));
}

void route_group_sound(CpuContext& ctx, uint32_t kind, uint32_t group_block) {
    if (kind <= 44) write8(ctx, 0x40e4f4 + kind, rank_of(kGroupBlocks, group_block));
}

}  // namespace recomp::test::action_data
