// PeekMessageA, GetMessageA and WaitMessage: the game's message loop, served by the message poll.
#include <atomic>

#include "cpu/kit.h"
#include "host/kernel32/time.h"
#include "host/mod/host_state.h"
#include "host/mod/message_poll.h"
#include "host/mod/messages.h"
#include "host/mod/quit_request.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

void peek_message(CpuContext& ctx) {
    bool copied = message_poll(ctx, arg(ctx, 0), arg(ctx, 4));
    // Counted atomically: the script's watchdog reads the count from its own thread.
    if (!copied) std::atomic_ref<uint64_t>(ctx.host_state().loop_turns).fetch_add(1, std::memory_order_relaxed);
    return_stdcall(ctx, 5, copied ? 1 : 0);
}

void get_message(CpuContext& ctx) {
    uint32_t msg = arg(ctx, 0);
    while (!message_poll(ctx, msg, 1)) kernel_sleep_ms(ctx.host_state(), 1);
    return_stdcall(ctx, 4, read32(ctx, msg + 4) == WM_QUIT ? 0 : 1);
}

// A quit from the terminal is taken here as at the game's other waits, before and after the sleep.
void wait_message(CpuContext& ctx) {
    take_quit_request(ctx);
    kernel_wait_ns(ctx, 1000000);
    take_quit_request(ctx);
    return_stdcall(ctx, 0, 1);
}

HOST_SERVICE("user32.dll", "PeekMessageA", peek_message);
HOST_SERVICE("user32.dll", "GetMessageA", get_message);
HOST_SERVICE("user32.dll", "WaitMessage", wait_message);

}  // namespace
}  // namespace recomp
