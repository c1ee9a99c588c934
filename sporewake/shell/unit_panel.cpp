// The mission screen's unit deployment panel: the units of the current group still waiting in the group's store,
// two buttons to step through them, a click on an empty marked cell to place the selected unit and a click on a
// placed unit to take it back.
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The panel's twelve words.
constexpr uint32_t kVisible = 0x514040, kTarget = 0x514044, kTargetPitch = 0x514048, kBoxValue = 0x51404c,
                   kFont = 0x514050, kMapLeft = 0x514054, kMapTop = 0x514058, kMapWidth = 0x51405c,
                   kMapHeight = 0x514060, kSelected = 0x514064, kPlaceSound = 0x514068, kStepSound = 0x51406c;
constexpr uint32_t kNoUnit = 0xFFFFFFFF;

// The panel's own functions.
constexpr uint32_t kPanelDraw = 0x463730, kPanelHitButton = 0x4637c0;
// Neighbours.
constexpr uint32_t kProgressGroup = 0x43b2c0, kProgressDeployDone = 0x43b280, kStoreUsedCount = 0x478960,
                   kTextDrawBox = 0x4758f0, kTextDrawBlock = 0x4756d0, kSoundSamplePlay = 0x436ef0,
                   kMapCellAt = 0x42f730, kEntityById = 0x477ae0, kStoreCollectCell = 0x478f20,
                   kStoreDeploy = 0x478d10, kSetRedrawFlag = 0x41d6a0;
// Mouse and map size, read in place.
constexpr uint32_t kMouseXFn = 0x45ef10, kMouseYFn = 0x45ef20, kMouseX = 0x511af8, kMouseY = 0x511afc;
constexpr uint32_t kMapHeightFn = 0x419a50, kMapWidthFn = 0x419a60, kMissionMapHeight = 0x4fd227,
                   kMissionMapWidth = 0x4fd22b;

// The group stores' entity records: 31 records of 91 bytes per group.
constexpr uint32_t kStoreRecords = 0x51f2a0, kRecordSize = 91, kRecordsPerGroup = 31;
constexpr uint32_t kCellEntity = 7, kNoEntity = 0xFFFF, kEntityMovable = 77;
constexpr uint8_t kFirstDeployMark = 70, kLastDeployMark = 73;
constexpr int32_t kPanelX = 60, kPanelY = 415;

// Reports.
constexpr uint32_t kSourceFile = 0x4cb300, kNoCellText = 0x4cb2e8, kNoEntityText = 0x4c0b74,
                   kSoundFailedText = 0x4c446c, kTakeBackFailedText = 0x4cb2cc, kPlaceFailedText = 0x4cb2b0;

// The current group: the accessor's byte (AL).
uint32_t group_of(CpuContext& ctx, uint32_t here) { return call_cdecl_al_at(ctx, kProgressGroup, here); }
uint32_t stored_units(CpuContext& ctx, uint32_t here, uint32_t group) {
    return call_cdecl_at(ctx, kStoreUsedCount, here, {group});
}
uint32_t mouse(CpuContext& ctx, uint32_t fn, uint32_t word) {
    enter_in_place(ctx, fn);
    return read32(ctx, word);
}
// A sound of the panel; a sound that did not play is reported and the step goes on.
void play(CpuContext& ctx, uint32_t here, uint32_t slot_word, uint32_t line) {
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, slot_word), 0}) == 0)
        report(ctx, here, {kSoundFailedText, line, kSourceFile});
}
void redraw(CpuContext& ctx, uint32_t here) { call_cdecl_at(ctx, kPanelDraw, here); }

// The facing of a unit placed on (x, y): toward the middle of the map.
uint32_t facing_for(CpuContext& ctx, int32_t x, int32_t y) {
    enter_in_place(ctx, kMapHeightFn);
    int32_t half_height = read_i32(ctx, kMissionMapHeight) / 2;
    enter_in_place(ctx, kMapWidthFn);
    int32_t half_width = read_i32(ctx, kMissionMapWidth) / 2;
    if (x < half_height) return y < half_width ? 6 : 4;
    return y < half_width ? 5 : 7;
}

