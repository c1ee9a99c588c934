// The mission screen's globals (0x4fe270..0x4fe3f3) and the addresses its set-up, teardown and frame reach.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::mission_screen {

// --- MissionScreenState -------------------------------------------------------------------------------------
inline constexpr uint32_t kCommandMode = 0x4fe270, kCommandState = 0x4fe274, kCommandByte = 0x4fe2bc,
                          kHudOff = 0x4fe2c0, kViewRect = 0x4fe330, kSamples = 0x4fe340, kColourTable = 0x4fe354,
                          kPicture = 0x4fe358, kPanelStrip = 0x4fe35c, kRedraw = 0x4fe360, kDragged = 0x4fe364,
                          kPickX = 0x4fe368, kPickY = 0x4fe36c, kPickMark = 0x4fe370, kPickedObject = 0x4fe378,
                          kPickedCell = 0x4fe37c, kSideUnits = 0x4fe380, kShownTurn = 0x4fe388,
                          kUnitsWithPoints = 0x4fe384, kPickWord = 0x4fe374,
                          kTransitionWord = 0x4fe394, kCursorOff = 0x4fe3a8, kRateTime = 0x4fe3b0,
                          kRateFrames = 0x4fe3b8, kFrameRate = 0x4fe3c0, kRateShown = 0x4fe3c8, kTimerOn = 0x4fe3d8,
                          kTimerStart = 0x4fe3dc, kTimerNow = 0x4fe3e0, kTimerBudget = 0x4fe3e4, kTimeUp = 0x4fe3e8,
                          kTimerUnits = 0x4fe3ec, kTimerSeconds = 0x4fe3f0;

// MissionGoals (mission_goals.cpp): each side's two goals, saved with a game as one block.
inline constexpr uint32_t kGoals = 0x512590, kGoalsSize = 28;

// The view rectangle of the 3D scene inside the 640 x 480 screen.
inline constexpr int32_t kViewX = 60, kViewY = 34, kViewW = 520, kViewH = 340;

// --- Records of other subsystems ----------------------------------------------------------------------------
inline constexpr uint32_t kProgress = 0x509d18, kTurnCounter = kProgress + 0x105, kActingSide = kProgress + 0x11a,
                          kGameKind = kProgress + 0x1d0, kProgressWordA = kProgress + 0x1f0,
                          kProgressWordB = kProgress + 0x1f4;
// screen3_init reads this byte only when the acting side has no used entities and the turn counter
// is 0; a value of 1 moves the counter to 1, so the later turn-zero branches are not taken.
inline constexpr uint32_t kMissionHeader = 0x4fced0, kHeaderFirstTurnByte = kMissionHeader + 0x222;
// 74 is not a multiple of four, so the words of odd-numbered records are not four-byte aligned:
// record 1 starts at 0x50de9a.
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74;
// Handle 2 gives 0x50de50 + 148 = 0x50dee4. There is no range check: 0xffffffff, the mark for
// nothing held, wraps to 74 bytes before the table, so test a handle before looking up its record.
inline constexpr uint32_t tracked_record(uint32_t handle) { return kTrackedTable + kTrackedRecordSize * handle; }

// progress_u8_261 / progress_u8_282 / progress_u8_464 / progress_496_or_500, performed in place.
inline uint32_t turn_counter(recomp::CpuContext& ctx) {
    // The byte is read anew on each call, so once screen3_init raises the counter from 0 to 1, its
    // remaining tests see 1.
    enter_in_place(ctx, 0x43b280); return read8(ctx, kTurnCounter);
}
inline uint32_t acting_side(recomp::CpuContext& ctx) { enter_in_place(ctx, 0x43b2c0); return read8(ctx, kActingSide); }
inline uint32_t game_kind(recomp::CpuContext& ctx) { enter_in_place(ctx, 0x43b740); return read8(ctx, kGameKind); }
// Yields the second word only while the first is zero: 0 and 5 give 5, but 3 and 5 give 0.
// arm_turn_timer takes nonzero as one flat budget per turn: with 30 seconds and 4 units that is
// 30000 ms, otherwise 120000 ms.
inline uint32_t progress_496_or_500(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x43b240);
    return read32(ctx, kProgressWordA) == 0 ? read32(ctx, kProgressWordB) : 0;
}

