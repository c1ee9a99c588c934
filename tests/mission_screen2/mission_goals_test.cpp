/*
 * Tests the functions that draw two goals for each side, list them on screen, judge how far a side
 * has got, and write or read the goal block. They share one block at 0x512590: the goal bytes come
 * first and the starting unit counts follow. Random draws, unit counts and the presence of a side
 * are scripted answers, which makes every outcome repeatable. The jump tables laid down by the
 * fixture must be in guest memory before any of these functions runs.
 */
#include <gtest/gtest.h>

#include "host/mod/guest_string.h"
#include "mission_screen2/panel_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kChoose = 0x45f830, kDraw = 0x45fa00, kLossPercent = 0x45fc80, kHoldsSites = 0x45fce0,
                   kCheck = 0x45fdb0, kCountUnits = 0x45ff00, kDefeatCheck = 0x45ff60, kWrite = 0x45ff90,
                   kRead = 0x45ffd0, kSetSkip = 0x460010;
// Four sides with two goal bytes each take 8 bytes, so the counts start right behind them, one
// 32-bit word per side. The whole block is 28 bytes long, and the skip count at 0x5125ac is the
// first word after it.
constexpr uint32_t kGoals = 0x512590, kStartCounts = 0x512598;
constexpr uint32_t kRandomIntB = 0x463870, kProgressCountA = 0x43b700, kProgressPresent = 0x43b6e0,
                   kProgressOpD = 0x43b600, kWsprintfCall = 0x7e5a0000;

// The goal kinds as laid down here: validity of kinds 1..8: side 0, 1, 2, 3 as target, always, never, always,
// never; fulfilment of kinds 0..7: never, the loss of side 0, 1, 2, 3, the first sites, fulfilled, the late
// block, whose per-side table gives side k the loss of side (k + 1) % 4.
constexpr uint32_t kSide0 = 0x45f912, kSide1 = 0x45f91c, kSide2 = 0x45f92d, kSide3 = 0x45f93e, kAlways = 0x45f94d,
                   kNever = 0x45f952;
constexpr uint32_t kLoss[4] = {0x45fe4c, 0x45fe50, 0x45fe54, 0x45fe58};

class MissionGoals : public PanelTest {
protected:
    MissionGoals() {
        use_translation(kCheck);
        put_words(0x45f9e0, {kSide0, kSide1, kSide2, kSide3, kAlways, kNever, kAlways, kNever});
        put_words(0x45fec8, {0x45fe98, kLoss[0], kLoss[1], kLoss[2], kLoss[3], 0x45fe69, 0x45fe97, 0x45fe82});
        put_words(0x45fee8, {kLoss[1], kLoss[2], kLoss[3], kLoss[0]});
        put_words(0x45fd8c, {0x45fd26, 0x45fd38});
        // Site codes 81 to 84 lead to the first target and 85 to 89 to the second, so the byte
        // table sorts a code into one of two groups.
        for (uint32_t code = 81; code <= 89; ++code) write8(ctx, 0x45fd98 + code - 81, code <= 84 ? 0 : 1);
        answer(kProgressPresent, 1);
        answer(kProgressCountA, 2);
        world().calls.clear();
    }
    std::vector<uint32_t> goals(uint32_t side) { return {read8(ctx, kGoals + 2 * side), read8(ctx, kGoals + 2 * side + 1)}; }
    void put_goals(uint32_t side, uint8_t first, uint8_t second) {
        write8(ctx, kGoals + 2 * side, first);
        write8(ctx, kGoals + 2 * side + 1, second);
    }
};

