/*
 * Lets host code call guest functions by building a guest stack frame and entering the target
 * through call_indirect.
 */
#include "cpu/kit.h"

namespace recomp {
void push_call_frame(CpuContext& ctx, std::initializer_list<uint32_t> args, uint32_t return_to) {
    // With esp at 0x1000 and two arguments, they land at 0xFF8 and 0xFFC, and return_to at 0xFF4.
    ctx.esp -= static_cast<uint32_t>(4 * args.size());
    uint32_t a = ctx.esp;
    for (uint32_t v : args) {
        write32(ctx, a, v);
        a += 4;
    }
    push32(ctx, return_to);
}

uint32_t call_guest_cdecl(CpuContext& ctx, uint32_t target, std::initializer_list<uint32_t> args) {
    push_call_frame(ctx, args);
    call_indirect(ctx, target);
    // A cdecl callee pops only the return address, leaving esp at the first argument.
    ctx.esp += static_cast<uint32_t>(4 * args.size());
    return ctx.eax;
}

uint32_t call_guest_stdcall(CpuContext& ctx, uint32_t target, std::initializer_list<uint32_t> args) {
    push_call_frame(ctx, args);
    call_indirect(ctx, target);
    return ctx.eax;
}

uint32_t call_guest_thiscall(CpuContext& ctx, uint32_t target, uint32_t this_ptr,
                             std::initializer_list<uint32_t> args) {
    push_call_frame(ctx, args);
    ctx.ecx = this_ptr;
    call_indirect(ctx, target);
    return ctx.eax;
}

}  // namespace recomp
