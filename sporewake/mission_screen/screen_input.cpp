// The mission screen's window-message handler: the layers offered a message in their fixed order (display
// activation, edit mode, settings strip, CD music, network text entry, turn timer), then keys, pointer moves and
// button messages handed to the text pages, the head-up display, the view, the unit panel and the cell picking.
#include "cpu/registration.h"
#include "sporewake/mission_screen/mission_screen_state.h"

namespace sporewake::mission_screen {

using namespace recomp;

namespace {

constexpr uint32_t kDisplayFallbackUpdate = 0x461d00, kScreen3Command = 0x41c010, kOptionsMouse = 0x460520,
                   kMusicPlayIfEnabled = 0x42c130, kTextinputHandleMessage = 0x481530,
                   kTextinputHandleKey = 0x4818f0, kEntityById = 0x477ae0, kNetSend = 0x435b30,
                   kScreen3MainEntry = 0x41a960, kDisplayReadClientSize = 0x461e20, kCursorShow = 0x45f200,
                   kCursorSelect = 0x45f030, kClassifyVirtualKey = 0x47eea0, kClassifyControlKey = 0x47efa0,
                   kMisuiKey = 0x4712d0, kMisuiPanelMouse = 0x471d10, kMisuiClickCell = 0x4714b0,
                   kMisuiClickMenu = 0x471ad0, kHudKeyPress = 0x450d50, kHudClick = 0x450d70,
                   kHudButtonRelease = 0x450ea0, kMisauxCursor = 0x450e80, kHudMouseMove = 0x450f10,
                   kScreen3Transition = 0x41da20, kMissionViewSetClose = 0x451150, kMissionViewStepClick = 0x452390,
                   kMissionViewDragByMouse = 0x452500, kMouseReadPosition = 0x45ef50, kScreen3PickCell = 0x41d960,
                   kScreen3CursorUpdate = 0x41d9d0, kCountOfSideWithPoints = 0x478180, kEntityPassA = 0x463380;
constexpr uint32_t kSetCursorPosSlot = 0x5257c0;

// Globals of other subsystems read here.
constexpr uint32_t kMouseX = 0x511af8, kMouseY = 0x511afc, kMarkX = 0x511b00, kMarkY = 0x511b04,
                   kLeftButton = 0x511b08, kRightButton = 0x511b09, kCursorShape = 0x511f20;
constexpr uint32_t kCameraZ = 0x4fa438, kRecord64Count = 0x4fa528, kDisplayWord = 0x4fed04,
                   kShownPageSet = 0x50b2b0, kTextBusy = 0x5057f0, kCursorModeWord = 0x5106cc,
                   kNoticeFlag = 0x5106d4, kViewMode = 0x5106d8, kAdvancePending = 0x5162d0,
                   kSelectedUnit = 0x5162f8, kMenuMode = 0x516310, kPanelEnabled = 0x516318, kRunFlag = 0x523040,
                   kTextEntryActive = 0x523fec, kEntityTableWord = 0x5229c4;
// Records are 91 bytes apart and these offsets are single bytes inside one, so record 3 starts at
// table + 273 and its side byte is at table + 342.
constexpr uint32_t kEntityCount = 200, kEntitySize = 91, kPoints = 21, kStrength = 22, kSide = 69;

// The button messages 0x201..0x206 through the game's table of handler blocks; any other block is the common
// exit.
constexpr uint32_t kButtonTable = 0x41bfec, kButtonTableEntries = 6;
// These addresses are compared with the table's entry, not jumped to; the table's contents
// therefore still decide which action a button message gets.
constexpr uint32_t kLeftPressBlock = 0x41bc8a, kLeftReleaseBlock = 0x41bef2, kRightPressBlock = 0x41bbe7,
                   kRightReleaseBlock = 0x41bc29;

enum : uint32_t { kWmPaint = 0x0f, kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47,
                  kWmKeyDown = 0x100, kWmChar = 0x102, kWmMouseMove = 0x200, kWmLButtonDown = 0x201 };
constexpr uint32_t kTurnOverKind = 31, kNetTargetAll = 0x223ee, kMessageSize = 538, kMessageClassOrder = 4;
constexpr uint32_t kRequestEndTurn = 16, kRequestTextA = 4, kRequestTextB = 9;
// Both are answers of screen3_transition and must not reach the caller's request word; its other
// answers are screen requests and are stored there.
constexpr int32_t kNothingToDo = -1, kDone = -2;
constexpr uint32_t kSettingsCodeHud = 7, kSpaceKey = 32, kCloseView = 1;

// One message on its way through the handler. The object is filled as an aggregate in declaration
// order, so number has to stay below msg. The layers called in dispatch still receive the full
// msg, not the 16-bit number.
struct Input {
    CpuContext& ctx;
    uint32_t here;
    uint32_t msg, request, wparam, lparam;
    uint32_t number = msg & 0xffff;  // every comparison uses the low 16 bits

