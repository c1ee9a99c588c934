/*
 * Gives the runtime's function families bounded copies to and within guest memory, guest cells
 * made on first use, and one way to call kernel services. The cells' addresses live in CrtState,
 * where 0 means not made yet, so a pointer already handed to the guest stays good on later calls.
 */
#include "msvcrt/core/crt_guest.h"

#include <cstring>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "host/mod/service_registry.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {

uint32_t errno_address(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    if (s.errno_cell == 0) {
        s.errno_cell = guest_alloc(ctx, 4);
        write32(ctx, s.errno_cell, 0);
    }
    return s.errno_cell;
}

void set_errno(CpuContext& ctx, uint32_t value) { write32(ctx, errno_address(ctx), value); }

uint32_t guest_move(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t n) {
    // The count is cut for the source first and then for the destination, so the move stays within
    // both.
    n = guest_room(dst, guest_room(src, n));
    std::memmove(ctx.mem + dst, ctx.mem + src, n);
    return n;
}

std::string guest_text(const CpuContext& ctx, uint32_t address, uint32_t max) {
    uint32_t n = guest_strlen(ctx, address);
    if (n > max) n = max;
    return std::string(reinterpret_cast<const char*>(ctx.mem + address), n);
}

void put_guest_text(CpuContext& ctx, uint32_t dst, std::string_view text) {
    uint32_t n = copy_to_guest(ctx, dst, text.data(), static_cast<uint32_t>(text.size()));
    // The terminator is written only if the whole text fitted. The 64-bit sum catches a text that
    // ends exactly at the top: 0xFFFFFFFC plus 4 would wrap to 0.
    if (n == text.size() && guest_room(dst + n, 1) == 1 && uint64_t(dst) + n < (uint64_t(1) << 32))
        write8(ctx, dst + n, 0);
}

uint32_t call_kernel(CpuContext& ctx, const char* name, std::initializer_list<uint32_t> args) {
    auto& overrides = crt_state(ctx).kernel_overrides;
    auto it = overrides.find(name);
    // An override in CrtState takes precedence over the registered service.
    GuestFn fn = it != overrides.end() ? it->second : resolve_host_import("kernel32.dll", name);
    if (!fn) fail(std::string("the C runtime needs kernel32.dll!") + name + ", which the runtime doesn't have yet");
    push_call_frame(ctx, args);
    fn(ctx);
    return ctx.eax;
}

uint32_t scratch_address(CpuContext& ctx) {
    CrtState& s = crt_state(ctx);
    if (s.scratch == 0) s.scratch = guest_alloc(ctx, 32);
    return s.scratch;
}

}  // namespace recomp::crt
