// Windows text formatting (wsprintfA, wvsprintfA): %d %i %u %x %X %c %s %% with flags '-' and '0', a width,
// and precision and size letters that are read and ignored. Every value is one 32-bit dword. As in Windows,
// at most 1024 bytes are stored, the terminating NUL included.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"

namespace recomp {

inline constexpr uint32_t kWsprintfLimit = 1024;

// The formatted bytes (Latin-1, at most kWsprintfLimit - 1 of them) of the format at guest address format, the
// values taken from the dwords at args, args + 4, ...
std::string windows_format(const CpuContext& ctx, uint32_t format, uint32_t args);

// Stores the formatted text and a NUL at buffer; answers the number of bytes stored before the NUL.
uint32_t windows_format_to_guest(CpuContext& ctx, uint32_t buffer, uint32_t format, uint32_t args);

}  // namespace recomp