// --- Neighbours, called through the table -------------------------------------------------------------------
inline constexpr uint32_t kStrtabLoad = 0x470b50, kStrtabRelease = 0x470da0, kStrtabGet = 0x470fe0,
                          kStrtabSelect = 0x471090, kStrtabCurrentWord = 0x514328;
// A zero result from the save is reported but does not stop the set-up.
inline constexpr uint32_t kSaveGame = 0x448ad0, kScreen5Helper = 0x448a50;
// The load takes the address of the word that receives the handle, while the free takes the handle
// itself.
inline constexpr uint32_t kSoundSampleLoad = 0x436b60, kSoundSampleFree = 0x4370d0, kDataPathFmt = 0x4632b0;
inline constexpr uint32_t kMsglogClear = 0x45f3b0, kEntityStoreUsedCount = 0x478960,
                          kEntityCountOfSide = 0x477bf0;
// Indexes 4, 3 and 2 give width, height and bytes per pixel; at 640 x 480 with 2 bytes, the
// picture takes 614400 bytes and its pitch is 1280.
inline constexpr uint32_t kDisplayValueByIndex = 0x461e90, kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880,
                          kDisplayPresent = 0x4618d0, kDisplayPitchWord = 0x512a9c, kDisplayFormatWord = 0x512aa0;
// The shape must be set after the allocation and before block_rows or block_pitch is used, since
// the strip copy finds its source from them: with 480 rows it starts at row 380.
inline constexpr uint32_t kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kTrackedSetShape = 0x44b110,
                          kCopyRectWords = 0x44b1b0;
inline constexpr uint32_t kBmpLoadPalette = 0x42b5f0, kBmpLoadPixels = 0x42b800, kColourTableBuild = 0x463a60,
                          kConvertRow8to16 = 0x463b30, kBlitColourTable = 0x50c230;
// A result of 0 leaves the turn timer off; otherwise it is the number of seconds that goes into
// the budget.
inline constexpr uint32_t kProgressCheckA = 0x43afc0, kProgressCheckC = 0x43b1f0;
inline constexpr uint32_t kLimitFrameRate = 0x47f2e0, kSprintfSlot = 0x5256c0;
inline constexpr uint32_t kStoreTwelveWords = 0x4632e0, kLogicRuleB = 0x4706a0, kCameraSet = 0x403560;
inline constexpr uint32_t kTextPageSetsRelease = 0x43f250, kTextPageShow = 0x43ecf0, kTextPagesReadD = 0x43eab0,
                          kTextPageSelect = 0x43f130;
inline constexpr uint32_t kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontDrawText = 0x439610;
inline constexpr uint32_t kCursorReset = 0x45f0c0, kCursorDraw = 0x45f0f0, kCursorSetTargetFn = 0x45f010,
                          kCursorTargetPixels = 0x511f34, kCursorTargetPitch = 0x511f38;
inline constexpr uint32_t kOptionsValueF8 = 0x4604d0, kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0,
                          kSettingsSampleWord = 0x5129e4;
inline constexpr uint32_t kSceneFrameStep = 0x417e10, kHudDraw = 0x417e70;
inline constexpr uint32_t kEngineGuardedCallA = 0x403b30, kEngineGuardedCallB = 0x403bb0,
                          kEngineBufferWord = 0x4f9f74;
inline constexpr uint32_t kTextinputDrawLines = 0x480d70, kTextinputFormatStatus = 0x481ab0,
                          kTextinputDrawPanel = 0x4810c0, kTextinputFlagA = 0x523ff0, kTextinputFlagB = 0x523ff4;
