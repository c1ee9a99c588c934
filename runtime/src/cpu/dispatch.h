// The indirect-call dispatcher: every call or jump through a pointer, a vtable, an import slot or a callback
// reaches its target through call_indirect.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

// Slow paths, out of line.
[[noreturn]] void fail_no_code(uint32_t target);
void call_watched(CpuContext& ctx, uint32_t target, GuestFn fn);
void call_service(CpuContext& ctx, uint32_t target);

// Calls the translated function or host service at target. Pushes and pops nothing: the caller has pushed the
// arguments and the return address, and the callee removes what its convention says.
inline void call_indirect(CpuContext& ctx, uint32_t target) {
    if (target < kServiceBase) [[likely]] {
        GuestFn fn = ctx.guest_functions.find(target);
        if (!fn) [[unlikely]]
            fail_no_code(target);
        if (!ctx.watched.empty()) [[unlikely]] {
            call_watched(ctx, target, fn);
            return;
        }
        fn(ctx);
        return;
    }
    call_service(ctx, target);
}

// Appends a host service to the table and answers its service number.
uint32_t add_host_service(CpuContext& ctx, std::string name, GuestFn handler);

}  // namespace recomp
