/*
 * Checks how key and mouse input becomes DirectInput key state, window messages and a cursor
 * position. A press sets a key's entry to 0x80 at once, while a release that comes too soon waits
 * in pending_releases until drain_key_events is called with a late enough time. Keyboard and mouse
 * buttons share the one key_state array, the buttons at 256 and 257. Times are passed in from t0,
 * so no test has to sleep.
 */
#include <gtest/gtest.h>

#include "host/dinput/keyboard.h"
#include "host/mod/service_registry.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using namespace std::chrono_literals;

class Keyboard : public GuestTest {
protected:
    MonoClock::time_point t0 = MonoClock::now();
    uint8_t key(uint32_t k) { return keyboard_state(ctx).key_state[k]; }
    std::deque<QueuedMessage>& queue() { return ctx.host_state().messages; }
};

TEST_F(Keyboard, AQuickTapStaysDownForSixtyMilliseconds) {
    record_key(ctx, 0x1E, true, t0);
    record_key(ctx, 0x1E, false, t0 + 10ms);
    // The 60 ms count from the press, not from the release at 10 ms, so the key still reads as
    // down at 59 ms.
    for (auto t : {10ms, 30ms, 59ms}) {
        drain_key_events(ctx, t0 + t);
        EXPECT_EQ(key(0x1E), 0x80) << t.count();
    }
    drain_key_events(ctx, t0 + 60ms);
    EXPECT_EQ(key(0x1E), 0);
    EXPECT_TRUE(keyboard_state(ctx).pending_releases.empty());
}

TEST_F(Keyboard, ALateReleaseIsAtOnceAndANewPressCancelsAPendingOne) {
    record_key(ctx, 0x10, true, t0);
    record_key(ctx, 0x10, false, t0 + 100ms);
    // No drain is needed here: at 100 ms the shortest hold is already over, and the release takes
    // effect inside record_key.
    EXPECT_EQ(key(0x10), 0);

    record_key(ctx, 0x11, true, t0);
    record_key(ctx, 0x11, false, t0 + 5ms);
    // The first release was due at 60 ms. Had this press not cancelled it, the drain at 200 ms
    // would let go of a key that is held.
    record_key(ctx, 0x11, true, t0 + 20ms);
    drain_key_events(ctx, t0 + 200ms);
    EXPECT_EQ(key(0x11), 0x80);
}

TEST_F(Keyboard, AReleaseWithoutAPressIsAtOnceAndKeysOutsideTheArrayAreIgnored) {
    // Set directly, so there is no press time to measure the hold from.
    keyboard_state(ctx).key_state[0x01] = 0x80;
    record_key(ctx, 0x01, false, t0);
    EXPECT_EQ(key(0x01), 0);
    record_key(ctx, 260, true, t0);
    record_key(ctx, 0xFFFFFFFF, true, t0);
    // A key number past the array must leave no press time behind either.
    EXPECT_TRUE(keyboard_state(ctx).pressed_at.empty());
}

TEST_F(Keyboard, MessagesRecordTheirKeys) {
    struct Case {
        uint32_t message, param, key;
        uint8_t value;
    };
    for (Case c : {Case{WM_KEYDOWN, 0x70, 0x3B, 0x80}, Case{WM_KEYDOWN, 0x7B, 0x58, 0x80}, Case{WM_KEYDOWN, 0x41, 0x1E, 0x80},
                   Case{WM_KEYDOWN, 0x5A, 0x2C, 0x80}, Case{WM_KEYDOWN, 0x30, 0x0B, 0x80}, Case{WM_KEYDOWN, 0x31, 0x02, 0x80},
                   Case{WM_KEYDOWN, 0x11, 0x1D, 0x80}, Case{WM_KEYDOWN, 0x28, 0xD0, 0x80},
                   Case{WM_LBUTTONDOWN, 1, 256, 0x80}, Case{WM_RBUTTONDOWN, 2, 257, 0x80},
                   Case{WM_RBUTTONUP, 0, 257, 0}})
        {
            // Without the gap the right button's release would stay pending after its press, and
            // entry 257 would still read 0x80.
            t0 += 1s;  // each message a second after the one before
            dinput_key_from_message(ctx, c.message, c.param, t0);
            EXPECT_EQ(key(c.key), c.value) << std::hex << c.message << " " << c.param;
        }
    // A copy of the whole state, so a change to any entry by the three messages below is noticed.
    auto before = keyboard_state(ctx).key_state;
    dinput_key_from_message(ctx, WM_CHAR, 'a', t0);
    dinput_key_from_message(ctx, WM_KEYDOWN, 0xBA, t0);  // no DirectInput code
    dinput_key_from_message(ctx, WM_MOUSEMOVE, 1, t0);
    EXPECT_EQ(keyboard_state(ctx).key_state, before);
}

