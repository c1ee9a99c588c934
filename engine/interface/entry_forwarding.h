// The shapes of the engine's numbered entries: the game calls each with 32-bit stack arguments (cdecl) and gets
// EAX back with EBX, ESI, EDI and EBP as it passed them; the entry hands the arguments to its internal routine
// in the registers that routine takes.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "cpu/kit.h"

namespace engine {

enum class Reg : uint8_t { eax, ebx, ecx, edx, esi, edi };

// An entry that calls its routine: argument n into regs[n]; the next `stack_words` arguments pushed for the
// routine (the highest-numbered first) and removed after it; then back to the game with the routine's EAX.
void forward_entry(recomp::CpuContext& ctx, uint32_t routine, uint32_t return_to, std::initializer_list<Reg> regs,
                   unsigned stack_words = 0);

// An entry that jumps: EAX := its one argument, and the routine returns straight to the game.
void jump_entry(recomp::CpuContext& ctx, uint32_t routine);

}  // namespace engine
