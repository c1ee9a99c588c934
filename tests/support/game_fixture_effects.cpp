// The effect table's data with the test values of game_fixture_effects.h.
#include "support/game_fixture_effects.h"

#include <algorithm>
#include <array>

#include "cpu/memory.h"
#include "host/mod/guest_string.h"

namespace recomp::test::effects_data {
namespace {

// The position is the block's own kind, which route_own_kind finds by searching here, so the
// address order must be kept.
constexpr std::array<uint32_t, 72> kBlocks = {
    0x41e55a, 0x41e574, 0x41e5b4, 0x41e631, 0x41e6ce, 0x41e709, 0x41e713, 0x41e725, 0x41e792, 0x41e7fc,
    0x41e8ad, 0x41e971, 0x41e9a4, 0x41e9b6, 0x41e9f8, 0x41eb2e, 0x41ebf9, 0x41ed5a, 0x41ee47, 0x41ef0e,
    0x41efa6, 0x41efd9, 0x41effb, 0x41f018, 0x41f08c, 0x41f0ac, 0x41f0fb, 0x41f117, 0x41f166, 0x41f1ea,
    0x41f241, 0x41f2d3, 0x41f37c, 0x41f3ab, 0x41f427, 0x41f448, 0x41f495, 0x41f4c0, 0x41f4e3, 0x41f52b,
    0x41f5cb, 0x41f60a, 0x41f66b, 0x41f6c4, 0x41f6ec, 0x41f75d, 0x41f82c, 0x41f870, 0x41f8b6, 0x41f92f,
    0x41fb8a, 0x41fd7f, 0x41fdb0, 0x41fe29, 0x41fe6c, 0x41feaf, 0x41ff28, 0x41ff6a, 0x42004d, 0x4200c7,
    0x4201c3, 0x42022f, 0x420260, 0x420291, 0x4202c8, 0x42030a, 0x4204f4, 0x42059a, 0x420634, 0x4206d1,
    0x420734, 0x4207b6};
// Indexed by kind - 72. All six blocks also stand in kBlocks, so these kinds share handlers with
// lower ones.
constexpr std::array<uint32_t, 6> kExtraKinds = {0x41f495, 0x41e971, 0x41f018, 0x41e9f8, 0x41e709, 0x41f4c0};

constexpr uint32_t kDirectionBlocks[4] = {0x428a29, 0x428a3a, 0x428a30, 0x428a35};
constexpr uint32_t kK37aBlocks[4] = {0x4231bb, 0x4231a5, 0x4231c6, 0x4231b0};
constexpr uint32_t kLeadBlocks[5] = {0x4217cf, 0x421802, 0x421835, 0x421865, 0x421895};
constexpr uint32_t kSingleBlocks[5] = {0x421a4a, 0x421a7d, 0x421ab0, 0x421ae0, 0x421b10};
constexpr uint32_t kFollowerBlocks[4] = {0x421994, 0x4219d0, 0x42199f, 0x4219aa};
constexpr uint32_t kPieceGroupBlocks[8] = {0x422066, 0x422249, 0x422272, 0x422272,
                                           0x422272, 0x422272, 0x422109, 0x4221ac};
constexpr uint32_t kPieceFollowerBlocks[4] = {0x42237d, 0x422388, 0x4223b9, 0x422393};
// Bases of the made-up blocks, which follow at steps of 0x10 by rank.
constexpr uint32_t kSpawnBlocks = 0x41e000, kEmitBlocks = 0x41e200;
// Indexed by type. Type 3 has rank 3 and gets 0x41e030, type 5 has rank 0 and gets 0x41e000; types
// 0 and 6 share the refusal at rank 5.
constexpr uint32_t kSpawnRank[7] = {5, 1, 2, 3, 4, 0, 5};
// Indexed by type - 1. Type 4 reads entry 3, rank 0, and so gets 0x41e200, the same block as type
// 1.
constexpr uint32_t kEmitRank[7] = {0, 1, 2, 0, 1, 3, 2};

}  // namespace

// The exceptions are tested before the plain lookup, so they win over a kind's place in kBlocks.
// `kind` must be below 78: 73, for example, reads kExtraKinds[1], which is 0x41e971. The table's
// layout and kind_of both go through here, so a changed route reaches both.
uint32_t kind_block(uint32_t kind) {
    constexpr uint32_t kSignallingMover = 0x41f4c0, kSlowingEmitter = 0x41f241, kPlainMover = 0x41f495,
                       kDividedSpinner = 0x41e55a, kSpinningFaller = 0x41fe6c, kSparkMover = 0x41f08c;
    if (kind == 36) return kBlocks[50];
    if (kind == 50) return kBlocks[36];
    if (kind == 25 || kind == 49 || kind == 52) return kSignallingMover;
    if (kind == 59) return kSlowingEmitter;
    if (kind == 0) return kSpinningFaller;
    if (kind == 41) return kDividedSpinner;
    if (kind == 42 || kind == 54 || kind == 55 || kind == 57) return kPlainMover;
    if (kind == 10 || kind == 58) return kSparkMover;
    return kind < kBlocks.size() ? kBlocks[kind] : kExtraKinds[kind - kBlocks.size()];
}

// Searches upwards, so the lowest of several kinds wins: 0x41f4c0 answers 25, though 37, 49, 52
// and 77 run it too.
uint8_t kind_of(uint32_t block) {
    for (uint32_t kind = 0; kind < 78; ++kind)
        if (kind_block(kind) == block) return static_cast<uint8_t>(kind);
    return 0xff;
}

// Call it after lay_effects_data, which would write the entry back. Block 0x41e8ad stands at
// position 10, so kind 10's entry changes from 0x41f08c to it. The block must be one of kBlocks,
// as any other counts as 72 and replaces that kind's entry. kind_block and kind_of work from the
// constants and don't see the change.
uint8_t route_own_kind(CpuContext& ctx, uint32_t block) {
    const auto at = std::find(kBlocks.begin(), kBlocks.end(), block);
    const uint32_t kind = static_cast<uint32_t>(at - kBlocks.begin());
    write32(ctx, kKindTable + 4 * kind, block);
    return static_cast<uint8_t>(kind);
}

void lay_effects_data(CpuContext& ctx) {
    for (uint32_t kind = 0; kind < 78; ++kind) write32(ctx, kKindTable + 4 * kind, kind_block(kind));
    for (uint32_t i = 0; i < 7; ++i) {
        write32(ctx, kScriptedSpawnTable + 4 * i, kSpawnBlocks + 0x10 * kSpawnRank[i]);
        write32(ctx, kScriptedEmitTable + 4 * i, kEmitBlocks + 0x10 * kEmitRank[i]);
    }
    write_f64(ctx, kSpriteExtent, kSpriteExtentValue);
    write_f64(ctx, kSinkThreshold, kSinkThresholdValue);
    write_f64(ctx, kSteeringFactor, kSteeringFactorValue);
    write_f64(ctx, kTrailStep, kTrailStepValue);
    write_f64(ctx, kStackOffset, kStackOffsetValue);
    write_f64(ctx, kColumnStep, kColumnStepValue);
    for (uint32_t d = 0; d < 4; ++d) write32(ctx, kDirectionTable + 4 * d, kDirectionBlocks[d]);
    for (uint32_t k = 0; k < 4; ++k) write32(ctx, kK37aNameTable + 4 * k, kK37aBlocks[k]);
    // The lead, follower and single tables lie back to back: five entries from 0x421c0c end at
    // 0x421c20, and four more end at 0x421c30. A longer table would overwrite the start of the
    // next one.
    for (uint32_t n = 0; n < 5; ++n) {
        write32(ctx, kLeadNameTable + 4 * n, kLeadBlocks[n]);
        write32(ctx, kSingleNameTable + 4 * n, kSingleBlocks[n]);
    }
    for (uint32_t m = 0; m < 4; ++m) {
        write32(ctx, kFollowerNameTable + 4 * m, kFollowerBlocks[m]);
        write32(ctx, kPieceFollowerTable + 4 * m, kPieceFollowerBlocks[m]);
    }
    // Eight entries from 0x42242c end exactly where the piece followers' table begins, at
    // 0x42244c.
    for (uint32_t t = 0; t < 8; ++t) write32(ctx, kPieceGroupTable + 4 * t, kPieceGroupBlocks[t]);
    write_f64(ctx, kEffectSpeed, kEffectSpeedValue);
    write_f64(ctx, kClimbSpeed, kClimbSpeedValue);
    write_f64(ctx, kStartOffset, kStartOffsetValue);
    write_f64(ctx, kShotSpeed, kShotSpeedValue);
    write_f64(ctx, kChanceThreshold, kChanceThresholdValue);
    auto text = [&](uint32_t at, const char* s) { write_guest_cstr(ctx, at, s); };
    text(kEmptyName, "");
    text(kTableTag, kTableTagText);
    text(kStageFiveModel, "stage5");
    text(kStageThreeModel, "stage3");
    text(kStageTwoModel, "stage2");
    text(kColumnModel, "column1");
    // Some names stand just 12 bytes apart, such as 0x4c2410 and 0x4c241c, which leaves room for
    // 11 characters and the terminator. A longer text would run into its neighbour.
    for (const ModelName& m : kSpawnerModels) text(m.address, m.text);
    // The list leaves out 0x4b12b8 and 0x4b12e0, the trail and column steps written above; an
    // entry for either would replace that value, as this loop runs later.
    for (const Factor& f : kShotFactors) write_f64(ctx, f.address, f.value);
    text(kGunNode, kGunNodeText);
    text(kSecondGunNode, kSecondGunNodeText);
    // Selector 3, for example, reads 0x426490 and finds 0x42621c.
    for (uint32_t s = 0; s < 6; ++s) write32(ctx, kSpreadTable + 4 * s, kSpreadBlocks[s]);
}

}  // namespace recomp::test::effects_data