TEST_F(MissionGoals, OneSideWithOneAlwaysValidKindEndsWithNineAndTheListStopsThere) {
    // The validity table starts at kind 1, so kind 7 sits at index 6. With one side playing, kinds
    // 1 to 4 aim at that side itself or at a side that is absent, which leaves 5 alone.
    put32(0x45f9e0 + 4 * 6, kNever);  // kind 7 never valid: kind 5 is the only one
    answer(kRandomIntB, 5);
    answer(kProgressCountA, 1);
    EXPECT_EQ(call_cdecl(kChoose, {1}), 1u);
    EXPECT_EQ(goals(0), (std::vector<uint32_t>{5, 9}));
    // The first draw gives 5 and is taken. The other 90 repeat it and are refused, after which the
    // second goal becomes 9 instead of the loop running for ever.
    EXPECT_EQ(count(kRandomIntB), 91u);
    auto draw = calls_to(kRandomIntB).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{draw[0], draw[1]}), (std::vector<uint32_t>{1, 7}));

    put32(ms::kStrtabCurrentWord, 2);
    EXPECT_EQ(call_cdecl(kDraw, {0x03000000, 1280, 100, 100}), 0u);
    // The title and the first goal are drawn, then the second goal has no text.
    EXPECT_EQ(count(screen_at::kBitmapFontDrawText), 2u);
    EXPECT_EQ(calls_to(screen_at::kStrtabSelect).back().args[0], 3u);
    EXPECT_EQ(read32(ctx, 0x5125a8), 2u);
}

TEST_F(MissionGoals, WhileTheLockValueIsSetSevenIsNeverDrawn) {
    put_lock(1);
    write32(ctx, 0x5125ac, 2);                         // two draws thrown away first
    // The queue is used in order: 9 and 9 are thrown away, 7 and 7 refused because of the lock, 5
    // taken, 7 refused again, and 1 refused as the side's own loss. Once the queue is empty the
    // standing answer 2 applies.
    answer_in_turn(kRandomIntB, {9, 9, 7, 7, 5, 7, 1});  // side 0: 5, then 1 (not valid for side 0)
    answer(kRandomIntB, 2);                              // ... then 2 (side 1 as target)
    EXPECT_EQ(call_cdecl(kChoose, {2}), 1u);
    EXPECT_EQ(goals(0), (std::vector<uint32_t>{5, 2}));
    // Side 1 only ever draws 2, its own side: the fixed attempts give kinds 1 and 5.
    EXPECT_EQ(goals(1), (std::vector<uint32_t>{1, 5}));
    auto draws = calls_to(kRandomIntB);
    EXPECT_EQ((std::vector<uint32_t>{draws[0].args[1], draws[1].args[1]}), (std::vector<uint32_t>{10, 10}));
    // Without the lock a 7 is taken.
    put_lock(0);
    write32(ctx, 0x5125ac, 0);
    answer_in_turn(kRandomIntB, {7, 5});
    EXPECT_EQ(call_cdecl(kChoose, {1}), 1u);
    EXPECT_EQ(goals(0), (std::vector<uint32_t>{7, 5}));
}

TEST_F(MissionGoals, AMissingSideOrTooManySidesStopTheChoice) {
    EXPECT_EQ(call_cdecl(kChoose, {5}), 0u);
    // Side 0 is present and side 1 is not. The choice fails at side 1, but the goals already
    // stored for side 0 stay, so a zero answer does not mean the block is untouched.
    answer_in_turn(kProgressPresent, {1, 0});
    answer(kRandomIntB, 5);
    answer_in_turn(kRandomIntB, {5, 7});
    EXPECT_EQ(call_cdecl(kChoose, {2}), 0u);
    EXPECT_EQ(goals(0), (std::vector<uint32_t>{5, 7}));
    EXPECT_EQ(goals(1), (std::vector<uint32_t>{0, 0}));
}

TEST_F(MissionGoals, CheckCountsTheGoalsReached) {
    put32(kStartCounts, 1);
    struct Case {
        uint8_t first, second;
        uint32_t state;
    };
    // The state is 1 plus the number of goals reached. Kind 6 is always fulfilled here, 0 never,
    // and 8 and 9 add nothing, so 6 and 6 give 3 while 9 and 6 give 2.
    for (const Case& c : {Case{6, 6, 3}, Case{6, 0, 2}, Case{0, 8, 1}, Case{9, 6, 2}}) {
        put_goals(0, c.first, c.second);
        EXPECT_EQ(call_cdecl(kCheck, {0}), c.state) << int(c.first) << " " << int(c.second);
    }
    EXPECT_EQ(call_cdecl(kCheck, {2}), 0u);
    EXPECT_EQ(call_cdecl(kCheck, {0xffffffffu}), 0u);
}

