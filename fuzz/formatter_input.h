// How the formatting targets lay their input into the guest: the format (the bytes before the first 0) at
// kFormat, the argument words (the bytes after it) at kArgs, and the whole input again at kText, where string
// arguments may point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support.h"

namespace recomp::fuzz {

inline constexpr uint32_t kFormat = 0x10000, kArgs = 0x20000, kText = 0x30000, kOutput = 0x40000;
inline constexpr size_t kPart = 0xFFFF;  // the most bytes of each part, so that each keeps a 0 after it

// Answers the format's length.
inline size_t lay_formatter_input(CpuContext& ctx, const uint8_t* data, size_t size) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t format = std::min(nul ? static_cast<size_t>(nul - data) : size, kPart);
    std::memcpy(ctx.mem + kFormat, data, format);
    if (nul) {
        size_t rest = size - static_cast<size_t>(nul - data) - 1;
        std::memcpy(ctx.mem + kArgs, nul + 1, std::min(rest, kPart));
    }
    std::memcpy(ctx.mem + kText, data, std::min(size, kPart));
    return format;
}

}  // namespace recomp::fuzz
