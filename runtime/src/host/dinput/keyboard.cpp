/*
 * Turns key, mouse and button events into two views of the same input: one byte per key in
 * KeyboardState, and window messages in the host state's queue. A key event records its scancode
 * first, then sends its virtual key through queue_input_message, which records that too before
 * appending the message. Mouse buttons reach the key array by that second path alone. Both paths
 * end in record_key, which may put off a release; drain_key_events has to run later for such a key
 * to read as up.
 */
#include "host/dinput/keyboard.h"

#include <algorithm>
#include <cmath>

namespace recomp {
namespace {

// DirectInput key codes of the letters A..Z.
constexpr uint8_t kLetterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// DirectInput key codes of SDL scancodes 30..99 (digits, then the keys after the letters).
constexpr uint8_t kScancodes30[70] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                                      // 30..39
    0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34,  // 40..55
    0x35, 0x3A,                                                                                      // 56..57
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,                          // 58..69
    0xB7, 0x46, 0xC5, 0xD2, 0xC7, 0xC9, 0xD3, 0xCF, 0xD1, 0xCD, 0xCB, 0xD0, 0xC8,                    // 70..82
    0x45, 0xB5, 0x37, 0x4A, 0x4E, 0x9C, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,  // 83..98
    0x53};                                                                                           // 99
constexpr uint8_t kModifierScancodes[8] = {0x1D, 0x2A, 0x38, 0xDB, 0x9D, 0x36, 0xB8, 0xDC};  // 224..231

// v must not be NaN, which would pass through std::clamp and make the cast undefined; mouse_motion
// zeroes such motion first.
uint32_t clamp_cursor(float v, float high) { return static_cast<uint32_t>(std::clamp(v, 0.0f, high)); }

}  // namespace

KeyboardState& keyboard_state(CpuContext& ctx) { return ctx.host_state().group<KeyboardState>(); }

// A release sooner than kMinimumKeyHold after the latest press is put off: pressed at 0 ms and let
// go at 20 ms, the key stays 0x80 until a drain at 60 ms or later. pressed_at keeps its entry
// after the release, so a second release is judged by the same press.
void record_key(CpuContext& ctx, uint32_t key, bool down, MonoClock::time_point now) {
    if (key >= kKeyStateSize) return;
    KeyboardState& kb = keyboard_state(ctx);
    if (down) {
        // A waiting release from the previous tap would otherwise clear the key while it is held
        // down again.
        std::erase_if(kb.pending_releases, [key](const PendingRelease& p) { return p.key == key; });
        kb.key_state[key] = 0x80;
        kb.pressed_at[key] = now;
        return;
    }
    auto it = kb.pressed_at.find(key);
    if (it == kb.pressed_at.end()) {
        kb.key_state[key] = 0;
        return;
    }
    MonoClock::time_point release_at = it->second + kMinimumKeyHold;
    if (now >= release_at)
        kb.key_state[key] = 0;
    else
        kb.pending_releases.push_back({key, release_at});
}

void drain_key_events(CpuContext& ctx, MonoClock::time_point now) {
    KeyboardState& kb = keyboard_state(ctx);
    // The predicate clears the key as it drops the entry; an entry due exactly now counts as due.
    std::erase_if(kb.pending_releases, [&](const PendingRelease& p) {
        if (p.release_at > now) return false;
        kb.key_state[p.key] = 0;
        return true;
    });
}

uint32_t dinput_code_from_virtual_key(uint32_t vk) {
    switch (vk) {
        case 0x08: return 0x0E;
        case 0x09: return 0x0F;
        case 0x0D: return 0x1C;
        case 0x10: return 0x2A;
        case 0x11: return 0x1D;
        case 0x12: return 0x38;
        case 0x1B: return 0x01;
        case 0x20: return 0x39;
        case 0x21: return 0xC9;
        case 0x22: return 0xD1;
        case 0x23: return 0xCF;
        case 0x24: return 0xC7;
        case 0x25: return 0xCB;
        case 0x26: return 0xC8;
        case 0x27: return 0xCD;
        case 0x28: return 0xD0;
        case 0x2D: return 0xD2;
        case 0x2E: return 0xD3;
        case 0x30: return 0x0B;
        case 0x7A: return 0x57;
        case 0x7B: return 0x58;
        default: break;
    }
    // The digits 1 to 9 run in step in both numberings: 0x31 gives 0x02 and 0x39 gives 0x0A. Zero
    // comes after 9 in DirectInput but before 1 here, hence its own case.
    if (vk >= 0x31 && vk <= 0x39) return vk - 0x2F;
    if (vk >= 0x41 && vk <= 0x5A) return kLetterCodes[vk - 0x41];
    if (vk >= 0x70 && vk <= 0x79) return vk - 0x35;
    return 0;
}

void dinput_key_from_message(CpuContext& ctx, uint32_t message, uint32_t param, MonoClock::time_point now) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (uint32_t code = dinput_code_from_virtual_key(param)) record_key(ctx, code, message == WM_KEYDOWN, now);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP: record_key(ctx, kLeftButtonKey, message == WM_LBUTTONDOWN, now); break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: record_key(ctx, kRightButtonKey, message == WM_RBUTTONDOWN, now); break;
        default: break;
    }
}