TEST_F(MissionGoals, WithoutForeignUnitsTheStateIsFourAndAFullLossFive) {
    // Both goals are fulfilled, which alone would give 3. The answers 4 and 5 below therefore show
    // that the unit counts take precedence over the goals.
    put_goals(0, 6, 6);
    put32(kStartCounts, 4);
    answer(screen_at::kEntityCountOfSide, 0);
    EXPECT_EQ(call_cdecl(kCheck, {0}), 4u);
    answer_in_turn(screen_at::kEntityCountOfSide, {3, 0});  // side 1 has units, side 0 none left
    EXPECT_EQ(call_cdecl(kCheck, {0}), 5u);
}

TEST_F(MissionGoals, LossesAboveSixtyPercentFulfilTheLossGoals) {
    put32(kStartCounts + 4, 10);
    // (10 - 3) * 100 / 10 is 70, above the limit of 60. With 4 units left it is exactly 60, which
    // does not count. Goal kind 2 is the loss of side 1, whose starting count was set above.
    answer(screen_at::kEntityCountOfSide, 3);  // 70 per cent lost
    put_goals(0, 2, 0);
    put32(kStartCounts, 3);
    EXPECT_EQ(call_cdecl(kCheck, {0}), 2u);
    answer(screen_at::kEntityCountOfSide, 4);  // 60 per cent: not more
    EXPECT_EQ(call_cdecl(kCheck, {0}), 1u);
    // The late goal from turn 16: side 0's is the loss of side 1.
    put_goals(0, 7, 0);
    answer(screen_at::kEntityCountOfSide, 3);
    put_acting(1, 15, 0);
    EXPECT_EQ(call_cdecl(kCheck, {0}), 1u);
    put_acting(1, 16, 0);
    EXPECT_EQ(call_cdecl(kCheck, {0}), 2u);
}

TEST_F(MissionGoals, LossPercentOfASideWithoutStartingUnitsIsZero) {
    // A starting count of zero would be a division by zero, so it has to be caught first. With 8
    // at the start and 3 left, 500 / 8 is 62.5 and is cut to 62.
    put32(kStartCounts + 8, 0);
    answer(screen_at::kEntityCountOfSide, 3);
    EXPECT_EQ(call_cdecl(kLossPercent, {2}), 0u);
    put32(kStartCounts + 8, 8);
    EXPECT_EQ(call_cdecl(kLossPercent, {2}), 62u);
}

TEST_F(MissionGoals, SitesAreHeldWhenEveryOneOfTheGroupIsTheSides) {
    put_map(4, 2, 19200);
    // Every cell is cleared first, since one leftover site of another side would make the group
    // count as not held.
    for (uint32_t i = 0; i < 8; ++i) write8(ctx, cell_at(i % 4, i / 4) + 11, 0);
    write8(ctx, cell_at(1, 0) + 11, 82);
    write8(ctx, cell_at(2, 1) + 11, 82);
    write8(ctx, cell_at(3, 1) + 11, 88);
    // In the first group code 82 belongs to side 1, that is 81 plus the side. In the second, 88
    // belongs to side 2, that is 86 plus the side. Codes 80 and 90 lie just outside the table and
    // give 0.
    EXPECT_EQ(call_cdecl(kHoldsSites, {1, 82}), 1u);
    EXPECT_EQ(call_cdecl(kHoldsSites, {0, 81}), 0u);
    EXPECT_EQ(call_cdecl(kHoldsSites, {2, 86}), 1u);
    EXPECT_EQ(call_cdecl(kHoldsSites, {1, 86}), 0u);
    EXPECT_EQ(call_cdecl(kHoldsSites, {1, 80}), 0u);
    EXPECT_EQ(call_cdecl(kHoldsSites, {1, 90}), 0u);
}

