// The unit orders: deploy, collect, select, release, turn, the six panel buttons' actions, move, attack and the
// script action. Each sends its message to the other players first when the local player is acting, then applies
// itself the same way a received order of another player does.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/unit_panel_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

// The message kinds of the orders.
enum : uint32_t { kKindMove = 34, kKindAttack = 35, kKindSelect = 36, kKindRelease = 37, kKindButton = 38,
                  kKindScriptAction = 39, kKindTurn = 40, kKindDeploy = 42, kKindCollect = 43 };
constexpr uint32_t kMessageRecord = 48;
constexpr uint8_t kStateActed = 3, kStateScriptActed = 5, kCellMarkOwn = 50, kMarkFreed = 1;
constexpr uint8_t kNoReserve = 0xff;

// Button code to action: 8 blocks indexed by code - 1.
constexpr uint32_t kButtonActionTable = 0x4735a4;
enum class Action { rule_h, refund, restore_strength, switch_def67, state7, spawn_events };
struct ActionBlock {
    uint32_t block;
    Action action;
};
constexpr ActionBlock kActionBlocks[] = {{0x473331, Action::rule_h},       {0x47334e, Action::refund},
                                         {0x47338a, Action::restore_strength}, {0x473426, Action::switch_def67},
                                         {0x47347a, Action::state7},       {0x4734b6, Action::spawn_events}};

bool local_turn(CpuContext& ctx, uint32_t here) { return call_cdecl_at(ctx, kMisuiNetLocalTurn, here) != 0; }

// The order's message to all other players, when the local player is acting: class 4, the kind, the fields and
// (deploy only) the 91-byte record at +48; every other byte 0.
void send_order(CpuContext& ctx, uint32_t here, uint32_t kind, std::initializer_list<uint32_t> fields,
                uint32_t record = 0) {
    if (!local_turn(ctx, here)) return;
    GuestLocals message(ctx, kMessageSize);
    for (uint32_t i = 0; i < kMessageSize; ++i) write8(ctx, message.at + i, 0);
    write16(ctx, message.at, kMessageClassOrder);
    write16(ctx, message.at + 6, static_cast<uint16_t>(kind));
    uint32_t at = message.at + 8;
    for (uint32_t field : fields) {
        write32(ctx, at, field);
        at += 4;
    }
    if (record != 0)
        for (uint32_t i = 0; i < kEntityRecordSize; ++i)
            write8(ctx, message.at + kMessageRecord + i, read8(ctx, record + i));
    call_cdecl_at(ctx, kNetSend, here, {kNetTargetAll, message.at, kMessageSize});
}

// The busy phase of a long rule step: only for the acting player's own orders (any order outside the network
// game) the cursor is set and two frames are drawn.
bool busy_applies(CpuContext& ctx, uint32_t here) { return game_kind(ctx) != 2 || local_turn(ctx, here); }
void busy_start(CpuContext& ctx, uint32_t here) {
    if (!busy_applies(ctx, here)) return;
    set_cursor_shape(ctx, here, 0);
    call_cdecl_at(ctx, kScreen3Main, here, {0});
    call_cdecl_at(ctx, kScreen3Main, here, {0});
}
void busy_end(CpuContext& ctx, uint32_t here) {
    if (busy_applies(ctx, here)) set_cursor_shape(ctx, here, 1);
}

uint32_t cell_at(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    return call_cdecl_at(ctx, kMapCellAt, here, {x, y});
}
// The unit standing on a cell, 0 (reported) when the cell, its entity id or the record is missing.
uint32_t unit_on_cell(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y) {
    uint32_t cell = cell_at(ctx, here, x, y);
    if (cell == 0 || read16(ctx, cell + cell::kEntity) == kNoEntity) {
        report(ctx, here, {});
        return 0;
    }
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + cell::kEntity)});
    if (unit == 0) report(ctx, here, {});
    return unit;
}
uint32_t selected_unit(CpuContext& ctx, uint32_t here) {
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {selected_id(ctx)});
    if (unit == 0) report(ctx, here, {});
    return unit;
}
bool gone(CpuContext& ctx, uint32_t unit) { return read8(ctx, unit + entity::kStrength) == 0; }
void drop_selection(CpuContext& ctx, uint32_t here) { call_cdecl_at(ctx, kMisuiDropSelection, here); }
uint8_t points(CpuContext& ctx, uint32_t unit) { return read8(ctx, unit + entity::kPoints); }
void set_points(CpuContext& ctx, uint32_t unit, uint32_t value) { write8(ctx, unit + entity::kPoints, static_cast<uint8_t>(value)); }
void set_action_state(CpuContext& ctx, uint32_t unit, uint8_t state) { write8(ctx, unit + entity::kActionState, state); }
uint32_t def67_record(CpuContext& ctx, uint32_t unit) { return kDef67Table + kDef67Size * read8(ctx, unit + entity::kDef67); }
void reselect(CpuContext& ctx, uint32_t here) {
    call_cdecl_at(ctx, kUnitOrderSelect, here, {read32(ctx, kSelectedX), read32(ctx, kSelectedY)});
}

