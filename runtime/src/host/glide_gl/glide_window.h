// Opening Glide, clearing and swapping its buffers and its linear frame buffer.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

// RECOMP_SCALE as Glide reads it: an unsigned decimal number (one leading "+" allowed); unset, empty or not a
// number gives 3, 0 gives 1, above 6 gives 6.
uint64_t parse_glide_scale(const char* text);

// Closes Glide when it is open: the window stops referring to the drawer's buffers, whose OpenGL objects go with
// the drawer, and the state, its threads and its frame-buffer block are given back.
void close_glide(CpuContext& ctx);

}  // namespace recomp