TEST_F(MissionGoals, WriteThenReadIsTwentyEightBytesGoalBytesFirst) {
    // Each byte gets its own value, 0x40 plus its offset, so a swapped or shifted part would show.
    // Offset 27 must hold 0x5b.
    for (uint32_t i = 0; i < 28; ++i) write8(ctx, kGoals + i, static_cast<uint8_t>(0x40 + i));
    EXPECT_EQ(call_cdecl(kWrite, {0x55}), 1u);
    ASSERT_EQ(panel().file_bytes.size(), 28u);
    EXPECT_EQ(panel().file_bytes[0], 0x40u);
    EXPECT_EQ(panel().file_bytes[7], 0x47u);
    EXPECT_EQ(panel().file_bytes[27], 0x5bu);
    EXPECT_EQ(calls_to(0x438bf0).at(0).args[0], 0x55u);
    for (uint32_t i = 0; i < 28; ++i) write8(ctx, kGoals + i, 0);
    write8(ctx, kGoals + 28, 0x99);  // the skip count beside it is not part of the block
    EXPECT_EQ(call_cdecl(kRead, {0x55}), 1u);
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(read8(ctx, kGoals + i), 0x40 + i);
    EXPECT_EQ(read8(ctx, kGoals + 28), 0x99);
    // Ten bytes cannot fill the 28 asked for, and the read must pass that failure on as 0.
    panel().file_bytes.resize(10);
    EXPECT_EQ(call_cdecl(kRead, {0x55}), 0u);
    call_cdecl(kSetSkip, {12});
    EXPECT_EQ(read32(ctx, 0x5125ac), 12u);
}

TEST_F(MissionGoals, TheListReadsAtMostTwentyCharactersOfASideName) {
    answer(kProgressCountA, 1);
    put_goals(0, 5, 6);
    put_text(0x02900000, "AAAAAAAAAAAAAAAAAAAABBBB");  // no NUL within the name's 20 bytes
    answer(kProgressOpD, 0x02900000);
    put_text(0x02910000, "a goal");
    answer(screen_at::kStrtabGet, 0x02910000);
    EXPECT_EQ(call_cdecl(kDraw, {0x03000000, 1280, 100, 100}), 1u);
    // The wsprintf double formats nothing, so the test looks at the arguments. The name must
    // arrive as a copy with its own NUL after 20 characters, because the source runs straight on
    // into the B's.
    auto title = calls_to(kWsprintfCall).at(0).args;
    EXPECT_EQ(title[1], 0x4cb054u);
    EXPECT_EQ(read_guest_cstr(ctx, title[3]), "AAAAAAAAAAAAAAAAAAAA");
    auto texts = calls_to(screen_at::kBitmapFontDrawText);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ((std::vector<uint32_t>{texts[0].args[2], texts[0].args[3], texts[0].args[5], texts[0].args[6]}),
              (std::vector<uint32_t>{100, 100, 0xffff, 0x632c}));
    EXPECT_EQ((std::vector<uint32_t>{texts[2].args[2], texts[2].args[3], texts[2].args[5], texts[2].args[6]}),
              (std::vector<uint32_t>{120, 130, 0x9cd3, 0x39e7}));
    EXPECT_EQ(read_guest_cstr(ctx, texts[1].args[1]), "a goal");
    EXPECT_EQ(calls_to(screen_at::kStrtabGet).at(1).args[0], 105u);
    // A row of 1280 bytes at two bytes a pixel holds 640 pixels, so the last column is 639.
    EXPECT_EQ(read32(ctx, mv::kClipRight), 639u);
}

TEST_F(MissionGoals, CountAndDefeat) {
    answer_in_turn(screen_at::kEntityCountOfSide, {6, 2});
    call_cdecl(kCountUnits, {2});
    EXPECT_EQ(read32(ctx, kStartCounts), 6u);
    EXPECT_EQ(read32(ctx, kStartCounts + 4), 2u);
    // Game kind 2 with no units left for the acting side sets the word at 0x523ffc. The same loss
    // under kind 1 leaves it at zero.
    put_acting(2, 1, 0);
    answer(screen_at::kEntityCountOfSide, 0);
    call_cdecl(kDefeatCheck, {});
    EXPECT_EQ(read32(ctx, 0x523ffc), 1u);
    put32(0x523ffc, 0);
    put_acting(1, 1, 0);
    call_cdecl(kDefeatCheck, {});
    EXPECT_EQ(read32(ctx, 0x523ffc), 0u);
}

}  // namespace
}  // namespace recomp::test
