/*
 * Feeds the mission screen's input handler one window message at a time and checks its answer, the
 * neighbours it calls and the screen request it leaves behind. The constructor lays down a world
 * with unit 3 of side 1 selected on cell (10, 10) and that side acting. A message goes in through
 * send, the recording doubles log what the handler calls, and the tests read that log back with
 * count and calls_to. Within a test the memory, the answers and the log carry over from one
 * message to the next, so later steps depend on earlier ones unless they are reset.
 */
#include <gtest/gtest.h>

#include "mission_screen2/panel_fixture.h"

namespace recomp::test {
namespace {

// kInput is the entry that send calls. The others are neighbours, named by address so that a test
// can count their calls, read their arguments or fix their answer.
constexpr uint32_t kInput = 0x41b6e0, kCommand = 0x41c010, kMainEntry = 0x41a960, kPickCell = 0x41d960,
                   kDragByMouse = 0x452500, kEntityPassA = 0x463380, kHudMouseMove = 0x450f10, kHudClick = 0x450d70,
                   kHudKeyPress = 0x450d50, kTransition = 0x41da20, kCursorUpdate = 0x41d9d0,
                   kCountWithPoints = 0x478180, kMisuiKey = 0x4712d0, kMisuiClickCell = 0x4714b0,
                   kMisuiClickMenu = 0x471ad0, kMisuiPanelMouse = 0x471d10, kSetClose = 0x451150,
                   kSetUnitFocus = 0x4510a0;
// kRequest is the place whose address the handler gets as its second argument; a screen request
// appears there as a number.
constexpr uint32_t kRequest = 0x02800000, kDisplayWord = 0x4fed04, kRunFlag = 0x523040;
// The Windows message numbers. 0x203, the left double click, lies between kLeftUp and kRightDown
// and belongs to the third entry of the button table below, an exit.
enum : uint32_t { kPaint = 0x0f, kKeyDown = 0x100, kChar = 0x102, kMouseMove = 0x200, kLeftDown = 0x201,
                  kLeftUp = 0x202, kRightDown = 0x204, kRightUp = 0x205 };

class ScreenInput : public PanelTest {
protected:
    // The panel's key, click, menu and mouse entries become recording doubles, so these tests see
    // whether the handler calls them and not what the panel does.
    ScreenInput() {
        record_calls<kMisuiKey>();
        record_calls<kMisuiClickCell>();
        record_calls<kMisuiClickMenu>();
        record_calls<kMisuiPanelMouse>();
        // The game's table of button handlers: left press, left release, the exit, right press, right release,
        // the exit.
        put_words(0x41bfec, {0x41bc8a, 0x41bef2, 0x41bf80, 0x41bbe7, 0x41bc29, 0x41bf80});
        // Starts at 0, so a number found here later was stored by the handler.
        put32(kRequest, 0);
        unit = put_side_unit(3, 10, 10, 1, 5);
        // Kind 1 is not the network game; the tests that expect a message put kind 2 first.
        put_acting(1, 1, 1);
        select(3, 10, 10);
        // Comes last, so that calls made while the world is laid down don't count in a test.
        world().calls.clear();
    }
    // Returns the handler's own answer, which is 0 for an unknown message. The request is a
    // separate result and has to be read with request().
    uint32_t send(uint32_t msg, uint32_t wparam = 0, uint32_t lparam = 0) {
        return call_cdecl(kInput, {msg, kRequest, wparam, lparam});
    }
    uint32_t request() { return read32(ctx, kRequest); }
    // The address of unit 3's record, not its id.
    uint32_t unit = 0;
};

TEST_F(ScreenInput, CommandModeHandsEveryMessageToTheEditMode) {
    // With this word set the paint goes to kCommand with its four arguments unchanged, and that
    // function's 77 comes back as the handler's own answer.
    put32(ms::kCommandMode, 1);
    answer(kCommand, 77);
    EXPECT_EQ(send(kPaint, 5, 6), 77u);
    auto c = calls_to(kCommand).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{c[0], c[1], c[2], c[3]}), (std::vector<uint32_t>{kPaint, kRequest, 5, 6}));
    EXPECT_EQ(count(0x460520), 0u);  // options_mouse
    EXPECT_EQ(count(kMainEntry), 0u);
    // The activation is handled before the edit mode.
    answer(0x461d00, 1);
    EXPECT_EQ(send(0x1c, 1, 0), 1u);
    // Still the one call from the paint above, since the log was not cleared: the activation did
    // not reach kCommand.
    EXPECT_EQ(count(kCommand), 1u);
}