// The deployment shared by the local order and the received one.
uint32_t deploy(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t record, uint32_t direction) {
    uint32_t cell = cell_at(ctx, here, x, y);
    if (cell == 0) {
        report(ctx, here, {});
        return 0;
    }
    if (call_cdecl_at(ctx, kEntityRuleF, here, {record, cell, kNone}) == kNone) return 0;
    if (call_cdecl_at(ctx, kProgressCheckC, here) != 0 && turn_counter(ctx) == 0) {
        uint8_t mark = read8(ctx, cell + cell::kMark);
        if (mark >= 70 && mark <= 73) write8(ctx, cell + cell::kMark, kMarkFreed);
    }
    call_cdecl_at(ctx, kEntityTurnToDirection, here, {x, y, direction, 1});
    return 1;
}

}  // namespace

// int __cdecl unit_order_deploy(int x, int y, EntityRecord* record, int direction): 1 placed, 0 refused.
GUEST_FUNCTION(0x472780, unit_order_deploy) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), record = arg(ctx, 2), direction = arg(ctx, 3);
    send_order(ctx, here, kKindDeploy, {x, y, direction}, record);
    return_cdecl(ctx, deploy(ctx, here, x, y, record, direction));
}

// int __cdecl unit_order_deploy_apply(int x, int y, EntityRecord* record, int direction): a received deployment.
GUEST_FUNCTION(0x472890, unit_order_deploy_apply) {
    return_cdecl(ctx, deploy(ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)));
}

// int __cdecl unit_order_collect(int x, int y): 1 when a unit was taken off the cell.
GUEST_FUNCTION(0x472920, unit_order_collect) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    send_order(ctx, here, kKindCollect, {x, y});
    return_cdecl(ctx, call_cdecl_at(ctx, kEntityRemoveAtCell, here, {x, y}) != 0 ? 1 : 0);
}