    uint32_t call(uint32_t target, std::initializer_list<uint32_t> args = {}) {
        return call_cdecl_at(ctx, target, here, args);
    }
    bool network() { return game_kind(ctx) == 2; }
    // request is a guest address supplied by the caller. This handler's own code writes it just
    // when it wants a screen request, so a plain handled message adds none.
    void set_request(uint32_t value) { write32(ctx, request, value); }
    bool cursor_mode() { return read32(ctx, kCursorModeWord) != 0; }
    // Copies the current pointer position into the mark, which mouse_move measures a right-button
    // drag from and puts the pointer back to.
    void mark_pointer() {
        enter_in_place(ctx, 0x45eed0);  // mouse_mark_position, performed in place
        write32(ctx, kMarkX, read32(ctx, kMouseX));
        write32(ctx, kMarkY, read32(ctx, kMouseY));
    }

    // The acting side's turn is over: the other players are told in the network game.
    void send_turn_over() {
        // The whole 538 bytes are sent though two words carry values, so the buffer is cleared
        // first. It is guest stack space that lasts until this method returns.
        GuestLocals message(ctx, kMessageSize);
        for (uint32_t i = 0; i < kMessageSize; ++i) write8(ctx, message.at + i, 0);
        write16(ctx, message.at, kMessageClassOrder);
        write16(ctx, message.at + 6, kTurnOverKind);
        call(kNetSend, {kNetTargetAll, message.at, kMessageSize});
    }
    // Answers 1 so that a caller can return it directly as "handled". The message goes out before
    // the request is stored; in other game kinds the request alone is made.
    uint32_t end_turn() {
        if (network()) send_turn_over();
        set_request(kRequestEndTurn);
        return 1;
    }
    // A unit panel handler, its time kept off the turn timer.
    void timed(uint32_t target, std::initializer_list<uint32_t> args) {
        // Moves the timer's start forward by the handler's duration. With a start of 1000 and a
        // handler running from tick 5000 to 5400, the start becomes 1400 and the elapsed time
        // stays 4000. The unsigned difference also holds when the tick count wraps between the two
        // readings.
        uint32_t t0 = call_import(ctx, sporewake::kGetTickCountSlot, here);
        call(target, args);
        uint32_t t1 = call_import(ctx, sporewake::kGetTickCountSlot, here);
        write32(ctx, kTimerStart, read32(ctx, kTimerStart) + (t1 - t0));
    }
    bool advance_pending() { return read32(ctx, kAdvancePending) != 0; }
    // After a click: the acting side's units with points counted, and the turn ended when nothing is left to move.
    uint32_t after_click() {
        // The count has to be stored before screen3_cursor_update runs, because that function
        // reads it and answers 0 while it is not zero.
        write32(ctx, kUnitsWithPoints, call(kCountOfSideWithPoints, {acting_side(ctx)}));
        if (call(kScreen3CursorUpdate) != 0) set_request(kRequestEndTurn);
        return 1;
    }

