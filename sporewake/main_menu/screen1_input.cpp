// The main menu's message handler: pending actions, typed text, keyboard focus, clicks on the page's records and
// the window messages the menu redraws for.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

constexpr uint32_t kWmPaint = 0x000f, kWmSetCursor = 0x0020, kWmWindowPosChanged = 0x0047, kWmKeyDown = 0x0100,
                   kWmChar = 0x0102, kWmMouseMove = 0x0200, kWmLButtonDown = 0x0201;
constexpr uint32_t kRunFlag = 0x523040;
constexpr uint32_t kChatFormat = 0x4c3c04, kChatRecord = 4, kChatPage = 4, kNetworkGame = 2;
constexpr uint32_t kMoveSample = 0, kSelectSample = 1;
// The no-record value of the hovered word and of the focus calls; send_chat_line also uses it as
// the slot outside a session.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Handler results: 0 to DefWindowProcA, 1 handled, 2 handled with the window procedure answering 0.
constexpr uint32_t kUnhandled = 0, kHandled = 1, kHandledZero = 2;

uint32_t hovered(CpuContext& ctx) { return read32(ctx, kHoveredRecord); }

// screen1_click on a record with a request word of its own; a handled click hands the request on to *next.
uint32_t click(CpuContext& ctx, uint32_t record, uint32_t next, uint32_t here) {
    // The request word starts at 0 because screen1_click can report a handled click without
    // writing it. On the credits page item 0 stores 3, while item 1 only returns to the main page,
    // so *next then receives 0. An unhandled click leaves *next untouched.
    GuestLocals request(ctx, 4);
    write32(ctx, request.at, 0);
    uint32_t handled = game_call(ctx, kScreen1Click, here, {record, request.at});
    if (handled != 0) write32(ctx, next, read32(ctx, request.at));
    return handled;
}

// The edited chat line to every player: kind 1, then the line as "<player number> <text>" from offset 6. The
// whole message is cleared first, so no byte of this stack goes out.
void send_chat_line(CpuContext& ctx, uint32_t record, uint32_t here) {
    GuestLocals message(ctx, kNetMessageSize);
    for (uint32_t i = 0; i < kNetMessageSize; ++i) write8(ctx, message.at + i, 0);
    write16(ctx, message.at, 1);
    // Slots count from 0 and the text shows them from 1: slot 0 prints as 1. Without a session
    // role the all-ones value wraps to 0 when 1 is added.
    uint32_t local = session_role(ctx) != 0 ? read32(ctx, kNetLocalSlot) : kNone;
    // wsprintfA takes no buffer size, so number, space and text must fit after offset 6;
    // start_edit sets a length limit of 63 for the chat line.
    call_crt(ctx, kWsprintfASlot, here, {message.at + 6, kChatFormat, local + 1, record_text(record)});
    game_call(ctx, kNetSend, here, {kNetAllPlayers, message.at, kNetMessageSize});
}

uint32_t key(CpuContext& ctx, uint32_t msg, uint32_t wparam, uint32_t lparam, uint32_t next, uint32_t here) {
    game_call(ctx, kTextPageSelect, here);
    game_call(ctx, kCursorSelect, here, {0});
    uint32_t key_class;
    {
        GuestLocals class_byte(ctx, 4);
        // The whole word is cleared, though only its low byte is read back as the class.
        write32(ctx, class_byte.at, 0);
        game_call(ctx, msg == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey, here,
                  {wparam, lparam, class_byte.at});
        key_class = read8(ctx, class_byte.at);
    }
    // This bound must come before the lookup: the class indexes a byte table, and the byte found
    // there picks the block in kMenuKeyTable.
    if (key_class >= kMenuKeyClasses) return kHandledZero;
    MenuKeyBlock action = jump_block(ctx, kMenuKeyTable, read8(ctx, kMenuKeyIndex + key_class));
    switch (action) {
        case MenuKeyBlock::focus_previous:
        case MenuKeyBlock::focus_next: {
            uint32_t record =
                game_call(ctx, action == MenuKeyBlock::focus_previous ? kFocusPrevious : kFocusNext, here);
            if (record == kNone) return kHandled;
            game_call(ctx, kPanelPlaySample, here, {kMoveSample});
            game_call(ctx, kPanelScriptTextB, here, {record});
            return kHandled;
        }
        case MenuKeyBlock::activate: {
            // The key clicks the same record a left press would, but an unhandled click answers
            // kHandledZero here, where button() answers kHandled regardless.
            uint32_t record = hovered(ctx);
            if (record == kNone) return kHandled;
            game_call(ctx, kPanelPlaySample, here, {kSelectSample});
            return click(ctx, record, next, here) != 0 ? kHandled : kHandledZero;
        }
        default: return kHandledZero;
    }
}

