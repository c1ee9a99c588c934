// Shared routines for the x86 instructions that need more than a line of code: divisions, EFLAGS, pushad and
// popad, the string instructions, and the report of an instruction that was not translated.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

void div_u32(CpuContext& ctx, uint32_t divisor);
void div_u16(CpuContext& ctx, uint32_t divisor);
void div_u8(CpuContext& ctx, uint32_t divisor);
void idiv_i32(CpuContext& ctx, uint32_t divisor);
void idiv_i16(CpuContext& ctx, uint32_t divisor);

uint32_t eflags_value(const CpuContext& ctx);
void pushad(CpuContext& ctx);
void popad(CpuContext& ctx);

enum class RepeatMode : uint8_t { none = 0, repe = 1, repne = 2 };

void string_movs(CpuContext& ctx, unsigned size, bool repeat);
void string_stos(CpuContext& ctx, unsigned size, bool repeat);
void string_lods(CpuContext& ctx, unsigned size, bool repeat);
void string_scas(CpuContext& ctx, unsigned size, RepeatMode mode);
void string_cmps(CpuContext& ctx, unsigned size, RepeatMode mode);

[[noreturn]] void untranslated_instruction(CpuContext& ctx, uint32_t address, const char* mnemonic);

}  // namespace recomp
