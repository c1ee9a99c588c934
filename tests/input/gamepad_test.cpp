/*
 * Feeds stick, trigger and button input to the gamepad code and checks what comes out: the cursor
 * position, the queued window messages and the DirectInput key state. A stick sets a speed, and
 * the cursor moves when a later poll tells how much time has passed, so the tests inject first and
 * poll after. Times are handed in, counted from t0; the last test instead goes through the
 * registered poll hook, which reads the real clock.
 */
#include <gtest/gtest.h>

#include "host/dinput/gamepad.h"
#include "host/dinput/keyboard.h"
#include "host/mod/poll_hooks.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using namespace std::chrono_literals;

class Gamepad : public GuestTest {
protected:
    // t0 has its value before this body runs, so the first poll measures its gap from t0 exactly.
    Gamepad() { pad_state(ctx).pad_time = t0; }
    MonoClock::time_point t0 = MonoClock::now();
    HostState& host() { return ctx.host_state(); }
    std::deque<QueuedMessage>& queue() { return host().messages; }
    // Polls every step_ms for total_ms; answers the number of cursor moves queued.
    size_t run(int total_ms, int step_ms = 5) {
        size_t before = queue().size();
        for (int t = step_ms; t <= total_ms; t += step_ms) pad_sticks_move_cursor(ctx, t0 + std::chrono::milliseconds(t));
        // Moving t0 to the last poll lets a second run, or an injection at t0, follow on without a
        // gap in time.
        t0 += std::chrono::milliseconds(total_ms);
        return queue().size() - before;
    }
};

TEST_F(Gamepad, StickSpeeds) {
    struct Case {
        uint32_t axis;
        float value;
        int dx;
    };
    // Values are pixels in one second. 0.18 is still in the dead zone, and 105 fits a squared
    // response past it: (0.59 - 0.18) / 0.82 = 0.5, and 0.5 * 0.5 * 420 = 105.
    for (Case c : {Case{kPadLeftX, 1.0f, 420}, Case{kPadRightX, 1.0f, 90}, Case{kPadLeftX, 0.59f, 105},
                   Case{kPadLeftX, 0.18f, 0}, Case{kPadLeftX, -0.18f, 0}, Case{kPadRightX, -1.0f, -90}}) {
        host().cursor_x = 200;
        inject_pad_axis(ctx, c.axis, c.value, t0);
        run(1000, 10);
        EXPECT_NEAR(int(host().cursor_x) - 200, c.dx, 1) << c.axis << " " << c.value;
        clear_pad_sticks(ctx);
        // A fraction of a pixel left from this case would otherwise count towards the next one.
        pad_state(ctx).pad_remainder = {};
    }
    inject_pad_axis(ctx, kPadLeftY, 1.0f, t0);
    inject_pad_axis(ctx, kPadRightY, 1.0f, t0);
    // Both sticks together make 510 pixels in the second, more than the screen has below 0, so the
    // cursor must stop at the last row.
    host().cursor_y = 0;
    run(1000, 1);
    EXPECT_EQ(host().cursor_y, 479u);
}

TEST_F(Gamepad, BothSticksAddUpAndTheLeftStickStopsAtTheEdge) {
    host().cursor_x = 0;
    inject_pad_axis(ctx, kPadLeftX, 1.0f, t0);
    inject_pad_axis(ctx, kPadRightX, 1.0f, t0);
    run(1000, 10);
    EXPECT_NEAR(int(host().cursor_x), 510, 1);
    run(1000, 10);
    EXPECT_EQ(host().cursor_x, 639u);
}

TEST_F(Gamepad, ALongGapCountsAsOneTenthOfASecond) {
    host().cursor_x = 100;
    inject_pad_axis(ctx, kPadLeftX, 1.0f, t0);
    // The 500 ms gap is cut to 100 ms: 420 * 0.1 = 42 pixels, not 210.
    pad_sticks_move_cursor(ctx, t0 + 500ms);
    EXPECT_EQ(host().cursor_x, 142u);
}

TEST_F(Gamepad, SlowMotionCarriesFractionsAndQueuesOnlyRealMoves) {
    inject_pad_axis(ctx, kPadRightX, 1.0f, t0);
    size_t moves = run(100, 5);  // about 9 pixels over 20 polls, one move at most per poll
    uint32_t moved = host().cursor_x - 320;
    EXPECT_GE(moved, 8u);
    EXPECT_LE(moved, 9u);
    // At 0.45 pixels a poll no move is longer than one pixel, so messages and pixels must agree; a
    // poll that gathers no whole pixel queues nothing.
    EXPECT_EQ(moves, moved);
    EXPECT_EQ(queue().back().message, WM_MOUSEMOVE);
    EXPECT_EQ(queue().back().lParam, 240u * 65536 + host().cursor_x);
    moves = run(1000, 5);
    // 1.1 seconds in all at 90 pixels a second make 99.
    EXPECT_NEAR(double(host().cursor_x - 320), 99.0, 1.0);
    EXPECT_LT(moves, 200u / 2);
}

