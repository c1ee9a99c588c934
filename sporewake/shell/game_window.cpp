// The game's one window: its class and creation, the window procedure that hands every message to the current
// screen's input handler and carries out the screen change the handler asks for, and the per-frame step of the
// current screen.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The window class record and its texts.
constexpr uint32_t kWindowClass = 0x50dc38, kClassNameText = 0x4c44fc;
// Byte offsets of the ten 32-bit fields of a WNDCLASSA, 40 bytes in all. create_game_window writes
// every one of them before registering, so the record needs no earlier contents.
constexpr uint32_t kWcStyle = 0, kWcWndProc = 4, kWcClsExtra = 8, kWcWndExtra = 12, kWcInstance = 16, kWcIcon = 20,
                   kWcCursor = 24, kWcBackground = 28, kWcMenuName = 32, kWcClassName = 36;
// CS_DBLCLKS, IDC_ARROW and NULL_BRUSH. Without the first, Windows sends the window no
// double-click messages; the null brush means that Windows paints no background of its own.
constexpr uint32_t kDoubleClicks = 8, kArrowCursor = 0x7F00, kNullBrush = 5, kIconResource = 0x82;
// kScreenWidth and kScreenHeight are GetSystemMetrics indices, not sizes in pixels. kPopupVisible
// is WS_POPUP (0x80000000) with WS_VISIBLE (0x10000000).
constexpr uint32_t kWindowEdge = 0x100, kPopupVisible = 0x90000000, kScreenWidth = 0, kScreenHeight = 1,
                   kShowCommand = 5;
constexpr uint32_t kSourceFile = 0x4c60d8, kIconFailedText = 0x4c6128, kRegisterFailedText = 0x4c6118,
                   kDcFailedText = 0x4c5a90;

// Window services.
constexpr uint32_t kLoadCursorASlot = 0x5257c8, kLoadIconASlot = 0x5257cc, kRegisterClassASlot = 0x5257d0,
                   kUpdateWindowSlot = 0x5257d4, kPostQuitMessageSlot = 0x5257dc, kCreateWindowExASlot = 0x5257f4,
                   kDefWindowProcASlot = 0x52583c, kGetStockObjectSlot = 0x525538;

constexpr uint32_t kWmDestroy = 2;
// The lowest next value that the action index tables cover: 4 reads index byte 0.
constexpr uint32_t kFirstActionCode = 4;
// The first word of the turn state, cleared by turn_state_clear_first performed in place.
constexpr uint32_t kTurnStateClearFirst = 0x47bcd0, kTurnStateFirst = 0x5229d0;

// Input handlers, leave functions and per-frame steps of the screens.
constexpr uint32_t kScreen1Input = 0x44b710, kScreen2Input = 0x454fb0, kScreen3Input = 0x41b6e0,
                   kScreen4Input = 0x45d9d0, kScreen5Input = 0x448430, kScreen6Input = 0x47d270,
                   kScreen8Input = 0x462a50;
constexpr uint32_t kScreen1Leave = 0x44b4e0, kScreen2Leave = 0x4542d0, kScreen3Leave = 0x41a780,
                   kScreen4Leave = 0x45d690, kScreen5Leave = 0x447e40, kScreen6Leave = 0x47c190,
                   kScreen8Leave = 0x4626e0;
constexpr uint32_t kScreen1Main = 0x44b5e0, kScreen3Main = 0x41a980, kScreen2Redraw = 0x4543a0,
                   kScreen4Main = 0x45d7b0, kScreen5Main = 0x447f60, kScreen8Main = 0x4627a0,
                   kScreen6Main = 0x47c2c0;
constexpr uint32_t kUpdateBlinkTimers = 0x47f190;

// Used only on the way to mode 16, from screens 1 and 4, and in both cases before the switch runs.
void clear_turn_state_first(CpuContext& ctx) {
    enter_in_place(ctx, kTurnStateClearFirst);
    write32(ctx, kTurnStateFirst, 0);
}

// The action of a screen block: the leave functions in order, the request, the switch (its result not used).
void leave_and_switch(CpuContext& ctx, uint32_t here, std::initializer_list<uint32_t> leaves, uint32_t code) {
    // The leave functions run while the old mode is still current, ahead of both the request and
    // the switch.
    for (uint32_t leave : leaves) call_cdecl_at(ctx, leave, here);
    // The switch call carries no argument, so the wanted code has to be requested before it.
    request_mode(ctx, code);
    call_cdecl_at(ctx, kSwitchMode, here);
}

