// The indirect-call dispatcher: every call or jump through a pointer, a vtable, an import slot or a callback
// reaches its target through call_indirect.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpu/context.h"

namespace recomp {

// Code of a module that no translation stands for at its address but whose shape is known (the game's small
// adjusting entries, which lie where no description places them): a module enters an address range and a
// handler, and a call that finds no translation in that range asks the handler, which reads the code at the
// target and answers whether it ran it. The ranges are entered while the program starts, like the translations.
using UnplacedCodeHandler = bool (*)(CpuContext& ctx, uint32_t target);
struct UnplacedCodeRegistration {
    UnplacedCodeRegistration(uint32_t begin, uint32_t end, UnplacedCodeHandler handler);
};

// Slow paths, out of line.
[[noreturn]] void fail_no_code(uint32_t target);
// Runs the code at a target without a translation through the handler of its range, or fails as fail_no_code.
void run_unplaced_code(CpuContext& ctx, uint32_t target);
void call_watched(CpuContext& ctx, uint32_t target, GuestFn fn);
void call_service(CpuContext& ctx, uint32_t target);

// Calls the translated function or host service at target. Pushes and pops nothing: the caller has pushed the
// arguments and the return address, and the callee removes what its convention says.
inline void call_indirect(CpuContext& ctx, uint32_t target) {
    if (target < kServiceBase) [[likely]] {
        GuestFn fn = ctx.guest_functions.find(target);
        if (!fn) [[unlikely]] {
            run_unplaced_code(ctx, target);
            return;
        }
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

// The service the loader bound to an import of the game by its name ("gdi32.dll!FillRect"): the address every
// import slot of that name holds, wherever the slot is. 0 when no module imports the name from the runtime.
uint32_t bound_host_service(const CpuContext& ctx, std::string_view import);

}  // namespace recomp