// int __cdecl unit_order_select(int x, int y): the acting side's unit on the cell becomes the selection and its
// reach is marked; 0 for a missing cell or unit, or a unit of another side.
GUEST_FUNCTION(0x472990, unit_order_select) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    send_order(ctx, here, kKindSelect, {x, y});
    call_cdecl_at(ctx, kMapMarksReset, here);
    uint32_t cell = cell_at(ctx, here, x, y);
    if (cell == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint16_t id = read16(ctx, cell + cell::kEntity);
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {id});
    if (unit == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t ux = read8(ctx, unit + entity::kX), uy = read8(ctx, unit + entity::kY);
    uint32_t own = cell_at(ctx, here, ux, uy);
    if (acting_side(ctx) != read8(ctx, unit + entity::kSide)) return return_cdecl(ctx, 0);
    write16(ctx, kSelectedUnit, id);
    write32(ctx, kSelectedX, ux);
    write32(ctx, kSelectedY, uy);
    if (read32(ctx, kPanelEnabled) != 0) {
        call_cdecl_at(ctx, kMisuiDrawUnitText, here);
        for (uint32_t word : {kPanelLitCol, kPanelLitRow, kPanelLitFrame, kHitCol, kHitRow, kHitFrame}) write32(ctx, word, kNone);
        call_cdecl_at(ctx, kMisuiPanelDraw, here);
    }
    {
        GuestLocals scratch(ctx, 4);
        call_cdecl_at(ctx, kMapAreaScanC, here, {unit, 0, scratch.at, 0});
    }
    call_cdecl_at(ctx, kMapAreaScan, here, {unit});
    if (own != 0) write8(ctx, own + cell::kMark, kCellMarkOwn);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_release(int x, int y): the selection ends; a unit without reserved points, or one that
// has acted, keeps no points.
GUEST_FUNCTION(0x472b10, unit_order_release) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    send_order(ctx, here, kKindRelease, {x, y});
    uint32_t cell = cell_at(ctx, here, x, y);
    if (cell == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    uint32_t unit = call_cdecl_at(ctx, kEntityById, here, {read16(ctx, cell + cell::kEntity)});
    if (unit == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    if (read32(ctx, kPanelEnabled) != 0) {
        restore_unit_text_area(ctx, here);
        call_cdecl_at(ctx, kMisuiPanelDrawEmpty, here);
    }
    write16(ctx, kSelectedUnit, kNoEntity);
    write32(ctx, kSelectedX, kNone);
    write32(ctx, kSelectedY, kNone);
    if (read8(ctx, unit + entity::kReserve) == kNoReserve) {
        write8(ctx, unit + entity::kReserve, 0);
        set_points(ctx, unit, 0);
    } else if (read8(ctx, unit + entity::kActionState) != 0) {
        set_points(ctx, unit, 0);
    }
    call_cdecl_at(ctx, kMapMarksReset, here);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_move(int x, int y, int target x, int target y, char option): the selected unit walks to
// the target and faces the menu option's direction.
GUEST_FUNCTION(0x472d40, unit_order_move) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), tx = arg(ctx, 2), ty = arg(ctx, 3), option = arg(ctx, 4) & 0xff;
    send_order(ctx, here, kKindMove, {x, y, tx, ty, option});
    GuestLocals way(ctx, 8);
    uint32_t path = way.at, cost = way.at + 4;
    call_cdecl_at(ctx, kMapAreaScanB, here, {x, y, tx, ty, path, cost});
    uint32_t unit = selected_unit(ctx, here);
    if (unit == 0) return return_cdecl(ctx, 0);
    busy_start(ctx, here);
    if (call_cdecl_at(ctx, kLogicStateMachineC, here, {x, y, tx, ty, cost, 1, option, read8(ctx, kMenuNear)}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    busy_end(ctx, here);
    if (gone(ctx, unit)) {
        drop_selection(ctx, here);
        return return_cdecl(ctx, 1);
    }
    int32_t c = read_i32(ctx, cost);
    // A way dearer than the points left (only a bad message can ask for one) leaves none rather than wrapping.
    uint32_t left = points(ctx, unit);
    set_points(ctx, unit, c == -1 || static_cast<uint32_t>(c & 0xff) > left ? 0 : left - (c & 0xff));
    set_action_state(ctx, unit, kStateActed);
    write32(ctx, kClickX, read8(ctx, unit + entity::kX));
    write32(ctx, kClickY, read8(ctx, unit + entity::kY));
    call_cdecl_at(ctx, kLogicStateMachineB, here, {unit});
    if (gone(ctx, unit)) drop_selection(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_script_action(int x, int y, int target x, int target y): the selected unit's script
// action towards the target; it spends all its points.
GUEST_FUNCTION(0x472f10, unit_order_script_action) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), tx = arg(ctx, 2), ty = arg(ctx, 3);
    send_order(ctx, here, kKindScriptAction, {x, y, tx, ty});
    uint32_t unit = selected_unit(ctx, here);
    if (unit == 0) return return_cdecl(ctx, 0);
    busy_start(ctx, here);
    if (call_cdecl_at(ctx, kRulesScriptAction, here, {x, y, tx, ty, 1}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    busy_end(ctx, here);
    if (gone(ctx, unit)) {
        drop_selection(ctx, here);
        return return_cdecl(ctx, 1);
    }
    set_points(ctx, unit, 0);
    set_action_state(ctx, unit, kStateScriptActed);
    call_cdecl_at(ctx, kLogicStateMachineB, here, {unit});
    if (gone(ctx, unit)) drop_selection(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_attack(int x, int y, int target x, int target y): the unit on the cell attacks the
// target; the attack costs its Def67 entry's points.
GUEST_FUNCTION(0x473080, unit_order_attack) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), tx = arg(ctx, 2), ty = arg(ctx, 3);
    send_order(ctx, here, kKindAttack, {x, y, tx, ty});
    uint32_t unit = unit_on_cell(ctx, here, x, y);
    if (unit == 0) return return_cdecl(ctx, 0);
    busy_start(ctx, here);
    if (call_cdecl_at(ctx, kLogicStateMachineA, here, {x, y, tx, ty, 0}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    busy_end(ctx, here);
    if (gone(ctx, unit)) {
        drop_selection(ctx, here);
        return return_cdecl(ctx, 1);
    }
    scene_dirty(ctx, here);
    call_cdecl_at(ctx, kMisuiDrawUnitText, here);
    uint8_t cost = read8(ctx, def67_record(ctx, unit) + kDef67AttackCost);
    uint8_t left = points(ctx, unit);
    set_points(ctx, unit, left > cost ? left - cost : 0);
    set_action_state(ctx, unit, kStateActed);
    call_cdecl_at(ctx, kLogicStateMachineB, here, {unit});
    if (gone(ctx, unit)) drop_selection(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_button(int x, int y, int code): the action of a panel button for the unit on the cell.
GUEST_FUNCTION(0x473250, unit_order_button) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), code = arg(ctx, 2);
    send_order(ctx, here, kKindButton, {x, y, code});
    uint32_t unit = unit_on_cell(ctx, here, x, y);
    if (unit == 0) return return_cdecl(ctx, 0);
    if (code - 1 >= 8) return return_cdecl(ctx, 0);
    uint32_t block = read32(ctx, kButtonActionTable + 4 * (code - 1));
    const ActionBlock* found = nullptr;
    for (const ActionBlock& b : kActionBlocks)
        if (b.block == block) found = &b;
    if (found == nullptr)
        fail("the unit orders' table at " + hex8(kButtonActionTable) + " jumps to an unknown block " + hex8(block));
    switch (found->action) {
        case Action::rule_h:
            call_cdecl_at(ctx, kEntityRuleH, here, {unit});
            if (read8(ctx, unit + entity::kState) == 1) set_points(ctx, unit, 0);
            set_action_state(ctx, unit, kStateActed);
            break;
        case Action::refund:
            call_cdecl_at(ctx, kEntityRefundPoints, here, {unit});
            set_action_state(ctx, unit, kStateActed);
            break;
        case Action::restore_strength: {
            busy_start(ctx, here);
            uint32_t changed = call_cdecl_at(ctx, kRulesRestoreStrength, here, {unit});
            busy_end(ctx, here);
            if (changed != 0 && points(ctx, unit) != 0) set_points(ctx, unit, points(ctx, unit) - 1u);
            set_action_state(ctx, unit, kStateActed);
            break;
        }
        case Action::switch_def67:
            write8(ctx, unit + entity::kDef67, read8(ctx, def67_record(ctx, unit) + kDef67Switch));
            break;
        case Action::state7:
            call_cdecl_at(ctx, kEntitySetState7, here, {unit});
            set_action_state(ctx, unit, kStateActed);
            break;
        case Action::spawn_events:
            busy_start(ctx, here);
            if (call_cdecl_at(ctx, kRulesSpawnEvents, here, {unit, x, y}) == 0) {
                report(ctx, here, {});
                return return_cdecl(ctx, 0);
            }
            busy_end(ctx, here);
            if (gone(ctx, unit)) {
                drop_selection(ctx, here);
                return return_cdecl(ctx, 1);
            }
            if (points(ctx, unit) != 0) set_points(ctx, unit, points(ctx, unit) - 1u);
            set_action_state(ctx, unit, kStateActed);
            reselect(ctx, here);
            call_cdecl_at(ctx, kMissionViewReapply, here);
            scene_dirty(ctx, here);
            return return_cdecl(ctx, 1);
    }
    reselect(ctx, here);
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl unit_order_turn(int x, int y, int direction)
GUEST_FUNCTION(0x4735d0, unit_order_turn) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1), direction = arg(ctx, 2);
    send_order(ctx, here, kKindTurn, {x, y, direction});
    if (call_cdecl_at(ctx, kEntityTurnToDirection, here, {x, y, direction, 1}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    scene_dirty(ctx, here);
    return_cdecl(ctx, 1);
}

// int __cdecl misui_net_local_turn(void): 1 in the network game while the local player's side is acting.
GUEST_FUNCTION(0x4738f0, misui_net_local_turn) {
    if (game_kind(ctx) != 2) return return_cdecl(ctx, 0);
    uint32_t local = call_cdecl_at(ctx, kNetLocalPlayerValue, here);
    return_cdecl(ctx, acting_side(ctx) == local ? 1 : 0);
}

}  // namespace sporewake::mission_view
