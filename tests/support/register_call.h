// Calls of routines that take and give their values in registers (the engine's conventions): registers in, a
// plain call behind a return address, registers out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "cpu/kit.h"

namespace recomp::test {

// The register set of the engine's geometry tests; ebp starts at a mark, not 0.
struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0x0BEBEBEB;
};

// Regs is a test's register set: eax, ebx, ecx, edx, esi, edi and ebp, in that order.
template <class Regs>
Regs call_with_registers(CpuContext& ctx, uint32_t routine, Regs in) {
    ctx.eax = in.eax;
    ctx.ebx = in.ebx;
    ctx.ecx = in.ecx;
    ctx.edx = in.edx;
    ctx.esi = in.esi;
    ctx.edi = in.edi;
    ctx.ebp = in.ebp;
    uint32_t esp = ctx.esp;
    push32(ctx, 0x08765430);
    call_indirect(ctx, routine);
    EXPECT_EQ(ctx.esp, esp) << "the routine must return with a plain ret";
    return {ctx.eax, ctx.ebx, ctx.ecx, ctx.edx, ctx.esi, ctx.edi, ctx.ebp};
}

}  // namespace recomp::test