// A click on a cell: 1 when handled, 0 when not.
uint32_t click_cell(CpuContext& ctx, uint32_t here, int32_t x, int32_t y) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    if (cell == 0) {
        report(ctx, here, {kReportFormat, kNoCellText, 313, kSourceFile});
        return 1;
    }
    uint8_t mark = read8(ctx, cell);
    if (mark < kFirstDeployMark || mark > kLastDeployMark) return 1;
    uint32_t group = group_of(ctx, here);
    uint32_t entity = read16(ctx, cell + kCellEntity);
    if (entity != kNoEntity) {  // take the unit back into the store
        uint32_t record = call_cdecl_at(ctx, kEntityById, here, {entity});
        if (record == 0) {
            report(ctx, here, {kNoEntityText, 345, kSourceFile});
            return 0;
        }
        if (read8(ctx, record + kEntityMovable) == 0) return 0;
        play(ctx, here, kPlaceSound, 361);
        if (call_cdecl_at(ctx, kStoreCollectCell, here,
                          {group, static_cast<uint32_t>(x), static_cast<uint32_t>(y)}) == 0) {
            report(ctx, here, {kTakeBackFailedText, 374, kSourceFile});
            return 0;
        }
        if (read32(ctx, kSelected) == kNoUnit) write32(ctx, kSelected, 0);
        redraw(ctx, here);
        call_cdecl_at(ctx, kSetRedrawFlag, here, {1});
        return 1;
    }
    uint32_t selected = read32(ctx, kSelected);
    if (selected != kNoUnit) {  // place the selected unit
        play(ctx, here, kPlaceSound, 426);
        uint32_t facing = facing_for(ctx, x, y);
        if (call_cdecl_at(ctx, kStoreDeploy, here,
                          {group, selected, static_cast<uint32_t>(x), static_cast<uint32_t>(y), facing}) == 0)
            report(ctx, here, {kPlaceFailedText, 470, kSourceFile});
    }
    call_cdecl_at(ctx, kSetRedrawFlag, here, {1});
    uint32_t count = stored_units(ctx, here, group);
    if (count == 0) {
        write32(ctx, kSelected, kNoUnit);
    } else if (read_i32(ctx, kSelected) >= static_cast<int32_t>(count)) {
        write32(ctx, kSelected, count - 1);
    }
    redraw(ctx, here);
    return 1;
}

}  // namespace

// int __cdecl unit_panel_setup(map_left, map_top, map_width, map_height, visible, target, target_pitch, font,
// box_value, place_sound, step_sound)
GUEST_FUNCTION(0x4632e0, unit_panel_setup) {
    constexpr uint32_t kWords[11] = {kMapLeft, kMapTop,  kMapWidth, kMapHeight,  kVisible,  kTarget,
                                     kTargetPitch, kFont, kBoxValue, kPlaceSound, kStepSound};
    for (uint32_t i = 0; i < 11; ++i) write32(ctx, kWords[i], arg(ctx, i));
    uint32_t group = group_of(ctx, here);
    write32(ctx, kSelected, stored_units(ctx, here, group) == 0 ? kNoUnit : 0);
    redraw(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_panel_draw(void): the box, and the selected unit's text block.
GUEST_FUNCTION(0x463730, unit_panel_draw) {
    if (read32(ctx, kVisible) == 0) return return_cdecl(ctx, 1);
    uint32_t target = read32(ctx, kTarget), pitch = read32(ctx, kTargetPitch);
    call_cdecl_at(ctx, kTextDrawBox, here, {target, pitch, read32(ctx, kBoxValue), kPanelX, kPanelY, 0});
    uint32_t selected = read32(ctx, kSelected);
    if (selected == kNoUnit) return return_cdecl(ctx, 1);
    uint32_t group = group_of(ctx, here);
    uint32_t record = kStoreRecords + kRecordSize * (kRecordsPerGroup * group + selected);
    uint32_t font = read32(ctx, kFont);
    call_cdecl_at(ctx, kTextDrawBlock, here, {record, target, pitch, kPanelX, kPanelY, 0, font, font});
    return_cdecl(ctx, 1);
}

// int __cdecl unit_panel_hit_button(void): 1 (next unit), 2 (previous unit) or -1 under the mouse.
GUEST_FUNCTION(0x4637c0, unit_panel_hit_button) {
    uint32_t x = mouse(ctx, kMouseXFn, kMouseX), y = mouse(ctx, kMouseYFn, kMouseY);
    uint32_t button = 0xFFFFFFFF;
    if (y >= 386 && y <= 458) {
        if (x >= 48 && x <= 219) button = 2;
        else if (x >= 221 && x <= 393) button = 1;
    }
    return_cdecl(ctx, button);
}

// int __cdecl unit_panel_click(int cell_x, int cell_y): 1 when the click was handled, 0 when not.
GUEST_FUNCTION(0x463380, unit_panel_click) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    if (call_cdecl_al_at(ctx, kProgressDeployDone, here) != 0) return return_cdecl(ctx, 0);
    uint32_t button = call_cdecl_at(ctx, kPanelHitButton, here);
    if (button == 1 || button == 2) {
        uint32_t selected = read32(ctx, kSelected);
        if (selected == kNoUnit) return return_cdecl(ctx, 1);
        play(ctx, here, kStepSound, button == 1 ? 218 : 257);
        uint32_t count = stored_units(ctx, here, group_of(ctx, here));
        if (button == 1) selected = selected + 1 >= count ? 0 : selected + 1;
        else selected = selected == 0 ? count - 1 : selected - 1;
        write32(ctx, kSelected, selected);
        redraw(ctx, here);
        return return_cdecl(ctx, 1);
    }
    uint32_t mouse_x = mouse(ctx, kMouseXFn, kMouseX), mouse_y = mouse(ctx, kMouseYFn, kMouseY);
    uint32_t left = read32(ctx, kMapLeft), top = read32(ctx, kMapTop);
    if (mouse_x < left || mouse_x > left + read32(ctx, kMapWidth) || mouse_y < top ||
        mouse_y > top + read32(ctx, kMapHeight))
        return return_cdecl(ctx, 0);
    return_cdecl(ctx, click_cell(ctx, here, x, y));
}

}  // namespace sporewake
