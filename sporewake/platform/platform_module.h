// Shared pieces of the platform layer's translations: the file wrappers and tracked-block routines that the
// loaders call by address, the executable's import slots they use, and the tracked-block table's layout.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::platform {

// --- The file wrappers and their neighbours, called by address ------------------------------------------------
inline constexpr uint32_t kFileDelete = 0x438970, kDataFileExists = 0x438980, kFileOpenWrite = 0x4389b0,
                          kDataFileOpen = 0x4389e0, kFileExistsPlain = 0x438aa0, kCdFileExists = 0x438ad0,
                          kFileOpenReadPlain = 0x438b60, kFileSize = 0x438b90, kFileSeekRelative = 0x438bb0,
                          kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kFileConcat = 0x438c10,
                          kMarkedTextXor = 0x438e30, kCdPath = 0x438eb0, kCdDriveLetter = 0x438f10,
                          kCdDriveFind = 0x438f20;
// close_file_handle of the engine binding: CloseHandle of its one argument.
inline constexpr uint32_t kCloseFileHandle = 0x4041c0;

// --- Tracked blocks (game shell) ------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070;
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kTrackedPointer = 4,
                          kTrackedSize = 8;
// The block address of tracked handle `handle`, as the game reads it from the table.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, kTrackedTable + kTrackedRecordSize * handle + kTrackedPointer);
}

// --- The CD device (cd_audio.cpp) -------------------------------------------------------------------------------
// Its routines: the playlist's current entry played, the device opened, the device stopped and closed.
inline constexpr uint32_t kCdPlayTrack = 0x42bc10, kCdOpen = 0x42bd80, kCdStop = 0x42be50;
// Its state word: 0 closed, 1 playing, 2 open; cd_stop passes over a device whose word says closed.
inline constexpr uint32_t kCdStateClosed = 0, kCdStatePlaying = 1, kCdStateOpen = 2;
uint32_t cd_state(const recomp::CpuContext& ctx);
void set_cd_state(recomp::CpuContext& ctx, uint32_t state);
// The playlist's position: the entry that cd_play_track plays next.
uint32_t cd_playlist_position(const recomp::CpuContext& ctx);
void set_cd_playlist_position(recomp::CpuContext& ctx, uint32_t position);

// --- Import slots -----------------------------------------------------------------------------------------------
// Kernel files.
inline constexpr uint32_t kDeleteFileASlot = 0x5255c0, kCreateFileASlot = 0x5255d4, kGetFileSizeSlot = 0x5255bc,
                          kLlseekSlot = 0x5255b8, kReadFileSlot = 0x5255d0, kWriteFileSlot = 0x5255b4,
                          kSetFilePointerSlot = 0x5255cc, kGetDriveTypeASlot = 0x5255a8;
// C runtime.
inline constexpr uint32_t kSprintfSlot = 0x5256c0, kStrtokSlot = 0x525684, kAtoiSlot = 0x5256c4;
// Window services.
inline constexpr uint32_t kDestroyWindowSlot = 0x525800, kClientToScreenSlot = 0x525804;

// --- Game shell globals ------------------------------------------------------------------------------------------
inline constexpr uint32_t kMainWindowHandle = 0x523038, kMainDcHandle = 0x52303c;

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;

}  // namespace sporewake::platform