inline constexpr uint32_t kClipLeft = 0x50c220, kClipTop = 0x50c224, kClipRight = 0x50c228, kClipBottom = 0x50c22c;
inline constexpr uint32_t kTurnMarkFlag = 0x509fe8, kTurnMarkNumber = 0x509fec, kTurnMarkText = 0x509ff0;
// The two rectangles are adjacent groups of four words. Setting either one also writes the shared
// position words, so the later call decides them; screen3_init gives both the view's corner, 60
// and 34.
inline constexpr uint32_t kSequenceFlag = 0x4fae5c, kFrameRectA = 0x4fae8c, kFrameRectB = 0x4fae9c,
                          kFramePosX = 0x4faeb4, kFramePosY = 0x4faeb8;
// The seed is a double, low word first, followed by two zero words: a tick count of 1 is stored as
// 0, 0x3ff00000, 0, 0.
inline constexpr uint32_t kRandomSeedWords = 0x514078, kSkipNextMouseMove = 0x523044;
inline constexpr uint32_t kUnitPanelLockWord = 0x5162d4, kViewModeWord = 0x5106d8, kViewQuadrantWord = 0x510700;

// Mission view, head-up display and unit panel.
inline constexpr uint32_t kMissionViewReset = 0x453320, kMissionViewSetTactical = 0x450f60,
                          kMissionViewSetUnitFocus = 0x4510a0, kMissionViewReapply = 0x4533d0,
                          kMissionViewStartCamera = 0x452420, kMissionViewPresetFocus = 0x452940,
                          kMisauxGetD4 = 0x4538e0;
// This init and kMisuiInit both receive the picture's pixel address, so their releases come before
// kPicture is freed.
inline constexpr uint32_t kMisauxInit = 0x450a80, kMisauxRelease = 0x450ca0, kMisauxDraw = 0x451d50,
                          kHudDrawInfoText = 0x451770, kHudRadarDraw = 0x451e50;
// A nonzero result from the unit selection leads to the view being reapplied; zero falls back to
// the tactical view.
inline constexpr uint32_t kMisuiInit = 0x4710e0, kMisuiRelease = 0x471240, kMisuiSelectNextUnit = 0x471e00,
                          kMisuiSetLockFree = 0x473a00, kMisuiDrawInfoText = 0x471fc0;
inline constexpr uint32_t kScreen3Main = 0x41a980, kScreen3StatusPanel = 0x41d6b0, kMissionGoalsDraw = 0x45fa00;

// --- Game data: texts, formats, constants -------------------------------------------------------------------
inline constexpr uint32_t kStringTableFile = 0x4c1b24;
// The order matters: entry i fills handle word i of kSamples, and the third sample goes to
// kMisuiInit while the fourth goes to kMisauxInit.
inline constexpr uint32_t kSampleNameFormats[4] = {0x4c1ac0, 0x4c1ab4, 0x4c1aa8, 0x4c1a9c};
inline constexpr uint32_t kPaletteFile = 0x4c1a6c, kPixelsFile = 0x4c1a10;
inline constexpr uint32_t kPictureTag = 0x4c1a7c, kPixelsTag = 0x4c1a20, kStripTag = 0x4c19e0;
inline constexpr uint32_t kRateFormat = 0x4c1c08, kTurnFormat = 0x4c11cc, kTurnMarkFormat = 0x4c1c00,
                          kTimerFormatShort = 0x4c1bf0, kTimerFormatLong = 0x4c1be0, kEntryFormat = 0x4c1bd0;
inline constexpr uint32_t kRateScale = 0x4b1200, kRateSameTick = 0x4b1208, kRateNumerator = 0x4b1210;

// Formats that wsprintfA fills write at most 1024 characters and the NUL: the frame's text buffers are that big,
// so no turn-mark text of the script can run past them.
inline constexpr uint32_t kTextBufferSize = 1028;

}  // namespace sporewake::mission_screen