TEST_F(Keyboard, KeyEventsRecordTheScancodeAndQueueTheVirtualKey) {
    keyboard_key_event(ctx, 225, 0x400000E1, true, t0);  // left shift
    keyboard_key_event(ctx, 4, 'a', true, t0);
    // Shift gives a key message alone, while the letter gives a key message and then its
    // character.
    ASSERT_EQ(queue().size(), 3u);
    EXPECT_EQ(queue()[0].message, WM_KEYDOWN);
    EXPECT_EQ(queue()[0].wParam, 0x10u);
    EXPECT_EQ(queue()[1].wParam, 0x41u);
    EXPECT_EQ(queue()[2].message, WM_CHAR);
    EXPECT_EQ(queue()[2].wParam, 0x61u);
    EXPECT_EQ(key(0x2A), 0x80);
    EXPECT_EQ(key(0x1E), 0x80);

    queue().clear();
    keyboard_key_event(ctx, 45, '-', true, t0);  // minus: key state only
    EXPECT_EQ(key(0x0C), 0x80);
    EXPECT_TRUE(queue().empty());
    keyboard_key_event(ctx, 229, 0x400000E5, true, t0);  // right shift: both shift entries
    EXPECT_EQ(key(0x36), 0x80);
    keyboard_key_event(ctx, 41, 27, true, t0);  // Escape: key down and WM_CHAR 27
    // A second after the press, so the release clears the key state without a drain.
    keyboard_key_event(ctx, 41, 27, false, t0 + 1s);
    // Right shift's key down comes first, then the three messages of Escape.
    ASSERT_EQ(queue().size(), 4u);
    EXPECT_EQ(queue()[2].message, WM_CHAR);
    EXPECT_EQ(queue()[3].message, WM_KEYUP);
    EXPECT_EQ(key(0x01), 0);
}

TEST_F(Keyboard, ScancodeAndKeyCodeTables) {
    EXPECT_EQ(dinput_code_from_scancode(29), 0x2Cu);
    EXPECT_EQ(dinput_code_from_scancode(39), 0x0Bu);
    EXPECT_EQ(dinput_code_from_scancode(49), 0x2Bu);
    // Two scancodes share one DirectInput code, so the table cannot be turned round.
    EXPECT_EQ(dinput_code_from_scancode(50), 0x2Bu);
    EXPECT_EQ(dinput_code_from_scancode(82), 0xC8u);
    EXPECT_EQ(dinput_code_from_scancode(99), 0x53u);
    EXPECT_EQ(dinput_code_from_scancode(100), 0x56u);
    EXPECT_EQ(dinput_code_from_scancode(231), 0xDCu);
    // Zero means that a key has no code; callers must not take it for a key.
    EXPECT_EQ(dinput_code_from_scancode(101), 0u);
    EXPECT_EQ(dinput_code_from_scancode(3), 0u);
    EXPECT_EQ(virtual_key_from_keycode(127), 0x2Eu);
    EXPECT_EQ(virtual_key_from_keycode(0x40000045), 0x7Bu);
    // Keys without a character have 0x40000000 plus the scancode as key code: 0x52 is 82, the up
    // arrow tested above.
    EXPECT_EQ(virtual_key_from_keycode(0x40000052), 0x26u);
    EXPECT_EQ(virtual_key_from_keycode('-'), 0u);
    EXPECT_EQ(virtual_key_from_keycode(0x40000068), 0u);  // F13
}

TEST_F(Keyboard, MouseMotionCarriesFractionsAndStaysOnScreen) {
    // The caller owns the fractions and passes the same two variables each time: 0.6 moves
    // nothing, and 0.6 + 0.6 = 1.2 moves one pixel and keeps 0.2.
    float rx = 0, ry = 0;
    mouse_motion(ctx, 0.6f, 0, rx, ry, t0);
    EXPECT_EQ(ctx.host_state().cursor_x, 320u);
    mouse_motion(ctx, 0.6f, 0, rx, ry, t0);
    EXPECT_EQ(ctx.host_state().cursor_x, 321u);
    mouse_motion(ctx, -1000, -1000, rx, ry, t0);
    // Unlike the sticks, the mouse queues a message for the first motion too, though the cursor
    // stayed where it was.
    ASSERT_EQ(queue().size(), 3u);
    EXPECT_EQ(queue()[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(queue()[2].wParam, 0u);
    EXPECT_EQ(queue()[2].lParam, 0u);
    mouse_motion(ctx, 5000, 5000, rx, ry, t0);
    // The row is in the high half and the column in the low half, both held to the last pixel of a
    // 640 by 480 screen.
    EXPECT_EQ(queue().back().lParam, 479u * 65536 + 639);
}

TEST_F(Keyboard, OnlyLeftAndRightButtonsQueueMessages) {
    mouse_button(ctx, 2, true, t0);
    EXPECT_TRUE(queue().empty());
    mouse_button(ctx, 1, true, t0);
    // A release is queued even though this button was never pressed.
    mouse_button(ctx, 3, false, t0);
    ASSERT_EQ(queue().size(), 2u);
    EXPECT_EQ(queue()[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(queue()[0].wParam, 1u);
    EXPECT_EQ(queue()[0].lParam, 240u * 65536 + 320);
    EXPECT_EQ(queue()[1].message, WM_RBUTTONUP);
    EXPECT_EQ(key(256), 0x80);
}

}  // namespace
}  // namespace recomp::test