// The block a next value selects through a two-level table (index bytes, then block addresses); the tail for a
// value outside the index table.
template <typename Block>
Block action_of(CpuContext& ctx, const JumpTable<Block>& table, uint32_t index_table, uint32_t index_size,
                uint32_t next) {
    // Unsigned on purpose: a next value of 0 to 3 wraps to a huge index (0 becomes 0xFFFFFFFC) and
    // fails the check below, so one comparison covers both ends of the range.
    uint32_t index = next - kFirstActionCode;
    if (index >= index_size) return Block::tail;
    // The index byte, not the next value, picks the block address, so several next values can
    // share one block.
    return jump_block(ctx, table, read8(ctx, index_table + index));
}

// What a screen block leaves for the common tail.
struct ScreenOutcome {
    // 1 and 2 fix the window procedure's answer, and any other value hands the message to
    // DefWindowProcA. It is ignored once acted is set.
    uint32_t code;       // the handler's result code
    bool acted = false;  // an action was taken and the screen returns 1 at once
};

// Every message goes through the screen's input handler first; the handler writes a next value,
// and that value alone decides whether a screen change follows. Each case maps it to a mode code
// by that screen's own rules, so the same next value can lead to different modes on different
// screens.
ScreenOutcome screen_block(CpuContext& ctx, uint32_t here, WindowScreenBlock block, uint32_t msg, uint32_t wparam,
                           uint32_t lparam) {
    // Indexed by the block's numeric value, so the order must follow the WindowScreenBlock
    // enumerators. There is no entry for none, which the caller has to filter out beforehand.
    constexpr uint32_t kInputs[] = {kScreen1Input, kScreen2Input, kScreen3Input, kScreen4Input,
                                    kScreen5Input, kScreen6Input, kScreen8Input};
    ScreenOutcome out{0};
    uint32_t next = 0;
    {
        GuestLocals next_word(ctx, 4);
        // Cleared first so that a handler which writes nothing asks for nothing: 0 matches no
        // comparison below and lies outside the action tables.
        write32(ctx, next_word.at, 0);
        out.code = call_cdecl_at(ctx, kInputs[static_cast<uint32_t>(block)], here, {msg, next_word.at, wparam, lparam});
        // Copied out while the guest local still exists; the scope ends right after.
        next = read32(ctx, next_word.at);
    }
    switch (block) {
        case WindowScreenBlock::screen1:
            if (next == 3) {  // the main menu's quit: no request
                call_cdecl_at(ctx, kScreen1Leave, here);
                // Only the quit word is set here. The mode stays as it is and no switch runs.
                write32(ctx, kQuitRequested, 1);
                out.acted = true;
            } else if (next == 16) {
                call_cdecl_at(ctx, kScreen1Leave, here);
                clear_turn_state_first(ctx);
                request_mode(ctx, 16);
                call_cdecl_at(ctx, kSwitchMode, here);
                out.acted = true;
            }
            break;
        case WindowScreenBlock::screen2:
            if (next == 4 || next == 16) {
                // The next value is not the mode code here: 16 requests mode 7, while 4 requests
                // mode 4.
                leave_and_switch(ctx, here, {kScreen2Leave}, next == 4 ? 4 : 7);
                out.acted = true;
            }
            break;
        case WindowScreenBlock::screen3: {  // goes on to the common tail after an action too
            // Indexed by the action block's number, so the entries must stay in enumerator order;
            // block 2, for example, requests mode 4.
            constexpr uint32_t kCodes[] = {11, 17, 4, 9, 16};
            Screen3ActionBlock action =
                action_of(ctx, kScreen3ActionTable, kScreen3ActionIndex, kScreen3ActionIndexSize, next);
            // acted stays false, so after the switch the message is still answered according to
            // the handler's result code.
            if (action != Screen3ActionBlock::tail)
                leave_and_switch(ctx, here, {kScreen3Leave}, kCodes[static_cast<uint32_t>(action)]);
            break;
        }
        case WindowScreenBlock::screen4:  // goes on to the common tail after an action too
            // Neither branch sets acted, so a WM_DESTROY or a default-handled message still gets
            // its usual treatment after the switch.
            if (next == 4) {
                leave_and_switch(ctx, here, {kScreen4Leave}, 4);
            } else if (next == 16) {
                call_cdecl_at(ctx, kScreen4Leave, here);
                request_mode(ctx, 16);
                clear_turn_state_first(ctx);
                call_cdecl_at(ctx, kSwitchMode, here);
            }
            break;
        case WindowScreenBlock::screen5: {
            struct Action {
                // other_leave is a second screen's leave function, run after screen 5's own; 0
                // means there is none.
                uint32_t other_leave, code;
            };
            // One row per action block, in enumerator order. Block 1 leaves screen 5, then screen
            // 1, and requests mode 16; block 2 leaves screen 5 alone and requests mode 4.
            constexpr Action kActions[] = {{0, 10},
                                           {kScreen1Leave, 16},
                                           {0, 4},
                                           {kScreen1Leave, 7},
                                           {kScreen3Leave, 7},
                                           {kScreen3Leave, 5},
                                           {kScreen1Leave, 5},
                                           {kScreen4Leave, 5},
                                           {kScreen4Leave, 7}};
            Screen5ActionBlock action =
                action_of(ctx, kScreen5ActionTable, kScreen5ActionIndex, kScreen5ActionIndexSize, next);
            // The tail has no row, so it must be sorted out before the table is indexed.
            if (action == Screen5ActionBlock::tail) break;
            const Action& a = kActions[static_cast<uint32_t>(action)];
            call_cdecl_at(ctx, kScreen5Leave, here);
            if (a.other_leave != 0) call_cdecl_at(ctx, a.other_leave, here);
            request_mode(ctx, a.code);
            call_cdecl_at(ctx, kSwitchMode, here);
            out.acted = true;
            break;
        }
        case WindowScreenBlock::screen6: {
            constexpr uint32_t kCodes[] = {17, 9, 7, 5, 4};
            Screen6ActionBlock action =
                action_of(ctx, kScreen6ActionTable, kScreen6ActionIndex, kScreen6ActionIndexSize, next);
            if (action == Screen6ActionBlock::tail) break;
            leave_and_switch(ctx, here, {kScreen6Leave}, kCodes[static_cast<uint32_t>(action)]);
            out.acted = true;
            break;
        }
        case WindowScreenBlock::screen8:
            if (next == 4 || next == 7 || next == 11) {
                // On this screen the next value is itself the mode code.
                leave_and_switch(ctx, here, {kScreen8Leave}, next);
                out.acted = true;
            }
            break;
        default: break;
    }
    return out;
}

}  // namespace

