// Calls from translated code with their arguments, virtual calls, calls through import slots, and the guest
// exception frame that _EH_prolog builds. Each call pushes the arguments right to left and the guest return
// address, then enters the target through the function table, exactly as the guest call instruction would.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/kit.h"

namespace recomp {

inline void push_args(CpuContext& ctx, std::initializer_list<uint32_t> args) {
    for (auto it = args.end(); it != args.begin();) push32(ctx, *--it);
}

// stdcall: the callee removes its arguments. Answers eax.
inline uint32_t call_stdcall_at(CpuContext& ctx, uint32_t target, uint32_t return_to,
                                std::initializer_list<uint32_t> args = {}) {
    push_args(ctx, args);
    call(ctx, target, return_to);
    return ctx.eax;
}

// thiscall: this in ecx, the callee removes its arguments. Answers eax.
inline uint32_t call_thiscall_at(CpuContext& ctx, uint32_t target, uint32_t self, uint32_t return_to,
                                 std::initializer_list<uint32_t> args = {}) {
    push_args(ctx, args);
    ctx.ecx = self;
    call(ctx, target, return_to);
    return ctx.eax;
}

// cdecl: the caller (this helper) removes the arguments after the call. Answers eax.
inline uint32_t call_cdecl_at(CpuContext& ctx, uint32_t target, uint32_t return_to,
                              std::initializer_list<uint32_t> args = {}) {
    push_args(ctx, args);
    call(ctx, target, return_to);
    ctx.esp += 4 * static_cast<uint32_t>(args.size());
    return ctx.eax;
}

// cdecl, of a routine whose result is a byte in AL (return_cdecl_al): the rest of eax is what the code before it
// left there, not part of the value. Answers AL.
inline uint8_t call_cdecl_al_at(CpuContext& ctx, uint32_t target, uint32_t return_to,
                                std::initializer_list<uint32_t> args = {}) {
    return low8(call_cdecl_at(ctx, target, return_to, args));
}

// The routine an import slot holds (the loader binds each slot to the exporter's address).
inline uint32_t import_target(const CpuContext& ctx, uint32_t slot) { return read32(ctx, slot); }

// Slot n (0 = the first word) of the vtable whose address is the first word of object.
inline uint32_t virtual_slot(const CpuContext& ctx, uint32_t object, unsigned n) {
    return read32(ctx, read32(ctx, object) + 4 * n);
}

// A thiscall virtual call on object through slot n of its vtable. Answers eax.
inline uint32_t call_virtual(CpuContext& ctx, uint32_t object, unsigned n, uint32_t return_to,
                             std::initializer_list<uint32_t> args = {}) {
    return call_thiscall_at(ctx, virtual_slot(ctx, object, n), object, return_to, args);
}

// A method of a COM interface: stdcall with the object pushed as its first argument, through slot n of the
// object's vtable. Answers eax.
inline uint32_t call_com(CpuContext& ctx, uint32_t object, unsigned n, uint32_t return_to,
                         std::initializer_list<uint32_t> args = {}) {
    push_args(ctx, args);
    push32(ctx, object);
    call(ctx, virtual_slot(ctx, object, n), return_to);
    return ctx.eax;
}

// --- Locals on the guest stack ---------------------------------------------------------------------------
// Room for a routine's locals below esp (records it hands to the services it calls, buffers, out-words) for
// the lifetime of the object: `at` is their lowest address, the size is rounded up to whole words. Let it end
// before the routine returns:
//
//   { GuestLocals rect(ctx, 16); call_stdcall_at(ctx, get_rect, here, {window, rect.at}); ... }
//   return_cdecl(ctx, result);
class GuestLocals {
public:
    GuestLocals(CpuContext& ctx, uint32_t size) : ctx_(ctx), size_((size + 3) & ~3u) {
        ctx_.esp -= size_;
        at = ctx_.esp;
    }
    ~GuestLocals() { ctx_.esp += size_; }
    GuestLocals(const GuestLocals&) = delete;
    GuestLocals& operator=(const GuestLocals&) = delete;

    uint32_t at = 0;

private:
    CpuContext& ctx_;
    uint32_t size_;
};

// --- Guest exception frames --------------------------------------------------------------------------------
// The prologue of a routine that keeps a C++ frame: eax = its handler stub, then a call of _EH_prolog through
// the module's import slot. Afterwards ebp is the frame, [ebp-4] the state word (-1), [ebp-8] the handler,
// [ebp-0xc] the previous fs:[0], fs:[0] = ebp - 0xc and esp = ebp - 0xc. Read the stack arguments before it,
// or at ebp + 8 + 4n after it.
inline void open_eh_frame(CpuContext& ctx, uint32_t eh_prolog_slot, uint32_t handler_stub, uint32_t return_to) {
    ctx.eax = handler_stub;
    call(ctx, import_target(ctx, eh_prolog_slot), return_to);
}
inline void set_eh_state(CpuContext& ctx, uint32_t state) { write32(ctx, ctx.ebp - 4, state); }
// The epilogue: fs:[0] back from [ebp-0xc], then leave (esp = ebp, ebp popped). The caller then returns.
inline void close_eh_frame(CpuContext& ctx) {
    write_fs32(ctx, 0, read32(ctx, ctx.ebp - 0xc));
    ctx.esp = ctx.ebp;
    ctx.ebp = pop32(ctx);
}

}  // namespace recomp