TEST_F(ScreenInput, PaintRedrawsOnlyWithTheDisplayWordAndTheRunFlag) {
    // Both words must be set: (1, 1) draws, while (0, 1) and (1, 0) don't. The answer is 0 in the
    // three cases.
    for (auto [display, run, redraws] : {std::tuple<uint32_t, uint32_t, bool>{1, 1, true}, {0, 1, false}, {1, 0, false}}) {
        put32(kDisplayWord, display);
        put32(kRunFlag, run);
        world().calls.clear();
        EXPECT_EQ(send(kPaint), 0u);
        EXPECT_EQ(count(kMainEntry), redraws ? 1u : 0u) << display << run;
    }
    // WM_WINDOWPOSCHANGED draws only while the display word is 0.
    put32(kDisplayWord, 0);
    // The run flag is still 0 from the last case, so this draw does not depend on it.
    world().calls.clear();
    EXPECT_EQ(send(0x47), 0u);
    EXPECT_EQ(count(kMainEntry), 1u);
    EXPECT_EQ(calls_to(screen_at::kScreen3Main).at(0).args[0], 1u);
}

TEST_F(ScreenInput, TimeUpEndsTheTurnOnlyWithTheLeftButtonUpAUnitSelectedAndNoMenu) {
    uint32_t other = put_side_unit(4, 12, 12, 2, 4);
    put32(ms::kTimeUp, 1);
    struct Case {
        uint8_t left;
        uint16_t selected;
        uint32_t menu;
        bool ends;
    };
    // A held left button puts the whole step off: points stay 5 and the panel stays enabled. With
    // the button up the points and the panel word go to 0 even when a missing selection or an open
    // menu holds the request back; the last case alone gives request 16.
    for (const Case& c : {Case{1, 3, 0, false}, Case{0, 0xffff, 0, false}, Case{0, 3, 2, false}, Case{0, 3, 0, true}}) {
        // Points and panel word are put back in each round because the handler clears them.
        write8(ctx, unit + mv::entity::kPoints, 5);
        put32(mv::kPanelEnabled, 1);
        write8(ctx, mv::kLeftButton, c.left);
        write16(ctx, mv::kSelectedUnit, c.selected);
        put32(mv::kMenuMode, c.menu);
        put32(kRequest, 0);
        // A message without a handler of its own, so the changes come from the time-up step, which
        // runs whatever the message is.
        send(0x1234);
        EXPECT_EQ(request(), c.ends ? 16u : 0u) << int(c.left) << " " << c.selected << " " << c.menu;
        EXPECT_EQ(read8(ctx, unit + mv::entity::kPoints), c.left ? 5 : 0);
        EXPECT_EQ(read32(ctx, mv::kPanelEnabled), c.left ? 1u : 0u);
    }
    EXPECT_EQ(read8(ctx, other + mv::entity::kPoints), 4);  // another side keeps its points
    EXPECT_TRUE(panel().messages.empty());
    // In the network game the other players are told.
    put_acting(2, 1, 1);
    // The last case left the button up, unit 3 selected and no menu, so the turn ends again, now
    // with a message of kind 31 at byte 6.
    send(0x1234);
    ASSERT_EQ(panel().messages.size(), 1u);
    EXPECT_EQ(panel().messages[0][0], 4);
    EXPECT_EQ(panel().messages[0][6], 31);
}

