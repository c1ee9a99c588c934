// Shared pieces of the tools library's translations: its import slots, the addresses of its data, and small
// wrappers for the C runtime calls every file makes through those slots.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"

namespace wendlock {

using namespace recomp;

// Import slots of the module (C runtime, stream library, kernel).
inline constexpr uint32_t kOperatorNew = 0x1100e27c, kOperatorDelete = 0x1100e274, kStrlen = 0x1100e278,
                          kByteCopy = 0x1100e268, kStrstr = 0x1100e210, kStrchr = 0x1100e218,
                          kCompare0 = 0x1100e220, kCompare1 = 0x1100e224, kCompareN0 = 0x1100e228,
                          kCompareN1 = 0x1100e22c, kVsnprintf = 0x1100e230, kParseInt0 = 0x1100e234,
                          kParseInt1 = 0x1100e264, kStrtod = 0x1100e238, kConvertA = 0x1100e214,
                          kConvertB = 0x1100e270, kConvertC = 0x1100e26c, kEhProlog = 0x1100e20c,
                          kFtol = 0x1100e23c, kAbs = 0x1100e288, kSqrt = 0x1100e280, kTypeInfoDtor = 0x1100e240,
                          kDisableThreadLibraryCalls = 0x1100e190;

// The library's own C runtime code.
inline constexpr uint32_t kArrayDestruct = 0x11005cc0, kRegisterExit = 0x11005f00;

// Vtables of the library's classes (data of the module image).
inline constexpr uint32_t kStringVtable = 0x11007074, kListVtable = 0x110070e4, kPointerListVtable = 0x110070b4;

inline uint32_t crt_new(CpuContext& ctx, uint32_t size, uint32_t return_to) {
    return call_cdecl_at(ctx, import_target(ctx, kOperatorNew), return_to, {size});
}
inline void crt_delete(CpuContext& ctx, uint32_t block, uint32_t return_to) {
    call_cdecl_at(ctx, import_target(ctx, kOperatorDelete), return_to, {block});
}
inline uint32_t crt_strlen(CpuContext& ctx, uint32_t text, uint32_t return_to) {
    return call_cdecl_at(ctx, import_target(ctx, kStrlen), return_to, {text});
}

// The array form of the library's deleting destructors (flags bit 1): the element count is the word before the
// array; the library's array destructor routine (stdcall) destroys the elements last first; then the block
// (from this - 4) is freed whatever bit 0 says. eax = this.
void delete_array(CpuContext& ctx, uint32_t self, uint32_t element_size, uint32_t destructor, uint32_t return_to);

}  // namespace wendlock
