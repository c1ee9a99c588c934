// The message poll: the heartbeat that every PeekMessageA and every idle round of GetMessageA runs. In this
// order: the hold of a turn that showed its picture by a blit and that nothing else held (the frame pacing's),
// the automation script's due steps, the window update (SDL events, presentation), the gamepad sticks, the sound
// mixer; then the oldest queued message is copied into the guest's MSG.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

inline constexpr uint32_t kMsgSize = 28;

// Runs the poll steps; copies the oldest queued message into the MSG at msg and answers true, removing it when
// bit 0 of remove is set; answers false and leaves the MSG untouched when the queue is empty.
bool message_poll(CpuContext& ctx, uint32_t msg, uint32_t remove);

}  // namespace recomp