TEST_F(ScreenInput, AKeyThatEndsTheTurnSetsRequest16WithAMessageOnlyInTheNetworkGame) {
    // Stands in for a panel key that ends the turn: it sets kAdvancePending, which the handler
    // turns into request 16. It replaces the recording double, so it has to record the call
    // itself.
    register_function(kMisuiKey, [](CpuContext& c) {
        record_screen_call(c, kMisuiKey);
        write32(c, mv::kAdvancePending, 1);
        return_cdecl(c, 1);
    });
    EXPECT_EQ(send(kKeyDown, 'D'), 1u);
    EXPECT_EQ(request(), 16u);
    EXPECT_TRUE(panel().messages.empty());
    EXPECT_EQ(calls_to(kMisuiKey).at(0).args[0], 'D');
    EXPECT_EQ(count(kHudKeyPress), 0u);
    // The time spent in the panel moves the turn timer's start on.
    EXPECT_EQ(read32(ctx, ms::kTimerStart), 7u);
    put_acting(2, 1, 1);
    // The first key left 16 here; without the reset the second check would pass on the old value.
    put32(kRequest, 0);
    EXPECT_EQ(send(kChar, 'x'), 1u);
    EXPECT_EQ(request(), 16u);
    ASSERT_EQ(panel().messages.size(), 1u);
    EXPECT_EQ(panel().messages[0][6], 31);
}

TEST_F(ScreenInput, SpaceSwitchesTheViewWhenTheHeadUpDisplayHasNothingToDo) {
    EXPECT_EQ(send(kChar, ' '), 1u);
    EXPECT_EQ(count(kSetClose), 1u);
    // View mode 1 sends the same key to kSetUnitFocus instead of kSetClose.
    put32(mv::kViewMode, 1);
    EXPECT_EQ(send(kChar, ' '), 1u);
    EXPECT_EQ(count(kSetUnitFocus), 1u);
    // A transition's screen request is stored.
    answer(kTransition, 5);
    EXPECT_EQ(send(kKeyDown, 0x70), 1u);
    EXPECT_EQ(request(), 5u);
}

TEST_F(ScreenInput, ARightDragWarpsThePointerBackAndSwallowsTheNextMove) {
    write8(ctx, mv::kRightButton, 1);
    put32(mv::kMarkX, 200);
    put32(mv::kMarkY, 150);
    put_mouse(230, 140);
    put32(mv::kCursorShape, 3);
    EXPECT_EQ(send(kMouseMove), 1u);
    auto drag = calls_to(kDragByMouse).at(0).args;
    // The drag is the pointer less the mark: 230 - 200 = 30 and 140 - 150 = -10.
    EXPECT_EQ(static_cast<int32_t>(drag[0]), 30);
    EXPECT_EQ(static_cast<int32_t>(drag[1]), -10);
    EXPECT_EQ(read32(ctx, ms::kDragged), 1u);
    EXPECT_EQ(read32(ctx, mv::kMouseX), 200u);
    EXPECT_EQ(read32(ctx, mv::kMouseY), 150u);
    auto warp = calls_to(kSetCursorPosCall).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{warp[0], warp[1]}), (std::vector<uint32_t>{200, 150}));
    EXPECT_EQ(read32(ctx, mv::kCursorShape), 0u);
    EXPECT_EQ(count(kHudMouseMove), 0u);
    // Moving the pointer with SetCursorPos brings a mouse move of its own. Unless that one were
    // skipped, it would be taken for a new drag; the second send shows it swallowed and the flag
    // cleared.
    EXPECT_EQ(read32(ctx, ms::kSkipNextMouseMove), 1u);
    world().calls.clear();
    EXPECT_EQ(send(kMouseMove), 1u);
    EXPECT_EQ(count(kDragByMouse), 0u);
    EXPECT_EQ(read32(ctx, ms::kSkipNextMouseMove), 0u);
}

