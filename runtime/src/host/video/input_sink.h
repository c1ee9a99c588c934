// Where the window's SDL events go: the keyboard, mouse and gamepad input of the window and DirectInput services.
// The input family installs these; an entry not installed drops its events. Numbers are SDL3's (scancodes, key
// codes, mouse buttons 1 left, 2 middle, 3 right, gamepad axes and buttons); every call carries the current time.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

struct InputSink {
    // A key other than F9, F10 and F11: records the DirectInput key state and queues the key's window messages.
    void (*keyboard_key_event)(CpuContext&, uint32_t scancode, uint32_t keycode, bool down,
                               MonoClock::time_point now) = nullptr;
    // Relative motion in picture pixels; the fractions carry over in the two remainders.
    void (*mouse_motion)(CpuContext&, float rel_x, float rel_y, float& remainder_x, float& remainder_y,
                         MonoClock::time_point now) = nullptr;
    void (*mouse_button)(CpuContext&, uint32_t button, bool down, MonoClock::time_point now) = nullptr;
    // Gamepad axis value already divided by 32767.
    void (*pad_axis)(CpuContext&, uint32_t axis, float value, MonoClock::time_point now) = nullptr;
    void (*pad_button)(CpuContext&, uint32_t button, bool down, MonoClock::time_point now) = nullptr;
    // The gamepad went away: the sticks read 0.
    void (*pad_removed)(CpuContext&) = nullptr;
};

// The one input sink of the process.
InputSink& input_sink();

// Switches the timing overlay while the output window is open (F10, and the gamepad's right shoulder).
void toggle_overlay(CpuContext& ctx);

}  // namespace recomp
