// Shared pieces of the mission data's translations: the mission header and its globals, the sprite sets of the
// map overlay, the neighbours the mission code calls by address and its report.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::mission {

// --- The mission header (864 bytes, the first block of every mission file) ------------------------------------
inline constexpr uint32_t kHeader = 0x4fced0, kHeaderSize = 0x360;
inline constexpr uint32_t kNextMission = kHeader + 0x000, kScriptName = kHeader + 0x105,
                          kSideStartPoints = kHeader + 0x20a, kOptionA = kHeader + 0x21a, kOptionB = kHeader + 0x21e,
                          kMissionKind = kHeader + 0x222, kUnitScreenView = kHeader + 0x223,
                          kCameraHeightLimit = kHeader + 0x224, kSceneName = kHeader + 0x244,
                          kResourceSet = kHeader + 0x349, kScriptBlock = kHeader + 0x353,
                          kMapHeight = kHeader + 0x357, kMapWidth = kHeader + 0x35b, kMusicTrack = kHeader + 0x35f;
inline constexpr uint32_t kNameFieldSize = 261, kResourceSetSize = 10;
// Behind the header, not stored: 1 while a mission is in memory.
inline constexpr uint32_t kMissionLoaded = 0x4fd230;

// The header's sizes of the map: the map block holds at most 42 x 42 cells of 23 bytes.
inline constexpr uint32_t kCellSize = 23, kMaxCells = 1764;

// --- The world's sizes in a mission file ----------------------------------------------------------------------
inline constexpr uint32_t kEntityBlockSize = 18200, kWorldGlobalsSize = 724, kTableBBlockSize = 9900,
                          kTableDBlockSize = 175000;
// The bytes of a mission file that follow the header and the map.
inline constexpr uint32_t kBlocksAfterMap = kEntityBlockSize + kWorldGlobalsSize + kTableBBlockSize +
                                            kTableDBlockSize;

// --- The map overlay's sprite sets (four records of 0x40c bytes) ----------------------------------------------
inline constexpr uint32_t kHudRecords = 0x4fd234, kHudRecordSize = 0x40c, kHudRecordCount = 4;
inline constexpr uint32_t kHudPalette = 0x004, kHudColourTable = 0x408;
inline constexpr uint32_t hud_sprite_handle(uint32_t record) { return kHudRecords + kHudRecordSize * record; }
inline constexpr uint32_t hud_palette(uint32_t record) { return hud_sprite_handle(record) + kHudPalette; }
inline constexpr uint32_t hud_colour_handle(uint32_t record) { return hud_sprite_handle(record) + kHudColourTable; }
inline constexpr uint32_t kHudFrameCounter = 0x4fe264, kHudSoundSlot = 0x4fe268;

// --- Tracked blocks (game shell) ------------------------------------------------------------------------------
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74;
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    return read32(ctx, kTrackedTable + kTrackedRecordSize * handle + 4);
}

// --- Game data and globals of the neighbours ------------------------------------------------------------------
inline constexpr uint32_t kEmptyString = 0x4fa524;
inline constexpr uint32_t kProgressMissionName = 0x509d18, kCurrentSide = 0x509e32;
inline constexpr uint32_t kCameraZ = 0x4fa438, kEngineFlag = 0x4fa490;
inline constexpr uint32_t kMapCells = 0x4feb6c, kMapCellCount = 0x4feb70;
inline constexpr uint32_t kTableBCount = 0x4fa7b4, kOrderMarkersShown = 0x4fa528, kOrderMarkers = 0x4fa52c,
                          kOrderMarkerSize = 64;
inline constexpr uint32_t kBlinkCounter = 0x523068, kDisplayPitch = 0x512a9c, kPixelFormat = 0x512aa0,
                          kSampleVolume = 0x5129e4;
inline constexpr uint32_t kOrderUnitColumn = 0x5162e0, kOrderUnitRow = 0x5162e4, kMouseX = 0x511af8,
                          kMouseY = 0x511afc;

// MapCell fields.
namespace cell {
inline constexpr uint32_t kMark = 0, kHeight = 1, kObject = 5, kEntity = 7, kColumn = 9, kRow = 10, kKind = 11,
                          kMarkerFrame = 12, kTerrain = 13, kByte15 = 15, kByte16 = 16, kByte17 = 17, kByte19 = 19,
                          kByte20 = 20;
}
inline constexpr uint32_t kNoId = 0xffff;
// EntityRecord fields the overlay reads.
namespace unit {
inline constexpr uint32_t kPoints = 21, kStrength = 22, kByte64 = 64, kByte65 = 65, kColumn = 66, kRow = 67,
                          kSide = 69, kByte79 = 79;
}
// Placed objects and table B records: world x, y, z.
inline constexpr uint32_t kObjectX = 16, kObjectY = 20, kObjectZ = 24;
// SpriteSet: the offset of the frame records, and a frame's anchors.
inline constexpr uint32_t kSpriteFrames = 12, kFrameRecordSize = 36, kFrameAnchorX = 0x1c, kFrameAnchorY = 0x20;

