// The sixteen actions of the head-up display: view modes, the next unit, the text pages, the cursor mode, giving
// up the mission with its messages to the other players, and the codes the mission screen's transitions carry out.
#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/registration.h"
#include "sporewake/mission_view/hud_actions.h"
#include "sporewake/mission_view/mission_view_state.h"

namespace sporewake::mission_view {

using namespace recomp;

namespace {

constexpr uint32_t kProgressCountA = 0x43b700, kProgressCheckC = 0x43b1f0, kProgressOpL = 0x43b960,
                   kTextPagesReadD = 0x43eab0, kEntityCountOfSide = 0x477bf0, kMisuiSelectNextUnit = 0x471e00,
                   kEntityScanAll = 0x47bc60, kNetLocalPlayerValue = 0x436980, kNetDestroyPlayer = 0x4353f0,
                   kNetSend = 0x435b30, kMissionGoalsCheck = 0x45fdb0, kFirstOfSideFlag79Clear = 0x477df0,
                   kNextOfSideFlag79Clear = 0x477e30;
constexpr uint32_t kHudFocusNextUnit = 0x453cf0, kHudGiveUpNotice = 0x4536e0;
constexpr uint32_t kNetPlayerCount = 0x504614, kNetLocalIndex = 0x5043ec;

// The order message: 538 bytes, class 4, and the kinds of the give-up messages.
constexpr uint32_t kMessageSize = 538, kMessageClass = 4, kToEveryone = 0x223ee;
constexpr uint16_t kGiveUpFirstTurn = 25, kGiveUp = 29, kTurnOver = 31, kGiveUpNotice = 32;
constexpr uint32_t kSideGaveUp = 5, kNetworkGame = 2;
constexpr uint32_t kGiveUpPause = 1000;
constexpr uint32_t kNoEntity = 0xffff;
constexpr uint32_t kTextPagesBox[] = {220, 100, 200, 300, 0, 66, 48};

// The dispatcher's table: 16 blocks indexed by action - 1.
constexpr uint32_t kActionTable = 0x453cb0;
enum : uint32_t {
    kCursorModeBlock = 0x45391c, kTextPagesBlock = 0x453961, kHandOver4Block = 0x4539d5, kHandOver3Block = 0x453a16,
    kHandOver8Block = 0x453a57, kHandOver7Block = 0x453a98, kCode6Block = 0x453ad9, kCode5Block = 0x453ae6,
    kCode2Block = 0x453af3, kNextSelectionBlock = 0x453b00, kFocusNextBlock = 0x453b30, kGiveUpBlock = 0x453b3f,
    kOverviewBlock = 0x453c56, kTacticalBlock = 0x453c65, kCloseBlock = 0x453c82, kUnitFocusBlock = 0x453c91,
};
constexpr uint32_t kOutOfRange = 9;

uint32_t current_side(CpuContext& ctx) {
    enter_in_place(ctx, 0x43b2c0);  // progress_u8_282, performed in place
    return read8(ctx, kActingSide);
}
uint32_t turn_counter(CpuContext& ctx) {
    enter_in_place(ctx, 0x43b280);  // progress_u8_261, performed in place
    return read8(ctx, kTurnCounter);
}
uint32_t game_kind(CpuContext& ctx) {
    enter_in_place(ctx, 0x43b740);  // progress_u8_464, performed in place
    return read8(ctx, kGameKind);
}
// net_local_value_b performed in place: the local player's index, -1 outside a network game.
uint32_t local_player(CpuContext& ctx) {
    enter_in_place(ctx, 0x4368b0);
    return read32(ctx, kNetPlayerCount) != 0 ? read32(ctx, kNetLocalIndex) : 0xffffffffu;
}

// A cleared message of class 4 from the local player.
void start_message(CpuContext& ctx, uint32_t message) {
    for (uint32_t i = 0; i < kMessageSize; ++i) write8(ctx, message + i, 0);
    write16(ctx, message, kMessageClass);
    write32(ctx, message + 8, local_player(ctx));
}
void send(CpuContext& ctx, uint32_t here, uint32_t message, uint16_t kind) {
    write16(ctx, message + 6, kind);
    call_cdecl_at(ctx, kNetSend, here, {kToEveryone, message, kMessageSize});
}

// The looked-up button becomes the highlighted one; nothing is looked up afterwards.
void hand_over(CpuContext& ctx) {
    write32(ctx, kLitColumn, read32(ctx, kLookedColumn));
    write32(ctx, kLitRow, read32(ctx, kLookedRow));
    write32(ctx, kLitFrame, read32(ctx, kLookedFrame));
    for (uint32_t at : {kLookedColumn, kLookedRow, kLookedFrame}) write32(ctx, at, 0xffffffffu);
}

// Each side's state set to given up, then to its goal state, asking the number of sides again after each one.
void settle_sides(CpuContext& ctx, uint32_t here) {
    for (uint32_t side = 0; side < call_cdecl_at(ctx, kProgressCountA, here); ++side) {
        call_cdecl_at(ctx, kProgressOpL, here, {side, kSideGaveUp});
        uint32_t state = call_cdecl_at(ctx, kMissionGoalsCheck, here, {side});
        call_cdecl_at(ctx, kProgressOpL, here, {side, state});
    }
}

uint32_t give_up(CpuContext& ctx, uint32_t here) {
    if (game_kind(ctx) != kNetworkGame) {
        call_cdecl_at(ctx, kHudGiveUpNotice, here);
        return 1;
    }
    GuestLocals buffer(ctx, kMessageSize + 2);
    uint32_t message = buffer.at;
    start_message(ctx, message);
    if (turn_counter(ctx) == 0) {
        send(ctx, here, message, kGiveUpFirstTurn);
    } else {
        send(ctx, here, message, kGiveUp);
        call_import(ctx, kSleepSlot, here, {kGiveUpPause});
        send(ctx, here, message, kTurnOver);
        call_import(ctx, kSleepSlot, here, {kGiveUpPause});
    }
    call_cdecl_at(ctx, kEntityScanAll, here, {call_cdecl_at(ctx, kNetLocalPlayerValue, here)});
    if (call_cdecl_at(ctx, kProgressCheckC, here) == 0) settle_sides(ctx, here);
    call_cdecl_at(ctx, kNetDestroyPlayer, here, {local_player(ctx)});
    return 1;
}

}  // namespace

// int __cdecl hud_action_dispatch(int action): carries out action 1..16; answers the code the mission screen's
// transitions carry out (0..8), 9 for an action outside 1..16. The give-up question (mods/give_up.cpp) holds
// this address in the function table and calls this translation.
GUEST_FUNCTION(0x453900, hud_action_dispatch) {
    uint32_t index = arg(ctx, 0) - 1;
    if (index > 15) return return_cdecl(ctx, kOutOfRange);
    uint32_t block = read32(ctx, kActionTable + 4 * index);
    switch (block) {
        case kCursorModeBlock:
            if (read32(ctx, kCursorMode) == 0) {
                write32(ctx, kCursorMode, 1);
                call_cdecl_at(ctx, kCursorSelect, here, {10});
            } else {
                write32(ctx, kCursorMode, 0);
                call_cdecl_at(ctx, kCursorSelect, here, {0});
            }
            return return_cdecl(ctx, 0);
        case kTextPagesBlock:
            if (call_cdecl_at(ctx, kProgressCountA, here) == 1 && call_cdecl_at(ctx, kProgressCheckC, here) == 0) {
                enter_in_place(ctx, 0x43b150);  // progress_address, performed in place
                const uint32_t* b = kTextPagesBox;
                if (call_cdecl_at(ctx, kTextPagesReadD, here, {kProgress, b[0], b[1], b[2], b[3], b[4], b[5], b[6]}) == 0)
                    report(ctx, here, {});
            } else {
                write32(ctx, kNoticeFlag, 1);
            }
            return return_cdecl(ctx, 0);
        case kHandOver4Block: hand_over(ctx); return return_cdecl(ctx, 4);
        case kHandOver3Block: hand_over(ctx); return return_cdecl(ctx, 3);
        case kHandOver8Block: hand_over(ctx); return return_cdecl(ctx, 8);
        case kHandOver7Block: hand_over(ctx); return return_cdecl(ctx, 7);
        case kCode6Block: return return_cdecl(ctx, 6);
        case kCode5Block: return return_cdecl(ctx, 5);
        case kCode2Block: return return_cdecl(ctx, 2);
        case kNextSelectionBlock:
            if (call_cdecl_at(ctx, kEntityCountOfSide, here, {current_side(ctx)}) != 0)
                call_cdecl_at(ctx, kMisuiSelectNextUnit, here, {1});
            call_cdecl_at(ctx, kMissionViewReapply, here);
            return return_cdecl(ctx, 0);
        case kFocusNextBlock: call_cdecl_at(ctx, kHudFocusNextUnit, here); return return_cdecl(ctx, 0);
        case kGiveUpBlock: return return_cdecl(ctx, give_up(ctx, here));
        case kOverviewBlock:
            write32(ctx, kViewMode, kModeOverview);
            call_cdecl_at(ctx, kMissionViewOverviewCamera, here);
            return return_cdecl(ctx, 0);
        case kTacticalBlock:
            if (turn_counter(ctx) == 0) call_cdecl_at(ctx, kMissionViewStartCamera, here);
            call_cdecl_at(ctx, kMissionViewSetTactical, here);
            return return_cdecl(ctx, 0);
        case kCloseBlock: call_cdecl_at(ctx, kMissionViewSetClose, here); return return_cdecl(ctx, 0);
        case kUnitFocusBlock: call_cdecl_at(ctx, kMissionViewSetUnitFocus, here); return return_cdecl(ctx, 0);
        default: fail("the head-up display's action table at " + hex8(kActionTable) + " jumps to an unknown block");
    }
}

// int __cdecl hud_give_up_notice(void): in a network game, tells the other players. Returns 1.
GUEST_FUNCTION(0x4536e0, hud_give_up_notice) {
    if (game_kind(ctx) == kNetworkGame) {
        GuestLocals buffer(ctx, kMessageSize + 2);
        start_message(ctx, buffer.at);
        send(ctx, here, buffer.at, kGiveUpNotice);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl hud_focus_next_unit(void): the unit focus on the next unit that the entity searches find for the
// current side (the units of the other sides whose byte +79 is clear), on from the last one focused. The next
// search takes the side first, then the id. 1 when a unit was focused, else 0.
GUEST_FUNCTION(0x453cf0, hud_focus_next_unit) {
    uint32_t side = current_side(ctx);
    uint32_t previous = read32(ctx, kNextUnitCycle), id;
    if (previous == kNoEntity) {
        id = call_cdecl_at(ctx, kFirstOfSideFlag79Clear, here, {side}) & 0xffff;
        if (id == kNoEntity) {
            write32(ctx, kNextUnitCycle, kNoEntity);
            return return_cdecl(ctx, 0);
        }
    } else {
        id = call_cdecl_at(ctx, kNextOfSideFlag79Clear, here, {side, previous}) & 0xffff;
        if (id == kNoEntity) return return_cdecl(ctx, 0);
    }
    write32(ctx, kNextUnitCycle, id);
    uint32_t entity = call_cdecl_at(ctx, kEntityById, here, {id});
    if (entity == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_cdecl_at(ctx, kMissionViewFocusUnit, here, {read8(ctx, entity + unit::kX), read8(ctx, entity + unit::kY), 8, 7, 0, 1});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::mission_view
