/*
 * Checks the dispatcher behind the HUD actions: a number from 1 to 16 goes in and a code comes
 * out, while the real work shows in the view state and the call log. The fixture resets the view,
 * clears the selection and makes player 1 of 3 the local one. Tests then set the game kind, turn
 * and acting side, script the answers of the doubles and compare. The next-unit search and the
 * give-up notice are also called directly.
 */
#include <gtest/gtest.h>

#include "sporewake/mission_screen/mission_screen_state.h"
#include "sporewake/mission_view/hud_actions.h"
#include "sporewake/mission_view/mission_view_state.h"
#include "support/game_fixture_mission_screen.h"

namespace recomp::test {
namespace {

namespace mv = sporewake::mission_view;
namespace ms = sporewake::mission_screen;
constexpr uint32_t kDispatch = 0x453900, kFocusNext = 0x453cf0, kGiveUpNotice = 0x4536e0;
constexpr uint32_t kPlayerCount = 0x504614, kLocalIndex = 0x5043ec;
// Actions 3 to 8 and 10 have no name here; the test of the transitions uses them by number.
enum : uint32_t { kActionCursor = 1, kActionTextPages = 2, kActionGiveUp = 9, kActionNextSelection = 11,
                  kActionNextUnit = 12, kActionOverview = 13, kActionTactical = 14, kActionClose = 15,
                  kActionUnitFocus = 16 };

class HudDispatch : public MissionViewTest {
protected:
    HudDispatch() {
        register_function(kDispatch, mv::hud_action_dispatch);  // the translation, not the give-up question
        put_map(32, 24, 19200);
        call_cdecl(screen_at::kMissionViewReset, {});
        // 0xffff stands for no unit and all ones for no cell, so a test that needs a selection
        // makes its own.
        select(0xffff, 0xffffffffu, 0xffffffffu);
        put32(kPlayerCount, 3);
        put32(kLocalIndex, 1);
        world().calls.clear();
    }
    // Kind 2 is the network game. Turn 0 is the first turn, on which giving up and the tactical
    // view take a different path.
    void progress(uint8_t kind, uint8_t turn, uint8_t side) {
        write8(ctx, mv::kGameKind, kind);
        write8(ctx, mv::kTurnCounter, turn);
        write8(ctx, mv::kActingSide, side);
    }
    // Relies on the fixture's double, which logs the message's class, kind and player in arguments
    // 3 to 5. The test that installs its own double fills 3 and 4 differently and has to read the
    // log itself.
    std::vector<uint32_t> sent_kinds() {
        std::vector<uint32_t> out;
        for (const ScreenCall& c : calls_to(kNetSendAddress)) {
            EXPECT_EQ(c.args[0], 0x223eeu);
            EXPECT_EQ(c.args[2], kNetMessageSize);
            EXPECT_EQ(c.args[3], 4u);  // class
            EXPECT_EQ(c.args[5], 1u);  // the local player
            EXPECT_EQ(c.args[6], 0u);  // nothing else
            out.push_back(c.args[4]);
        }
        return out;
    }
};

TEST_F(HudDispatch, ActionsOutsideTheRangeGiveNineAndDoNothing) {
    // 0 and 17 sit right at the edges of the range. The 9 differs from the codes that valid
    // actions return in the tests below.
    for (uint32_t action : {0u, 17u, 0xffffffffu}) {
        EXPECT_EQ(call_cdecl(kDispatch, {action}), 9u);
        EXPECT_TRUE(world().calls.empty()) << action;
    }
}

TEST_F(HudDispatch, TheCursorModeTogglesWithItsCursor) {
    EXPECT_EQ(call_cdecl(kDispatch, {kActionCursor}), 0u);
    EXPECT_EQ(read32(ctx, mv::kCursorMode), 1u);
    EXPECT_EQ(call_cdecl(kDispatch, {kActionCursor}), 0u);
    EXPECT_EQ(read32(ctx, mv::kCursorMode), 0u);
    auto cursors = calls_to(screen_at::kCursorSelect);
    ASSERT_EQ(cursors.size(), 2u);
    // Mode and cursor change together: mode 1 goes with cursor 10, mode 0 with cursor 0.
    EXPECT_EQ(cursors[0].args[0], 10u);
    EXPECT_EQ(cursors[1].args[0], 0u);
}

TEST_F(HudDispatch, TextPagesForOneSideElseTheNotice) {
    EXPECT_EQ(call_cdecl(kDispatch, {kActionTextPages}), 0u);
    auto read = calls_to(screen_at::kTextPagesReadD).at(0).args;
    EXPECT_EQ(std::vector<uint32_t>(read.begin(), read.begin() + 8),
              (std::vector<uint32_t>{0x509d18, 220, 100, 200, 300, 0, 66, 48}));
    EXPECT_EQ(read32(ctx, mv::kNoticeFlag), 0u);

    world().calls.clear();
    // The returned code is 0 on both paths, so just the flag and the missing read tell them apart.
    answer(kViewProgressCountA, 2);
    EXPECT_EQ(call_cdecl(kDispatch, {kActionTextPages}), 0u);
    EXPECT_EQ(count(screen_at::kTextPagesReadD), 0u);
    EXPECT_EQ(read32(ctx, mv::kNoticeFlag), 1u);
}

TEST_F(HudDispatch, CodesForTheTransitionsAndTheHandOver) {
    struct Case { uint32_t action, code; bool hands_over; };
    // Actions and codes cross in pairs, 3 with 4, 5 with 8 and 6 with 7, so a code must not be
    // taken for the action's own number.
    for (const Case& c : {Case{3, 4, true}, Case{4, 3, true}, Case{5, 8, true}, Case{6, 7, true},
                          Case{7, 6, false}, Case{8, 5, false}, Case{10, 2, false}}) {
        // Column, row and frame are adjacent words. Both sets are written anew for each case
        // because a hand-over changes them.
        put_words(mv::kLookedColumn, {1, 5, 22});
        put_words(mv::kLitColumn, {0, 2, 26});
        EXPECT_EQ(call_cdecl(kDispatch, {c.action}), c.code) << c.action;
        if (c.hands_over) {
            EXPECT_EQ(read32(ctx, mv::kLitRow), 5u);
            EXPECT_EQ(read32(ctx, mv::kLitFrame), 22u);
            // After the hand-over -1 marks the looked-at set as empty, so the same place is not
            // held twice.
            EXPECT_EQ(read_i32(ctx, mv::kLookedColumn), -1);
            EXPECT_EQ(read_i32(ctx, mv::kLookedFrame), -1);
        } else {
            EXPECT_EQ(read32(ctx, mv::kLitFrame), 26u);
            EXPECT_EQ(read32(ctx, mv::kLookedFrame), 22u);
        }
    }
}

TEST_F(HudDispatch, GiveUpInANetworkGameOnTheFirstTurnSendsOneMessage) {
    // The acting side is 1 while the scan below expects side 2, so mixing up the acting and the
    // local side would show.
    progress(2, 0, 1);
    answer(kViewProgressCountA, 2);
    answer(kViewMissionGoalsCheck, 3);
    EXPECT_EQ(call_cdecl(kDispatch, {kActionGiveUp}), 1u);
    EXPECT_EQ(sent_kinds(), (std::vector<uint32_t>{25}));
    EXPECT_EQ(count(kSleepCall), 0u);
    EXPECT_EQ(calls_to(kViewEntityScanAll).at(0).args[0], 2u);  // the local player's side
    std::vector<std::pair<uint32_t, uint32_t>> states;
    for (const ScreenCall& c : calls_to(kViewProgressOpL)) states.emplace_back(c.args[0], c.args[1]);
    // Sides 0 and 1, matching the count of 2 answered above, each get 5 and then 3.
    EXPECT_EQ(states, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {0, 3}, {1, 5}, {1, 3}}));
    EXPECT_EQ(calls_to(kViewNetDestroyPlayer).at(0).args[0], 1u);
}

