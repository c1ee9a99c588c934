// The video output together with the real window, input and DirectDraw services.
#include <gtest/gtest.h>

#include "host/ddraw/ddraw_state.h"
#include "host/dinput/gamepad.h"
#include "host/dinput/keyboard.h"
#include "host/user32/window.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/video_output.h"
#include "support/guest_fixture.h"

namespace recomp {
namespace {

int relative_switches = 0;
bool set_relative(SDL_Window*, bool) {
    ++relative_switches;
    return true;
}

class WiredVideoTest : public test::GuestTest {
protected:
    WiredVideoTest() {
        auto video = std::make_unique<VideoState>();
        video->sdl.SDL_SetWindowRelativeMouseMode = set_relative;
        video_output(ctx.host_state()) = std::move(video);
        relative_switches = 0;
    }
    VideoState& video() { return *video_output(ctx.host_state()); }
    void key(bool down, SDL_Scancode scancode, SDL_Keycode keycode) {
        SDL_Event e{};
        e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        e.key.scancode = scancode;
        e.key.key = keycode;
        handle_sdl_event(ctx, e);
    }
    void motion(float x, float y) {
        SDL_Event e{};
        e.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.xrel = x;
        e.motion.yrel = y;
        handle_sdl_event(ctx, e);
    }
    // Flattens each message to its number followed by its wParam. lParam is left out, so
    // comparisons through this helper say nothing about it.
    std::vector<uint32_t> queued() {
        std::vector<uint32_t> out;
        for (const QueuedMessage& m : ctx.host_state().messages) {
            out.push_back(m.message);
            out.push_back(m.wParam);
        }
        return out;
    }
};

TEST_F(WiredVideoTest, HooksAreInstalled) {
    EXPECT_EQ(open_output_window_hook, &open_output_window);
    EXPECT_NE(set_cursor_pos_hook, nullptr);
    EXPECT_EQ(toggle_overlay_hook, &toggle_overlay);
    EXPECT_NE(ddraw_hooks().pace_flip, nullptr);
    EXPECT_EQ(input_sink().keyboard_key_event, &keyboard_key_event);
    EXPECT_EQ(input_sink().pad_removed, &clear_pad_sticks);
}

TEST_F(WiredVideoTest, ShiftThenAQueuesKeysAndUnshiftedChar) {
    key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    key(true, SDL_SCANCODE_A, SDLK_A);
    // Left shift arrives as the general VK_SHIFT, 0x10. SDLK_A is itself 0x61, and WM_CHAR carries
    // that value although shift is down.
    EXPECT_EQ(queued(), (std::vector<uint32_t>{WM_KEYDOWN, 0x10, WM_KEYDOWN, 0x41, WM_CHAR, 0x61}));
    // key_state is indexed by DirectInput scan code: 0x2A is left shift and 0x1E is A.
    EXPECT_NE(keyboard_state(ctx).key_state[0x2A], 0);
    EXPECT_NE(keyboard_state(ctx).key_state[0x1E], 0);
}

TEST_F(WiredVideoTest, MinusRecordsTheKeyButQueuesNothing) {
    key(true, SDL_SCANCODE_MINUS, SDLK_MINUS);
    EXPECT_TRUE(queued().empty());
    EXPECT_NE(keyboard_state(ctx).key_state[0x0C], 0);
}

TEST_F(WiredVideoTest, FractionalMotionCarriesOver) {
    HostState& host = ctx.host_state();
    motion(0.6f, 0);
    EXPECT_EQ(host.cursor_x, 320u);
    // The first 0.6 moves nothing but is kept. Together with the second it makes 1.2, so the
    // cursor moves by one pixel and 0.2 remains.
    motion(0.6f, 0);
    EXPECT_EQ(host.cursor_x, 321u);
    EXPECT_EQ(relative_switches, 1);
    motion(-1000, -1000);
    // The coordinates are unsigned, so a large move to the left or up must stop at 0 and not wrap.
    EXPECT_EQ(host.cursor_x, 0u);
    EXPECT_EQ(host.cursor_y, 0u);
    EXPECT_EQ(host.messages.back().message, WM_MOUSEMOVE);
    EXPECT_EQ(host.messages.back().lParam, 0u);
}

TEST_F(WiredVideoTest, MiddleButtonOnlyChangesTheMask) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.button = 2;
    handle_sdl_event(ctx, e);
    EXPECT_EQ(video().button_mask, 4u);
    EXPECT_TRUE(ctx.host_state().messages.empty());
}

TEST_F(WiredVideoTest, SetCursorPosWithAButtonHeldSwitchesToRelativeMouse) {
    set_cursor_pos_hook(ctx);
    EXPECT_FALSE(video().relative_mouse);
    video().button_mask = 2;
    video().motion_remainder[0] = 0.5f;
    // With a button held the call switches the mode and drops the fraction of a pixel carried from
    // earlier motion. The call after it finds relative mode already on, so the counter stays at 1.
    set_cursor_pos_hook(ctx);
    EXPECT_TRUE(video().relative_mouse);
    EXPECT_EQ(video().motion_remainder[0], 0.0f);
    set_cursor_pos_hook(ctx);
    EXPECT_EQ(relative_switches, 1);
}

TEST_F(WiredVideoTest, PadShoulderTogglesTheOverlay) {
    toggle_overlay_hook(ctx);
    EXPECT_TRUE(video().overlay_on);
}

TEST_F(WiredVideoTest, PrimarySurfaceAtTheTopOfGuestMemoryIsReadOnlyThatFar) {
    DdrawState& dd = ddraw_state(ctx);
    // Only 0x1000 bytes lie between 0xFFFFF000 and the end of the 32-bit address space. Even at
    // one byte a pixel, 640 x 480 needs 307200, so byte_length has to be cut short.
    dd.surfaces[0x00500000] = SurfaceRecord{640, 480, 0xFFFFF000u, 0, 2, 0};
    dd.primary_surface = 0x00500000;
    dd.flip_count = 4;
    PictureView view;
    ASSERT_TRUE(picture_sources().current_picture(ctx, view));
    EXPECT_EQ(picture_sources().flip_count(ctx), 4u);
    EXPECT_EQ(view.width, 640u);
    EXPECT_EQ(view.byte_length, 0x1000u);
    std::vector<uint8_t> scratch;
    PictureView shown = fit_picture(view, 640, 480, 2, true, scratch);
    EXPECT_EQ(shown.pixels, scratch.data());
}

}  // namespace
}  // namespace recomp
