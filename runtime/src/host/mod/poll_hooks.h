// The steps of the message poll that belong to other service families. Each family installs its step when it
// is linked in; a step not installed does nothing. Also the seams between the window update and the picture
// sources (DirectDraw, Video for Windows, Glide).
#pragma once

#include "cpu/context.h"

namespace recomp {

using PollStep = void (*)(CpuContext&);

struct PollHooks {
    PollStep pace_turn = nullptr;               // holds a turn that showed its picture by a blit and went unheld
    PollStep script_step = nullptr;             // automation script steps that are due
    PollStep update_window = nullptr;           // SDL events and presentation
    PollStep pad_sticks_move_cursor = nullptr;  // gamepad sticks move the cursor
    PollStep audio_mix = nullptr;               // the sound mixer
};

// The one set of hooks of the process; installed by static registration before main runs.
PollHooks& poll_hooks();

inline void run_poll_step(PollStep step, CpuContext& ctx) {
    if (step) step(ctx);
}

}  // namespace recomp
