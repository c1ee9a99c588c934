// The unit panel's globals (0x5162d0..0x516763), the unit orders' message, and the neighbours that the panel, the
// orders and the cell clicks reach.
#pragma once

#include <cstdint>

#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

// --- UnitPanelState -----------------------------------------------------------------------------------------
inline constexpr uint32_t kAdvancePending = 0x5162d0, kLockFree = 0x5162d4, kLockX = 0x5162d8, kLockY = 0x5162dc,
                          kClickX = 0x5162e0, kClickY = 0x5162e4, kNextX = 0x5162e8, kNextY = 0x5162ec,
                          kNextId = 0x5162f0, kMenuNear = 0x5162f4, kSampleHover = 0x516304,
                          kSamplePress = 0x516308, kSampleMenu = 0x51630c, kMenuMode = 0x516310,
                          kMenuOption = 0x516314, kPanelEnabled = 0x516318, kPanelTarget = 0x51631c,
                          kPanelPitch = 0x516320, kStripHandle = 0x516324, kPanelFont = 0x516328,
                          kPanelSprites = 0x51632c, kPanelPalette = 0x516330, kPanelColours = 0x516734,
                          kHitCol = 0x516738, kHitRow = 0x51673c, kHitFrame = 0x516740, kPanelLitCol = 0x516744,
                          kPanelLitRow = 0x516748, kPanelLitFrame = 0x51674c, kInfoCode = 0x516750, kPanelViewX = 0x516754,
                          kPanelViewY = 0x516758, kPanelViewW = 0x51675c, kPanelViewH = 0x516760;
// The 16-bit empty mark, used for id words such as kSelectedUnit and kNextId. It is not
// interchangeable with kNone: an id read back and widened gives 0x0000ffff, which never equals
// 0xffffffff.
inline constexpr uint16_t kNoEntity = 0xffff;
// Also the frame that misui_button_state returns for an unavailable button, so misui_button_at
// tests against it before giving out a code.
inline constexpr uint32_t kNone = 0xffffffffu;  // -1 in a cell or frame word
inline constexpr uint32_t kNoOption = 8;

// The button grid: three columns of 30 pixels from x 404, two rows of 48 from y 382.
inline constexpr int32_t kGridX = 404, kGridY = 382, kGridColumnWidth = 30, kGridRowHeight = 48;
// Makes misui_button_at test x and y instead of a letter. It lies below 'D', so it cannot clash
// with the button keys; typed through misui_key it arrives with x and y of -1, misses the grid and
// gives code 0.
inline constexpr uint8_t kPointerKey = '*';

// --- Records ------------------------------------------------------------------------------------------------
namespace entity {  // EntityRecord bytes
// Byte offsets, read with read8. In rule_holds a kReserve of 0 or 255 makes its button
// unavailable, and so does a kPoints of 0.
inline constexpr uint32_t kPoints = 21, kStrength = 22, kByte25 = 25, kActionState = 57, kDef67 = 63, kState = 65,
                          kX = 66, kY = 67, kSide = 69, kDirection = 70, kType = 76, kReserve = 88;
}
inline constexpr uint32_t kEntityRecordSize = 91;
inline constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67, kDef67AttackCost = 0x3c, kDef67Switch = 0x3d;
// Offset within a type's record, found by the unit's kType. A value of 3 there rules out the
// buttons with frames 10 and 12.
inline constexpr uint32_t kEntityTypeByte79 = 0x79;
inline constexpr uint32_t kNetTargetAll = 0x223ee, kMessageSize = 538, kMessageClassOrder = 4;
inline constexpr uint32_t kPanelRedraw = 0x4fe360;  // the mission screen's scene-dirty flag
// misui_draw_info_text saves this word before selecting table 3 and selects the saved table again
// afterwards, unless it held kNone.
inline constexpr uint32_t kStringTableWord = 0x514328;