TEST_F(Gamepad, CursorStopsAtZero) {
    host().cursor_x = 5;
    // No time passes between pad_time and this poll, so the remainder alone moves the cursor: 5 -
    // 12 is below zero and must not wrap round in the unsigned position.
    pad_state(ctx).pad_remainder = {-12.0f, 0.0f};
    pad_sticks_move_cursor(ctx, t0);
    EXPECT_EQ(host().cursor_x, 0u);
}

TEST_F(Gamepad, TriggersHaveHysteresis) {
    std::vector<uint32_t> want;
    // 0.6 presses, 0.4 is not low enough to let go, and 0.29 releases, so four values give two
    // messages.
    for (float v : {0.0f, 0.6f, 0.4f, 0.29f}) inject_pad_axis(ctx, kPadLeftTrigger, v, t0);
    ASSERT_EQ(queue().size(), 2u);
    EXPECT_EQ(queue()[0].message, WM_RBUTTONDOWN);
    EXPECT_EQ(queue()[0].wParam, 2u);
    EXPECT_EQ(queue()[1].message, WM_RBUTTONUP);
    EXPECT_EQ(queue()[1].wParam, 0u);
    inject_pad_axis(ctx, kPadRightTrigger, 0.5f, t0);
    EXPECT_EQ(queue().back().message, WM_LBUTTONDOWN);
    EXPECT_EQ(keyboard_state(ctx).key_state[kLeftButtonKey], 0x80);
}

TEST_F(Gamepad, ButtonsShareTheMouseBitsWithTheTriggers) {
    inject_pad_axis(ctx, kPadRightTrigger, 1.0f, t0);
    inject_pad_button(ctx, kPadSouth, true, t0);
    inject_pad_button(ctx, kPadSouth, false, t0);
    // Releasing South clears the left button's bit although the trigger is still pulled; the later
    // wParam of 2 shows that no left bit lingers.
    EXPECT_EQ(pad_state(ctx).pad_buttons, 0u);
    EXPECT_EQ(queue().back().message, WM_LBUTTONUP);
    inject_pad_axis(ctx, kPadRightTrigger, 0.9f, t0);  // still held: nothing new
    EXPECT_EQ(queue().size(), 3u);
    inject_pad_button(ctx, kPadEast, true, t0);
    EXPECT_EQ(queue().back().message, WM_RBUTTONDOWN);
    EXPECT_EQ(queue().back().wParam, 2u);
}

TEST_F(Gamepad, StartAndDpadAreKeys) {
    inject_pad_button(ctx, kPadStart, true, t0);
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].message, WM_KEYDOWN);
    EXPECT_EQ(queue()[0].wParam, 0x1Bu);
    EXPECT_EQ(queue()[0].lParam, 0u);
    EXPECT_EQ(keyboard_state(ctx).key_state[0x01], 0x80);
    struct Case {
        uint32_t button, vk, dik;
    };
    for (Case c : {Case{kPadDpadUp, 0x26, 0xC8}, Case{kPadDpadDown, 0x28, 0xD0}, Case{kPadDpadLeft, 0x25, 0xCB},
                   Case{kPadDpadRight, 0x27, 0xCD}}) {
        // Pressed a second before the release, so the shortest time a key stays down is over and
        // the key state clears at once.
        inject_pad_button(ctx, c.button, true, t0 - 1s);
        EXPECT_EQ(queue().back().wParam, c.vk);
        EXPECT_EQ(keyboard_state(ctx).key_state[c.dik], 0x80);
        inject_pad_button(ctx, c.button, false, t0);
        EXPECT_EQ(queue().back().message, WM_KEYUP);
        EXPECT_EQ(keyboard_state(ctx).key_state[c.dik], 0);
    }
    size_t n = queue().size();
    inject_pad_button(ctx, 7, true, t0);
    inject_pad_axis(ctx, 9, 1.0f, t0);
    EXPECT_EQ(queue().size(), n);
}

TEST_F(Gamepad, RightShoulderTogglesTheOverlayThroughTheWindow) {
    // Static, so the lambda can count without capturing anything.
    static int toggles;
    toggles = 0;
    inject_pad_button(ctx, kPadRightShoulder, true, t0);  // no window: nothing
    toggle_overlay_hook = [](CpuContext&) { ++toggles; };
    inject_pad_button(ctx, kPadRightShoulder, true, t0);
    inject_pad_button(ctx, kPadRightShoulder, false, t0);
    // The hook outlives this test, so it is taken out again before the checks.
    toggle_overlay_hook = nullptr;
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(queue().empty());
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

TEST_F(Gamepad, EveryMessagePollMovesTheCursorByTheSticks) {
    ASSERT_NE(poll_hooks().pad_sticks_move_cursor, nullptr);
    inject_pad_axis(ctx, kPadLeftX, 1.0f, t0);
    // The hook takes no time argument, so the gap is set against the real clock: 50 ms at 420
    // pixels a second is 21 pixels, and a slow machine can only add to it.
    pad_state(ctx).pad_time = MonoClock::now() - 50ms;
    poll_hooks().pad_sticks_move_cursor(ctx);
    EXPECT_GE(host().cursor_x, 320u + 20);
}

}  // namespace
}  // namespace recomp::test
