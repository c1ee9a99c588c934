// Shared pieces of the mission result screen (mode 4): its words in the executable's data, its routines reached
// by address, the neighbours it calls, and small helpers of its drawing.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "sporewake/shell/shell_module.h"

namespace sporewake::result {

// --- The screen's words ---------------------------------------------------------------------------------------
inline constexpr uint32_t kSprites = 0x511960, kAnimSprites = 0x511964, kAnimColours = 0x511968,
                          kAnimTick = 0x51196c, kPage = 0x511978, kBestIds = 0x511980, kBestUnits = 0x511988;
// Entity records are packed 91 bytes apart, so record 3 starts 273 bytes after the table base and
// most records are not aligned to four bytes. turn_advance.cpp steps through its table with its
// own constant of the same value, so both must change together.
inline constexpr uint32_t kEntityRecordSize = 91;
// All 32 bits set, the same pattern as a signed -1. It must be compared as an equal value before
// any arithmetic, since adding 1 wraps it to 0.
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// --- The screen's routines ------------------------------------------------------------------------------------
inline constexpr uint32_t kScreen4MainEntry = 0x45d7a0, kScreen4Main = 0x45d7b0, kShowResults = 0x45dc60,
                          kShowQuitPage = 0x45e5a0, kShowNoticePage = 0x45e620, kScreen4Click = 0x45e900,
                          kDrawResults = 0x45de20, kDrawStatRow = 0x45e690, kStatusLabel = 0x45ea60,
                          kDrawBestUnits = 0x45eb90, kPickBestUnits = 0x45eb10, kSavedGamesSetMode = 0x448770;

// --- Records of other parts -----------------------------------------------------------------------------------
inline constexpr uint32_t kProgress = 0x509d18, kGameKind = kProgress + 0x1d0, kSideCountByte = kProgress + 0x118,
                          kCounterByte = kProgress + 0x105, kSideEntries = kProgress + 0x230, kSideEntrySize = 40;
inline constexpr uint32_t kMissionHeader = 0x4fced0, kTextFieldSize = 261;
inline constexpr uint32_t kScriptA = 0x50bf70, kEmptyString = 0x4fa524;
// The stride of 119 is used by mark_record below, which turns a record number into an address.
inline constexpr uint32_t kTextRecords = 0x508bc0, kTextRecordSize = 119, kSelection = 0x509a30;
// These are addresses of words, not the values themselves. The picture word holds a handle, which
// panel_pixels must resolve through the tracked table before there is an address of pixels.
inline constexpr uint32_t kDrawCallbackWord = 0x50b294, kPanelTarget = 0x50aa4c, kPanelPictureHandle = 0x50aa54,
                          kPanelPitch = 0x50aa60;
inline constexpr uint32_t kDisplayPitch = 0x512a9c, kPixelFormat = 0x512aa0, kDisplayRecordWord = 0x4fed04;
// The mouse position and the mark are four words in a row, with each mark word 8 bytes after its
// position word. mark_mouse copies the first pair over the second.
inline constexpr uint32_t kCursorTarget = 0x511f34, kCursorPitch = 0x511f38, kMouseX = 0x511af8, kMouseY = 0x511afc,
                          kMarkX = 0x511b00, kMarkY = 0x511b04;
inline constexpr uint32_t kCdDeviceWord = 0x4fe670, kEntityTablePointer = 0x5229c4;
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedEntrySize = 74;

// --- Neighbours ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabGet = 0x470fe0, kStrtabRelease = 0x470da0,
                          kMsglogInit = 0x45f290, kEntityStoreCollectMap = 0x478e50,
                          kProgressSetupScreen4 = 0x43ba10, kPanelInit = 0x43bf30, kPanelRelease = 0x43c280,
                          kLoadResourceFile = 0x4472f0, kTextRecordsLoad = 0x43a720, kTextRecordsFree = 0x43a7c0,
                          kDataPath = 0x463150, kDataPathFmt = 0x4632b0, kBmpLoadPalette = 0x42b5f0,
                          kColourTableBuild = 0x463a60, kProgressOpB = 0x43b160, kMissionUnload = 0x417d30,
                          kCdStop = 0x42be50, kCdOpen = 0x42bd80, kCdTrackOp = 0x42c040, kCdPlayTrack = 0x42bc10,
                          kCdDeviceState = 0x42bd70, kCursorReset = 0x45f0c0, kSequenceTextRelease = 0x40b470,
                          kTrackedFree = 0x44b070;
inline constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0,
                          kDisplayValue = 0x461e90, kPanelSetTargetFn = 0x43e670, kPanelCopyRect = 0x43ccc0,
                          kPanelRedrawAll = 0x43c650, kPanelRedraw = 0x43c500, kBlitSetColourTable = 0x447bb0,
                          kClipSetXywh = 0x447b20, kClipSetLtrb = 0x447b80, kSpriteDrawClipped = 0x4475d0,
                          kSpriteDrawClippedB = 0x447760, kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0,
                          kOptionsMouse = 0x460520, kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontDrawText = 0x439610, kBitmapFontLayoutText = 0x439c60,
                          kCursorSetOffset = 0x45f010, kCursorDraw = 0x45f0f0, kCursorShow = 0x45f200,
                          kCursorSelect = 0x45f030, kDrawLine = 0x463d80, kPanelSetColour = 0x43c630;
inline constexpr uint32_t kDisplayFallbackUpdate = 0x461d00, kDisplayReadClientSize = 0x461e20,
                          kMusicPlayIfEnabled = 0x42c130, kClassifyVirtualKey = 0x47eea0,
                          kClassifyControlKey = 0x47efa0, kMouseReadPosition = 0x45ef50, kMouseXFn = 0x45ef10,
                          kMouseYFn = 0x45ef20, kMouseSetFlagA = 0x45efc0, kMouseMarkPosition = 0x45eed0,
                          kTextRecordSelectionFn = 0x43ac70, kFocusNext = 0x43abb0, kFocusPrevious = 0x43ac10,
                          kPanelOpE = 0x43e5e0, kPanelScriptTextB = 0x43d5c0;
// The helpers below hand kPanelSetDrawCallback and kTextRecordMark to enter_in_place and then do
// the write themselves. Changing either address here therefore does not change which word gets
// written.
inline constexpr uint32_t kPanelSetDrawCallback = 0x43e5d0, kPanelPictureLoad = 0x43caf0,
                          kGameScriptFileRun = 0x43c450, kTextRecordMark = 0x43ab30, kTextRecordSelect = 0x43aaf0,
                          kPanelOpB = 0x43c720, kPanelOpC = 0x43c760, kProgressOpK = 0x43b930,
                          kProgressOpC = 0x43b2e0, kEntityStoreCopyGroup = 0x478910,
                          kProgressEntriesUpdate = 0x43bbd0;
// turn_frame.cpp calls the title routine at this same address with a 1024-byte scratch buffer
// whose first byte it has zeroed, then cuts the text to 256 bytes. It passes that copy to the
// routine at kMissionTextHelperA's address and draws from the address returned, not from the copy.
inline constexpr uint32_t kPanelFont = 0x43e650, kProgressCountA = 0x43b700, kProgressOpG = 0x43b6e0,
                          kProgressEntriesScan = 0x43bd60, kProgressOpD = 0x43b600, kProgressCheckC = 0x43b1f0,
                          kProgressSlot = 0x43aff0, kProgressSideCount = 0x43b0f0, kMissionTitleText = 0x419ba0,
                          kMissionTextHelperA = 0x419ce0, kEntityTableBase = 0x477ad0,
                          kEntityFindMaxField83 = 0x47b1e0, kEntityById = 0x477ae0;

// --- Helpers --------------------------------------------------------------------------------------------------
inline uint32_t game_call(recomp::CpuContext& ctx, uint32_t target, uint32_t return_to,
                          std::initializer_list<uint32_t> args = {}) {
    // Both target and return_to are plain 32-bit guest addresses, so swapping them still compiles.
    // Leaving out args makes a call with no arguments.
    return call_cdecl_at(ctx, target, return_to, args);
}

// Turns a handle into the block address stored in its table entry. The handle is not range
// checked, so the caller must hold a valid one; kNone would wrap to an address in front of the
// table.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle) {
    // The block address is the word at offset 4 of the entry. Handle 3 reads 0x50de50 + 74 * 3 + 4
    // = 0x50df32.
    return read32(ctx, kTrackedTable + kTrackedEntrySize * handle + 4);
}

