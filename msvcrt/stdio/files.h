// Low-level descriptors and FILE records of the C runtime, over the kernel's file services.
#pragma once

#include <cstdint>
#include <string_view>

#include "cpu/context.h"

namespace recomp::crt {

// The descriptor a FILE record names (its word at +16).
int file_descriptor(const CpuContext& ctx, uint32_t file);
// Writes bytes to a descriptor: 1 and 2 go to the host's standard output and error; answers the count written
// or -1 for a descriptor that is not open.
int32_t write_descriptor(CpuContext& ctx, int fd, std::string_view bytes);

}  // namespace recomp::crt
