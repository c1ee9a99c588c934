// Shared pieces of the saved games: the slot table and the screen's words in the executable's data, the
// routines of the saved-games screen reached by address, the neighbours they call, and small helpers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "sporewake/shell/shell_module.h"

namespace sporewake::saved {

// --- The slot table and the screen's words --------------------------------------------------------------------
inline constexpr uint32_t kSlots = 0x50c778, kSlotSize = 132, kSlotLabel = 4, kLabelSize = 128, kSlotCount = 40,
                          kUserSlots = 30;
inline constexpr uint32_t kMode = 0x50c76c, kHoverRow = 0x50c758, kPreviousRow = 0x50c75c, kFirstSlot = 0x50c760,
                          kSelectedSlot = 0x50c764, kScrollPos = 0x50c768, kClickSample = 0x50c238,
                          kHoverSample = 0x50c23c, kSavedGameText = 0x50c240, kSavedGameTextSize = 261,
                          kPictureHandle = 0x50c348, kColourTableHandle = 0x50c34c, kPalette = 0x50c350,
                          kBackgroundHandle = 0x50c754, kPreviousStringTable = 0x50c770;
// The list panel's origin: two words of the game's data.
inline constexpr uint32_t kListOriginX = 0x4c5be0, kListOriginY = 0x4c5be4;
inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr uint32_t kExitRow = 10, kRowsShown = 10, kLastFirstSlot = 20;

inline uint32_t slot_record(uint32_t slot) { return kSlots + kSlotSize * slot; }
inline uint32_t slot_label(uint32_t slot) { return slot_record(slot) + kSlotLabel; }

// --- The saved-games routines, by address ---------------------------------------------------------------------
inline constexpr uint32_t kSaveGame = 0x448ad0, kLoadGame = 0x448e60, kFileName = 0x449340, kWriteText = 0x448d10,
                          kReadText = 0x4489f0, kSetMode = 0x448770, kReadSlotNames = 0x4488b0,
                          kHoverUpdate = 0x448780, kScrollDrag = 0x449420, kScreen5Click = 0x4490f0,
                          kLoadAndContinue = 0x448d50, kSlotText = 0x448a30, kFormatLabel = 0x449320,
                          kScreen5Main = 0x447f60, kScreen5MainEntry = 0x447f50;

// --- Records and words of other parts ----------------------------------------------------------------------
inline constexpr uint32_t kVersionNumber = 0x522ed0, kAddOnFlag = 0x509a40, kEmptyString = 0x4fa524;
inline constexpr uint32_t kModePrevious = 0x4fea58;
inline constexpr uint32_t kTextEditActive = 0x5057f0, kTextEditMaxWidth = 0x505800, kTextEditMaxLength = 0x505804,
                          kTextEditFont = 0x505808, kTextEditBuffer = 0x50580c, kTextEditSaved = 0x5058ae,
                          kTextEditSize = 162, kTextEditDigitsOnly = 0x505950;
inline constexpr uint32_t kCurrentStringTable = 0x514328;
inline constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                          kPrimaryButton = 0x511b08, kSecondaryButton = 0x511b09;
inline constexpr uint32_t kDisplayPitch = 0x512a9c, kPixelFormat = 0x512aa0, kDisplayRecordWord = 0x4fed04,
                          kSoundVolume = 0x5129e4;

// --- Neighbours ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kWorldListOp = 0x405fb0, kDataPathFmt = 0x4632b0, kDataFileExists = 0x438980,
                          kFileOpenWrite = 0x4389b0, kFileOpenReadPlain = 0x438b60, kFileExistsPlain = 0x438aa0,
                          kFileDelete = 0x438970, kFileRead = 0x438bd0, kFileWrite = 0x438bf0, kFileSize = 0x438b90,
                          kFileSeekRelative = 0x438bb0;
inline constexpr uint32_t kProgressWrite = 0x43bc30, kProgressRead = 0x43bc80, kTurnStateWrite = 0x47dbe0,
                          kTurnStateRead = 0x47dc20, kEntityStoreWrite = 0x479220, kEntityStoreRead = 0x479260,
                          kMissionFileWrite = 0x419820, kMissionHeaderRead = 0x4195a0, kMissionUnload = 0x417d30,
                          kModeStateWrite = 0x42e910, kModeStateRead = 0x42e950, kScriptStateWrite = 0x4406b0,
                          kScriptStateRead = 0x4406f0, kMisboxStateWrite = 0x45ff90, kMisboxStateRead = 0x45ffd0,
                          kEntityRuleB = 0x4798c0, kMissionViewResetFocus = 0x452940;
inline constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabGet = 0x470fe0, kStrtabSelect = 0x471090,
                          kStrtabRelease = 0x470da0, kStrtabCurrent = 0x4710d0;
inline constexpr uint32_t kSoundSampleLoad = 0x436b60, kSoundSamplePlay = 0x436ef0, kSoundSampleFree = 0x4370d0;
inline constexpr uint32_t kMouseXFn = 0x45ef10, kMouseYFn = 0x45ef20, kMouseMarkPosition = 0x45eed0,
                          kMouseReadPosition = 0x45ef50, kMouseSetFlagA = 0x45efc0, kMouseSetFlagB = 0x45efd0;
inline constexpr uint32_t kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontDrawText = 0x439610, kTextFormat = 0x4392e0;
inline constexpr uint32_t kCursorSelect = 0x45f030, kCursorSetShape = 0x45f270, kCursorShow = 0x45f200,
                          kCursorSetOffset = 0x45f010, kCursorDraw = 0x45f0f0;
inline constexpr uint32_t kCursorTarget = 0x511f34, kCursorPitch = 0x511f38;
inline constexpr uint32_t kLoadResourceFile = 0x4472f0, kBmpLoadPalette = 0x42b5f0, kDisplaySetPalette = 0x461c20,
                          kColourTableBuild = 0x463a60, kDisplayValue = 0x461e90, kTrackedAlloc = 0x44af30,
                          kTrackedSetInfo = 0x44b110, kTrackedFree = 0x44b070, kDisplayBegin = 0x4617b0,
                          kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0, kCopyRectWords = 0x44b1b0,
                          kClipSetLtrb = 0x447b80, kClipSetXywh = 0x447b20, kBlitSetColourTable = 0x447bb0,
                          kSpriteDrawClipped = 0x4475d0, kRectHalveBrightness = 0x463f00, kDrawLine = 0x463d80,
                          kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0, kOptionsMouse = 0x460520,
                          kDisplayFallbackUpdate = 0x461d00, kDisplayReadClientSize = 0x461e20,
                          kMusicPlayIfEnabled = 0x42c130, kClassifyVirtualKey = 0x47eea0,
                          kClassifyControlKey = 0x47efa0;
inline constexpr uint32_t kCloseHandleSlot = 0x5255ec;

// --- Helpers --------------------------------------------------------------------------------------------------
inline uint32_t game_call(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    return call_cdecl_at(ctx, target, return_to, args);
}

// The length of the text at address, counting at most limit bytes.
inline uint32_t text_length(const recomp::CpuContext& ctx, uint32_t address, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && read8(ctx, address + n) != 0) ++n;
    return n;
}

// The room wsprintfA may fill: at most 1024 bytes, the NUL included.
inline constexpr uint32_t kFormatRoom = 1024;

// The slot's label and used word read again from its file, as the screen's start reads them; false when the file
// opened but could not be read or closed.
bool read_slot_label(recomp::CpuContext& ctx, uint32_t slot, uint32_t return_to);

// What the player is told on the screen when a save or a load of a slot did not happen.
inline constexpr char kNotSavedNote[] = "The game could not be saved.";
// The note of a load that did not happen: "The saved game could not be loaded: " and why, as the load found it.
std::string not_loaded_note(recomp::CpuContext& ctx);

// wsprintfA into a buffer of `size` bytes: formatted in full room first, then cut to the buffer with its NUL.
// Answers the length stored.
uint32_t format_into(recomp::CpuContext& ctx, uint32_t return_to, uint32_t destination, uint32_t size, uint32_t format,
                     std::initializer_list<uint32_t> values);

}  // namespace sporewake::saved