TEST_F(HudDispatch, GiveUpLaterSendsTwoMessagesASecondApart) {
    progress(2, 4, 1);
    answer(screen_at::kProgressSidesCompete, 1);
    put32(kPlayerCount, 0);  // no players: the index is -1
    // Logs the 16-bit kind at offset 6 of the message and the player at offset 8. The entry is
    // first recorded as usual, so it keeps its place among the sleeps.
    register_function(kNetSendAddress, [](CpuContext& c) {
        record_screen_call(c, kNetSendAddress);
        mission_screen_world().calls.back().args[3] = read16(c, arg(c, 1) + 6);
        mission_screen_world().calls.back().args[4] = read32(c, arg(c, 1) + 8);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(call_cdecl(kDispatch, {kActionGiveUp}), 1u);
    // Sleeps join the list with 1000000 added, so 1001000 is a sleep of 1000 ms and cannot be
    // mistaken for a message kind. A pause follows each of the two messages.
    std::vector<uint32_t> order;
    for (const ScreenCall& c : world().calls)
        if (c.address == kNetSendAddress) order.push_back(c.args[3]);
        else if (c.address == kSleepCall) order.push_back(1000000 + c.args[0]);
    EXPECT_EQ(order, (std::vector<uint32_t>{29, 1001000, 31, 1001000}));
    EXPECT_EQ(calls_to(kNetSendAddress)[0].args[4], 0xffffffffu);
    EXPECT_EQ(count(kViewProgressOpL), 0u);  // a shared game keeps the sides' states
    // The index -1 is passed on as it is, although kLocalIndex still holds 1: the player count
    // decides.
    EXPECT_EQ(calls_to(kViewNetDestroyPlayer).at(0).args[0], 0xffffffffu);
}

TEST_F(HudDispatch, GiveUpOutsideANetworkGameSendsNothing) {
    for (uint8_t kind : {1, 3, 4}) {
        world().calls.clear();
        progress(kind, 3, 0);
        // The result is the same 1 as in a network game; the difference lies in the calls that are
        // left out.
        EXPECT_EQ(call_cdecl(kDispatch, {kActionGiveUp}), 1u);
        EXPECT_EQ(count(kNetSendAddress), 0u);
        EXPECT_EQ(count(kViewEntityScanAll), 0u);
        EXPECT_EQ(count(kViewNetDestroyPlayer), 0u);
    }
}

TEST_F(HudDispatch, TheGiveUpNoticeGoesOutOnlyInANetworkGame) {
    progress(2, 3, 0);
    EXPECT_EQ(call_cdecl(kGiveUpNotice, {}), 1u);
    EXPECT_EQ(sent_kinds(), (std::vector<uint32_t>{32}));
    world().calls.clear();
    progress(1, 3, 0);
    // 1 comes back whether or not a message went out, so it does not tell that one was sent.
    EXPECT_EQ(call_cdecl(kGiveUpNotice, {}), 1u);
    EXPECT_EQ(count(kNetSendAddress), 0u);
}

TEST_F(HudDispatch, NextUnitCyclesThroughTheSide) {
    progress(1, 3, 2);
    put_object(1, 4, 5, 12800, 16000, 0);
    put_unit(7, 4, 5, 2, 0);
    answer(kViewFirstFlag79Clear, 7);
    // 0xffff means the cycle has not begun, which selects the search for the first unit instead of
    // the next.
    put32(mv::kNextUnitCycle, 0xffff);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 1u);
    EXPECT_EQ(calls_to(kViewFirstFlag79Clear).at(0).args[0], 2u);
    EXPECT_EQ(read32(ctx, mv::kNextUnitCycle), 7u);
    auto focus = calls_to(screen_at::kCameraMoveTo);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(read32(ctx, mv::kFocusTarget), 12800u);

    world().calls.clear();
    answer(kViewNextFlag79Clear, 7);  // wraps round to the same unit
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 1u);
    // The search takes the side, then the id to go on from (as its siblings of the entity table do).
    EXPECT_EQ(calls_to(kViewNextFlag79Clear).at(0).args[0], 2u);
    EXPECT_EQ(calls_to(kViewNextFlag79Clear).at(0).args[1], 7u);

    world().calls.clear();
    // A failed search returns 0 and keeps the cycle at 7, so the next try goes on from the same
    // unit.
    answer(kViewNextFlag79Clear, 0xffff);
    EXPECT_EQ(call_cdecl(kFocusNext, {}), 0u);
    EXPECT_EQ(read32(ctx, mv::kNextUnitCycle), 7u);
    EXPECT_EQ(count(screen_at::kCameraMoveTo), 0u);

    put32(mv::kNextUnitCycle, 0xffff);
    answer(kViewFirstFlag79Clear, 0xffff);
    // The log is not cleared before this call, so the camera count below covers both failed
    // searches.
    EXPECT_EQ(call_cdecl(kDispatch, {kActionNextUnit}), 0u);
    EXPECT_EQ(read32(ctx, mv::kNextUnitCycle), 0xffffu);
    EXPECT_EQ(count(screen_at::kCameraMoveTo), 0u);
}

