/*
 * Sends transition codes to kTransition and checks the result code, the state words and the order
 * of the calls it makes. The codes reload or save a game, open the saved games screen, settle the
 * sides or end a turn, and ending a turn branches on the kind of game. Loading, leaving, drawing
 * and switching modes are recorded with scripted answers, so a test sees which of them were
 * requested and when. Codes that lead on return a small positive number, the others kDone.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace ms = sporewake::mission_screen;
constexpr uint32_t kTransition = 0x41da20, kLoadGame = 0x448e60, kSwitchMode = 0x42e690, kLeave = 0x41a780,
                   kMainEntry = 0x41a960, kCountA = 0x43b700, kCheckD = 0x43b530, kOpE = 0x43b650, kOpL = 0x43b960,
                   kScanAll = 0x47bc60, kGoalsCheck = 0x45fdb0, kTextDrawBox = 0x4758f0, kCursorShow = 0x45f200;
constexpr uint32_t kRequestWord = 0x4fea50, kSavedGamesUse = 0x50c76c, kDataDirsWord = 0x512fe4,
                   kTextinputWord = 0x524034, kCursorShape = 0x511f20, kOwnSideText = 0x4c208c;
// This is -2 as a signed number, distinct from the -1 returned for an unknown code.
constexpr uint32_t kDone = 0xfffffffeu;

class Transitions : public MissionScreenTest {
protected:
    // Prepares what a turn end reads: the picture and strip handles, the side texts and a visible
    // cursor shape. The text "ours" is stored at two addresses, so the side can match by content
    // but not by pointer.
    Transitions() {
        record_calls<kLoadGame>();
        record_calls<kSwitchMode>();
        record_calls<kLeave>();
        record_calls<kMainEntry>();
        record_calls<kCountA>();
        record_calls<kCheckD>();
        record_calls<kOpE>();
        record_calls<kOpL>();
        record_calls<kScanAll>();
        record_calls<kGoalsCheck>();
        record_calls<kTextDrawBox>();
        record_calls<kCursorShow>();
        record_frames();
        answer(screen_at::kProgressSidesCompete, 0);
        put32(ms::kPicture, 40);
        put_picture_block(40, kScreenPicturePixels, 640, 480, 1280);
        put32(ms::kPanelStrip, 41);
        put_text(kOwnSideText, "ours");
        put_text(0x02900000, "ours");
        put_text(0x02900010, "theirs");
        put32(kCursorShape, 1);
    }
    // Pairs of side and new state, in call order. State 5 is the one given to a side that gives
    // up.
    std::vector<std::pair<uint32_t, uint32_t>> side_states() {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const ScreenCall& c : calls_to(kOpL)) out.emplace_back(c.args[0], c.args[1]);
        return out;
    }
};

// The largest value is included to show that the code is compared as unsigned: taken as -1 it
// would pass for a code below the limit.
TEST_F(Transitions, CodesAboveEightDoNothing) {
    for (uint32_t code : {9u, 100u, 0xffffffffu}) {
        EXPECT_EQ(call_cdecl(kTransition, {code}), 0xffffffffu);
        EXPECT_TRUE(world().calls.empty());
    }
}

// The load comes first because leaving cannot be undone. If it fails, the screen must still be
// whole, so neither kLeave nor kSwitchMode may have run.
TEST_F(Transitions, ReloadsLeaveTheScreenOnlyWhenTheSaveLoads) {
    struct Case { uint32_t code, slot; };
    for (const Case& c : {Case{kCodeReload33, 33}, Case{kCodeReload31, 31}, Case{kCodeReload32, 32}}) {
        world().calls.clear();
        answer(kLoadGame, 0);
        EXPECT_EQ(call_cdecl(kTransition, {c.code}), kDone);
        EXPECT_EQ(calls_to(kLoadGame).at(0).args[0], c.slot);
        EXPECT_EQ(count(kLeave), 0u);
        EXPECT_EQ(count(kSwitchMode), 0u);

        world().calls.clear();
        // Cleared so that the 7 found afterwards was written by this transition.
        put32(kRequestWord, 0);
        answer(kLoadGame, 1);
        EXPECT_EQ(call_cdecl(kTransition, {c.code}), kDone);
        EXPECT_EQ(order_of({kLoadGame, kLeave, kSwitchMode}), (std::vector<uint32_t>{kLoadGame, kLeave, kSwitchMode}));
        EXPECT_EQ(read32(ctx, kRequestWord), 7u);
    }
}

// The cursor is hidden before each of the two frames, and the mode switches after both. The saved
// games screen learns its purpose from kSavedGamesUse: 0 for the first code, 1 for the loading
// one.
TEST_F(Transitions, SavedGamesScreenAfterTwoHiddenCursorFrames) {
    for (auto [code, use] : {std::pair{kCodeSavedGames, 0u}, std::pair{kCodeSavedGamesLoad, 1u}}) {
        world().calls.clear();
        // A value that neither code writes, so a transition that forgot to store its own would be
        // noticed.
        put32(kSavedGamesUse, 9);
        EXPECT_EQ(call_cdecl(kTransition, {code}), kDone);
        EXPECT_EQ(order_of({kCursorShow, kMainEntry, kSwitchMode}),
                  (std::vector<uint32_t>{kCursorShow, kMainEntry, kCursorShow, kMainEntry, kSwitchMode}));
        EXPECT_EQ(read32(ctx, kCursorShape), 0u);
        EXPECT_EQ(read32(ctx, kSavedGamesUse), use);
        EXPECT_EQ(read32(ctx, kRequestWord), 11u);
    }
}

// A failed save must not skip the drawing, or the buttons would keep their old look.
TEST_F(Transitions, SavingSlot32RedrawsTheButtonsEvenWhenItFails) {
    answer(screen_at::kSaveGame, 0);
    EXPECT_EQ(call_cdecl(kTransition, {kCodeSave32}), kDone);
    EXPECT_EQ(calls_to(screen_at::kSaveGame).at(0).args[0], 32u);
    EXPECT_EQ(count(screen_at::kMisauxDraw), 1u);
}

TEST_F(Transitions, SettlingTheSidesRereadsTheirNumber) {
    // One side at first: every side gives up, the count asked again after each side (1, then 1, 3, 3, 0).
    register_function(kCountA, [](CpuContext& c) {
        // The first 1 selects the path for a single side. The loop then compares 0 with 1, 1 with
        // 3, 2 with 3, and stops when 3 meets 0, so sides 0, 1 and 2 give up. A loop that had read
        // the number once would have ended after side 0.
        static const uint32_t answers[] = {1, 1, 3, 3, 0};
        record_screen_call(c, kCountA);
        size_t asked = 0;
        // The call was logged just above, so asked starts at 1 and the index is asked - 1. Further
        // calls repeat the last answer.
        for (const ScreenCall& s : mission_screen_world().calls) asked += s.address == kCountA ? 1 : 0;
        return_cdecl(c, answers[asked <= 5 ? asked - 1 : 4]);
    });
    EXPECT_EQ(call_cdecl(kTransition, {kCodeSettle}), 9u);
    EXPECT_EQ(side_states(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {1, 5}, {2, 5}}));
    EXPECT_EQ(count(kScanAll), 0u);
}

// With two sides and no competition left after the scan, each side is given state 5 and then state
// 4 before the next side follows.
TEST_F(Transitions, SettlingASharedGameAfterTheScanSetsTheGoalStates) {
    put_progress(3, 2, 1);
    answer(kCountA, 2);
    answer(kGoalsCheck, 4);
    EXPECT_EQ(call_cdecl(kTransition, {kCodeSettle}), 9u);
    EXPECT_EQ(calls_to(kScanAll).at(0).args[0], 1u);
    EXPECT_EQ(side_states(), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {0, 4}, {1, 5}, {1, 4}}));

    world().calls.clear();
    // progress_check_c: 0 before the scan, then 1.
    register_function(screen_at::kProgressSidesCompete, [](CpuContext& c) {
        record_screen_call(c, screen_at::kProgressSidesCompete);
        size_t asked = 0;
        for (const ScreenCall& s : mission_screen_world().calls)
            asked += s.address == screen_at::kProgressSidesCompete ? 1 : 0;
        // The answer changes between the first and second question, so the routine has to ask
        // again after the scan. Finding the sides in competition then, it sets no states.
        return_cdecl(c, asked >= 2 ? 1 : 0);
    });
    EXPECT_EQ(call_cdecl(kTransition, {kCodeSettle}), 9u);
    EXPECT_EQ(count(kScanAll), 1u);
    EXPECT_TRUE(side_states().empty());
}

// The message is the whole effect on the game: no side changes state and no mode switch follows.
// Both text boxes go into the picture buffer with the strip's handle 41, and the transition word
// ends at 0xffff.
TEST_F(Transitions, TheNetworkTurnEndSendsOnlyTheTurnOverMessage) {
    put_progress(2, 3, 1);
    EXPECT_EQ(call_cdecl(kTransition, {kCodeEndTurn}), 16u);
    auto sent = calls_to(kNetSendAddress);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args[0], 0x223eeu);
    EXPECT_EQ(sent[0].args[2], 538u);
    EXPECT_EQ(sent[0].args[3], 4u);
    EXPECT_EQ(sent[0].args[4], 31u);
    EXPECT_EQ(sent[0].args[5], 0u);
    EXPECT_EQ(sent[0].args[6], 0u);
    auto boxes = calls_to(kTextDrawBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(boxes[0].args.begin(), boxes[0].args.begin() + 6),
              (std::vector<uint32_t>{kScreenPicturePixels, 1280, 41, 505, 405, 1}));
    EXPECT_EQ(std::vector<uint32_t>(boxes[1].args.begin(), boxes[1].args.begin() + 6),
              (std::vector<uint32_t>{kScreenPicturePixels, 1280, 41, 60, 415, 0}));
    EXPECT_EQ(read16(ctx, ms::kTransitionWord), 0xffffu);
    EXPECT_EQ(count(kOpL), 0u);
    EXPECT_EQ(count(kSwitchMode), 0u);
}

// Having no units after turn 0 makes the side give up and leads to 11. With units left the side's
// text decides: "ours" gives 17, "theirs" gives 11 without giving up. At turn 0 an empty side is
// normal, so it does not give up and the result is 17.
TEST_F(Transitions, TheLocalTurnEndByUnitsAndSide) {
    struct Case { uint8_t turn; uint32_t units, side_text, result; bool gives_up; };
    for (const Case& c : {Case{3, 0, 0x02900000, 11, true}, Case{3, 2, 0x02900000, 17, false},
                          Case{3, 2, 0x02900010, 11, false}, Case{0, 0, 0x02900000, 17, false}}) {
        world().calls.clear();
        put_progress(1, c.turn, 2);
        put32(kSavedGamesUse, 0);
        put32(kDataDirsWord, 5);
        answer(screen_at::kEntityCountOfSide, c.units);
        answer(kOpE, c.side_text);
        EXPECT_EQ(call_cdecl(kTransition, {kCodeEndTurn}), c.result) << int(c.turn) << " " << c.units;
        // Result 11 goes by way of two frames and the use value 3, while 17 draws none and clears
        // kDataDirsWord.
        if (c.result == 11) {
            EXPECT_EQ(count(kMainEntry), 2u);
            EXPECT_EQ(read32(ctx, kSavedGamesUse), 3u);
        } else {
            EXPECT_EQ(count(kMainEntry), 0u);
            EXPECT_EQ(read32(ctx, kDataDirsWord), 0u);
        }
        EXPECT_EQ(side_states(), c.gives_up ? (std::vector<std::pair<uint32_t, uint32_t>>{{2, 5}})
                                            : (std::vector<std::pair<uint32_t, uint32_t>>{}));
    }
}

// Kinds 3 and 4 return 16 in all four cases. A side without units gives up in turn 2 but not in
// turn 0. The text entry is opened in the first case alone; the others have kCheckD at 1, turn 0,
// or no competing sides.
TEST_F(Transitions, TheSharedTurnEnd) {
    struct Case { uint8_t kind, turn; uint32_t units, check_c, check_d; bool gives_up, entry; };
    for (const Case& c : {Case{3, 2, 0, 1, 0, true, true}, Case{4, 2, 3, 1, 1, false, false},
                          Case{4, 0, 0, 1, 0, false, false}, Case{3, 2, 1, 0, 0, false, false}}) {
        world().calls.clear();
        put_progress(c.kind, c.turn, 1);
        // Reset per case, since the first one leaves it at 1.
        put32(kTextinputWord, 0);
        answer(screen_at::kEntityCountOfSide, c.units);
        answer(screen_at::kProgressSidesCompete, c.check_c);
        answer(kCheckD, c.check_d);
        EXPECT_EQ(call_cdecl(kTransition, {kCodeEndTurn}), 16u);
        EXPECT_EQ(side_states(), c.gives_up ? (std::vector<std::pair<uint32_t, uint32_t>>{{1, 5}})
                                            : (std::vector<std::pair<uint32_t, uint32_t>>{}));
        auto frames = calls_to(screen_at::kScreen3Main);
        // Two frames are drawn whatever the case, the first without the scene and with the cursor
        // shape already on its way to 0.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].args[0], 0u);
        EXPECT_EQ(read32(ctx, kCursorShape), 0u);
        EXPECT_EQ(read32(ctx, kTextinputWord), c.entry ? 1u : 0u);
    }
}

// Kind 5 matches no branch. The two text boxes are still drawn, so that happens whatever the kind,
// but no message is sent and the result is kDone.
TEST_F(Transitions, AnUnknownGameKindEndsNothing) {
    put_progress(5, 2, 1);
    EXPECT_EQ(call_cdecl(kTransition, {kCodeEndTurn}), kDone);
    EXPECT_EQ(count(kTextDrawBox), 2u);
    EXPECT_EQ(count(kNetSendAddress), 0u);
}

}  // namespace
}  // namespace recomp::test
