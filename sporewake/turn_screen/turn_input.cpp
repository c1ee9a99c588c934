// The turn screen's window messages and its leave: the end of the local turn on the key of class 5, the phase's
// action on a key or a left click, and the resources of the screen given back when it is left.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::turn {

using namespace recomp;

namespace {

constexpr uint32_t kDisplayFallbackUpdate = 0x461d00, kRedrawNothing = 0x42c490, kMusicPlayIfEnabled = 0x42c130,
                   kCursorShow = 0x45f200, kDisplayReadClientOrigin = 0x461e20, kDisplayRecordWord = 0x4fed04,
                   kClassifyVirtualKey = 0x47eea0, kClassifyControlKey = 0x47efa0, kDataDirsSetWord = 0x462ed0;
constexpr uint32_t kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47, kWmKeyDown = 0x100, kWmChar = 0x102,
                   kWmMouseMove = 0x200, kWmLButtonDown = 0x201;
constexpr uint8_t kEndTurnClass = 5, kHotSeat = 4;
constexpr uint32_t kPlayPhase = 3;
// The end-of-turn message: kind 4 with code 32 before the first round, 29 after, and the local player.
constexpr uint16_t kGameMessage = 4, kFirstRoundEnd = 32, kTurnEnd = 29;
constexpr uint32_t kEndTurnPause = 1000;
// Requests to the window procedure.
constexpr uint32_t kNextScreen = 9, kLeave = 4, kOtherSideText = 17, kFirstRound = 5, kLaterRound = 7;
constexpr uint32_t kSideTextSize = 25, kOwnSideText = 0x4c208c;

// The local player's end of turn on the key of class 5 (phase 3).
void end_local_turn(CpuContext& ctx, uint32_t here, uint32_t next) {
    if (game_kind(ctx) == kNetworkGame) {
        {
            GuestLocals message(ctx, kNetMessageSize);
            for (uint32_t i = 0; i < kNetMessageSize; ++i) write8(ctx, message.at + i, 0);
            write16(ctx, message.at, kGameMessage);
            write16(ctx, message.at + 6, turn_counter(ctx) == 0 ? kFirstRoundEnd : kTurnEnd);
            write32(ctx, message.at + 8, call_game(ctx, kNetLocalValueB, here));
            call_game(ctx, kNetSend, here, {kNetAllPlayers, message.at, kNetMessageSize});
        }
        call_import(ctx, kSleepSlot, here, {kEndTurnPause});
        call_game(ctx, kEntityRemoveSide, here, {call_game(ctx, kNetLocalPlayerValue, here)});
    }
    if (call_game(ctx, kProgressCheckC, here) == 0) evaluate_sides(ctx, here);
    write32(ctx, next, kNextScreen);
}

// The current side's text against the exe's text, up to the first NUL (within the side text's 25 bytes).
bool side_text_differs(CpuContext& ctx, uint32_t here) {
    uint32_t text = call_game(ctx, kProgressOpE, here, {current_side(ctx)});
    for (uint32_t i = 0; i < kSideTextSize; ++i) {
        uint8_t a = text != 0 ? read8(ctx, text + i) : 0, b = read8(ctx, kOwnSideText + i);
        if (a != b) return true;
        if (a == 0) return false;
    }
    return false;
}

uint32_t advance(CpuContext& ctx, uint32_t here, uint32_t next) {
    if (call_game(ctx, kHandOverGet, here) != 0) {
        call_game(ctx, kHandOverSet, here, {0});
        call_reported(ctx, kTurnAdvance, here);
        return 1;
    }
    if (game_kind(ctx) == kNetworkGame && call_game(ctx, kChatOpenGet, here) != 0) return 1;
    if (game_kind(ctx) == kHotSeat && side_text_differs(ctx, here)) {
        call_game(ctx, kDataDirsSetWord, here, {2});
        write32(ctx, next, kOtherSideText);
        return 0;
    }
    write32(ctx, next, turn_counter(ctx) == 0 ? kFirstRound : kLaterRound);
    return 1;
}

uint32_t phase_action(CpuContext& ctx, uint32_t here, uint32_t next) {
    uint32_t p = phase(ctx);
    if (p >= kPhases) return 1;
    switch (jump_block(ctx, kTurnInputTable, p)) {
        case TurnInputBlock::next_screen: write32(ctx, next, kNextScreen); return 1;
        case TurnInputBlock::leave: write32(ctx, next, kLeave); return 1;
        case TurnInputBlock::advance: return advance(ctx, here, next);
        case TurnInputBlock::refuse: report(ctx, here, {}); return 0;
        default: return 1;
    }
}

uint32_t key(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t next, uint32_t wparam, uint32_t lparam) {
    if (game_kind(ctx) == kNetworkGame && call_game(ctx, kChatOpenGet, here) != 0) return 1;
    uint8_t key_class;
    {
        GuestLocals word(ctx, 4);
        write32(ctx, word.at, 0);
        uint32_t classify = message == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey;
        call_game(ctx, classify, here, {wparam, lparam, word.at});
        key_class = read8(ctx, word.at);
    }
    if (key_class == kEndTurnClass && phase(ctx) == kPlayPhase) end_local_turn(ctx, here, next);
    return phase_action(ctx, here, next);
}

}  // namespace

// int __cdecl screen6_input(UINT message, int* next, WPARAM wparam, LPARAM lparam): 1 handled, 0 not.
GUEST_FUNCTION(0x47d270, screen6_input) {
    uint32_t message = arg(ctx, 0), next = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    if (call_game(ctx, kDisplayFallbackUpdate, here, {message, wparam, kRedrawNothing}) != 0)
        return return_cdecl(ctx, 1);
    call_game(ctx, kMusicPlayIfEnabled, here, {message, wparam, lparam});
    if (game_kind(ctx) == kNetworkGame &&
        (call_game(ctx, kTextinputHandleMessage, here, {message, next, wparam, lparam}) != 0 ||
         call_game(ctx, kTextinputHandleKey, here, {message, next, wparam, lparam}) != 0))
        return return_cdecl(ctx, 1);
    uint32_t result = 0;
    switch (message & 0xFFFF) {
        case kWmSetCursor:
            call_game(ctx, kCursorShow, here, {0});
            result = 1;
            break;
        case kWmWindowPosChanged:
            if (read32(ctx, kDisplayRecordWord) == 0) call_game(ctx, kDisplayReadClientOrigin, here);
            result = 0;
            break;
        case kWmMouseMove: result = 1; break;
        case kWmKeyDown:
        case kWmChar: result = key(ctx, here, message & 0xFFFF, next, wparam, lparam); break;
        case kWmLButtonDown: result = phase_action(ctx, here, next); break;
        default: result = 0; break;
    }
    return_cdecl(ctx, result);
}

// int __cdecl screen6_leave(void): the sounds, string table 0 and the four blocks given back; always 1.
GUEST_FUNCTION(0x47c190, screen6_leave) {
    call_reported(ctx, kSoundSampleFree, here, {read32(ctx, kSoundA)});
    call_reported(ctx, kSoundSampleFree, here, {read32(ctx, kSoundB)});
    call_reported(ctx, kStrtabRelease, here, {0});
    for (uint32_t handle : {kBackgroundHandle, kBackgroundColours, kSpriteHandle, kSpriteColours})
        call_reported(ctx, kTrackedFree, here, {read32(ctx, handle)});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::turn
