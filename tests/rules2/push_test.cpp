// Pushing an entity: a refused first step, four free steps at most, the slide in three frames, the blast on a set
// model, the sinking terrain, and the closing wait for the effects.
#include <gtest/gtest.h>

#include "rules2/rules2_fixture.h"

namespace recomp::test {
namespace {

// Each test runs the guest routine at 0x46d530 through push(), then checks the map, the entity's
// bytes and the calls made on the way. The constructor puts the actor on (8, 1) facing the entity
// on (7, 1), and registers doubles that log into map_log(). push_log().allowed has to be set
// before push(), because rule_g spends it one step at a time and at 0 refuses the first step. The
// effect cursor is the other input: run_frame counts it down, which decides how long the closing
// wait lasts.
constexpr uint32_t kPush = 0x46d530;
constexpr uint32_t kTailDFn = 0x416470, kTailGFn = 0x416a90, kRunFrameFn = 0x40b6f0, kSpawnFn = 0x42a6e0,
                   kRuleGFn = 0x47b250, kBlastFn = 0x4702c0;
// kViewModeWord hides the fixture's constant of the same name here; that one is 0x5106d8, a
// different word.
constexpr uint32_t kViewModeWord = 0x4fae80, kEffectCursor = 0x4fe640;

using Calls = std::vector<std::vector<uint32_t>>;

struct PushLog {
    uint32_t allowed = 0;  // entity_rule_g allows this many steps
};
PushLog& push_log() {
    static PushLog log;
    return log;
}
void rule_g(CpuContext& ctx) {
    // Refused calls are logged too, so the number of calls is the number of steps asked for, not
    // of steps taken.
    map_log().calls.push_back({kRuleGFn, {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2)}});
    uint32_t& allowed = push_log().allowed;
    return_cdecl(ctx, allowed > 0 ? (--allowed, 1u) : 0u);
}
// run_frame: the effects run out one a frame.
void run_frame(CpuContext& ctx) {
    map_log().calls.push_back({kRunFrameFn, {read32(ctx, 0x4fe640)}});
    if (read32(ctx, 0x4fe640) != 0) write32(ctx, 0x4fe640, read32(ctx, 0x4fe640) - 1);
    return_cdecl(ctx, 1);
}

class Push : public Rules2Test {
protected:
    Push() {
        // The log is a static that outlives a test, so a budget left over from one would allow
        // steps in the next.
        push_log() = {};
        make_flat_map(10, 4);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 10; ++x) {
                set_byte(x, y, 16, 0xff);
                // Cells lie 3200 world units apart with their objects at z 100, so (7, 1) is at
                // (22400, 3200, 100).
                place_object(x, y, 3200 * static_cast<int32_t>(x), 3200 * static_cast<int32_t>(y), 100);
            }
        register_function(kTailDFn, rules2_double<kTailDFn, 0>);
        register_function(kTailGFn, rules2_double<kTailGFn, 0>);
        register_function(kRunFrameFn, run_frame);
        register_function(kSpawnFn, rules2_double<kSpawnFn, 3>);
        register_function(kRuleGFn, rule_g);
        register_function(kBlastFn, rules2_double<kBlastFn, 2>);
        actor = place_unit(1, 8, 1, 1, 1, 5);
        write8(ctx, actor + 70, 0);  // facing x - 1
        write8(ctx, type_record(1) + 124, 2);
        pushed = place_unit(2, 7, 1, 2, 1, 5);
        // The placement calls are expected to carry this id, 9, as their first argument.
        write8(ctx, pushed + 75, 9);
    }
    void place_object(uint32_t x, uint32_t y, int32_t wx, int32_t wy, int32_t wz) {
        uint32_t r = table_d_record(read16(ctx, cell(x, y) + 5));
        write32(ctx, r + 16, static_cast<uint32_t>(wx));
        write32(ctx, r + 20, static_cast<uint32_t>(wy));
        write32(ctx, r + 24, static_cast<uint32_t>(wz));
    }
    uint32_t push() { return call_cdecl(kPush, {actor, 8, 1}); }
    uint16_t on(uint32_t x, uint32_t y) const { return read16(ctx, cell(x, y) + 7); }
    uint32_t actor = 0, pushed = 0;
};

TEST_F(Push, ARefusedFirstStepChangesNothing) {
    EXPECT_EQ(push(), 1u);
    EXPECT_EQ(on(7, 1), 2);
    EXPECT_EQ(calls_to(kRuleGFn), (Calls{{7, 1, 0}}));
    EXPECT_EQ(calls_to(kCameraMoveToFn), (Calls{{25600, 3200, 420, 22400, 3200, 420}}));
    EXPECT_EQ(calls_to(kTailDFn).size(), 1u);
    EXPECT_EQ(calls_to(kTailGFn).size(), 1u) << "the sound released at the end";
    EXPECT_EQ(read32(ctx, kViewModeWord), 4u);
    EXPECT_EQ(calls_to(kRunFrameFn).size(), 1u);
}

