// The network players page's side of the game's messages: what arrives while the page is shown, the host's
// set-up sent to the others, and the sides given to the network players at the start.
#include <string>

#include "cpu/registration.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kNetReceive = 0x435be0, kNetLocalPlayerValue = 0x436980, kNetPlayerNameGet = 0x436930,
                   kNetPlayerVersionSet = 0x4369c0, kNetSideLinkFn = 0x436910, kTextInputBegin = 0x480b50;
constexpr uint32_t kSendMessageASlot = 0x525820, kMouseMove = 0x200;
constexpr uint32_t kSideOfSlot = 0x504618, kSlotOfSide = 0x504628, kVersionNumber = 0x522ed0;
// The settings block's player name, and its room up to the block's next field.
constexpr uint32_t kSettingsName = 0x512a04, kSettingsNameRoom = 0x48;

// Messages: kinds, the game messages' subtypes, and the fields.
constexpr uint16_t kTextLine = 1, kSessionNotice = 3, kGameMessage = 4;
constexpr uint16_t kFirstTabled = 3, kLastTabled = 30, kSetupSubtype = 22, kMissionMissing = 26;
constexpr uint32_t kKind = 0, kSubtype = 6, kPayload = 8, kSender = 534;
constexpr uint32_t kSetup1e8 = 8, kSetup1ec = 12, kSetupSidePoints = 16, kSetup1f4 = 32, kSetup1f8 = 36,
                   kSetupCheckA = 40, kSetup1f0 = 44, kSetupStem = 48;
constexpr uint32_t kTextBufferSize = 512, kVersionTextSize = 128, kFirstChatEntry = 50;

// The subtypes' handlers through the game's two tables.
constexpr uint32_t kSubtypeIndex = 0x4502e4, kHandlers = 0x4502c0;
constexpr uint32_t kSetupComplete = 0x44fe55, kLeaveNow = 0x44fe8a, kStartHandler = 0x44feb8,
                   kSetupHandler = 0x44ff75, kSetupMissing = 0x4500c0, kVersionHandler = 0x4500fe,
                   kVersionCheck = 0x45013e;

// The page redrawn with what changed.
uint32_t refresh(CpuContext& ctx, uint32_t here) {
    game_call(ctx, kScreen1List, here);
    game_call(ctx, kScreen1Redraw, here);  // a failure is only reported
    return 1;
}

uint32_t enumerate_and_refresh(CpuContext& ctx, uint32_t here) {
    game_call(ctx, kNetEnumPlayers, here);
    return refresh(ctx, here);
}

// The main menu's input handler run at once for a pending action.
void poke_window(CpuContext& ctx, uint32_t here) {
    call_import(ctx, kSendMessageASlot, here, {read32(ctx, kMainWindowHandle), kMouseMove, 0, 0});
}

int32_t sender_slot(CpuContext& ctx, uint32_t message) {
    return static_cast<int16_t>(read16(ctx, message + kSender));
}

uint32_t text_line(CpuContext& ctx, uint32_t message, uint32_t here) {
    GuestLocals text(ctx, kTextBufferSize);
    // The text ends at its terminator, at the buffer's room, or at the message's end.
    uint32_t i = 0;
    for (; i + 1 < kTextBufferSize && kSubtype + i < kNetMessageSize; ++i) {
        uint8_t c = read8(ctx, message + kSubtype + i);
        if (c == 0) break;
        write8(ctx, text.at + i, c);
    }
    write8(ctx, text.at + i, 0);
    uint32_t entry = static_cast<uint32_t>(static_cast<int32_t>(kFirstChatEntry) + sender_slot(ctx, message));
    if (game_call(ctx, kStrtabCopy, here, {entry, text.at}) == 0) {
        report(ctx, here, {});
        return 0;
    }
    return refresh(ctx, here);
}

