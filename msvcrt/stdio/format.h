// The C runtime's printf formatting over guest arguments: the format is a guest string, the arguments are
// successive stack words from args on (an int or a pointer takes one word, a double or an __int64 two). %s
// reads a guest string, %n writes the count so far to guest memory.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"

namespace recomp::crt {

std::string format_guest(CpuContext& ctx, uint32_t format, uint32_t args);

}  // namespace recomp::crt
