// The mission view's globals (0x5106cc..0x510777), the head-up display's (0x50fe40..0x5106cb), and the addresses
// of the neighbours the view, the camera placements, the mouse camera and the head-up display reach.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::mission_view {

// --- MissionViewState ---------------------------------------------------------------------------------------
inline constexpr uint32_t kCursorMode = 0x5106cc, kNoticeFlag = 0x5106d4, kViewMode = 0x5106d8,
                          kRadarScale = 0x5106dc, kClosePosition = 0x5106e8, kCloseTarget = 0x5106f4,
                          kViewQuadrant = 0x510700, kDragFlag = 0x510704, kFocusPosition = 0x510708,
                          kFocusTarget = 0x510714, kTacticalPosition = 0x51072c, kTacticalTarget = 0x510738,
                          kOverviewPosition = 0x510744, kOverviewTarget = 0x510750, kLowerLimits = 0x510760,
                          kUpperLimits = 0x51076c;
// The values kViewMode takes. The mouse drag picks its handler by them; the overview has none
// there, so a drag in that mode sets kDragFlag and leaves the camera where it is.
enum : uint32_t { kModeOverview = 0, kModeClose = 1, kModeUnitFocus = 2, kModeTactical = 4 };
// A radar click tests the bound before it steps and does not clamp afterwards, so both bounds must
// lie whole steps from the start: 40 reaches 80 in eight steps and 20 in four.
inline constexpr int32_t kRadarScaleStart = 40, kRadarScaleMin = 20, kRadarScaleMax = 80, kRadarScaleStep = 5;

// --- HudState -----------------------------------------------------------------------------------------------
inline constexpr uint32_t kCompassPoints = 0x50fe40, kHudWord60 = 0x50fe60, kHeadingVector = 0x50fe64,
                          kNextUnitCycle = 0x50fe70, kHoverSample = 0x50fe74, kClickSample = 0x50fe78,
                          kViewSample = 0x50fe7c, kHudTarget = 0x50fe80, kHudPitch = 0x50fe84,
                          kLookedColumn = 0x50fe88, kLookedRow = 0x50fe8c, kLookedFrame = 0x50fe90,
                          kLitColumn = 0x50fe94, kLitRow = 0x50fe98, kLitFrame = 0x50fe9c,
                          kButtonSprites = 0x50fea0, kButtonPalette = 0x50fea4, kButtonColours = 0x5102a8,
                          kRadarSprites = 0x5102ac, kRadarPalette = 0x5102b0, kRadarColours = 0x5106b4,
                          kInitRecord = 0x5106bc;

// --- Records of other subsystems ----------------------------------------------------------------------------
inline constexpr uint32_t kProgress = 0x509d18, kTurnCounter = kProgress + 0x105, kActingSide = kProgress + 0x11a,
                          kGameKind = kProgress + 0x1d0, kProgressWordA = kProgress + 0x1f0,
                          kProgressWordB = kProgress + 0x1f4;
inline constexpr uint32_t kMissionHeader = 0x4fced0, kCameraHeightLimit = kMissionHeader + 0x224,
                          kMapHeight = kMissionHeader + 0x357, kMapWidth = kMissionHeader + 0x35b;
// The unit is a 16-bit id while the coordinates are full words, so a release clears them with
// different values, kNoEntity and kNone.
inline constexpr uint32_t kSelectedUnit = 0x5162f8, kSelectedX = 0x5162fc, kSelectedY = 0x516300;
// The count follows kMapCells by four bytes, so that address holds a single word and not the cells
// themselves.
inline constexpr uint32_t kMapCells = 0x4feb6c, kMapCellCount = 0x4feb70, kCellSize = 23;
namespace cell {
// Byte offsets in a packed cell. The entity id at 7 is a 16-bit value ending right before kX, so a
// wider read would take in the coordinates.
inline constexpr uint32_t kMark = 0, kHeight = 1, kObject = 5, kEntity = 7, kX = 9, kY = 10;
}
namespace place {  // TableDRecord
inline constexpr uint32_t kX = 16, kY = 20, kZ = 24, kColumn = 0x44, kRow = 0x45;
}
namespace unit {  // EntityRecord
inline constexpr uint32_t kX = 66, kY = 67, kType = 76;
}
inline constexpr uint32_t kEntityTypes = 0x51c020, kEntityTypeSize = 126, kEntityTypeHeight = 124;
inline constexpr uint32_t kTableBCount = 0x4fa7b4, kTableCCount = 0x4fa7b8, kTableBSize = 66, kTableCSize = 64;
// Mouse movement is the pointer minus the mark. The two button states are adjacent single bytes
// and must be read as bytes, or the left one picks up the right.
inline constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                          kLeftButton = 0x511b08, kRightButton = 0x511b09, kCursorShape = 0x511f20;
// The flag is set to 1 after the pointer has been put back on the mark, so that the jump itself is
// not taken for another movement.
inline constexpr uint32_t kSkipNextMouseMove = 0x523044, kSettingsPanMultiplier = 0x5129d8,
                          kDisplayFormatWord = 0x512aa0, kRecord64Count = 0x4fa528, kBlitColourTable = 0x50c230;
