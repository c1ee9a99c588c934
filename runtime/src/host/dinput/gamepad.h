// A gamepad standing in for mouse and keyboard: the sticks move the cursor, the triggers and the south and east
// buttons are the mouse buttons, start is Escape and the direction pad gives the arrow keys. Axis and button
// numbers follow SDL3's gamepad numbering, passed as plain numbers; values are the axis value / 32767.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

enum PadAxis : uint32_t { kPadLeftX = 0, kPadLeftY = 1, kPadRightX = 2, kPadRightY = 3, kPadLeftTrigger = 4,
                          kPadRightTrigger = 5 };
enum PadButton : uint32_t { kPadSouth = 0, kPadEast = 1, kPadStart = 6, kPadRightShoulder = 10, kPadDpadUp = 11,
                            kPadDpadDown = 12, kPadDpadLeft = 13, kPadDpadRight = 14 };

struct PadState {
    bool time_set = false;
    MonoClock::time_point pad_time{};  // time of the last stick step
    std::array<float, 4> pad_sticks{};
    std::array<float, 2> pad_remainder{};
    uint32_t pad_buttons = 0;  // MK_LBUTTON 1, MK_RBUTTON 2
    std::array<bool, 2> trigger_down{};  // left trigger, right trigger
};

PadState& pad_state(CpuContext& ctx);

void inject_pad_axis(CpuContext& ctx, uint32_t axis, float value, MonoClock::time_point now = MonoClock::now());
void inject_pad_button(CpuContext& ctx, uint32_t button, bool pressed, MonoClock::time_point now = MonoClock::now());
// One step of stick motion, run by every message poll.
void pad_sticks_move_cursor(CpuContext& ctx, MonoClock::time_point now = MonoClock::now());
// The gamepad went away: the sticks read 0.
void clear_pad_sticks(CpuContext& ctx);

// Set by the window: toggles the timing overlay while the output window is open (the right shoulder).
using PadOverlayToggle = void (*)(CpuContext&);
extern PadOverlayToggle toggle_overlay_hook;

}  // namespace recomp
