// The seam between msvfw32's DrawDibDraw and the picture keeping of the DirectDraw state.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

// Takes the device-independent bitmap (header at lpbi, bits at lpBits or behind the colour table when 0) for
// presentation; answers whether a picture was made. Set by the DirectDraw family; none set answers false.
using DrawDibHook = bool (*)(CpuContext& ctx, uint32_t lpbi, uint32_t lpBits);
extern DrawDibHook draw_dib_hook;

}  // namespace recomp