// int __cdecl create_game_window(HINSTANCE instance, WNDPROC procedure): 1, or 0 when the class, the window or
// its device context could not be had.
GUEST_FUNCTION(0x44a980, create_game_window) {
    uint32_t instance = arg(ctx, 0), procedure = arg(ctx, 1);
    write32(ctx, kWindowClass + kWcCursor, call_import(ctx, kLoadCursorASlot, here, {instance, kArrowCursor}));
    write32(ctx, kWindowClass + kWcBackground, call_import(ctx, kGetStockObjectSlot, here, {kNullBrush}));
    write32(ctx, kWindowClass + kWcStyle, kDoubleClicks);
    write32(ctx, kWindowClass + kWcWndProc, procedure);
    write32(ctx, kWindowClass + kWcClsExtra, 0);
    write32(ctx, kWindowClass + kWcWndExtra, 0);
    write32(ctx, kWindowClass + kWcInstance, instance);
    uint32_t icon = call_import(ctx, kLoadIconASlot, here, {instance, kIconResource});
    write32(ctx, kWindowClass + kWcIcon, icon);
    // A missing icon is reported but not fatal: the class is registered with a null icon, for
    // which Windows supplies a default one.
    if (icon == 0) report(ctx, 0x44aa0d, {kIconFailedText, 2008, kSourceFile});
    write32(ctx, kWindowClass + kWcMenuName, 0);
    write32(ctx, kWindowClass + kWcClassName, kClassNameText);

    // RegisterClassA returns a 16-bit atom, so only the low half of the result word is tested.
    if ((call_import(ctx, kRegisterClassASlot, here, {kWindowClass}) & 0xFFFF) == 0) {
        report(ctx, 0x44aabc, {kRegisterFailedText, 2012, kSourceFile});
        call_import(ctx, kDestroyWindowSlot, here, {read32(ctx, kMainWindowHandle)});
        return return_cdecl(ctx, 0);
    }
    uint32_t height = call_import(ctx, kGetSystemMetricsSlot, here, {kScreenHeight});
    uint32_t width = call_import(ctx, kGetSystemMetricsSlot, here, {kScreenWidth});
    // A popup at 0, 0 with the screen's full size; the class name doubles as the title. Windows
    // already sends messages to the procedure during this call, before the handle is stored below.
    uint32_t window = call_import(ctx, kCreateWindowExASlot, here,
                                  {kWindowEdge, kClassNameText, kClassNameText, kPopupVisible, 0, 0, width, height, 0,
                                   0, instance, 0});
    write32(ctx, kMainWindowHandle, window);
    if (window == 0) {
        call_import(ctx, kDestroyWindowSlot, here, {0});
        return return_cdecl(ctx, 0);
    }
    call_import(ctx, kUpdateWindowSlot, here, {window});
    call_import(ctx, kShowWindowSlot, here, {read32(ctx, kMainWindowHandle), kShowCommand});
    uint32_t dc = call_import(ctx, kGetWindowDCSlot, here, {read32(ctx, kMainWindowHandle)});
    // Kept for the whole run: game_shutdown passes this word and the window handle to ReleaseDC.
    write32(ctx, kMainDcHandle, dc);
    if (dc == 0) {
        report(ctx, 0x44aabc, {kDcFailedText, 2057, kSourceFile});
        call_import(ctx, kDestroyWindowSlot, here, {read32(ctx, kMainWindowHandle)});
        return return_cdecl(ctx, 0);
    }
    return_cdecl(ctx, 1);
}