void queue_input_message(CpuContext& ctx, uint32_t message, uint32_t wParam, uint32_t lParam,
                         MonoClock::time_point now) {
    dinput_key_from_message(ctx, message, wParam, now);
    ctx.host_state().messages.push_back({message, wParam, lParam});
}

uint32_t cursor_lparam(const HostState& host) { return host.cursor_y * 65536u + host.cursor_x; }

uint32_t dinput_code_from_scancode(uint32_t scancode) {
    if (scancode >= 4 && scancode <= 29) return kLetterCodes[scancode - 4];
    if (scancode >= 30 && scancode <= 99) return kScancodes30[scancode - 30];
    if (scancode == 100) return 0x56;
    if (scancode >= 224 && scancode <= 231) return kModifierScancodes[scancode - 224];
    return 0;
}

uint32_t virtual_key_from_keycode(uint32_t keycode) {
    if (keycode >= 0x61 && keycode <= 0x7A) return keycode - 0x20;
    if (keycode >= 0x30 && keycode <= 0x39) return keycode;
    // SDL key codes without a character are the scancode with bit 30 set, so F1, scancode 58, is
    // 0x4000003A and becomes 0x70.
    if (keycode >= 0x4000003A && keycode <= 0x40000045) return keycode - 0x4000003A + 0x70;
    switch (keycode) {
        case 8:
        case 9:
        case 13:
        case 27:
        case 32: return keycode;
        case 127: return 0x2E;
        case 0x40000049: return 0x2D;
        case 0x4000004A: return 0x24;
        case 0x4000004B: return 0x21;
        case 0x4000004D: return 0x23;
        case 0x4000004E: return 0x22;
        case 0x4000004F: return 0x27;
        case 0x40000050: return 0x25;
        case 0x40000051: return 0x28;
        case 0x40000052: return 0x26;
        case 0x400000E0:
        case 0x400000E4: return 0x11;
        case 0x400000E1:
        case 0x400000E5: return 0x10;
        case 0x400000E2:
        case 0x400000E6: return 0x12;
        default: return 0;
    }
}

void keyboard_key_event(CpuContext& ctx, uint32_t scancode, uint32_t keycode, bool down, MonoClock::time_point now) {
    // The scancode tells left from right, the virtual key does not: the right Ctrl sets 0x9D here
    // and 0x1D through the message, and its release goes over the same two. Keypad keys have no
    // virtual key and are recorded here only.
    if (uint32_t code = dinput_code_from_scancode(scancode)) record_key(ctx, code, down, now);
    uint32_t vk = virtual_key_from_keycode(keycode);
    if (vk == 0) return;
    if (!down) {
        queue_input_message(ctx, WM_KEYUP, vk, 0, now);
        return;
    }
    queue_input_message(ctx, WM_KEYDOWN, vk, 0, now);
    // Of the printable codes only small letters, digits and space get past the virtual key check.
    // WM_CHAR carries the key code itself, so the A key gives 0x41 in WM_KEYDOWN and 0x61 here.
    bool printable = keycode >= 32 && keycode <= 126;
    if (printable || keycode == 8 || keycode == 9 || keycode == 13 || keycode == 27)
        queue_input_message(ctx, WM_CHAR, keycode, 0, now);
}

void mouse_motion(CpuContext& ctx, float rel_x, float rel_y, float& remainder_x, float& remainder_y,
                  MonoClock::time_point now) {
    HostState& host = ctx.host_state();
    float rx = remainder_x + rel_x, ry = remainder_y + rel_y;
    // Truncation toward zero treats both directions alike: 0.6 carried plus 0.7 moves 1 and
    // carries 0.3, while -1.2 moves -1 and carries -0.2.
    float mx = std::trunc(rx), my = std::trunc(ry);
    if (!std::isfinite(mx)) mx = 0.0f;
    if (!std::isfinite(my)) my = 0.0f;
    // A non-finite sum drops the carried fraction too, or it would spoil every later motion.
    remainder_x = std::isfinite(rx) ? rx - mx : 0.0f;
    remainder_y = std::isfinite(ry) ? ry - my : 0.0f;
    host.cursor_x = clamp_cursor(static_cast<float>(host.cursor_x) + mx, 639.0f);
    host.cursor_y = clamp_cursor(static_cast<float>(host.cursor_y) + my, 479.0f);
    queue_input_message(ctx, WM_MOUSEMOVE, 0, cursor_lparam(host), now);
}

void mouse_button(CpuContext& ctx, uint32_t button, bool down, MonoClock::time_point now) {
    uint32_t lparam = cursor_lparam(ctx.host_state());
    // wParam names only the button that changed, whatever else is held.
    if (button == 1)
        queue_input_message(ctx, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? 1u : 0u, lparam, now);
    else if (button == 3)
        queue_input_message(ctx, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? 2u : 0u, lparam, now);
}

}  // namespace recomp