    // The turn timer: once the time is up and the left button is up, the acting side's units lose their points;
    // with a unit selected and no menu open the turn ends. Answers true when the message is handled by that.
    bool time_up() {
        // A held left button postpones the timeout. The release message itself still finds the
        // byte set, since left_release clears it later in dispatch, so that click is finished
        // normally and a following message takes the timeout.
        if (read32(ctx, kTimeUp) == 0 || read8(ctx, kLeftButton) != 0) return false;
        uint32_t unit = 0;
        enter_in_place(ctx, 0x471f70);  // misui_get_selection, performed in place
        uint16_t id = read16(ctx, kSelectedUnit);
        // The id 0xffff means no selection and leaves unit at 0, as does a lookup that answers 0;
        // both count as "no unit" in the test below.
        if (id != 0xffff) unit = call(kEntityById, {id});
        enter_in_place(ctx, 0x477ad0);  // entity_table_base, performed in place
        uint32_t table = read32(ctx, kEntityTableWord);
        uint32_t side = acting_side(ctx);
        for (uint32_t i = 0; i < kEntityCount; ++i) {
            uint32_t e = table + kEntitySize * i;
            // Records with zero strength are passed over, as are those of other sides; the rest
            // lose their points whether or not the turn ends below.
            if (read8(ctx, e + kStrength) != 0 && read8(ctx, e + kSide) == side) write8(ctx, e + kPoints, 0);
        }
        enter_in_place(ctx, 0x471230);  // misui_panel_disable, performed in place
        write32(ctx, kPanelEnabled, 0);
        // Points and panel are already gone here, yet the message goes on to its ordinary
        // handling. kTimeUp is not cleared in this method, so while it stays set the pass repeats
        // on later messages that get this far.
        if (unit == 0 || read32(ctx, kMenuMode) != 0) return false;
        end_turn();
        return true;
    }

    // Offers a key to one taker after another: text page, pending notice, network text entry, unit
    // panel, head-up display, and last the space key's view switch. The first that takes it ends
    // the handling, so the order decides who wins.
    uint32_t key() {
        if (call(kTextPageSelect) != 0) return 1;
        if (read32(ctx, kNoticeFlag) != 0) {
            write32(ctx, kNoticeFlag, 0);
            return 1;
        }
        // Typing belongs to the text entry; without this stop the letters would also act as
        // commands for the unit panel and the head-up display.
        if (network() && read32(ctx, kTextEntryActive) != 0) return 1;
        uint32_t key_class;
        {
            // The word is cleared because the classifier answers through the pointer; if it writes
            // nothing, the class is 0. WM_KEYDOWN carries a virtual key code and WM_CHAR a
            // character, hence two classifiers.
            GuestLocals cls(ctx, 4);
            write32(ctx, cls.at, 0);
            call(number == kWmKeyDown ? kClassifyVirtualKey : kClassifyControlKey, {wparam, lparam, cls.at});
            key_class = read8(ctx, cls.at);
        }
        timed(kMisuiKey, {key_class});
        if (advance_pending()) return end_turn();
        // The display's answer is a button code for screen3_transition, which gives -1 for
        // anything outside 0 to 8. The space key is looked at just in that case, so a key the
        // display acts on cannot also switch the view.
        int32_t t = static_cast<int32_t>(call(kScreen3Transition, {call(kHudKeyPress, {key_class})}));
        if (t == kNothingToDo) {
            if (key_class == kSpaceKey)
                call(read32(ctx, kViewMode) == kCloseView ? kMissionViewSetUnitFocus : kMissionViewSetClose);
            return 1;
        }
        if (t != kDone) set_request(static_cast<uint32_t>(t));
        return 1;
    }

