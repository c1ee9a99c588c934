// The overlay's sprite sets and the scene frame step.
#include <gtest/gtest.h>

#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kLoad = 0x417790, kFree = 0x417a50, kFrameStep = 0x417e10;
// Four records of 0x40c bytes, each with the set at +0, the palette at +4 and the colour table at
// +0x408. Four times 0x40c is 0x1030, so the records end exactly where kCounter begins.
constexpr uint32_t kRecords = 0x4fd234, kRecordSize = 0x40c, kCounter = 0x4fe264, kSoundSlot = 0x4fe268,
                   kEngineFlag = 0x4fa490;

using HudSprites = MissionTest;

TEST_F(HudSprites, LoadsTheFourSetsWithPalettesAndColourTablesThenTheSample) {
    put32(kMissionLoaded, 1);
    // All four bytes start at 0xff, so the checks can tell the three bytes the load clears from
    // the fourth, which it must leave alone.
    put32(kCounter, 0xffffffff);
    put32(0x512aa0, 2);
    // The volume-like argument must arrive with its sign: the same -300 is expected as the fourth
    // argument of the sample load.
    put32(0x5129e4, static_cast<uint32_t>(-300));
    EXPECT_EQ(call_cdecl(kLoad, {}), 1u);
    EXPECT_EQ(read32(ctx, kMissionLoaded), 0u);
    EXPECT_EQ(read8(ctx, kCounter), 0);
    EXPECT_EQ(read8(ctx, kCounter + 1), 0);
    EXPECT_EQ(read8(ctx, kCounter + 2), 0);
    EXPECT_EQ(read8(ctx, kCounter + 3), 0xff);  // not the overlay's
    auto resources = calls_to(mission_at::kLoadResource);
    auto palettes = calls_to(mission_at::kBmpPalette);
    auto tables = calls_to(mission_at::kColourTable);
    ASSERT_EQ(resources.size(), 4u);
    ASSERT_EQ(palettes.size(), 4u);
    ASSERT_EQ(tables.size(), 4u);
    for (uint32_t r = 0; r < 4; ++r) {
        uint32_t record = kRecords + kRecordSize * r;
        EXPECT_EQ(resources[r].text, "d4\\s" + std::to_string(r) + ".spr");
        EXPECT_EQ(resources[r].args[1], record);
        EXPECT_EQ(palettes[r].text, "d0\\p" + std::to_string(r) + ".bmp");
        EXPECT_EQ(palettes[r].args[1], record + 4);
        EXPECT_EQ(palettes[r].args[2], 0u);
        EXPECT_EQ(palettes[r].args[3], 255u);
        EXPECT_EQ(tables[r].args[0], record + 4);
        EXPECT_EQ(tables[r].args[1], record + 0x408);
        EXPECT_EQ(tables[r].args[2], 2u);
    }
    // Record by record: set, palette, colours.
    EXPECT_EQ(order_of({mission_at::kLoadResource, mission_at::kBmpPalette, mission_at::kColourTable}).at(3),
              mission_at::kLoadResource);
    auto samples = calls_to(mission_at::kSampleLoad);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].args[0], kSoundSlot);
    EXPECT_EQ(samples[0].text, "d8\\hud.wav");
    EXPECT_EQ(samples[0].args[2], 2u);
    EXPECT_EQ(samples[0].args[3], static_cast<uint32_t>(-300));
    EXPECT_EQ(samples[0].args[4], 0xffffffffu);
}

TEST_F(HudSprites, AMissingSecondPaletteLeavesRecordZeroAndRecordOnesSetLoaded) {
    // The failure falls in the middle of record 1: its set is loaded, its palette is tried and its
    // colour table is never made. That gives two set loads and two palette loads, but one colour
    // table.
    world().failing_path = "d0\\p1.bmp";
    EXPECT_EQ(call_cdecl(kLoad, {}), 0u);
    EXPECT_EQ(count(mission_at::kLoadResource), 2u);
    EXPECT_EQ(count(mission_at::kBmpPalette), 2u);
    EXPECT_EQ(count(mission_at::kColourTable), 1u);
    EXPECT_EQ(count(mission_at::kSampleLoad), 0u);
    EXPECT_EQ(count(mission_at::kTrackedFree), 0u);  // nothing released
    // A failed load leaves the handles it already obtained in the records, the same fields the
    // free routine reads.
    EXPECT_NE(read32(ctx, kRecords + kRecordSize), 0u);
}

