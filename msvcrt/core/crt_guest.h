// Small helpers the C runtime families share: bounded work on guest strings, errno, calls of kernel services.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "cpu/context.h"

namespace recomp::crt {

// errno values the layer sets.
inline constexpr uint32_t kEBADF = 9, kENOMEM = 12, kEACCES = 13, kEEXIST = 17, kEINVAL = 22, kEMFILE = 24,
                          kENOENT = 2, kERANGE = 34;

uint32_t errno_address(CpuContext& ctx);
void set_errno(CpuContext& ctx, uint32_t value);

// Copies n bytes inside guest memory as memmove does, never past the top of the space; answers the count.
uint32_t guest_move(CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t n);
// The bytes of a guest string (no terminator), at most max bytes.
std::string guest_text(const CpuContext& ctx, uint32_t address, uint32_t max = 0xFFFFFFFFu);
// Writes text and a 0 byte at dst, cut at the top of the space.
void put_guest_text(CpuContext& ctx, uint32_t dst, std::string_view text);

// Calls a kernel service (stdcall) by its export name through the host-service registry; stops the run
// clearly when the runtime has no such service.
uint32_t call_kernel(CpuContext& ctx, const char* name, std::initializer_list<uint32_t> args);
// 32 bytes of guest memory for out-arguments: +0 and +4 counts of kernel calls, +8 and +12 single bytes of
// the file routines, +28 the word that __p__fmode and __p__commode answer.
uint32_t scratch_address(CpuContext& ctx);

}  // namespace recomp::crt