// The panel picture: its pixels and pitch.
inline uint32_t panel_pixels(const recomp::CpuContext& ctx) {
    // The handle and then its entry are read afresh on each call, so a newly stored handle is
    // followed at once, while an address kept from an earlier call may no longer match.
    return tracked_block(ctx, read32(ctx, kPanelPictureHandle));
}
// The pitch comes from its own word and not from the tracked entry, so it has to be read for the
// same picture as panel_pixels.
inline uint32_t panel_pitch(const recomp::CpuContext& ctx) { return read32(ctx, kPanelPitch); }

// text_record_mark performed in place: record i takes part in the page's choices.
inline void mark_record(recomp::CpuContext& ctx, uint32_t i) {
    enter_in_place(ctx, kTextRecordMark);
    // The mark is a full 32-bit 1 at the start of the record: i = 2 writes at 0x508bc0 + 238 =
    // 0x508cae. Marking twice changes nothing more, i is not range checked, and this helper has no
    // way to clear a mark.
    write32(ctx, kTextRecords + kTextRecordSize * i, 1);
}
// panel_set_draw_callback performed in place.
inline void set_draw_callback(recomp::CpuContext& ctx, uint32_t callback) {
    enter_in_place(ctx, kPanelSetDrawCallback);
    // There is one slot, so the new callback replaces the former one without returning it. A
    // caller that wants to restore the old value must read the word first.
    write32(ctx, kDrawCallbackWord, callback);
}
// mouse_mark_position performed in place.
inline void mark_mouse(recomp::CpuContext& ctx) {
    enter_in_place(ctx, kMouseMarkPosition);
    // The position words are copied as they stand, without a new reading of the mouse, so the mark
    // is only as recent as their last update.
    write32(ctx, kMarkX, read32(ctx, kMouseX));
    write32(ctx, kMarkY, read32(ctx, kMouseY));
}

}  // namespace sporewake::result