// LRESULT __stdcall game_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x44a510, game_window_proc) {
    uint32_t window = arg(ctx, 0), msg = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    // Modes count from 1 and the table from 0. Mode 0 wraps to 0xFFFFFFFF and fails the bound
    // check, so no screen is chosen.
    uint32_t index = static_cast<uint32_t>(current_mode(ctx)) - 1;
    WindowScreenBlock block = WindowScreenBlock::none;
    if (index < kWindowScreenTable.entries) block = jump_block(ctx, kWindowScreenTable, index);
    // Code 0 stands when no screen is chosen, which sends the message to DefWindowProcA.
    ScreenOutcome outcome{0};
    if (block != WindowScreenBlock::none) outcome = screen_block(ctx, here, block, msg, wparam, lparam);
    // An action ends the message here, skipping both the WM_DESTROY step and the default
    // procedure. The 4 is the number of stdcall arguments.
    if (outcome.acted) return return_stdcall(ctx, 4, 1);

    // Reached after the screen's handler has seen the message. The quit word and the posted
    // WM_QUIT are both set, and the message then still gets its answer below.
    if (msg == kWmDestroy) {
        write32(ctx, kQuitRequested, 1);
        call_import(ctx, kPostQuitMessageSlot, here, {0});
    }
    uint32_t result = 0;
    switch (outcome.code) {
        case 1: result = 1; break;
        case 2: result = 0; break;
        default: result = call_import(ctx, kDefWindowProcASlot, here, {window, msg, wparam, lparam}); break;
    }
    return_stdcall(ctx, 4, result);
}

// int __cdecl run_mode_entry(void): the blink counters, then the current screen's per-frame step.
GUEST_FUNCTION(0x44aae0, run_mode_entry) {
    // Runs before the screen's step and also when the mode has none, so the counters keep moving
    // in any mode.
    call_cdecl_at(ctx, kUpdateBlinkTimers, here);
    uint32_t index = static_cast<uint32_t>(current_mode(ctx)) - 1;
    // Same mapping as in the window procedure: mode 1 is entry 0, and mode 0 wraps past the end.
    if (index < kScreenStepTable.entries) {
        switch (jump_block(ctx, kScreenStepTable, index)) {
            case ScreenStepBlock::screen1: call_cdecl_at(ctx, kScreen1Main, here); break;
            case ScreenStepBlock::screen3: call_cdecl_at(ctx, kScreen3Main, here, {1}); break;
            case ScreenStepBlock::screen2: call_cdecl_at(ctx, kScreen2Redraw, here); break;
            case ScreenStepBlock::screen4: call_cdecl_at(ctx, kScreen4Main, here); break;
            case ScreenStepBlock::screen5: call_cdecl_at(ctx, kScreen5Main, here); break;
            case ScreenStepBlock::screen8: call_cdecl_at(ctx, kScreen8Main, here); break;
            case ScreenStepBlock::screen6: call_cdecl_at(ctx, kScreen6Main, here); break;
            default: break;
        }
    }
    // The answer is 1 whether or not a step ran; the steps' own results are dropped.
    return_cdecl(ctx, 1);
}

}  // namespace sporewake