inline constexpr uint32_t kClipLeft = 0x50c220, kClipTop = 0x50c224, kClipRight = 0x50c228, kClipBottom = 0x50c22c;
// Three 16-bit angles; the one at +4 is the turn about the vertical axis, from which the heading
// vector is made.
inline constexpr uint32_t kCameraAngles = 0x4fa428;
// These are import slots, each holding a function's address, so they go through call_import and
// not call_cdecl_at.
inline constexpr uint32_t kSetCursorPosSlot = 0x5257c0, kSleepSlot = 0x5255c4;

// --- Neighbours, called through the table -------------------------------------------------------------------
inline constexpr uint32_t kMapCellAt = 0x42f730, kTableDGet = 0x404c40, kTableBGet = 0x404c70, kTableCGet = 0x404ca0,
                          kEntityById = 0x477ae0, kEntityDirectionStep = 0x47abd0;
inline constexpr uint32_t kCameraSet = 0x403560, kCameraGet = 0x403780, kCameraMoveBy = 0x4037d0,
                          kCameraRotateBy = 0x403600, kCameraMoveTo = 0x40eee0, kEngineMapPoint3s = 0x4039a0,
                          kEngineGuardedCallH = 0x403e90, kEngineGuardedCallK = 0x403ff0;
inline constexpr uint32_t kSoundSamplePan = 0x436fd0, kSoundSamplePlay = 0x436ef0, kCursorShow = 0x45f200,
                          kCursorSelect = 0x45f030;
inline constexpr uint32_t kScreen3SetValueA = 0x41d6a0, kScreen3Main = 0x41a980;
inline constexpr uint32_t kGeometryBetweenPoints = 0x46d400, kDisplayValueByIndex = 0x461e90;

// Functions of this subsystem, by address.
inline constexpr uint32_t kMissionViewSetTactical = 0x450f60, kMissionViewSetUnitFocus = 0x4510a0,
                          kMissionViewSetClose = 0x451150, kMissionViewStartCamera = 0x452420,
                          kMissionViewFocusUnit = 0x4529d0, kMissionViewCloseAtCell = 0x452e90,
                          kMissionViewCellVisible = 0x453050, kMissionViewTacticalAtCell = 0x453150,
                          kMissionViewOverviewCamera = 0x4532a0, kMissionViewReset = 0x453320,
                          kMissionViewReapply = 0x4533d0, kMissionViewSetOverview = 0x453410,
                          kMissionViewClamp = 0x453420, kMissionViewSegmentBlocked = 0x453490,
                          kMissionViewAdjustPosition = 0x453510, kMissionViewFloorHeight = 0x453730,
                          kMissionViewTurn = 0x452960;

// --- Small pieces that the game's compiler inlined ----------------------------------------------------------
// mission_view_tactical_target: the tactical target 3200 along +y from the tactical position, at height 24000.
inline void tactical_target(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x453270);
    write32(ctx, kTacticalTarget, read32(ctx, kTacticalPosition));
    // With a position y of 10000 the target y becomes 13200. As x is shared, the view has no
    // sideways component.
    write32(ctx, kTacticalTarget + 4, read32(ctx, kTacticalPosition + 4) + 3200);
    // The height goes into the position, not the target, whose third word stays as it was. A drag
    // clamps the position before this step, so whatever height the clamp leaves is replaced here.
    write32(ctx, kTacticalPosition + 8, 24000);
}

