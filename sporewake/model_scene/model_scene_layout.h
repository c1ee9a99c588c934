// The unit screen's model scene: its state words, static objects, the classes' tables and the neighbours it
// calls. The tables of virtual operations, the factors and the kind, target and phase tables are the game's.
#pragma once

#include <cstdint>

#include "sporewake/framework/framework_module.h"

namespace sporewake::model_scene {

// State words.
inline constexpr uint32_t kActive = 0x514270, kRunning = 0x514274, kClockRestart = 0x514278, kClient = 0x51427c,
                          kPhase = 0x514280, kKind = 0x514284, kTrackList = 0x514288, kTickNow = 0x51429c,
                          kTickLast = 0x5142a0;
inline constexpr uint32_t kTrackListSize = 20;
// The static entry list and its cursor (the cursor's second word is the current node).
inline constexpr uint32_t kList = 0x5142a8, kCursor = 0x5142b8;

// Tables of virtual operations of the client and the list.
inline constexpr uint32_t kClientVtable = 0x4b1584, kListVtable = 0x4b1594;
inline constexpr uint32_t kClientSize = 100, kEntrySize = 0x28;
inline constexpr uint32_t kClientBytesPerRow = 0x44;

// The scene's own functions.
inline constexpr uint32_t kClientConstruct = 0x4652c0, kClientDestruct = 0x465320, kSceneListConstruct = 0x465350,
                          kListExit = 0x465370, kCursorInit = 0x465390, kCursorExit = 0x4653b0,
                          kLoadPhase = 0x465cc0, kCursorEntry = 0x467ff0, kEntryCopy = 0x468000,
                          kSceneListDestruct = 0x468090, kEntryDestruct = 0x4681f0, kCursorConstruct = 0x4681b0;

// The tools library's operations the scene uses besides those of framework_module.h.
inline constexpr uint32_t kStringAssignText = 0x525700, kIterRewind = 0x5256e0, kListCopyFromSlot = 0x5256fc;

// Neighbours by guest address.
inline constexpr uint32_t kDebugReport = 0x453e00, kDataPath = 0x463150, kEngineSetupB = 0x4030e0,
                          kEngineFreeResources = 0x4032b0, kMemoryBlockPointer = 0x4033d0,
                          kOptionsValueFc = 0x4604f0, kDisplayPitch = 0x461e60, kObjclientConstruct = 0x47f3c0,
                          kObjclientDestruct = 0x47f5b0, kObjclientDrawFrame = 0x47f6a0, kObjclientLoad = 0x47f8a0,
                          kObjclientRun = 0x47fd00, kCdDeviceState = 0x42bd70, kCdOpen = 0x42bd80,
                          kCdStop = 0x42be50, kCdTrackOp = 0x42c040, kCdPlayTrack = 0x42bc10,
                          kMusicEnabledSet = 0x42c120;
inline constexpr uint32_t kEmptyString = 0x4fa524;
// The engine's entries, through the engine pointers the binding keeps.
inline constexpr uint32_t kRendSetCullBox = 0x4f8520, kRendSetFarDistance = 0x4fa4c8;
// Import slots of the game.
inline constexpr uint32_t kGetTickCountSlot = 0x525588, kFtolSlot = 0x5256d0;

// The data directory of the scene's files.
inline constexpr uint32_t kSceneDataDir = 13;

// An engine entry called through its pointer (cdecl).
inline void engine_entry(recomp::CpuContext& ctx, uint32_t pointer, uint32_t return_to,
                         std::initializer_list<uint32_t> args) {
    call_cdecl_at(ctx, read32(ctx, pointer), return_to, args);
}

// operator new of the game, through its import slot.
inline uint32_t scene_new(recomp::CpuContext& ctx, uint32_t size, uint32_t return_to) {
    return call_cdecl_at(ctx, import_target(ctx, kSlotOperatorNew), return_to, {size});
}

// The debug report without a message (it does nothing).
inline void scene_report(recomp::CpuContext& ctx, uint32_t return_to, std::initializer_list<uint32_t> args = {}) {
    call_cdecl_at(ctx, kDebugReport, return_to, args);
}

}  // namespace sporewake::model_scene
