// The exception frames of the binding's routines. A guarded engine call links a structured-exception
// registration into the thread's chain at fs:[0] for the routine's whole run and sets its try level around the
// call; no guest exception is ever raised here, so its filter and handler blocks are table entries that never
// run. Frame, from ebp down: saved ebp at [ebp], try level [ebp-4], scope table [ebp-8], frame handler
// [ebp-0xc], previous chain head [ebp-0x10], exception pointers [ebp-0x14], saved esp [ebp-0x18], then the
// routine's locals and the saved ebx, esi and edi.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"

namespace sporewake {

inline constexpr uint32_t kSehFrameHandler = 0x4ae7b0;  // the C runtime's frame handler, through its thunk

class SehGuard {
public:
    // Builds the frame with `locals` bytes of locals below it.
    SehGuard(recomp::CpuContext& ctx, uint32_t scope_table, uint32_t locals);
    uint32_t local(uint32_t offset) const { return locals_ + offset; }
    void enter_try() { write32(ctx_, ctx_.ebp - 4, 0); }
    void leave_try() { write32(ctx_, ctx_.ebp - 4, 0xFFFFFFFFu); }
    // The routine's exit (close_guard_frame).
    void close();

private:
    recomp::CpuContext& ctx_;
    uint32_t locals_ = 0;
};

// The exit of a guarded routine: the chain head back, the saved registers and ebp back, the frame gone.
void close_guard_frame(recomp::CpuContext& ctx);

// Where a guard's handler block begins: the stack pointer saved in the frame, try level -1.
void resume_after_guard(recomp::CpuContext& ctx);

// The filter block of a guard: a debug report with one text, then 1 (run the handler).
void guard_filter(recomp::CpuContext& ctx, uint32_t text, uint32_t return_to);

// The frame of a routine with C++ objects on its stack (state -1, its handler stub, the previous chain head),
// linked at fs:[0] until close.
class CxxFrame {
public:
    CxxFrame(recomp::CpuContext& ctx, uint32_t handler_stub);
    void close();

private:
    recomp::CpuContext& ctx_;
    uint32_t record_ = 0;
};

}  // namespace sporewake