TEST_F(ScreenInput, WithMenuRecordsTheRightButtonPicksInsteadOfDragging) {
    write8(ctx, mv::kRightButton, 1);
    // A count other than 0 turns the right-button move into a cell pick.
    put32(mv::kRecord64Count, 1);
    EXPECT_EQ(send(kMouseMove), 1u);
    EXPECT_EQ(count(kDragByMouse), 0u);
    EXPECT_EQ(count(kPickCell), 1u);
    // Without the right button the head-up display and the panel follow the pointer.
    write8(ctx, mv::kRightButton, 0);
    EXPECT_EQ(send(kMouseMove), 1u);
    EXPECT_EQ(count(kHudMouseMove), 1u);
    EXPECT_EQ(count(kMisuiPanelMouse), 1u);
    // A shown text page set takes the move: 0.
    put32(0x50b2b0, 1);
    EXPECT_EQ(send(kMouseMove), 0u);
}

TEST_F(ScreenInput, CameraAtHeightZeroSkipsThePanelButTheStoreStillSeesTheClick) {
    // This word is the camera's height. The picked cell is put by hand, and (6, 7) must reach the
    // store's pass.
    put32(0x4fa438, 0);
    put32(ms::kPickX, 6);
    put32(ms::kPickY, 7);
    EXPECT_EQ(send(kLeftDown), 1u);
    EXPECT_EQ(count(kMisuiClickCell), 0u);
    auto pass = calls_to(kEntityPassA).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{pass[0], pass[1]}), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(read8(ctx, mv::kLeftButton), 1);
    // Above the ground the click goes to the panel, and the units with points are counted.
    put32(0x4fa438, 9000);
    answer(kCountWithPoints, 4);
    // Cleared so that the single kEntityPassA call below belongs to the second click.
    world().calls.clear();
    EXPECT_EQ(send(kLeftDown), 1u);
    auto clicked = calls_to(kMisuiClickCell).at(0).args;
    EXPECT_EQ((std::vector<uint32_t>{clicked[0], clicked[1]}), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(read32(ctx, ms::kUnitsWithPoints), 4u);
    EXPECT_EQ(count(kEntityPassA), 1u);
    // The cursor update reports the end of the turn.
    answer(kCursorUpdate, 1);
    EXPECT_EQ(send(kLeftDown), 1u);
    EXPECT_EQ(request(), 16u);
}

TEST_F(ScreenInput, ButtonReleasesAndTheRightPress) {
    write8(ctx, mv::kLeftButton, 1);
    EXPECT_EQ(send(kLeftUp), 1u);
    EXPECT_EQ(read8(ctx, mv::kLeftButton), 0);
    EXPECT_EQ(count(kMisuiClickMenu), 1u);
    EXPECT_EQ(count(kCursorUpdate), 1u);
    put_mouse(44, 55);
    EXPECT_EQ(send(kRightDown), 1u);
    EXPECT_EQ(read8(ctx, mv::kRightButton), 1);
    EXPECT_EQ(read32(ctx, mv::kMarkX), 44u);
    // Set by hand, as no drag came before; the release has to clear it together with the button.
    put32(ms::kDragged, 1);
    EXPECT_EQ(send(kRightUp), 1u);
    EXPECT_EQ(read8(ctx, mv::kRightButton), 0);
    EXPECT_EQ(read32(ctx, ms::kDragged), 0u);
    EXPECT_EQ(count(0x450ea0), 1u);
    // The table's exit entries and unknown messages are not handled.
    EXPECT_EQ(send(0x203), 0u);
    EXPECT_EQ(send(0x1234), 0u);
}

TEST_F(ScreenInput, ANetworkClickWithTheTextEntryFlagsRequestsItsScreens) {
    put_acting(2, 1, 1);
    put32(ms::kTextinputFlagA, 1);
    EXPECT_EQ(send(kLeftDown), 1u);
    EXPECT_EQ(request(), 4u);
    // Flag A is taken down first so that request 9 can come from flag B alone.
    put32(ms::kTextinputFlagA, 0);
    put32(ms::kTextinputFlagB, 1);
    EXPECT_EQ(send(kLeftDown), 1u);
    EXPECT_EQ(request(), 9u);
    EXPECT_EQ(count(kHudClick), 0u);
}

}  // namespace
}  // namespace recomp::test