// --- Neighbours, called through the table -------------------------------------------------------------------
inline constexpr uint32_t kLoadResourceFile = 0x4472f0, kDataPathFmt = 0x4632b0, kBmpLoadPalette = 0x42b5f0,
                          kColourTableBuild = 0x463a60, kTrackedFree = 0x44b070, kClipSetXywh = 0x447b20,
                          kSpriteDrawClipped = 0x4475d0;
inline constexpr uint32_t kRecordsTransformA = 0x406ca0, kFillRecord64Table = 0x406aa0;
inline constexpr uint32_t kBitmapFontSetTarget = 0x439be0, kBitmapFontDrawText = 0x439610, kStrtabSelect = 0x471090,
                          kStrtabGet = 0x470fe0, kTextDrawBox = 0x4758f0, kTextDrawBlock = 0x4756d0;
// The results are not tested alike: kEntityCellEnterCheck says no with kNone, the others with 0.
// When kMapStepInDirection gives 0, cell_ahead_qualifies stops there, and the checks on the
// stepped-to cell are not made.
inline constexpr uint32_t kEntityCanActDef67 = 0x4753e0, kEntityCellAheadCheck = 0x47b4c0,
                          kEntityDef67LimitCheck = 0x475430, kEntityCellEnterCheck = 0x47a530,
                          kMapStepInDirection = 0x4308c0, kEntityRuleG = 0x47b250, kEntityCellUsable = 0x47b410,
                          kMapCellKind16Is2 = 0x47b480;
inline constexpr uint32_t kMapMarksReset = 0x42ee90, kMapAreaScan = 0x42ff30, kMapAreaScanB = 0x4305e0,
                          kMapAreaScanC = 0x430a40, kCellTextShow = 0x432ab0;
inline constexpr uint32_t kNetLocalPlayerValue = 0x436980, kNetSend = 0x435b30;
inline constexpr uint32_t kEntityRuleF = 0x477830, kProgressCheckC = 0x43b1f0, kEntityTurnToDirection = 0x4792a0,
                          kEntityRemoveAtCell = 0x4779c0, kEntityRuleH = 0x478500, kEntityRefundPoints = 0x4785b0,
                          kRulesRestoreStrength = 0x470890, kEntitySetState7 = 0x478570,
                          kRulesSpawnEvents = 0x46dc60, kLogicStateMachineA = 0x46b450,
                          kLogicStateMachineB = 0x46cca0, kLogicStateMachineC = 0x46e220,
                          kRulesScriptAction = 0x46ef50;
inline constexpr uint32_t kMouseReadPosition = 0x45ef50, kEntityRuleDistance = 0x47a8e0,
                          kEntityVoicePlay = 0x47b660, kViewStateRestore = 0x403510,
                          kEntityCountOfSide = 0x477bf0, kFirstOfSideWithPoints = 0x477ce0,
                          kNearestOfSideWithPoints = 0x477ec0, kNextOfSideWithPoints = 0x477d40,
                          kEntityMaxPoints = 0x475160, kOptionsValueF8 = 0x4604d0, kSpawnEffectD = 0x422d40;

// Functions of the panel and the orders, by address.
inline constexpr uint32_t kMisuiClearSelection = 0x4712a0, kMisuiButtonPress = 0x471310,
                          kMisuiPanelMouse = 0x471d10, kMisuiSelectNextUnit = 0x471e00,
                          kMisuiButtonCode = 0x472120, kMisuiMenuSetup = 0x4721a0, kMisuiFindNextUnit = 0x4721f0,
                          kMisuiPanelDraw = 0x472330, kMisuiPanelHoverDraw = 0x4723e0,
                          kMisuiButtonState = 0x472570, kMisuiPanelDrawEmpty = 0x472c50,
                          kMisuiDropSelection = 0x472cc0, kMisuiButtonAt = 0x473680, kMisuiButtonCell = 0x473810,
                          kMisuiNetLocalTurn = 0x4738f0, kMisuiMarkSelectedUnit = 0x473920,
                          kMisuiDrawUnitText = 0x473960;
