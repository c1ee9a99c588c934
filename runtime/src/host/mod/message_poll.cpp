/*
 * Runs the installed poll steps in a fixed order, then delivers at most one queued message to the
 * guest.
 */
#include "host/mod/message_poll.h"

#include <chrono>

#include "cpu/memory.h"
#include "host/kernel32/time.h"
#include "host/mod/host_state.h"
#include "host/mod/poll_hooks.h"

namespace recomp {

bool message_poll(CpuContext& ctx, uint32_t msg, uint32_t remove) {
    const PollHooks& hooks = poll_hooks();
    run_poll_step(hooks.pace_turn, ctx);
    run_poll_step(hooks.script_step, ctx);
    run_poll_step(hooks.update_window, ctx);
    run_poll_step(hooks.pad_sticks_move_cursor, ctx);
    run_poll_step(hooks.audio_mix, ctx);

    HostState& host = ctx.host_state();
    // Checked only after the steps, so a message that one of them queues can be delivered by this
    // same poll.
    if (host.messages.empty()) return false;
    QueuedMessage m = host.messages.front();
    // With bit 0 clear the message stays at the front and the next poll finds it again.
    if (remove & 1) host.messages.pop_front();

    uint64_t ms = kernel_run_milliseconds(host);
    // Seven 32-bit words fill the 28 bytes of kMsgSize exactly; time and cursor are those of the
    // poll, not of the queueing.
    const uint32_t words[7] = {host.main_window, m.message, m.wParam, m.lParam, static_cast<uint32_t>(ms),
                               host.cursor_x, host.cursor_y};
    fill_guest(ctx, msg, 0, kMsgSize);
    copy_to_guest(ctx, msg, words, kMsgSize);
    return true;
}

}  // namespace recomp
