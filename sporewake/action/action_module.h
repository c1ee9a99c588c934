// Shared pieces of action control: the frame state's globals, the floating-text list, the neighbours that the
// per-frame step, the presentation toolkit and the action presenter call, and the report of a failed check.
#pragma once

#include <climits>
#include <cstdint>
#include <initializer_list>

#include "cpu/guest_calls.h"

namespace sporewake::action {

// --- Frame state ------------------------------------------------------------------------------------------------
inline constexpr uint32_t kViewMode = 0x4fae80, kPictureHandle = 0x4fae88, kSceneRect = 0x4fae8c,
                          kRenderRect = 0x4fae9c, kFastForwardCount = 0x4faeac, kDrawMode = 0x4faeb0,
                          kOriginX = 0x4faeb4, kOriginY = 0x4faeb8;
// The event sample.
inline constexpr uint32_t kSampleCopy = 0x4faebc, kSampleSlots = 0x4faec0, kSampleFrames = 0x4faecc,
                          kSampleCounter = 0x4faed0;
inline constexpr uint32_t kMessageSkip = 0x4fcbd8, kInputSeen = 0x4fcbdc, kFastForwardLock = 0x4fcbe0;
inline constexpr uint32_t kCaptionText = 0x4fc020, kMessageLine = 0x4fcb54, kMessageColourA = 0x4fcbd4,
                          kMessageColourB = 0x4fcbd6, kLineSize = 128;
// The two rotating counters of the text sound, and the further words that the creation clears.
inline constexpr uint32_t kTextSoundTurnA = 0x4fc018, kTextSoundTurnB = 0x4fc01c;
inline constexpr uint32_t kClearedWords[3] = {0x4fcec0, 0x4fcec8, 0x4fcecc};
inline constexpr uint32_t kFrameStateSetFirst = 0x40b660;

// view_mode := v, the way its callers write it in place.
inline void set_view_mode(recomp::CpuContext& ctx, uint32_t v) {
    enter_in_place(ctx, kFrameStateSetFirst);
    write32(ctx, kViewMode, v);
}

// The C runtime's conversion of a double to a 32-bit integer (_ftol), done here rather than through its import:
// toward zero, the integer indefinite 0x80000000 out of range.
inline int32_t ftol(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// --- Floating texts -----------------------------------------------------------------------------------------------
namespace floating {
inline constexpr uint32_t kCount = 0x4faed8, kTexts = 0x4faedc, kTextSize = 30, kColourA = 0x4fbddc,
                          kColourB = 0x4fbe18, kCellX = 0x4fbe54, kCellY = 0x4fbe72, kScreenX = 0x4fbe90,
                          kScreenY = 0x4fbf08, kKind = 0x4fbff8, kFade = 0x4fc0a0;
inline constexpr uint32_t kDrawn = 15;  // the per-frame step draws no more entries than this
inline constexpr uint32_t kSlots = 30;  // the scan counts 29 and writes slot 29 again
inline constexpr uint32_t text(uint32_t i) { return kTexts + kTextSize * i; }
}  // namespace floating

// --- Reports ------------------------------------------------------------------------------------------------------
inline constexpr uint32_t kDebugReport = 0x453e00, kSourceText = 0x4c0d38, kSequenceSourceText = 0x4c0ce4;
// The report of a failed check: expression text, line, source-file text (the hook reads none of them).
inline void report_check(recomp::CpuContext& ctx, uint32_t return_to, uint32_t expression, uint32_t line,
                         uint32_t source = kSourceText) {
    call_cdecl_at(ctx, kDebugReport, return_to, {expression, line, source});
}

// --- Import slots -------------------------------------------------------------------------------------------------
inline constexpr uint32_t kPeekMessageASlot = 0x525858, kWsprintfASlot = 0x52584c;
// sporewake::format_text_cut under the name action control's callers use.
uint32_t format_into(recomp::CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t size, uint32_t format,
                     std::initializer_list<uint32_t> values = {});

// --- Neighbours ---------------------------------------------------------------------------------------------------
// Game shell and platform.
inline constexpr uint32_t kDataPathFmt = 0x4632b0, kIntDistance = 0x44ae10, kRandomInt = 0x4638e0,
                          kTrackedAlloc = 0x44af30, kTrackedFree = 0x44b070, kTrackedSetDims = 0x44b110,
                          kLimitFrameRate = 0x47f2e0, kMusicPlayIfEnabled = 0x42c130,
                          kNetLocalPlayerValue = 0x436980, kSoundSampleFree = 0x4370d0;
inline constexpr uint32_t kFrameLimiterLastTickFn = 0x47f3b0, kFrameLimiterLastTick = 0x522eec;
// TrackedAllocTable entry h: used word, block, size, then the three descriptive words.
inline constexpr uint32_t tracked_entry(uint32_t handle) { return 0x50de50 + 74 * handle; }
inline constexpr uint32_t kTrackedBlock = 4, kTrackedSize = 8, kTrackedPitch = 20;
// Drawing and input.
inline constexpr uint32_t kClipSetXywh = 0x447b20, kCursorSelect = 0x45f030, kDisplayBegin = 0x4617b0,
                          kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0, kDisplayValueByIndex = 0x461e90,
                          kOptionsDrawA = 0x460d30, kOptionsDrawB = 0x460ed0, kOptionsValueFc = 0x4604f0,
                          kScaleRect2x = 0x463ea0;
inline constexpr uint32_t kDisplayModeFn = 0x461e80, kDisplayMode = 0x512a78, kDisplayPitchFn = 0x461e60,
                          kDisplayPitch = 0x512a9c, kMouseSetFlagAFn = 0x45efc0, kMouseSetFlagBFn = 0x45efd0,
                          kMouseGetFlagBFn = 0x45f000, kMouseLeft = 0x511b08, kMouseRight = 0x511b09,
                          kOptionsValueE4Fn = 0x460440, kOptionsValueE4 = 0x5129e4;
inline constexpr uint32_t k3dfxPath = 3;
// Text and fonts, text pages.
inline constexpr uint32_t kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0, kStrtabCurrentFn = 0x4710d0,
                          kStrtabCurrent = 0x514328, kTextInputActiveFn = 0x481a20, kTextInputActive = 0x523ff8;
inline constexpr uint32_t kBitmapFontGet = 0x439e20, kBitmapFontSetTarget = 0x439be0,
                          kBitmapFontDrawText = 0x439610, kTextPageShow = 0x43ecf0;
// World tables, entities, map, rules.
inline constexpr uint32_t kTableDGet = 0x404c40, kTableASetActive = 0x405320, kTableABuildObject = 0x4055e0,
                          kTableFValue = 0x405460, kTableFValueB = 0x4054d0, kTableFValueC = 0x405d40;
inline constexpr uint32_t kEntityById = 0x477ae0, kEntityGetByte86 = 0x477990, kEntitySetByte86Fn = 0x477970,
                          kEntityRuleB = 0x4798c0, kEntityRuleC = 0x479cf0;
inline constexpr uint32_t kMapCellAt = 0x42f730, kMapCellsFn = 0x42f650, kMapCells = 0x4feb6c,
                          kMapAuxFn = 0x42f660, kMapCellCount = 0x4feb70, kMapCellUpdateA = 0x42f840,
                          kMapCellUpdateB = 0x42fa70, kMapCellUpdateC = 0x42fb90;
inline constexpr uint32_t kGeometryBetweenPoints = 0x46d400, kLogicEntityTurn = 0x46f210,
                          kRulesRecheckedFlag = 0x4fea4c;
// Engine binding: the camera.
inline constexpr uint32_t kCameraGet = 0x403780, kCameraSet = 0x403560, kEngineTransformPoint = 0x403960;
// Sound samples (checked wrappers).
inline constexpr uint32_t kSampleLoadChecked = 0x4176c0, kSamplePlayChecked = 0x417710,
                          kSampleFreeChecked = 0x417750, kNoSample = 0xFFFFFFFFu;
// Mission data, mission screen, mission view.
inline constexpr uint32_t kPlayerSideFn = 0x43b2c0, kPlayerSide = 0x509e32, kGameKindFn = 0x43b740,
                          kGameKind = 0x509ee8, kSceneFrameStep = 0x417e10, kScreen3StatusPanel = 0x41d6b0;
inline constexpr uint32_t kMisauxValue6ccFn = 0x451230, kMisauxValue6cc = 0x5106cc,
                          kMissionViewModeFn = 0x4536d0, kMissionViewMode = 0x5106d8,
                          kMisauxEntityValue = 0x453730, kMissionViewFocusUnit = 0x4529d0,
                          kMissionViewLookAtCell = 0x453050;
// Effects: the impact word and the running-effect count.
inline constexpr uint32_t kEffectLastFn = 0x42b480, kImpactWord = 0x4fe63c, kEffectsCurrentIndexFn = 0x42b4a0,
                          kRunningEffects = 0x4fe640;
// This subsystem's own functions, reached through the table.
inline constexpr uint32_t kRunFrame = 0x40b6f0, kCameraMoveTo = 0x40eee0;

// Reads of the small neighbours that callers perform in place.
inline uint32_t read_inlined(recomp::CpuContext& ctx, uint32_t fn, uint32_t word) {
    enter_in_place(ctx, fn);
    return read32(ctx, word);
}
inline uint32_t read_inlined8(recomp::CpuContext& ctx, uint32_t fn, uint32_t byte) {
    enter_in_place(ctx, fn);
    return read8(ctx, byte);
}
inline uint32_t settings_volume(recomp::CpuContext& ctx) {
    return read_inlined(ctx, kOptionsValueE4Fn, kOptionsValueE4);
}

// --- Records ------------------------------------------------------------------------------------------------------
namespace cell {
inline constexpr uint32_t kSize = 23, kMark = 0, kHeight = 1, kObject = 5, kEntity = 7, kX = 9, kY = 10,
                          kValue = 12, kMarker = 16;
}
namespace entity {
inline constexpr uint32_t kName = 0, kReserve = 25, kState = 65, kX = 66, kY = 67, kSide = 69, kDef67 = 63,
                          kTableA = 75, kType = 76;
}
namespace entity_type {
inline constexpr uint32_t kTable = 0x51c020, kSize = 126, kClass = 7, kKind121 = 121, kSizeByte = 123,
                          kHeight = 124;
inline constexpr uint32_t of(uint32_t type) { return kTable + kSize * type; }
}
namespace def67 {
inline constexpr uint32_t kTable = 0x51b2c0, kSize = 67, kSoundName = 37;
inline constexpr uint32_t of(uint32_t kind) { return kTable + kSize * kind; }
}
namespace table_d {
inline constexpr uint32_t kX = 16, kY = 20, kZ = 24;
}
inline constexpr uint32_t kNoId = 0xFFFF;

// A cell's 16-bit id (placed object or entity), as a 32-bit argument.
inline uint32_t cell_id(recomp::CpuContext& ctx, uint32_t cell_address, uint32_t field) {
    return read16(ctx, cell_address + field);
}
// The type record of an entity.
inline uint32_t type_of(recomp::CpuContext& ctx, uint32_t entity_address) {
    return entity_type::of(read8(ctx, entity_address + entity::kType));
}

}  // namespace sporewake::action
