// The kit every translated function and host service uses: guest stack, arguments, results, calls into guest
// code, the trace entries, and registration in the guest function table.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/context.h"
#include "cpu/dispatch.h"
#include "cpu/memory.h"
#include "cpu/trace.h"

namespace recomp {

// --- Guest stack -------------------------------------------------------------------------------------------
inline void push32(CpuContext& ctx, uint32_t v) {
    ctx.esp -= 4;
    write32(ctx, ctx.esp, v);
}
inline uint32_t pop32(CpuContext& ctx) {
    uint32_t v = read32(ctx, ctx.esp);
    ctx.esp += 4;
    return v;
}

// --- Arguments, on entry to a function or service ----------------------------------------------------------
// Argument n (0 = the first) is the word at esp + 4 + 4n; the word at esp is the return address.
inline uint32_t arg(const CpuContext& ctx, unsigned n) { return read32(ctx, ctx.esp + 4 + 4 * n); }
inline int32_t arg_i32(const CpuContext& ctx, unsigned n) { return static_cast<int32_t>(arg(ctx, n)); }
inline float arg_f32(const CpuContext& ctx, unsigned n) { return read_f32(ctx, ctx.esp + 4 + 4 * n); }
// A 64-bit float argument occupying arguments n and n + 1.
inline double arg_f64(const CpuContext& ctx, unsigned n) { return read_f64(ctx, ctx.esp + 4 + 4 * n); }
inline uint32_t return_address(const CpuContext& ctx) { return read32(ctx, ctx.esp); }

// --- Returning -----------------------------------------------------------------------------------------------
// stdcall (and thiscall): the callee removes the return address and its arguments.
inline void return_stdcall(CpuContext& ctx, unsigned arg_count, uint32_t result) {
    ctx.eax = result;
    ctx.esp += 4 + 4 * arg_count;
}
inline void return_stdcall64(CpuContext& ctx, unsigned arg_count, uint64_t result) {
    ctx.eax = static_cast<uint32_t>(result);
    ctx.edx = static_cast<uint32_t>(result >> 32);
    ctx.esp += 4 + 4 * arg_count;
}
inline void return_stdcall_void(CpuContext& ctx, unsigned arg_count) { ctx.esp += 4 + 4 * arg_count; }
// cdecl: the callee removes only the return address; the caller removes the arguments.
inline void return_cdecl(CpuContext& ctx, uint32_t result) {
    ctx.eax = result;
    ctx.esp += 4;
}
inline void return_cdecl_void(CpuContext& ctx) { ctx.esp += 4; }
// A byte result: the routine writes AL alone and leaves the rest of eax as the code before it left it, so the
// upper bytes are not part of the value. Its callers take the low byte only (call_cdecl_al_at).
inline void return_cdecl_al(CpuContext& ctx, uint8_t value) {
    set_low8(ctx.eax, value);
    ctx.esp += 4;
}
// A floating result is left in ST(0).
inline void return_cdecl_float(CpuContext& ctx, double result) {
    fpu_push(ctx, result);
    ctx.esp += 4;
}

// --- Calls from translated code ------------------------------------------------------------------------------
// The guest call instruction: pushes the return address (the guest address after the call) and enters the
// target through the function table. Arguments are pushed by the caller beforehand.
inline void call(CpuContext& ctx, uint32_t target, uint32_t return_to) {
    push32(ctx, return_to);
    call_indirect(ctx, target);
}

// --- Calls from host code into guest code --------------------------------------------------------------------
// Each pushes the arguments (first argument at the lowest address), a return address of 0, and goes through the
// function table, so a replaced function, an untranslated one and a test double behave the same. Each answers
// eax. cdecl: the caller (this routine) removes the arguments afterwards. stdcall and thiscall: the callee does.
uint32_t call_guest_cdecl(CpuContext& ctx, uint32_t target, std::initializer_list<uint32_t> args);
// The frame of such a call: the arguments (first at the lowest address) and then return_to.
void push_call_frame(CpuContext& ctx, std::initializer_list<uint32_t> args, uint32_t return_to = 0);
uint32_t call_guest_stdcall(CpuContext& ctx, uint32_t target, std::initializer_list<uint32_t> args);
uint32_t call_guest_thiscall(CpuContext& ctx, uint32_t target, uint32_t this_ptr, std::initializer_list<uint32_t> args);

// Keeps ebx, ebp, esi and edi across a call into guest code, as the window-message services must.
class KeptRegisters {
public:
    explicit KeptRegisters(CpuContext& ctx) : ctx_(ctx), ebx_(ctx.ebx), ebp_(ctx.ebp), esi_(ctx.esi), edi_(ctx.edi) {}
    ~KeptRegisters() {
        ctx_.ebx = ebx_;
        ctx_.ebp = ebp_;
        ctx_.esi = esi_;
        ctx_.edi = edi_;
    }
    KeptRegisters(const KeptRegisters&) = delete;
    KeptRegisters& operator=(const KeptRegisters&) = delete;

private:
    CpuContext& ctx_;
    uint32_t ebx_, ebp_, esi_, edi_;
};

// --- Trace entries ---------------------------------------------------------------------------------------------
// Three kinds, counted apart, so that a count of entries says that a function's own code ran:
// - enter: made by every translated function on entry (the registration macros write it);
// - enter_replacement: made by a hand-written replacement of mods/ on entry (GUEST_REPLACEMENT writes it); the
//   translation at its address, which the replacement may call by name, makes its own entry when it runs;
// - enter_in_place: made by a caller that performs a small callee's effect itself (an inlined callee), with the
//   callee's address; the callee's code does not run.
inline void enter(CpuContext& ctx, uint32_t address) {
    if (ctx.trace_calls) [[unlikely]]
        trace_call(ctx, address);
}
inline void enter_replacement(CpuContext& ctx, uint32_t address) {
    if (ctx.trace_calls) [[unlikely]]
        trace_replacement_call(ctx, address);
}
inline void enter_in_place(CpuContext& ctx, uint32_t callee) {
    if (ctx.trace_calls) [[unlikely]]
        trace_in_place(ctx, callee);
}

}  // namespace recomp