uint32_t button(CpuContext& ctx, uint32_t msg, uint32_t next, uint32_t here) {
    // The message number becomes a table index: WM_LBUTTONDOWN gives 0 and WM_RBUTTONDOWN (0x0204)
    // gives 3. The caller has already checked the range.
    switch (jump_block(ctx, kMenuButtonTable, msg - kWmLButtonDown)) {
        case MenuButtonBlock::left_down: {
            game_call(ctx, kCursorSelect, here, {1});
            write8(ctx, kLeftButton, 1);
            enter_in_place(ctx, kMouseMarkPosition);
            write32(ctx, kMarkX, read32(ctx, kMouseX));
            write32(ctx, kMarkY, read32(ctx, kMouseY));
            game_call(ctx, kTextPageSelect, here);
            uint32_t record = hovered(ctx);
            // The button state and the marked position are stored even when the press clicks
            // nothing. During text editing a press does not activate the record.
            if (record == kNone || read32(ctx, kTextEditActive) != 0) return kHandled;
            game_call(ctx, kPanelPlaySample, here, {kSelectSample});
            click(ctx, record, next, here);
            return kHandled;
        }
        case MenuButtonBlock::left_up:
            game_call(ctx, kCursorSelect, here, {0});
            write8(ctx, kLeftButton, 0);
            return kHandled;
        case MenuButtonBlock::right_down:
            write8(ctx, kRightButton, 1);
            game_call(ctx, kTextPageSelect, here);
            return kHandled;
        case MenuButtonBlock::right_up: write8(ctx, kRightButton, 0); return kHandled;
        default: return kUnhandled;
    }
}

uint32_t window_message(CpuContext& ctx, uint32_t msg, uint32_t wparam, uint32_t lparam, uint32_t next,
                        uint32_t here) {
    switch (msg) {
        case kWmPaint:
            if (read32(ctx, kRunFlag) != 0 && read32(ctx, kDisplayRecordWord) != 0)
                game_call(ctx, kScreen1Redraw, here);
            // The message still goes to DefWindowProcA, which validates the window's update
            // region; otherwise Windows would keep sending WM_PAINT.
            return kUnhandled;
        // Answering this here keeps DefWindowProcA from setting the window class's cursor.
        case kWmSetCursor: game_call(ctx, kCursorShow, here, {0}); return kHandled;
        case kWmWindowPosChanged:
            if (read32(ctx, kDisplayRecordWord) == 0) {
                // The new client size is read before the redraw, which then works with it.
                game_call(ctx, kDisplayReadClientSize, here);
                game_call(ctx, kScreen1Redraw, here);
            }
            return kUnhandled;
        case kWmKeyDown:
        case kWmChar: return key(ctx, msg, wparam, lparam, next, here);
        case kWmMouseMove:
            // The hovered record is also the one that receives typed text, so it must not follow
            // the mouse during an edit.
            if (read32(ctx, kTextEditActive) != 0) return kHandled;
            if (read8(ctx, kGameKind) == kNetworkGame && read32(ctx, kTextInputWord) != 0) return kHandled;
            game_call(ctx, kMouseReadPosition, here);
            redraw_hover(ctx, here);
            return kHandled;
        default:
            // The unsigned subtraction checks both ends at once: a message below 0x0201, such as
            // 0x0113, wraps to 0xFFFFFF12 and fails the comparison.
            if (msg - kWmLButtonDown < kMenuButtonTable.entries) return button(ctx, msg, next, here);
            return kUnhandled;
    }
}

}  // namespace

// int __cdecl screen1_input(UINT msg, int* next, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x44b710, screen1_input) {
    uint32_t msg = arg(ctx, 0), next = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    // A nonzero answer ends the message here, so a pending action waits for a later one.
    if (game_call(ctx, kDisplayFallbackUpdate, here, {msg, wparam, kScreen1Main}) != 0)
        return return_cdecl(ctx, kHandled);
    game_call(ctx, kMusicPlayIfEnabled, here, {msg, wparam, lparam});

    switch (read32(ctx, kPending)) {
        case 2:  // the host started the network game
            write32(ctx, kTextEditActive, 0);
            game_call(ctx, kCursorSetShape, here, {1});
            // Clearing the word makes the action run once. The sides are assigned before 16, the
            // new-game request, goes to *next.
            write32(ctx, kPending, 0);
            game_call(ctx, kAssignNetworkSides, here);
            write32(ctx, next, 16);
            return return_cdecl(ctx, kUnhandled);
        case 1:  // the first message after the start
            // screen1_init stores this 1. The message that triggers the page change is used up by
            // it and reaches neither the text editor nor the page's records.
            write32(ctx, kPending, 0);
            game_call(ctx, kPageMain, here);
            write32(ctx, kTextEditActive, 0);
            game_call(ctx, kCursorSetShape, here, {1});
            return return_cdecl(ctx, kHandled);
        default: break;
    }

    // Read once before the editor runs, so the chat line and the panel call below use the record
    // whose text the editor was given.
    uint32_t focused = hovered(ctx);
    uint32_t font = game_call(ctx, kBitmapFontGet, here, {0});
    if (game_call(ctx, kTextFormat, here, {msg, wparam, lparam, record_text(focused), font}) != 0) {
        if (read32(ctx, kPage) == kChatPage && focused == kChatRecord) send_chat_line(ctx, focused, here);
        // The edit has ended. Mouse moves were ignored meanwhile, so the position is read afresh,
        // and shape 1 replaces the shape 0 set by start_edit.
        if (read32(ctx, kTextEditActive) == 0) {
            game_call(ctx, kMouseReadPosition, here);
            game_call(ctx, kCursorSetShape, here, {1});
        }
        game_call(ctx, kPanelScriptTextB, here, {focused});
        return return_cdecl(ctx, kHandledZero);
    }

    {
        GuestLocals used(ctx, 4);
        write32(ctx, used.at, 0);
        // The options get the message first, and window_message handles it whatever they answer.
        game_call(ctx, kOptionsMouse, here, {msg, wparam, lparam, used.at});
    }
    return_cdecl(ctx, window_message(ctx, msg, wparam, lparam, next, here));
}

}  // namespace sporewake::menu