// --- Neighbours, called by address ----------------------------------------------------------------------------
// Game shell.
inline constexpr uint32_t kTrackedFree = 0x44b070, kDataPathFmt = 0x4632b0, kLoadResourceFile = 0x4472f0;
// Platform.
inline constexpr uint32_t kDataFileOpen = 0x4389e0, kFileSize = 0x438b90, kFileSeekRelative = 0x438bb0,
                          kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kCloseFileHandle = 0x4041c0,
                          kBmpLoadPalette = 0x42b5f0, kSoundSampleLoad = 0x436b60, kSoundSampleFree = 0x4370d0,
                          kCdDeviceState = 0x42bd70, kCdStop = 0x42be50, kCdOpen = 0x42bd80,
                          kCdPlayTrack = 0x42bc10, kMusicCall = 0x42c490;
// Drawing.
inline constexpr uint32_t kColourTableBuild = 0x463a60, kBlitSetColourTable = 0x447bb0, kClipSetXywh = 0x447b20,
                          kSpriteDrawClipped = 0x4475d0;
// Text.
inline constexpr uint32_t kStrtabGet = 0x470fe0, kStrtabSelect = 0x471090, kStrtabCheckIndex = 0x471050,
                          kCurrentStringTable = 0x514328, kFontSetTarget = 0x439be0, kFontDrawText = 0x439610,
                          kFontGet = 0x439e20;
// World tables.
inline constexpr uint32_t kTableDClear = 0x404aa0, kTableAInit = 0x405060, kTableBClear = 0x404a80,
                          kTableCClear = 0x404a90, kTableEOp = 0x405040, kWorldLoad = 0x407c70,
                          kWorldPartWrite = 0x407b20, kWorldListOp = 0x405fb0, kTableDGet = 0x404c40,
                          kTableBGet = 0x404c70, kSceneFromTables = 0x406fc0, kOrderMarkerNearest = 0x406ca0;
// Effects.
inline constexpr uint32_t kEffectsClear = 0x41dec0, kEffectsReleaseSamples = 0x41e140;
// 3D engine binding.
inline constexpr uint32_t kEngineSetupA = 0x402cb0, kEngineCloseIfOpen = 0x403060, kTransformPoint = 0x403960,
                          kEngineBufferOp = 0x403460, kEngineDrawFrame = 0x4032c0;
// Map.
inline constexpr uint32_t kMapCellAt = 0x42f730, kMapCreate = 0x42eb70, kMapFree = 0x42ebf0, kMapRead = 0x431000,
                          kMapWrite = 0x430fb0, kMapMarksResetFull = 0x431300, kMapRefreshIfOption = 0x4312d0,
                          kMapStepInDirection = 0x4308c0;
// Entity table.
inline constexpr uint32_t kEntityTableOpen = 0x477750, kEntityTableClose = 0x4777d0, kEntityTableRead = 0x479150,
                          kEntityTableWrite = 0x4791e0, kEntitySideStatusCheck = 0x4783d0, kEntityById = 0x477ae0,
                          kEntityScanUpdate = 0x4781c0;
// Script interpreter and progress record.
inline constexpr uint32_t kGameScriptLoad = 0x43f540, kGameScriptSetVariable = 0x4402a0,
                          kGameScriptRun = 0x43f6e0, kProgressMessageClear = 0x43be30;

// --- Import slots -----------------------------------------------------------------------------------------------
inline constexpr uint32_t kSprintfSlot = 0x5256c0, kAtoiSlot = 0x5256c4;

// --- Reports ------------------------------------------------------------------------------------------------------
// The report hook with the game's format and one value; the expression and source texts are not known.
inline void mission_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t value = 0) {
    report(ctx, return_to, {kReportFormat, 0, value, 0});
}

// The music of a mission's read: a read of mode 1 to 4 that comes through ends with what the game's table gives
// its mode (the mission's music, the CD stopped, opened again and its playlist's next entry played, both or
// neither); a read of any other mode, as kReadLeavingTheMusic, leaves the music as it is.
inline constexpr uint32_t kReadLeavingTheMusic = 0;
// What a read of `mode` ends with, for a reader that read the mission leaving the music and starts its music
// once the steps after the read have come through.
void start_read_music(recomp::CpuContext& ctx, uint32_t return_to, uint32_t mode);

// The length of the text at address, looking at no more than limit bytes: limit when no NUL came before.
uint32_t bounded_length(const recomp::CpuContext& ctx, uint32_t address, uint32_t limit);

// Whether the mission header at `header` (laid out as kHeader) describes a mission the game can hold: its texts
// end inside their fields, its map has 1 to 1764 cells, and the `left` bytes from the header's start hold every
// block it announces. mission_header_read reads no further into a mission whose header fails this.
bool mission_header_holds(const recomp::CpuContext& ctx, uint32_t header, uint64_t left);

}  // namespace sporewake::mission