    uint32_t mouse_move() {
        // Set by a drag below, after it moved the system pointer: that move brings a mouse message
        // of its own, which must not be taken for the player's.
        if (read32(ctx, kSkipNextMouseMove) != 0) {
            write32(ctx, kSkipNextMouseMove, 0);
            return 1;
        }
        if (network() && read32(ctx, kTextEntryActive) != 0) return 1;
        call(kMouseReadPosition);
        // With a page set shown the position has been read but nothing under the pointer reacts,
        // and 0 lets the window procedure pass the message on.
        if (read32(ctx, kShownPageSet) != 0) return 0;
        bool right = read8(ctx, kRightButton) == 1;
        if (!right) {
            call(kHudMouseMove);
            call(kMisuiPanelMouse);
        }
        // If kRecord64Count is not zero, a move with the right button down does not drag and falls
        // through to the cell picking.
        if (right && read32(ctx, kRecord64Count) == 0) {
            // Signed differences, since a drag may go either way: pointer (310, 190) with mark
            // (300, 200) gives 10 and -10.
            int32_t dx = read_i32(ctx, kMouseX) - read_i32(ctx, kMarkX);
            int32_t dy = read_i32(ctx, kMouseY) - read_i32(ctx, kMarkY);
            call(kMissionViewDragByMouse, {static_cast<uint32_t>(dx), static_cast<uint32_t>(dy)});
            write32(ctx, kDragged, 1);
            enter_in_place(ctx, 0x45eef0);  // mouse_set_position, performed in place
            // The game's position words and the system pointer both go back to the mark, so the
            // next move is measured from there alone. Without this, movement already applied to
            // the view would be applied again.
            uint32_t mx = read32(ctx, kMarkX), my = read32(ctx, kMarkY);
            write32(ctx, kMouseX, mx);
            write32(ctx, kMouseY, my);
            call_import(ctx, kSetCursorPosSlot, here, {mx, my});
            write32(ctx, kSkipNextMouseMove, 1);
            write32(ctx, kCursorShape, 0);
            call(kCursorShow, {0});
            return 1;
        }
        call(kScreen3PickCell);
        return 1;
    }

    // The text page is asked before the button byte and the mark are set, so a press it takes
    // cannot start a drag. A pending notice is dismissed here without using up the press, unlike
    // in left_press.
    uint32_t right_press() {
        if (call(kTextPageSelect) != 0) return 1;
        write32(ctx, kNoticeFlag, 0);
        write8(ctx, kRightButton, 1);
        mark_pointer();
        call(kMisauxCursor);
        return 1;
    }
    uint32_t right_release() {
        write32(ctx, kDragged, 0);
        write8(ctx, kRightButton, 0);
        call(kCursorSelect, {cursor_mode() ? 10u : 0u});
        call(kHudButtonRelease);
        return 1;
    }
    uint32_t left_press() {
        // Button state, cursor and mark are set before anyone may take the press, so they are
        // right even on an early return; time_up depends on the button byte.
        write8(ctx, kLeftButton, 1);
        call(kCursorSelect, {cursor_mode() ? 10u : 1u});
        mark_pointer();
        if (call(kTextPageSelect) != 0) return 1;
        if (read32(ctx, kNoticeFlag) != 0) {
            write32(ctx, kNoticeFlag, 0);
            return 1;
        }
        // In the network game a busy text swallows the click; otherwise flag A is served before
        // flag B, and with both set the request is 4.
        if (network()) {
            if (read32(ctx, kTextBusy) != 0) return 1;
            if (read32(ctx, kTextinputFlagA) != 0) {
                set_request(kRequestTextA);
                return 1;
            }
            if (read32(ctx, kTextinputFlagB) != 0) {
                set_request(kRequestTextB);
                return 1;
            }
        }
        if (call(kMissionViewStepClick) != 0) return 1;
        int32_t t = static_cast<int32_t>(
            call(kScreen3Transition, {call(kHudClick, {read32(ctx, kPickX), read32(ctx, kPickY)})}));
        // A completed action may have changed the screen, so the click must not go on to the map
        // cell.
        if (t == kDone) return 1;
        if (t != kNothingToDo) {
            set_request(static_cast<uint32_t>(t));
            return 1;
        }
        if (read8(ctx, kRightButton) == 0) {
            // Picks again so that the click uses the cell under the pointer now, not the one from
            // the last move. Over no object the earlier cell stays in kPickX and kPickY.
            call(kScreen3PickCell);
            if (read_i32(ctx, kCameraZ) > 0) {
                timed(kMisuiClickCell, {read32(ctx, kPickX), read32(ctx, kPickY)});
                if (advance_pending()) return end_turn();
                // The same steps as after_click, but written out because here the handling must
                // continue with the entity pass when the turn goes on.
                write32(ctx, kUnitsWithPoints, call(kCountOfSideWithPoints, {acting_side(ctx)}));
                if (call(kScreen3CursorUpdate) != 0) {
                    set_request(kRequestEndTurn);
                    return 1;
                }
            }
        }
        call(kEntityPassA, {read32(ctx, kPickX), read32(ctx, kPickY)});
        if (read32(ctx, kRedraw) != 0) call(kMisauxDraw);
        return 1;
    }
    uint32_t left_release() {
        write8(ctx, kLeftButton, 0);
        call(kCursorSelect, {cursor_mode() ? 10u : 0u});
        // Uses the cell stored by the last pick; the release does not pick again.
        timed(kMisuiClickMenu, {read32(ctx, kPickX), read32(ctx, kPickY)});
        if (advance_pending()) return end_turn();
        return after_click();
    }
    uint32_t button() {
        // Needs number within 0x201 to 0x206, which dispatch checks. Message 0x205 reads entry 4,
        // at 0x41bfec + 16.
        uint32_t block = read32(ctx, kButtonTable + 4 * (number - kWmLButtonDown));
        switch (block) {
            case kLeftPressBlock: return left_press();
            case kLeftReleaseBlock: return left_release();
            case kRightPressBlock: return right_press();
            case kRightReleaseBlock: return right_release();
            default: return 0;
        }
    }

