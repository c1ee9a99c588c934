/*
 * Turns gamepad input into the mouse and key messages of the game. Buttons and triggers queue
 * their message as soon as they are injected, while stick positions are only stored; the poll
 * hook, installed during static initialisation, later turns them into cursor movement. All of it
 * shares one PadState in the host state, whose button mask goes out with each mouse message.
 */
#include "host/dinput/gamepad.h"

#include <algorithm>
#include <cmath>

#include "host/dinput/keyboard.h"
#include "host/mod/poll_hooks.h"
#include "host/video/frame_pacing.h"

namespace recomp {

PadOverlayToggle toggle_overlay_hook = nullptr;

namespace {

constexpr float kDeadZone = 0.18f;
constexpr float kLeftSpeed = 420.0f, kRightSpeed = 90.0f;  // pixels per second at full deflection
constexpr float kMaxStep = 0.1f;                           // seconds

float stick_speed(float v, float full_speed) {
    // The 0.82 is what the dead zone leaves of the range. Squaring gives fine control near the
    // centre: 0.59 becomes 0.5, then 0.25, so 105 pixels per second at a full speed of 420.
    float m = std::clamp((std::fabs(v) - kDeadZone) / 0.82f, 0.0f, 1.0f);
    float sign = v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
    return sign * m * m * full_speed;
}

int32_t saturate(float v) {
    if (std::isnan(v)) return 0;
    // Casting a float outside the range is undefined. The constant rounds up to 2147483648, so
    // each float that passes both tests fits.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

uint32_t move_within(uint32_t position, int32_t delta, int64_t high) {
    // Widened to 64 bits so that a step below zero stops at 0 instead of wrapping: 3 with a delta
    // of -10 gives 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t(position) + delta, 0, high));
}

void queue_pad_mouse(CpuContext& ctx, uint32_t message, MonoClock::time_point now) {
    PadState& pad = pad_state(ctx);
    // Sends the mask and cursor position as they are now, so callers update them first.
    queue_input_message(ctx, message, pad.pad_buttons, cursor_lparam(ctx.host_state()), now);
}

void poll_step(CpuContext& ctx) { pad_sticks_move_cursor(ctx, pacing_now()); }

[[maybe_unused]] const bool installed = [] {
    poll_hooks().pad_sticks_move_cursor = poll_step;
    return true;
}();

}  // namespace

PadState& pad_state(CpuContext& ctx) {
    PadState& pad = ctx.host_state().group<PadState>();
    if (!pad.time_set) {
        pad.time_set = true;
        // Until the first poll, time counts from the start of the host.
        pad.pad_time = ctx.host_state().start_time;
    }
    return pad;
}

void inject_pad_axis(CpuContext& ctx, uint32_t axis, float value, MonoClock::time_point now) {
    PadState& pad = pad_state(ctx);
    if (axis <= kPadRightY) {
        pad.pad_sticks[axis] = value;
        return;
    }
    if (axis != kPadLeftTrigger && axis != kPadRightTrigger) return;
    bool left = axis == kPadLeftTrigger;
    bool& down = pad.trigger_down[left ? 0 : 1];
    // Two thresholds stop a trigger held near one value from flickering: 0.5 presses, a drop to
    // 0.4 changes nothing, 0.29 releases.
    float threshold = down ? 0.3f : 0.5f;
    bool pressed = value >= threshold;
    if (pressed == down) return;
    down = pressed;
    // The triggers are crossed: the left one is the right mouse button, bit 2, and the right one
    // the left button, bit 1.
    uint32_t bit = left ? 2u : 1u;
    pad.pad_buttons = pressed ? (pad.pad_buttons | bit) : (pad.pad_buttons & ~bit);
    uint32_t message = left ? (pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP) : (pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    queue_pad_mouse(ctx, message, now);
}

void inject_pad_button(CpuContext& ctx, uint32_t button, bool pressed, MonoClock::time_point now) {
    PadState& pad = pad_state(ctx);
    uint32_t vk = 0;
    switch (button) {
        case kPadSouth:
        case kPadEast: {
            uint32_t bit = button == kPadSouth ? 1u : 2u;
            pad.pad_buttons = pressed ? (pad.pad_buttons | bit) : (pad.pad_buttons & ~bit);
            uint32_t message = button == kPadSouth ? (pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                                   : (pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            queue_pad_mouse(ctx, message, now);
            return;
        }
        case kPadRightShoulder:
            // Acts on the press only and sends the game nothing; without a hook the button does
            // nothing.
            if (pressed && toggle_overlay_hook) toggle_overlay_hook(ctx);
            return;
        // Windows virtual-key codes: Start acts as Escape and the D-pad as the arrow keys.
        case kPadStart: vk = 0x1B; break;
        case kPadDpadUp: vk = 0x26; break;
        case kPadDpadDown: vk = 0x28; break;
        case kPadDpadLeft: vk = 0x25; break;
        case kPadDpadRight: vk = 0x27; break;
        default: return;
    }
    queue_input_message(ctx, pressed ? WM_KEYDOWN : WM_KEYUP, vk, 0, now);
}

void pad_sticks_move_cursor(CpuContext& ctx, MonoClock::time_point now) {
    PadState& pad = pad_state(ctx);
    // After a long pause a full left stick moves the cursor 42 pixels at most.
    float dt = std::min(std::chrono::duration<float>(now - pad.pad_time).count(), kMaxStep);
    // Updated even when the sticks rest, so idle time is not added to the next movement.
    pad.pad_time = now;
    float lx = stick_speed(pad.pad_sticks[0], kLeftSpeed), ly = stick_speed(pad.pad_sticks[1], kLeftSpeed);
    float rx = stick_speed(pad.pad_sticks[2], kRightSpeed), ry = stick_speed(pad.pad_sticks[3], kRightSpeed);
    float move_x = (rx * dt + lx * dt) + pad.pad_remainder[0];
    float move_y = (ry * dt + ly * dt) + pad.pad_remainder[1];
    float whole_x = std::trunc(move_x), whole_y = std::trunc(move_y);
    // The fraction is carried over, or slow movement would be lost: at 1.5 pixels a poll the
    // cursor moves 1, then 2.
    pad.pad_remainder[0] = move_x - whole_x;
    pad.pad_remainder[1] = move_y - whole_y;
    // A NaN kept here would spoil each later sum and stop the cursor for good.
    if (std::isnan(pad.pad_remainder[0])) pad.pad_remainder[0] = 0.0f;
    if (std::isnan(pad.pad_remainder[1])) pad.pad_remainder[1] = 0.0f;
    int32_t dx = saturate(whole_x), dy = saturate(whole_y);
    // Less than a whole pixel sends no message; the fraction is already kept.
    if (dx == 0 && dy == 0) return;
    HostState& host = ctx.host_state();
    host.cursor_x = move_within(host.cursor_x, dx, 639);
    host.cursor_y = move_within(host.cursor_y, dy, 479);
    queue_pad_mouse(ctx, WM_MOUSEMOVE, now);
}

// Stored positions act on each poll until replaced, so without this a deflected stick would go on
// moving the cursor. Buttons and fractions are kept.
void clear_pad_sticks(CpuContext& ctx) { pad_state(ctx).pad_sticks = {}; }

}  // namespace recomp
