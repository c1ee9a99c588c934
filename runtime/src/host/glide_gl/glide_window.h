// Opening Glide, clearing and swapping its buffers and its linear frame buffer.
#pragma once

#include <cstdint>

namespace recomp {

// RECOMP_SCALE as Glide reads it: an unsigned decimal number (one leading "+" allowed); unset, empty or not a
// number gives 3, 0 gives 1, above 6 gives 6.
uint64_t parse_glide_scale(const char* text);

}  // namespace recomp
