// Shared pieces of the game shell's translations: the executable's import slots that the shell calls, the
// report hook's address and its inlined call, and text copies inside guest memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu/guest_calls.h"

namespace sporewake {

// --- Import slots of the executable -------------------------------------------------------------------------
// C runtime.
inline constexpr uint32_t kCIfmodSlot = 0x525618, kFreeSlot = 0x52563c, kMallocSlot = 0x5256c8,
                          kFtolSlot = 0x5256d0;
// Kernel.
inline constexpr uint32_t kCreateProcessASlot = 0x52555c, kGetLastErrorSlot = 0x525558,
                          kGlobalMemoryStatusSlot = 0x525560, kCreateMutexASlot = 0x525564,
                          kGetDiskFreeSpaceASlot = 0x525568, kGetSystemInfoSlot = 0x52556c,
                          kReleaseMutexSlot = 0x525570, kGetCurrentDirectoryASlot = 0x525578,
                          kGetTickCountSlot = 0x525588, kFreeLibrarySlot = 0x5255c8, kGetVersionExASlot = 0x5255dc,
                          kGetProcAddressSlot = 0x5255e4, kLoadLibraryASlot = 0x5255e8, kCloseHandleSlot = 0x5255ec;
// Registry.
inline constexpr uint32_t kRegOpenKeyExASlot = 0x5254cc, kRegCloseKeySlot = 0x5254d4;
// GDI.
inline constexpr uint32_t kCreateFontASlot = 0x52553c, kTextOutASlot = 0x525540, kGetDeviceCapsSlot = 0x525544,
                          kDeleteObjectSlot = 0x525548, kSelectObjectSlot = 0x52554c;
// Window services.
inline constexpr uint32_t kSetWindowPosSlot = 0x5257ac, kFindWindowASlot = 0x5257b0, kShowWindowSlot = 0x5257d8,
                          kGetDCSlot = 0x5257f0, kGetWindowDCSlot = 0x525808, kGetWindowRectSlot = 0x52580c,
                          kReleaseDCSlot = 0x525828, kWsprintfASlot = 0x52584c;
inline constexpr uint32_t kDestroyWindowSlot = 0x525800, kGetSystemMetricsSlot = 0x52582c,
                          kMessageBoxASlot = 0x525850;

// A Windows service through its import slot: it removes its own arguments. Answers eax.
inline uint32_t call_import(recomp::CpuContext& ctx, uint32_t slot, uint32_t return_to,
                            std::initializer_list<uint32_t> args = {}) {
    return call_stdcall_at(ctx, import_target(ctx, slot), return_to, args);
}
// A C runtime routine through its import slot (cdecl). Answers eax.
inline uint32_t call_crt(recomp::CpuContext& ctx, uint32_t slot, uint32_t return_to,
                         std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, import_target(ctx, slot), return_to, args);
}
// _ftol: pops ST(0) and answers it truncated toward zero (the low word).
inline int32_t crt_ftol(recomp::CpuContext& ctx, uint32_t return_to) {
    call(ctx, import_target(ctx, kFtolSlot), return_to);
    return static_cast<int32_t>(ctx.eax);
}

// --- The shell's globals and the mode record ------------------------------------------------------------------
inline constexpr uint32_t kMainWindowHandle = 0x523038, kMainDcHandle = 0x52303c, kAppActive = 0x523040,
                          kQuitRequested = 0x50dc2c;
inline constexpr uint32_t kModeRequested = 0x4fea50, kModeCurrent = 0x4fea54;
inline constexpr uint32_t kModeCurrentFn = 0x42e8a0, kModeRequestFn = 0x42e8f0, kSwitchMode = 0x42e690;
// net_connected performed in place: the word that is nonzero while a network session is active.
inline constexpr uint32_t kNetConnectedFn = 0x4368e0, kNetConnectedWord = 0x504608;

// mode_current performed in place.
inline int32_t current_mode(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kModeCurrentFn);
    return read_i32(ctx, kModeCurrent);
}
// mode_request performed in place.
inline void request_mode(recomp::CpuContext& ctx, uint32_t code) {
    enter_in_place(ctx, kModeRequestFn);
    write32(ctx, kModeRequested, code);
}

// --- The report hook ----------------------------------------------------------------------------------------
inline constexpr uint32_t kDebugReport = 0x453e00;
// The game's debug-report format text, passed first by the reports of four values.
inline constexpr uint32_t kReportFormat = 0x4bfb5c;

// The report hook is empty, so a call site performs its call itself: the values are pushed, the hook's trace
// entry is made with the return address on the stack (the call tracing shows the report), and all is removed.
inline void report(recomp::CpuContext& ctx, uint32_t return_to, std::initializer_list<uint32_t> values) {
    push_args(ctx, values);
    push32(ctx, return_to);
    enter_in_place(ctx, kDebugReport);
    ctx.esp += 4 + 4 * static_cast<uint32_t>(values.size());
}

// --- Texts in guest memory ------------------------------------------------------------------------------------
// strcpy: the text at src with its NUL to dst. Answers the length.
uint32_t copy_text(recomp::CpuContext& ctx, uint32_t dst, uint32_t src);
// The same for a buffer of `size` bytes (at least 1): at most size - 1 characters, always the NUL.
uint32_t copy_text_cut(recomp::CpuContext& ctx, uint32_t dst, uint32_t src, uint32_t size);
// strcat: the text at src with its NUL behind the text at dst.
void append_text(recomp::CpuContext& ctx, uint32_t dst, uint32_t src);
// wsprintfA(format, values...) into a buffer of `size` bytes: formatted into room on the guest stack first (all
// that wsprintfA writes), then cut to the buffer, so a long name or text never runs past it. Answers the length kept.
uint32_t format_text_cut(recomp::CpuContext& ctx, uint32_t return_to, uint32_t dst, uint32_t size, uint32_t format,
                         std::initializer_list<uint32_t> values = {});

// --- Tracked blocks ----------------------------------------------------------------------------------------
// The table's handles, 0 to 100, and whether the record of each is in use: what a caller that undoes a step
// compares before and after it to find the blocks the step made.
inline constexpr uint32_t kTrackedHandleCount = 101;
bool tracked_held(const recomp::CpuContext& ctx, uint32_t handle);
std::vector<bool> tracked_handles_held(const recomp::CpuContext& ctx);
// The table's records as bytes; and put back, the records of the handles that are free now and were free in
// `records`: a free record's words (the address, size and information of the block it last held) mean nothing,
// and a caller that undoes a step puts back what the blocks the step took and gave back left in them.
std::vector<uint8_t> tracked_records(const recomp::CpuContext& ctx);
void put_back_free_tracked_records(recomp::CpuContext& ctx, const std::vector<uint8_t>& records);

}  // namespace sporewake
