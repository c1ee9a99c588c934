// Services that only answer a constant: one body per pair of result and argument count (stdcall).
#pragma once

#include <cstdint>

#include "cpu/kit.h"

namespace recomp {

template <uint32_t Result, unsigned ArgCount>
void constant_service(CpuContext& ctx) {
    return_stdcall(ctx, ArgCount, Result);
}

// Answers its first argument.
template <unsigned ArgCount>
void first_argument_service(CpuContext& ctx) {
    return_stdcall(ctx, ArgCount, arg(ctx, 0));
}

}  // namespace recomp