// The host's start: the start number kept, the game started by the input handler, the own player's name kept
// in the settings.
uint32_t start_received(CpuContext& ctx, uint32_t message, uint32_t name, uint32_t here) {
    write32(ctx, kPending, 2);
    enter_in_place(ctx, kMisboxSetFlag);
    write32(ctx, kMisboxWord, read32(ctx, message + kPayload));
    poke_window(ctx, here);
    uint32_t side = game_call(ctx, kNetLocalPlayerValue, here);
    write8(ctx, name, 0);
    if (game_call(ctx, kNetPlayerOp, here, {side, name}) == 0) report(ctx, here, {});
    write8(ctx, name + kNetMessageSize - 1, 0);
    copy_text_cut(ctx, kSettingsName, name, kSettingsNameRoom);
    if (game_call(ctx, kSettingsSave, here) == 0) report(ctx, here, {});
    game_call(ctx, kTextInputBegin, here);
    return 1;
}

// The host's set-up, taken on a machine that joined; a missing mission file is told to everybody.
uint32_t setup_received(CpuContext& ctx, uint32_t message, uint32_t reply, uint32_t here) {
    if (session_role(ctx) != 2) return 1;
    copy_text_cut(ctx, kProgressRecord, message + kSetupStem, kProgressStemSize);
    write32(ctx, kProgress1f4, read32(ctx, message + kSetup1f4));
    write32(ctx, kProgress1f8, read32(ctx, message + kSetup1f8));
    for (uint32_t side = 0; side < 4; ++side)
        game_call(ctx, kProgressSidePointsSet, here, {side, read32(ctx, message + kSetupSidePoints + 4 * side)});
    write32(ctx, kProgress1e8, read32(ctx, message + kSetup1e8));
    write8(ctx, kProgress1ec, read8(ctx, message + kSetup1ec));
    write8(ctx, kProgress1fc, read8(ctx, message + kSetupCheckA));
    write32(ctx, kProgress1f0, read32(ctx, message + kSetup1f0));
    write32(ctx, kRosterFlag, 1);
    if (!same_text(ctx, kProgressRecord, kEmptyString) && game_call(ctx, kProgressFileCheck, here) == 0) {
        fill_guest(ctx, reply, 0, kNetMessageSize);
        write16(ctx, reply + kKind, kGameMessage);
        write16(ctx, reply + kSubtype, kMissionMissing);
        game_call(ctx, kNetSend, here, {kNetAllPlayers, reply, kNetMessageSize});
        write32(ctx, kRosterFlag, 0);
    }
    return enumerate_and_refresh(ctx, here);
}

uint32_t version_check(CpuContext& ctx, uint32_t message, uint32_t here) {
    GuestLocals number(ctx, 4);
    GuestLocals text(ctx, kVersionTextSize);
    uint32_t slot = static_cast<uint32_t>(sender_slot(ctx, message));
    if (game_call(ctx, kNetPlayerVersionGet, here, {slot, number.at, text.at}) == 0) return 0;
    if (read32(ctx, number.at) >= read32(ctx, kVersionNumber)) return 0;
    write32(ctx, kPending, 3);
    poke_window(ctx, here);
    return 1;
}

// A game message of subtypes 3 to 30, by the handler the game's tables give it. A block of the routine that is
// none of the seven handlers redraws the page, as the messages of the other subtypes do.
uint32_t tabled(CpuContext& ctx, uint32_t message, uint32_t second, uint16_t subtype, uint32_t here) {
    uint32_t handler = read32(ctx, kHandlers + 4 * read8(ctx, kSubtypeIndex + (subtype - kFirstTabled)));
    switch (handler) {
        case kSetupComplete:
            write32(ctx, kRosterFlag, 1);
            game_call(ctx, kSendSetup, here);
            return enumerate_and_refresh(ctx, here);
        case kLeaveNow:
            write32(ctx, kPending, 3);
            poke_window(ctx, here);
            return 1;
        case kStartHandler: return start_received(ctx, message, second, here);
        case kSetupHandler: return setup_received(ctx, message, second, here);
        case kSetupMissing:
            if (session_role(ctx) != 1) return 1;
            write32(ctx, kRosterFlag, 0);
            return enumerate_and_refresh(ctx, here);
        case kVersionHandler:
            game_call(ctx, kNetPlayerVersionSet, here,
                      {static_cast<uint32_t>(sender_slot(ctx, message)), read32(ctx, message + kPayload),
                       message + kSetupStem});
            return refresh(ctx, here);
        case kVersionCheck: return version_check(ctx, message, here);
        default: return refresh(ctx, here);
    }
}

