// Clicks on the map's cells: selection, release, attack and the small cell menus (eight options around an object,
// picked with the pointer), and the choice of the next unit when the selected one has done its turn.
#include "cpu/registration.h"
#include "sporewake/mission_view/unit_panel_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

// Turns a left click on the map into an immediate order or a menu, and carries out the option
// later picked from that menu. misui_click_cell stores the cell in kClickX and kClickY; the menu's
// setup and misui_click_menu read that pair back, so it must be written before a menu opens. The
// called orders can change the selection, so its position and id are read afresh after them. When
// the selected unit is gone or out of points, misui_select_next_unit takes over, fed by
// misui_find_next_unit through kNextX, kNextY and kNextId. While the lock value is nonzero, the
// click handlers set kAdvancePending instead of making that call.
constexpr uint32_t kCameraBackup = 0x4fa098, kCameraWords = 17;
enum : uint32_t { kMenuMove = 1, kMenuSelf = 2, kMenuScript = 3 };
constexpr uint8_t kMarkMove = 10, kMarkScript = 60, kMarkOpenGround = 35, kNoDirection = 255;
constexpr uint32_t kNearMenuDistance = 31;

// Looks the id up at the moment of the call, so after a select order it yields the newly selected
// unit. A failed lookup is reported and comes back as 0, which callers must test before reading
// any field.
uint32_t selected_unit(CpuContext& ctx, uint32_t here) {
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {selected_id(ctx)});
    if (unit == 0) report(ctx, here, {});
    return unit;
}
uint32_t sel_x(const CpuContext& ctx) { return read32(ctx, kSelectedX); }
uint32_t sel_y(const CpuContext& ctx) { return read32(ctx, kSelectedY); }
// The acknowledgement variant: 8 for a weak unit (strength or byte +25 below 3).
uint32_t acknowledgement(CpuContext& ctx, uint32_t unit) {
    // Either byte is enough: strength 2 with byte +25 at 9 gives 8, while 3 and 3 give 0.
    return read8(ctx, unit + entity::kStrength) < 3 || read8(ctx, unit + entity::kByte25) < 3 ? 8 : 0;
}
// Select the unit on (x, y), then turn it the way its neighbours suggest and select it again.
void select_and_face(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    // The selection comes first because the steps below work from the selected position, not from
    // x and y.
    call_cdecl_at(ctx, kUnitOrderSelect, here, {x, y});
    uint32_t d = call_cdecl_at(ctx, kEntityRuleDistance, here, {sel_x(ctx), sel_y(ctx), 0});
    // 255 means no direction to turn to; the unit stays selected as it faces.
    if (d == kNoDirection) return;
    call_cdecl_at(ctx, kUnitOrderTurn, here, {sel_x(ctx), sel_y(ctx), d});
    call_cdecl_at(ctx, kUnitOrderSelect, here, {sel_x(ctx), sel_y(ctx)});
}
// Needs kClickX and kClickY already set, since misui_menu_setup places the options around that
// cell. A sound that fails to play is reported but does not stop the menu.
void open_menu(CpuContext& ctx, uint32_t here, uint32_t mode) {
    if (call_cdecl_at(ctx, kSoundSamplePlay, here, {read32(ctx, kSampleMenu), 0}) == 0) report(ctx, here, {});
    write32(ctx, kMenuMode, mode);
    write32(ctx, kMenuOption, kNoOption);
    call_cdecl_at(ctx, kMisuiMenuSetup, here);
}
void reapply_view(CpuContext& ctx, uint32_t here) { call_cdecl_at(ctx, kMissionViewReapply, here); }
// Marks 10 and 60, which open menus, are not in this set; for them the lock is set in
// misui_click_menu, once an option has been picked.
bool lock_cell_mark(uint8_t mark) {
    return (mark >= 30 && mark <= 37) || mark == 80 || mark == 83 || mark == 85 || mark == 90;
}
void set_lock(CpuContext& ctx, uint32_t x, uint32_t y) {
    // With kLockFree at 0, a click on another unit is accepted only on the stored cell: after a
    // lock on (4, 7), one on a unit at (5, 7) is refused.
    write32(ctx, kLockFree, 0);
    write32(ctx, kLockX, x);
    write32(ctx, kLockY, y);
}

}  // namespace