TEST_F(Push, AtMostFourStepsAndTheSlide) {
    push_log().allowed = 9;
    // The object on (6, 1) is moved from 19200 to 20800, which makes the first slide 1600 long, a
    // distance that three frames do not divide evenly.
    place_object(6, 1, 22400 - 1600, 3200, 100);
    EXPECT_EQ(push(), 1u);
    EXPECT_EQ(on(3, 1), 2);
    EXPECT_EQ(on(7, 1), 0xffff);
    EXPECT_EQ(read8(ctx, pushed + 66), 3);
    EXPECT_EQ(calls_to(kRuleGFn).size(), 4u) << "a fifth step would be allowed";
    // The first step slides from 22400 to 20800: -533 a frame, the last placement corrects.
    Calls placed = calls_to(kTableAApplyPositionFn);
    ASSERT_EQ(placed.size(), 16u);
    EXPECT_EQ(Calls(placed.begin(), placed.begin() + 4),
              (Calls{{9, 22400, 3200, 260}, {9, 21867, 3200, 260}, {9, 21334, 3200, 260}, {9, 20800, 3200, 260}}));
    // The third effect is at 22400 - 3 * 533 = 20801, the uncorrected position, while the entity's
    // last placement is at 20800.
    EXPECT_EQ(calls_to(kSpawnFn)[2], (std::vector<uint32_t>{20801, 3200, 100}));
    EXPECT_EQ(calls_to(kTailGFn).size(), 1u);
}

TEST_F(Push, ASetModelSetsOffABlastAndEndsThePush) {
    push_log().allowed = 4;
    // The first step reaches (6, 1) and the second (5, 1), where byte 16 is not 0xff. The push
    // ends there, so rule_g is asked twice although four steps are allowed.
    set_byte(5, 1, 16, 2);
    set_byte(5, 1, 15, 6);
    set_byte(5, 1, 14, 3);
    put32(kViewModeWord, 0);
    EXPECT_EQ(push(), 1u);
    EXPECT_EQ(on(5, 1), 2);
    EXPECT_EQ(calls_to(kTableEMarkFn), (Calls{{6}}));
    EXPECT_EQ(byte(5, 1, 16), 0xff);
    EXPECT_EQ(byte(5, 1, 14), 0);
    EXPECT_EQ(calls_to(kBlastFn), (Calls{{5, 1}}));
    EXPECT_EQ(calls_to(kRuleGFn).size(), 2u);
    EXPECT_EQ(calls_to(kTailGFn).size(), 1u) << "released by the blast, not again at the end";
}

TEST_F(Push, ASinkingTerrainSwallowsTheEntity) {
    push_log().allowed = 4;
    set_byte(6, 1, 13, 5);
    write8(ctx, 0x4feb80 + 23 * 5, 3);
    // The 3 slide frames already bring the cursor to 0, yet one closing frame is still expected:
    // the wait runs a frame before it tests the cursor.
    put32(kEffectCursor, 3);
    EXPECT_EQ(push(), 1u);
    Calls placed = calls_to(kTableAApplyPositionFn);
    ASSERT_EQ(placed.size(), 4u + 50u);
    EXPECT_EQ(placed[4], (std::vector<uint32_t>{9, 19200, 3200, 260}));
    // Each sinking frame is 320 lower than the one before, from 260 down to -15420. The cast is
    // needed because the log holds unsigned words.
    EXPECT_EQ(placed[53], (std::vector<uint32_t>{9, 19200, 3200, static_cast<uint32_t>(260 - 49 * 320)}));
    EXPECT_EQ(calls_to(kRemoveAtCellFn), (Calls{{6, 1}}));
    EXPECT_EQ(calls_to(kRuleGFn).size(), 1u);
    EXPECT_EQ(calls_to(kTailGFn).size(), 1u);
    // 3 slide frames and 50 sinking frames, then the closing wait until the effects have run out.
    EXPECT_EQ(calls_to(kRunFrameFn).size(), 3u + 50u + 1u);
    EXPECT_EQ(read32(ctx, kEffectCursor), 0u);
}

TEST_F(Push, TheClosingWaitRunsUntilTheEffectsEnd) {
    put32(kEffectCursor, 4);
    EXPECT_EQ(push(), 1u);
    EXPECT_EQ(calls_to(kRunFrameFn), (Calls{{4}, {3}, {2}, {1}}));
}

TEST_F(Push, FailuresEndThePush) {
    push_log().allowed = 4;
    answer(kTableAApplyPositionFn, 0);
    EXPECT_EQ(push(), 0u);
    EXPECT_EQ(on(6, 1), 2) << "what was moved stays moved";
    EXPECT_TRUE(calls_to(kTailGFn).empty()) << "the sound stays held";
    write8(ctx, actor + 66, 0);
    write8(ctx, actor + 70, 0);
    write16(ctx, cell(0, 1) + 5, 0xfff0);
    EXPECT_EQ(push(), 0u);
    // The log is not cleared between the two calls, so both reports appear in order: 4522 for the
    // refused placement, 4328 for the second push.
    EXPECT_EQ(report_lines(), (std::vector<uint32_t>{4522, 4328}));
}

}  // namespace
}  // namespace recomp::test