uint32_t receive(CpuContext& ctx, uint32_t here) {
    GuestLocals message(ctx, kNetMessageSize);
    GuestLocals second(ctx, kNetMessageSize);
    if (game_call(ctx, kNetReceive, here, {message.at}) == 0) return 0;
    uint16_t kind = read16(ctx, message.at + kKind);
    if (kind == kTextLine) return text_line(ctx, message.at, here);
    if (kind == kSessionNotice) {
        game_call(ctx, kSendSetup, here);
        return enumerate_and_refresh(ctx, here);
    }
    if (kind != kGameMessage) return 0;
    uint16_t subtype = read16(ctx, message.at + kSubtype);
    if (subtype < kFirstTabled) {
        if (!session_active(ctx)) {
            enter_in_place(ctx, kTextInputMessageFlagSet);
            write32(ctx, kTextInputMessageWord, 1);
        }
        return refresh(ctx, here);
    }
    if (subtype > kLastTabled) return refresh(ctx, here);
    return tabled(ctx, message.at, second.at, subtype, here);
}

}  // namespace

// int __cdecl menu_roster_receive(void): at most one message taken; 1 when one was handled.
GUEST_FUNCTION(0x44fdf0, menu_roster_receive) { return_cdecl(ctx, receive(ctx, here)); }

// void __cdecl menu_send_setup(void): on the machine that created the session, the game's set-up to all.
// The message's unused bytes are sent as zeros.
GUEST_FUNCTION(0x450440, menu_send_setup) {
    if (session_role(ctx) == 1) {
        GuestLocals message(ctx, kNetMessageSize);
        uint32_t m = message.at;
        fill_guest(ctx, m, 0, kNetMessageSize);
        write16(ctx, m + kKind, kGameMessage);
        write16(ctx, m + kSubtype, kSetupSubtype);
        copy_text_cut(ctx, m + kSetupStem, kProgressRecord, kProgressStemSize);
        for (uint32_t side = 0; side < 4; ++side)
            write32(ctx, m + kSetupSidePoints + 4 * side, game_call(ctx, kProgressSlot, here, {side}));
        write32(ctx, m + kSetup1e8, read32(ctx, kProgress1e8));
        write32(ctx, m + kSetup1ec, read8(ctx, kProgress1ec));
        write32(ctx, m + kSetup1f4, read32(ctx, kProgress1f0) == 0 ? read32(ctx, kProgress1f4) : 0);
        write32(ctx, m + kSetup1f8, read32(ctx, kProgress1f8));
        write32(ctx, m + kSetupCheckA, game_call(ctx, kProgressCheckA, here) & 0xff);
        write32(ctx, m + kSetup1f0, read32(ctx, kProgress1f0));
        game_call(ctx, kNetSend, here, {kNetAllPlayers, m, kNetMessageSize});
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl menu_assign_network_sides(void): sides 0, 1, 2 ... to the used player slots in slot order.
GUEST_FUNCTION(0x450300, menu_assign_network_sides) {
    for (uint32_t side = 0; side < 4; ++side) game_call(ctx, kProgressOpF, here, {side, 0});
    {
        GuestLocals name(ctx, kNetMessageSize);
        uint32_t side = 0;
        for (uint32_t slot = 0; slot < 4; ++slot) {
            if (game_call(ctx, kNetPlayerNameGet, here, {slot, name.at}) == 0) continue;
            game_call(ctx, kProgressSideNameSet, here, {side, name.at});
            game_call(ctx, kProgressOpF, here, {side, 1});
            enter_in_place(ctx, kNetSideLinkFn);
            write32(ctx, kSideOfSlot + 4 * slot, side);
            write32(ctx, kSlotOfSide + 4 * side, slot);
            ++side;
        }
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::menu
