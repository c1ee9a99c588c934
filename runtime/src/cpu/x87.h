// x87 routines whose result depends on the control word, the 80-bit memory format or a value's class.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

double load_f80(const CpuContext& ctx, uint32_t address);
void store_f80(CpuContext& ctx, uint32_t address, double value);
double fpu_round(const CpuContext& ctx, double value);      // frndint
int32_t fpu_to_i32(const CpuContext& ctx, double value);    // fist / fistp m32
int64_t fpu_to_i64(const CpuContext& ctx, double value);    // fistp m64
void fpu_examine(CpuContext& ctx);                          // fxam
void fpu_prem(CpuContext& ctx);                             // fprem
void fpu_scale(CpuContext& ctx);                            // fscale

}  // namespace recomp