    // The order of the layers is part of the behaviour: a layer that takes the message keeps it
    // from all the later ones, the turn timer included.
    uint32_t dispatch() {
        if (call(kDisplayFallbackUpdate, {msg, wparam, kScreen3MainEntry}) != 0) return 1;
        // In command mode 1 the command handler's answer is final, and settings strip, music, text
        // entry and timer are not reached.
        if (read32(ctx, kCommandMode) == 1) return call(kScreen3Command, {msg, request, wparam, lparam});
        {
            GuestLocals code(ctx, 4);
            // The strip and the music call see the message without consuming it; code 7 merely has
            // kMisauxDraw called before the message goes on.
            call(kOptionsMouse, {msg, wparam, lparam, code.at});
            if (read32(ctx, code.at) == kSettingsCodeHud) call(kMisauxDraw);
        }
        call(kMusicPlayIfEnabled, {msg, wparam, lparam});
        if (network()) {
            if (call(kTextinputHandleMessage, {msg, request, wparam, lparam}) != 0) return 1;
            if (call(kTextinputHandleKey, {msg, request, wparam, lparam}) != 0) return 1;
        }
        if (time_up()) return 1;
        switch (number) {
            case kWmPaint:
                if (read32(ctx, kRunFlag) != 0 && read32(ctx, kDisplayWord) != 0) call(kScreen3MainEntry);
                return 0;
            case kWmSetCursor: call(kCursorShow, {cursor_mode() ? 1u : 0u}); return 1;
            case kWmWindowPosChanged:
                // Acts while the display word is zero. The client size is read before the screen
                // is drawn, and a failed entry is reported without stopping the second draw.
                if (read32(ctx, kDisplayWord) == 0) {
                    call(kDisplayReadClientSize);
                    if (call(kScreen3MainEntry) == 0) report(ctx, here, {});
                    call(kScreen3Main, {1});
                }
                return 0;
            case kWmKeyDown:
            case kWmChar: return key();
            case kWmMouseMove: return mouse_move();
            default:
                if (number >= kWmLButtonDown && number < kWmLButtonDown + kButtonTableEntries)
                    return button();
                return 0;
        }
    }
};

}  // namespace

// int __cdecl screen3_input(UINT msg, int* request, WPARAM wParam, LPARAM lParam): 1 when the message was
// handled, 0 when the window procedure should pass it on.
GUEST_FUNCTION(0x41b6e0, screen3_input) {
    Input input{ctx, here, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)};
    return_cdecl(ctx, input.dispatch());
}

}  // namespace sporewake::mission_screen