// A zero result from kUnitOrderButton makes misui_button_press skip the lock cell and the press
// sound, but the panel is still redrawn.
inline constexpr uint32_t kUnitOrderDeploy = 0x472780, kUnitOrderDeployApply = 0x472890,
                          kUnitOrderCollect = 0x472920, kUnitOrderSelect = 0x472990, kUnitOrderRelease = 0x472b10,
                          kUnitOrderMove = 0x472d40, kUnitOrderScriptAction = 0x472f10,
                          kUnitOrderAttack = 0x473080, kUnitOrderButton = 0x473250, kUnitOrderTurn = 0x4735d0;

// --- Small pieces that the game's compiler inlined ----------------------------------------------------------
// The lock value: the progress record's dword +0x1f4 while its dword +0x1f0 is 0 (progress_496_or_500).
inline uint32_t lock_value(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x43b240);
    // With words A = 0 and B = 5 this gives 5; with A = 1 it gives 0, the same as no lock.
    // misui_button_press reads it afresh at its end, where nonzero sets kAdvancePending instead of
    // selecting the next unit.
    return read32(ctx, kProgressWordA) == 0 ? read32(ctx, kProgressWordB) : 0;
}
// While this is 0, misui_key and misui_panel_mouse return 1 without looking for a button;
// misui_key has already cleared kAdvancePending by then.
inline uint32_t turn_counter(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x43b280);  // progress_u8_261
    return read8(ctx, kTurnCounter);
}
inline uint32_t acting_side(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x43b2c0);  // progress_u8_282
    return read8(ctx, kActingSide);
}
inline uint32_t game_kind(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x43b740);  // progress_u8_464
    return read8(ctx, kGameKind);
}
inline uint16_t selected_id(const recomp::CpuContext& ctx) { return read16(ctx, kSelectedUnit); }
// Looks at the id alone. The selected cell is held in separate words, so code that drops the
// selection must reset kSelectedX and kSelectedY as well.
inline bool has_selection(const recomp::CpuContext& ctx) { return selected_id(ctx) != kNoEntity; }
// The handle word holds an index into a table of 74-byte entries, with the block's address at +4.
// Handle 2 reads the dword at 0x50de50 + 148 + 4 = 0x50dee8. misui_release passes the index itself
// to kTrackedFree, not this address.
inline uint32_t tracked_block(const recomp::CpuContext& ctx, uint32_t handle_word) {
    return read32(ctx, 0x50de50 + 74 * read32(ctx, handle_word) + 4);
}
// blit_set_colour_table performed in place: the panel buttons' colour table.
inline void use_panel_colours(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x447bb0);
    write32(ctx, kBlitColourTable, tracked_block(ctx, kPanelColours));
}
// The unit text area restored from the panel strip (text_draw_box at (60, 415)).
inline void restore_unit_text_area(recomp::CpuContext& ctx, uint32_t here) {
    call_cdecl_at(ctx, kTextDrawBox, here,
                  {read32(ctx, kPanelTarget), read32(ctx, kPanelPitch), read32(ctx, kStripHandle), 60, 415, 0});
}
// Unsigned, so subtracting the view origin wraps: pointer 10 less origin 16 gives 0xfffffffa, the
// bits of -6. misui_button_at reads its arguments back as signed.
inline uint32_t mouse_x(const recomp::CpuContext& ctx) { return read32(ctx, kMouseX); }
inline uint32_t mouse_y(const recomp::CpuContext& ctx) { return read32(ctx, kMouseY); }
// The sample pan of the panel's sounds: (320 - pointer x) x the settings factor x 10.
inline uint32_t sound_pan(const recomp::CpuContext& ctx) {
    // Read as signed because the result goes negative right of the centre: x 320 gives 0, and x
    // 420 with a factor of 2 gives -2000, passed as 0xfffff830.
    return u32((320 - read_i32(ctx, kMouseX)) * read_i32(ctx, kSettingsPanMultiplier) * 10);
}

}  // namespace sporewake::mission_view
