// The DirectInput key state and the input side of the window messages: one 260-byte key array (256 key codes,
// then the left and right mouse buttons) written by key events, the gamepad and the automation script, and read
// by the DirectInput devices. A press stays visible for at least 60 ms so that a once-per-frame device read
// sees a quick tap.
//
// The window's event handling calls keyboard_key_event, mouse_motion and mouse_button; every other writer of
// input messages goes through queue_input_message. Every function takes the current time, so tests can drive
// the clock; left out, it is the present.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

inline constexpr uint32_t kKeyStateSize = 260;
inline constexpr uint32_t kLeftButtonKey = 256, kRightButtonKey = 257;
inline constexpr auto kMinimumKeyHold = std::chrono::milliseconds(60);

struct PendingRelease {
    uint32_t key;
    MonoClock::time_point release_at;
};

struct KeyboardState {
    std::vector<PendingRelease> pending_releases;
    std::map<uint32_t, bool> devices;  // device object -> true for a keyboard, false for a mouse
    std::map<uint32_t, MonoClock::time_point> pressed_at;
    bool mouse_seen = false;
    uint32_t mouse_last_x = 0, mouse_last_y = 0;
    uint32_t input_vtable = 0;
    uint32_t device_vtable = 0;
    std::array<uint8_t, kKeyStateSize> key_state{};
};

KeyboardState& keyboard_state(CpuContext& ctx);

// One press or release of key (0..259); keys outside the array are ignored.
void record_key(CpuContext& ctx, uint32_t key, bool down, MonoClock::time_point now = MonoClock::now());
// Records the key or mouse button that a window message stands for (WM_KEYDOWN/UP with a virtual key,
// WM_L/RBUTTONDOWN/UP); any other message records nothing.
void dinput_key_from_message(CpuContext& ctx, uint32_t message, uint32_t param,
                             MonoClock::time_point now = MonoClock::now());
// Releases whose time has come take effect.
void drain_key_events(CpuContext& ctx, MonoClock::time_point now = MonoClock::now());

// The DirectInput key code of a Windows virtual key, or 0 when it has none.
uint32_t dinput_code_from_virtual_key(uint32_t vk);

// Passes an input message through dinput_key_from_message and appends it to the message queue.
void queue_input_message(CpuContext& ctx, uint32_t message, uint32_t wParam, uint32_t lParam,
                         MonoClock::time_point now = MonoClock::now());

// The lParam of a mouse message at the current cursor: cursor_y * 65536 + cursor_x.
uint32_t cursor_lparam(const HostState& host);

// --- Entry points for the window's event handling (SDL numbering, passed as plain numbers) ------------------
// The DirectInput key code of an SDL scancode, or 0 when it has none.
uint32_t dinput_code_from_scancode(uint32_t scancode);
// The Windows virtual key of an SDL key code, or 0 when it has none.
uint32_t virtual_key_from_keycode(uint32_t keycode);
// A key event other than F9, F10 and F11 (those are the window's own switches): records the scancode's key
// code, and queues WM_KEYDOWN/WM_KEYUP (plus WM_CHAR on a press of a printable key, Backspace, Tab, Return or
// Escape) when the key code has a virtual key.
void keyboard_key_event(CpuContext& ctx, uint32_t scancode, uint32_t keycode, bool down,
                        MonoClock::time_point now = MonoClock::now());
// Relative mouse motion in picture pixels: the fractions carry over in remainder_x/y (kept by the window);
// moves the cursor within 640 x 480 and queues WM_MOUSEMOVE.
void mouse_motion(CpuContext& ctx, float rel_x, float rel_y, float& remainder_x, float& remainder_y,
                  MonoClock::time_point now = MonoClock::now());
// A mouse button change (SDL numbering: 1 left, 2 middle, 3 right); only left and right queue a message.
void mouse_button(CpuContext& ctx, uint32_t button, bool down, MonoClock::time_point now = MonoClock::now());

}  // namespace recomp