TEST_F(HudDispatch, ViewActions) {
    progress(1, 0, 0);
    // Starts from another mode so that the 0 read below has to come from the action.
    put32(mv::kViewMode, 4);
    EXPECT_EQ(call_cdecl(kDispatch, {kActionOverview}), 0u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 0u);
    EXPECT_EQ(read32(ctx, mv::kOverviewPosition + 8), 146000u);

    // On the first turn the restart runs the start camera and the tactical setter: the sound plays twice.
    world().calls.clear();
    EXPECT_EQ(call_cdecl(kDispatch, {kActionTactical}), 0u);
    EXPECT_EQ(read32(ctx, mv::kViewMode), 4u);
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 2u);
    world().calls.clear();
    // Past the first turn there is no restart with its start camera, which leaves the tactical
    // setter's one sound.
    progress(1, 2, 0);
    call_cdecl(kDispatch, {kActionTactical});
    EXPECT_EQ(count(screen_at::kSoundSamplePlay), 1u);

    put_object(1, 4, 5, 12800, 16000, 0);
    put_unit(7, 4, 5, 2, 0);
    // The close and unit views below work on the selected unit, and the fixture starts with none.
    select(7, 4, 5);
    call_cdecl(kDispatch, {kActionClose});
    EXPECT_EQ(read32(ctx, mv::kViewMode), 1u);
    call_cdecl(kDispatch, {kActionUnitFocus});
    EXPECT_EQ(read32(ctx, mv::kViewMode), 2u);
}

TEST_F(HudDispatch, NextSelectionAsksTheUnitPanelWhenTheSideHasUnits) {
    progress(1, 2, 3);
    put32(mv::kViewMode, 0);
    EXPECT_EQ(call_cdecl(kDispatch, {kActionNextSelection}), 0u);
    EXPECT_EQ(calls_to(screen_at::kEntityCountOfSide).at(0).args[0], 3u);
    EXPECT_EQ(calls_to(screen_at::kMisuiSelectNextUnit).at(0).args[0], 1u);
    EXPECT_EQ(count(screen_at::kCameraSet), 1u);  // re-applied
    world().calls.clear();
    // With no units on the side the panel is left alone, but the camera is still re-applied, so
    // that step must not hang on the count.
    answer(screen_at::kEntityCountOfSide, 0);
    call_cdecl(kDispatch, {kActionNextSelection});
    EXPECT_EQ(count(screen_at::kMisuiSelectNextUnit), 0u);
    EXPECT_EQ(count(screen_at::kCameraSet), 1u);
}

}  // namespace
}  // namespace recomp::test