TEST_F(HudSprites, AFailedSetOrSampleFailsTheLoad) {
    world().failing_path = "d4\\s3.spr";
    EXPECT_EQ(call_cdecl(kLoad, {}), 0u);
    // The last set fails, so three records are complete and the fourth has no colour table.
    EXPECT_EQ(count(mission_at::kColourTable), 3u);
    world().calls.clear();
    // The path must stop failing first, or the second load would end at the same set and never get
    // to the sample.
    world().failing_path.clear();
    world().results[mission_at::kSampleLoad] = 0;
    EXPECT_EQ(call_cdecl(kLoad, {}), 0u);
    EXPECT_EQ(count(mission_at::kColourTable), 4u);
}

TEST_F(HudSprites, FreeReleasesEverythingAndGoesOnAfterFailures) {
    for (uint32_t r = 0; r < 4; ++r) {
        put32(kRecords + kRecordSize * r, 10 + r);
        put32(kRecords + kRecordSize * r + 0x408, 20 + r);
    }
    put32(kSoundSlot, 6);
    // Both release calls report failure, yet all eight handles and the sample must still be
    // released and the result must still be 1.
    world().results[mission_at::kTrackedFree] = 0;
    world().results[mission_at::kSampleFree] = 0;
    EXPECT_EQ(call_cdecl(kFree, {}), 1u);
    std::vector<uint32_t> freed;
    for (const MissionCall& c : calls_to(mission_at::kTrackedFree)) freed.push_back(c.args[0]);
    // The sets of all four records go first and their colour tables after them, unlike the load,
    // which finishes one record at a time.
    EXPECT_EQ(freed, (std::vector<uint32_t>{10, 11, 12, 13, 20, 21, 22, 23}));
    EXPECT_EQ(calls_to(mission_at::kSampleFree).at(0).args[0], 6u);
    // Since the fields are not zeroed, a nonzero handle here does not show that the set is still
    // loaded.
    EXPECT_EQ(read32(ctx, kRecords), 10u);  // handles kept
}

TEST_F(HudSprites, FrameStepDrawsOrOnlyBuildsTheScene) {
    struct Case {
        uint32_t draw, advance;
    };
    // All four pairs are run because the flags are independent: the scene is built in each of them
    // and receives advance unchanged, while draw alone decides on the two drawing calls.
    for (Case c : {Case{1, 1}, Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
        world().calls.clear();
        put32(kEngineFlag, 7);
        EXPECT_EQ(call_cdecl(kFrameStep, {0x30000000, 1280, 60, 34, 520, 340, c.draw, c.advance}), 1u);
        EXPECT_EQ(read32(ctx, kEngineFlag), 0u);
        EXPECT_EQ(calls_to(mission_at::kSceneFromTables).at(0).args[0], c.advance);
        // draw is 0 or 1, so it serves directly as the expected number of calls.
        EXPECT_EQ(count(mission_at::kBufferOp), c.draw);
        EXPECT_EQ(count(mission_at::kDrawFrame), c.draw);
        if (c.draw != 0) {
            auto op = calls_to(mission_at::kBufferOp)[0];
            EXPECT_EQ((std::vector<uint32_t>(op.args.begin(), op.args.begin() + 7)),
                      (std::vector<uint32_t>{0x30000000, 1280, 60, 34, 520, 340, 0}));
            EXPECT_EQ(calls_to(mission_at::kDrawFrame)[0].args[0], 0u);
            // The buffer is prepared before the scene is built, and the frame is drawn from the
            // scene last.
            EXPECT_EQ(order_of({mission_at::kBufferOp, mission_at::kSceneFromTables, mission_at::kDrawFrame}),
                      (std::vector<uint32_t>{mission_at::kBufferOp, mission_at::kSceneFromTables,
                                             mission_at::kDrawFrame}));
        }
    }
}

}  // namespace
}  // namespace recomp::test