// int __cdecl misui_click_cell(int x, int y): a left click on the cell under the pointer. 0 for a click outside
// the view, one refused by the lock, or a missing cell, unit or record; 1 otherwise.
GUEST_FUNCTION(0x4714b0, misui_click_cell) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    call_cdecl_at(ctx, kMouseReadPosition, here);
    write32(ctx, kAdvancePending, 0);
    if (turn_counter(ctx) == 0) return return_cdecl(ctx, 1);
    // Buttons are tried before the map, so a click on one never reaches the cell beneath it.
    uint32_t code = call_cdecl_at(ctx, kMisuiButtonAt, here, {mouse_x(ctx), mouse_y(ctx), kPointerKey});
    if (code != 0) {
        call_cdecl_at(ctx, kMisuiButtonPress, here, {code});
        return return_cdecl(ctx, 1);
    }
    int32_t mx = read_i32(ctx, kMouseX), my = read_i32(ctx, kMouseY);
    int32_t vx = read_i32(ctx, kPanelViewX), vy = read_i32(ctx, kPanelViewY);
    // Both edges count as inside: a view at 100 with width 640 accepts pointer columns 100 to 740.
    // The values are signed, so a negative position compares correctly.
    if (mx < vx || mx > vx + read_i32(ctx, kPanelViewW) || my < vy || my > vy + read_i32(ctx, kPanelViewH))
        return return_cdecl(ctx, 0);
    write32(ctx, kClickX, x);
    write32(ctx, kClickY, y);
    enter_in_place(ctx, 0x451230);  // hud_cursor_mode_get, performed in place
    // In a nonzero cursor mode the click only shows the cell's text; no order, lock or menu
    // follows.
    if (read32(ctx, kCursorMode) != 0) {
        call_cdecl_at(ctx, kCellTextShow, here, {x, y});
        return return_cdecl(ctx, 1);
    }
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {x, y});
    if (cell == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 1);
    }
    uint8_t mark = read8(ctx, cell + cell::kMark);
    // Done before the branches below, so a click on a cell with such a mark also passes the lock
    // comparison further down, the stored pair being the clicked cell itself.
    if (lock_value(ctx) != 0 && lock_cell_mark(mark)) set_lock(ctx, x, y);
    if (mark == kMarkScript || mark == kMarkMove) {
        open_menu(ctx, here, mark == kMarkScript ? kMenuScript : kMenuMove);
        return return_cdecl(ctx, 1);
    }
    // The target: the cell itself when nobody stands on it (or on open ground), else where its unit stands.
    uint16_t clicked = read16(ctx, cell + cell::kEntity);
    uint32_t tx = x, ty = y;
    // Mark 35 lies within the attack range 30 to 37, so keeping the clicked cell as target leads
    // to the attack branch whatever the unit's own cell is marked.
    if (clicked != kNoEntity && mark != kMarkOpenGround) {
        uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {clicked});
        if (unit == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 0);
        }
        tx = read8(ctx, unit + entity::kX);
        ty = read8(ctx, unit + entity::kY);
    }
    uint32_t target = call_cdecl_at(ctx, kMapCellAt, here, {tx, ty});
    if (target == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint8_t target_mark = read8(ctx, target + cell::kMark);
    if (target_mark >= 30 && target_mark <= 37) {
        enter_in_place(ctx, 0x4034f0);  // view_state_save, performed in place
        // Copies 17 words, 68 bytes, before the attack order, so the backup holds the camera as it
        // was before the attack.
        for (uint32_t i = 0; i < kCameraWords; ++i) write32(ctx, kCameraBackup + 4 * i, read32(ctx, kCameraAngles + 4 * i));
        // The order gets the clicked cell, not tx and ty, which serve only to read the mark.
        call_cdecl_at(ctx, kUnitOrderAttack, here, {sel_x(ctx), sel_y(ctx), read32(ctx, kClickX), read32(ctx, kClickY)});
        // Asked again because the selection may not survive the attack order; without one, control
        // drops to the choice of the next unit.
        if (has_selection(ctx)) {
            uint32_t unit = selected_unit(ctx, here);
            if (unit == 0) return return_cdecl(ctx, 0);
            if (read8(ctx, unit + entity::kPoints) != 0) {
                select_and_face(ctx, here, sel_x(ctx), sel_y(ctx));
                call_cdecl_at(ctx, kViewStateRestore, here);
                return return_cdecl(ctx, 1);
            }
        }
        if (lock_value(ctx) != 0) {
            write32(ctx, kAdvancePending, 1);
        } else {
            call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {0});
            reapply_view(ctx, here);
        }
        return return_cdecl(ctx, 1);
    }
    if (clicked == kNoEntity) {
        if (has_selection(ctx)) call_cdecl_at(ctx, kUnitOrderRelease, here, {sel_x(ctx), sel_y(ctx)});
        return return_cdecl(ctx, 1);
    }
    if (!has_selection(ctx)) {
        call_cdecl_at(ctx, kUnitOrderSelect, here, {read32(ctx, kClickX), read32(ctx, kClickY)});
        call_cdecl_at(ctx, kMisuiMarkSelectedUnit, here);
        reapply_view(ctx, here);
        return return_cdecl(ctx, 1);
    }
    // A click on the selected unit itself opens the menu whose pick only turns it, with no move or
    // script order first.
    if (clicked == selected_id(ctx)) {
        open_menu(ctx, here, kMenuSelf);
        return return_cdecl(ctx, 1);
    }
    if (lock_value(ctx) != 0) {
        // While kLockFree is set, the lock follows the click and the flag stays set, so the next
        // click can move it again.
        if (read32(ctx, kLockFree) != 0) {
            write32(ctx, kLockX, x);
            write32(ctx, kLockY, y);
        } else if (x != read32(ctx, kLockX) || y != read32(ctx, kLockY)) {
            return return_cdecl(ctx, 0);
        }
    }
    uint32_t other = call_cdecl_at(ctx, kEntityById, here, {clicked});
    if (other == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    // A unit of another side, or one without points, leaves the present selection untouched.
    if (read8(ctx, other + entity::kSide) != acting_side(ctx) || read8(ctx, other + entity::kPoints) == 0)
        return return_cdecl(ctx, 1);
    call_cdecl_at(ctx, kUnitOrderRelease, here, {sel_x(ctx), sel_y(ctx)});
    select_and_face(ctx, here, read32(ctx, kClickX), read32(ctx, kClickY));
    uint32_t unit = selected_unit(ctx, here);
    if (unit == 0) return return_cdecl(ctx, 0);
    call_cdecl_at(ctx, kEntityVoicePlay, here, {sel_x(ctx), sel_y(ctx), acknowledgement(ctx, unit)});
    call_cdecl_at(ctx, kMisuiMarkSelectedUnit, here);
    reapply_view(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_click_menu(int x, int y): the option under the pointer picked from the open cell menu.
GUEST_FUNCTION(0x471ad0, misui_click_menu) {
    write32(ctx, kAdvancePending, 0);
    uint32_t mode = read32(ctx, kMenuMode);
    if (turn_counter(ctx) == 0 || mode == 0) return return_cdecl(ctx, 1);
    enter_in_place(ctx, 0x406c20);  // record64_table_count_b, performed in place
    write32(ctx, kRecord64Count, 0);
    uint32_t option, distance;
    {
        // Two words of temporary space, option first and distance at +4; both are read before the
        // scope ends and gives the space back.
        GuestLocals found(ctx, 8);
        call_cdecl_at(ctx, kRecordsTransformA, here,
                      {mouse_x(ctx) - read32(ctx, kPanelViewX), mouse_y(ctx) - read32(ctx, kPanelViewY), 640, 480,
                       found.at, found.at + 4});
        option = read32(ctx, found.at);
        distance = read32(ctx, found.at + 4);
    }
    // A pick that hits no option closes the menu and gives no order.
    if (option == kNoOption) {
        write32(ctx, kMenuMode, 0);
        return return_cdecl(ctx, 1);
    }
    // Distance 30 gives 1 and 31 gives 2.
    write8(ctx, kMenuNear, static_cast<int32_t>(distance) < static_cast<int32_t>(kNearMenuDistance) ? 1 : 2);
    uint32_t cx = read32(ctx, kClickX), cy = read32(ctx, kClickY);
    if (lock_value(ctx) != 0) {
        if (call_cdecl_at(ctx, kMapCellAt, here, {cx, cy}) == 0) {
            report(ctx, here, {});
            return return_cdecl(ctx, 1);
        }
        set_lock(ctx, cx, cy);
    }
    // kMenuSelf matches neither branch and goes straight on to the turn below.
    if (mode == kMenuMove)
        call_cdecl_at(ctx, kUnitOrderMove, here, {sel_x(ctx), sel_y(ctx), cx, cy, option});
    else if (mode == kMenuScript)
        call_cdecl_at(ctx, kUnitOrderScriptAction, here, {sel_x(ctx), sel_y(ctx), cx, cy});
    // The order may have ended the selection, and the turn below needs a unit, so this is tested
    // first.
    if (!has_selection(ctx)) {
        if (lock_value(ctx) != 0) {
            write32(ctx, kAdvancePending, 1);
            return return_cdecl(ctx, 1);
        }
        write32(ctx, kMenuMode, 0);
        call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {0});
        reapply_view(ctx, here);
        return return_cdecl(ctx, 1);
    }
    // A move leaves the unit's new cell as the clicked one.
    cx = read32(ctx, kClickX);
    cy = read32(ctx, kClickY);
    call_cdecl_at(ctx, kUnitOrderTurn, here, {cx, cy, option});
    call_cdecl_at(ctx, kUnitOrderSelect, here, {cx, cy});
    uint32_t unit = selected_unit(ctx, here);
    if (unit == 0) return return_cdecl(ctx, 0);
    if (read8(ctx, unit + entity::kPoints) == 0) {
        if (lock_value(ctx) != 0) {
            write32(ctx, kAdvancePending, 1);
            return return_cdecl(ctx, 1);
        }
        call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {0});
    } else {
        call_cdecl_at(ctx, kEntityVoicePlay, here, {sel_x(ctx), sel_y(ctx), 1});
    }
    reapply_view(ctx, here);
    write32(ctx, kMenuMode, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_select_next_unit(int mode): the selection moves on to the next unit of the acting side with
// points (mode 0 nearest, 1 next in table order, else that entity id).
GUEST_FUNCTION(0x471e00, misui_select_next_unit) {
    uint32_t mode = arg(ctx, 0);
    if (turn_counter(ctx) == 0) return return_cdecl(ctx, 1);
    if (call_cdecl_at(ctx, kEntityCountOfSide, here, {acting_side(ctx)}) == 0) return return_cdecl(ctx, 1);
    // Nothing has been released yet, so a failed search keeps the current selection. The search
    // also needs that selection, since it starts from the selected id.
    if (call_cdecl_at(ctx, kMisuiFindNextUnit, here, {mode}) == 0 || read16(ctx, kNextId) == kNoEntity)
        return return_cdecl(ctx, 0);
    if (has_selection(ctx)) call_cdecl_at(ctx, kUnitOrderRelease, here, {sel_x(ctx), sel_y(ctx)});
    select_and_face(ctx, here, read32(ctx, kNextX), read32(ctx, kNextY));
    uint32_t unit = selected_unit(ctx, here);
    if (unit == 0) return return_cdecl(ctx, 0);
    // Voice and marker are kept for a unit with all its points: one with 3 of 5 is selected
    // silently.
    if (read8(ctx, unit + entity::kPoints) < call_cdecl_at(ctx, kEntityMaxPoints, here, {unit}))
        return return_cdecl(ctx, 1);
    call_cdecl_at(ctx, kEntityVoicePlay, here, {sel_x(ctx), sel_y(ctx), acknowledgement(ctx, unit)});
    call_cdecl_at(ctx, kMisuiMarkSelectedUnit, here);
    return_cdecl(ctx, 1);
}

// void __cdecl misui_menu_setup(void): the eight option records placed around the clicked cell's object.
GUEST_FUNCTION(0x4721a0, misui_menu_setup) {
    uint32_t cell = call_cdecl_at(ctx, kMapCellAt, here, {read32(ctx, kClickX), read32(ctx, kClickY)});
    if (cell != 0) {
        uint32_t object = call_cdecl_at(ctx, kTableDGet, here, {read16(ctx, cell + cell::kObject)});
        if (object != 0)
            call_cdecl_at(ctx, kFillRecord64Table, here,
                          {read32(ctx, object + place::kX), read32(ctx, object + place::kY),
                           read32(ctx, object + place::kZ)});
    }
    // Set even when the cell or its object is not found; the option records are then left as they
    // were.
    write32(ctx, kRecord64Count, 1);
    return_cdecl(ctx, 0);
}

// int __cdecl misui_find_next_unit(int mode): 1 and the candidate's cell and id, or 0.
GUEST_FUNCTION(0x4721f0, misui_find_next_unit) {
    uint32_t mode = arg(ctx, 0);
    uint32_t side = acting_side(ctx);
    uint32_t id;
    // With no candidate remembered, the search starts from the side's first unit and ignores mode,
    // even when mode names an entity id.
    bool first = read16(ctx, kNextId) == kNoEntity;
    if (first) id = call_cdecl_at(ctx, kFirstOfSideWithPoints, here, {side});
    else if (mode == 0) id = call_cdecl_at(ctx, kNearestOfSideWithPoints, here, {side, selected_id(ctx)});
    else if (mode == 1) id = call_cdecl_at(ctx, kNextOfSideWithPoints, here, {side, selected_id(ctx)});
    else id = mode;
    // Only the low 16 bits count, so the comparison with kNoEntity works whatever the upper half
    // holds.
    id &= 0xffff;
    if (id == kNoEntity) {
        if (!first) {
            write32(ctx, kNextX, kNone);
            write32(ctx, kNextY, kNone);
        }
        // Forgetting the candidate makes the next call start again from the side's first unit.
        write16(ctx, kNextId, kNoEntity);
        return return_cdecl(ctx, 0);
    }
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {id});
    if (unit == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    write32(ctx, kNextX, read8(ctx, unit + entity::kX));
    write32(ctx, kNextY, read8(ctx, unit + entity::kY));
    write16(ctx, kNextId, static_cast<uint16_t>(id));
    return_cdecl(ctx, 1);
}

// void __cdecl misui_mark_selected_unit(void): the selection marker on the selected unit's cell.
GUEST_FUNCTION(0x473920, misui_mark_selected_unit) {
    // An option value of 1 suppresses the marker; without a selection there is no cell to put it
    // on.
    if (call_cdecl_at(ctx, kOptionsValueF8, here) != 1 && has_selection(ctx))
        call_cdecl_at(ctx, kSpawnEffectD, here, {sel_x(ctx), sel_y(ctx)});
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::mission_view
