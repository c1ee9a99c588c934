// Shared pieces of the tools library's translations: its import slots, the addresses of its data, and small
// wrappers for the C runtime calls every file makes through those slots.
#pragma once

#include <cstdint>

#include "cpu/guest_calls.h"

namespace wendlock {

// Import slots of the module (C runtime, stream library, kernel).
inline constexpr uint32_t kOperatorNew = 0x1100e27c, kOperatorDelete = 0x1100e274, kStrlen = 0x1100e278,
                          kByteCopy = 0x1100e268, kStrstr = 0x1100e210, kStrchr = 0x1100e218,
                          kCompare0 = 0x1100e220, kCompare1 = 0x1100e224, kCompareN0 = 0x1100e228,
                          kCompareN1 = 0x1100e22c, kVsnprintf = 0x1100e230, kParseInt0 = 0x1100e234,
                          kParseInt1 = 0x1100e264, kStrtod = 0x1100e238, kConvertA = 0x1100e214,
                          kConvertB = 0x1100e270, kConvertC = 0x1100e26c, kEhProlog = 0x1100e20c,
                          kFtol = 0x1100e23c, kAbs = 0x1100e288, kSqrt = 0x1100e280, kTypeInfoDtor = 0x1100e240,
                          kInitTerm = 0x1100e258, kCout = 0x1100e1d4, kWriteText = 0x1100e1dc, kEndl = 0x1100e1d8,
                          kDisableThreadLibraryCalls = 0x1100e190;

// The library's own C runtime code.
inline constexpr uint32_t kArrayDestruct = 0x11005cc0, kRegisterExit = 0x11005f00;

// Vtables of the library's classes (data of the module image).
inline constexpr uint32_t kStringVtable = 0x11007074, kListVtable = 0x110070e4, kPointerListVtable = 0x110070b4;

inline uint32_t crt_new(recomp::CpuContext& ctx, uint32_t size, uint32_t return_to) {
    return call_cdecl_at(ctx, import_target(ctx, kOperatorNew), return_to, {size});
}
inline void crt_delete(recomp::CpuContext& ctx, uint32_t block, uint32_t return_to) {
    call_cdecl_at(ctx, import_target(ctx, kOperatorDelete), return_to, {block});
}
inline uint32_t crt_strlen(recomp::CpuContext& ctx, uint32_t text, uint32_t return_to) {
    return call_cdecl_at(ctx, import_target(ctx, kStrlen), return_to, {text});
}

// The array form of the library's deleting destructors (flags bit 1): the element count is the word before the
// array; the library's array destructor routine (stdcall) destroys the elements last first; then the block
// (from this - 4) is freed whatever bit 0 says. eax = this.
void delete_array(recomp::CpuContext& ctx, uint32_t self, uint32_t element_size, uint32_t destructor,
                  uint32_t return_to);

// The deleting destructors: the destructor, then operator delete when bit 0 of the flags is set; a vector form
// with bit 1 set destroys and frees the whole array instead.
void deleting_destructor(recomp::CpuContext& ctx, uint32_t here, uint32_t destructor, bool vector,
                         uint32_t element_size);

}  // namespace wendlock

// Unwind routines that translated code also calls on its normal path to destroy a local:
//   lea ecx,[ebp - offset]; jmp destructor           (a local of the frame)
//   mov ecx,[ebp-0x10]; add ecx,member; jmp destructor (a member of the saved this)
#define TOOL_UNWIND_LOCAL(address, name, offset, destructor) \
    GUEST_FUNCTION(address, name) {                          \
        ctx.ecx = ctx.ebp - (offset);                        \
        ::recomp::call_indirect(ctx, destructor);            \
    }
#define TOOL_UNWIND_SAVED(address, name, member, destructor)              \
    GUEST_FUNCTION(address, name) {                                       \
        ctx.ecx = ::recomp::read32(ctx, ctx.ebp - 0x10) + (member);       \
        ::recomp::call_indirect(ctx, destructor);                         \
    }

namespace wendlock {

// ToolString entries other files call.
inline constexpr uint32_t kStringConstruct = 0x11001118, kStringConstructEmpty = 0x1100132f,
                          kStringCopyConstruct = 0x110011ea, kStringBlanks = 0x110012e4,
                          kStringDestruct = 0x11001087, kStringAppend = 0x11001145, kStringCompare = 0x1100108c,
                          kStringAssign = 0x110013a2, kStringIsEmpty = 0x11001019, kStringReserve = 0x1100104b,
                          kStringPrint = 0x1100123f, kStringVprint = 0x11001230, kStringCharAddress = 0x110013cf,
                          kStringFromInt = 0x110011d6, kStringFromIntB = 0x110014bf,
                          kStringFromDouble = 0x110011e5;

// A frame with one word at [ebp-0x10] (this saved, or the hidden result's built flag) and room for locals
// from ebp-0x14 down to ebp - 0x10 - locals.
inline void open_tool_frame(recomp::CpuContext& ctx, uint32_t handler_stub, uint32_t word, uint32_t locals,
                            uint32_t return_to) {
    open_eh_frame(ctx, kEhProlog, handler_stub, return_to);
    push32(ctx, word);
    ctx.esp -= locals;
}
inline void mark_built(recomp::CpuContext& ctx) { write32(ctx, ctx.ebp - 0x10, read32(ctx, ctx.ebp - 0x10) | 1); }

}  // namespace wendlock