struct Selection {
    // An id, not a record address; kEntityById turns it into the record.
    uint32_t unit;
    uint32_t x, y;
};
// misui_get_selection performed in place.
inline Selection selection(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x471f70);
    // This is a copy, so a selection or release made afterwards does not show in it.
    return {read16(ctx, kSelectedUnit), read32(ctx, kSelectedX), read32(ctx, kSelectedY)};
}

// mission_header_548 performed in place: the camera height limit.
inline int32_t camera_height_limit(recomp::CpuContext& ctx) {
    enter_in_place(ctx, 0x419b90);
    // Read as signed because the unit-focus drag compares it with a camera height that can be
    // negative.
    return read_i32(ctx, kCameraHeightLimit);
}

// entity_type_value_160 performed in place: the unit type's height in world units.
inline int32_t unit_height(recomp::CpuContext& ctx, uint32_t entity) {
    enter_in_place(ctx, 0x47ad70);
    // The argument must be the address of an entity record, not an id. The type is one byte and is
    // not checked against the table's length.
    uint32_t type = read8(ctx, entity + unit::kType);
    // Type 2 has its height byte at 2 * 126 + 124 = 376 bytes into the table; a byte of 10 there
    // gives 1600, and the largest possible result is 255 * 160 = 40800.
    return 160 * static_cast<int32_t>(read8(ctx, kEntityTypes + kEntityTypeSize * type + kEntityTypeHeight));
}

// cursor_set_shape performed in place: the shape word, then the system cursor shown as the arrow.
inline void set_cursor_shape(recomp::CpuContext& ctx, uint32_t here, uint32_t shape) {
    enter_in_place(ctx, 0x45f270);
    write32(ctx, kCursorShape, shape);
    // The requested shape reaches only the word above; the call gets 0 whatever the shape.
    call_cdecl_at(ctx, kCursorShow, here, {0});
}

// The scene has to be drawn anew: the mission screen's redraw flag through screen3_set_value_a.
inline void scene_dirty(recomp::CpuContext& ctx, uint32_t here) { call_cdecl_at(ctx, kScreen3SetValueA, here, {1}); }

// mouse_set_position performed in place: the pointer back on the mark, the system pointer too.
inline void pointer_to_mark(recomp::CpuContext& ctx, uint32_t here) {
    enter_in_place(ctx, 0x45eef0);
    uint32_t x = read32(ctx, kMarkX), y = read32(ctx, kMarkY);
    // With pointer and mark equal, the next movement is measured from zero, so a drag does not
    // count the same distance twice.
    write32(ctx, kMouseX, x);
    write32(ctx, kMouseY, y);
    // Moving the system pointer makes Windows report a mouse move of its own, which is why the
    // drag and the free camera's commands set kSkipNextMouseMove afterwards.
    call_import(ctx, kSetCursorPosSlot, here, {x, y});
}

// A triple of s32 words in guest memory.
struct Vec3 {
    // Signed, since the same type carries offsets between two points as well as positions.
    int32_t x, y, z;
};
inline Vec3 read_vec3(const recomp::CpuContext& ctx, uint32_t at) {
    // A triple fills 12 bytes, exactly the distance from kClosePosition to kCloseTarget, so a
    // longer read or write would run into the neighbouring triple.
    return {read_i32(ctx, at), read_i32(ctx, at + 4), read_i32(ctx, at + 8)};
}
inline void write_vec3(recomp::CpuContext& ctx, uint32_t at, Vec3 v) {
    // The cast keeps the bit pattern, so -10 is stored as 0xfffffff6 and read_vec3 gives -10 back.
    write32(ctx, at, static_cast<uint32_t>(v.x));
    write32(ctx, at + 4, static_cast<uint32_t>(v.y));
    write32(ctx, at + 8, static_cast<uint32_t>(v.z));
}
// Guest call arguments are unsigned words; negative values pass through modulo 2^32 and keep their
// meaning for a callee that reads them as signed.
inline uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace sporewake::mission_view
