// What the executable's engine binding reads, calls and fills: the engine entry table, the binding's globals,
// EngineConfig, the import slots and neighbours it calls, and its report texts.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/guest_calls.h"

namespace sporewake {

// --- EngineEntryTable: the slot of entry n (1 to 86) is kEntrySlots[n - 1] -------------------------------------
inline constexpr uint32_t kEntryCount = 86;
inline constexpr std::array<uint32_t, kEntryCount> kEntrySlots = {
    0x4fa4e8, 0x4fa488, 0x4f9f14, 0x4fa4c4, 0x4f9f30, 0x4f84f0, 0x4f852c, 0x4fa518, 0x4fa510, 0x4fa46c, 0x4fa4c0,
    0x4fa4b0, 0x4fa4e4, 0x4fa4a0, 0x4f84d4, 0x4f9f24, 0x4fa48c, 0x4fa49c, 0x4f8538, 0x4f84e8, 0x4f9f10, 0x4f8530,
    0x4fa4fc, 0x4f9f40, 0x4f9f08, 0x4fa4d4, 0x4fa4e0, 0x4f84d8, 0x4fa4dc, 0x4fa4f4, 0x4f9f4c, 0x4fa4a4, 0x4fa4ac,
    0x4fa480, 0x4fa088, 0x4f8524, 0x4f9f28, 0x4fa4d0, 0x4fa090, 0x4f9f18, 0x4fa508, 0x4fa424, 0x4f8520, 0x4fa4c8,
    0x4fa4bc, 0x4fa470, 0x4fa4b8, 0x4f84e0, 0x4fa50c, 0x4f9f48, 0x4f8534, 0x4fa410, 0x4fa484, 0x4fa498, 0x4fa474,
    0x4fa504, 0x4f9f44, 0x4f8528, 0x4fa40c, 0x4fa4cc, 0x4fa4a8, 0x4fa414, 0x4f9f20, 0x4f84d0, 0x4f9f2c, 0x4fa4ec,
    0x4fa514, 0x4fa4f8, 0x4f9f3c, 0x4f9f0c, 0x4fa47c, 0x4fa478, 0x4f9f34, 0x4fa418, 0x4fa420, 0x4fa08c, 0x4fa4d8,
    0x4f84e4, 0x4fa494, 0x4fa4b4, 0x4f84dc, 0x4f9f1c, 0x4fa4f0, 0x4f84ec, 0x4f9f38, 0x4fa41c};
inline constexpr uint32_t entry_slot(uint32_t n) { return kEntrySlots[n - 1]; }
// The decimal text of entry n's export number.
inline constexpr uint32_t entry_number_text(uint32_t n) { return n == 1 ? 0x4bfb90 : 0x4bfb58 - 0x20 * (n - 2); }

enum Entry : uint32_t {
    kRendInit = 1,
    kRendFreeResources = 4,
    kRendSetCullBox = 43,
    kRendSetFarDistance = 44,
    kRendVideoInit = 53,
    kRendDecodeVideoFrameB = 54,
    kRendFindTexture = 66,
};

// --- The binding's globals ------------------------------------------------------------------------------------
inline constexpr uint32_t kSpanPoolHandle = 0x4f9f64, kTextureMemoryHandle = 0x4f9f68, kTextureScratchHandle = 0x4f9f6c,
                          kSpriteTextureNumber = 0x4f9f70, kTextureLoadCount = 0x4f9f74, kEngineOpen = 0x4f9f78,
                          kEngineDataName = 0x4f9f7c, kEngineSceneName = 0x4f9f80, kEngineLibrary = 0x4fa0e0,
                          kTextureMemoryBlock = 0x4fa408, kFrameFlag = 0x4fa490, kProjectionDivisor = 0x4fa500,
                          kEmptyString = 0x4fa524;
inline constexpr uint32_t kEngineDataNameSize = 4, kEngineSceneNameSize = 264;

// EngineConfig, the one start-up record.
inline constexpr uint32_t kEngineConfig = 0x4fa0e4;
inline constexpr uint32_t kConfigBitsPerPixel = kEngineConfig + 0x000, kConfigTextureSlots = kEngineConfig + 0x004,
                          kConfigTextureMemory = kEngineConfig + 0x008, kConfigResourceDir = kEngineConfig + 0x014,
                          kConfigMathDir = kEngineConfig + 0x118, kConfigTextureDir = kEngineConfig + 0x21c,
                          kConfigTextureLoader = kEngineConfig + 0x320;
inline constexpr uint32_t kDirectorySize = 260;

// The three blocks of the binding and the texture slots they give the engine.
inline constexpr uint32_t kSpanPoolSize = 600000, kTextureScratchSize = 0x20000, kTextureMemorySize = 0x340000;
inline constexpr uint32_t kTextureSlotSize = 0x20000;

// --- Neighbours --------------------------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kDebugReport = 0x453e00,
                          kDataPath = 0x463150, kOperatorDelete = 0x4ae7a0, kAtexit = 0x4ae7f0;
// TrackedAllocTable entry h: the block address at +4.
inline constexpr uint32_t tracked_block(uint32_t handle) { return 0x50de50 + 74 * handle + 4; }
inline constexpr uint32_t kDisplayPixelFormat = 0x512aa0;

// The executable's import slots.
inline constexpr uint32_t kFreeLibrarySlot = 0x5255c8, kSetFilePointerSlot = 0x5255cc, kReadFileSlot = 0x5255d0,
                          kOpenFileSlot = 0x5255e0, kGetProcAddressSlot = 0x5255e4, kLoadLibrarySlot = 0x5255e8,
                          kCloseHandleSlot = 0x5255ec, kGetFileInformationSlot = 0x5255f0, kSprintfSlot = 0x5256c0,
                          kAtoiSlot = 0x5256c4, kMallocSlot = 0x5256c8, kWsprintfSlot = 0x52584c;

// The debug reports of the binding's source file: the common format and the file's name. The reports' expression
// texts are not known; the reports pass 0 in their place (debug_report reads none of its arguments).
inline constexpr uint32_t kReportFormat = 0x4bfb5c, kReportSourceFile = 0x4bfba0;
inline void debug_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t line, uint32_t expression = 0) {
    call_cdecl_at(ctx, kDebugReport, return_to, {kReportFormat, expression, line, kReportSourceFile});
}

// A call of engine entry n through its slot, cdecl.
inline uint32_t call_entry(recomp::CpuContext& ctx, uint32_t n, uint32_t return_to,
                           std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, read32(ctx, entry_slot(n)), return_to, args);
}

}  // namespace sporewake
