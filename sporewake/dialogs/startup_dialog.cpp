// The start-up dialog (template 0x65) that WinMain opens before the game's window: its result word carries the
// display choice and two start settings; its other buttons open the tools and display dialogs, gather the
// system information and start an outside program.
#include "cpu/registration.h"
#include "sporewake/dialogs/dialog_controls.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kWsprintfASlot = 0x52584c;
constexpr uint32_t kReportSavedWords = 0x453e10, kStartProcess = 0x47f110, kToolsDialogProc = 0x4321a0,
                   kDisplayInfoDialogProc = 0x433a80, kMainWindowHandle = 0x523038;
constexpr uint32_t kProgramText = 0x4cc570, kProgramRoom = 400;
constexpr uint32_t kToolsTemplate = 0x66, kDisplayInfoTemplate = 0x6c;

// kFirstTableId and kSecondTableId are subtracted from a command's id to get its table index; the
// others are compared or looked up as they are.
constexpr uint32_t kFocusButton = 1001, kChoice1 = 1319, kChoice2 = 1178, kChoice3 = 1179, kWindowedBox = 1334,
                   kDisplayInfoButton = 1135, kFirstTableId = 1000, kSecondTableId = 1325;

// Each ticked choice ORs in the base and its own number: base 0x10 with kChoice2 and kWindowedBox
// ticked gives 0x10 | 2 | 0x1000 = 0x1012. Two choices ticked at once would merge, since 1 | 2
// reads as 3. With no choice ticked the base is left out as well, so the result is 0 or 0x1000.
uint32_t start_result(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t base) {
    uint32_t r = button_ticked(ctx, here, dialog, kChoice1) ? base | 1 : 0;
    if (button_ticked(ctx, here, dialog, kChoice2)) r |= base | 2;
    if (button_ticked(ctx, here, dialog, kChoice3)) r |= base | 3;
    if (button_ticked(ctx, here, dialog, kWindowedBox)) r |= 0x1000;
    return r;
}

// The owner is the window held in kMainWindowHandle at the time of the call, not the start-up
// dialog. DialogBoxParamA returns once the opened dialog has ended, and its result is dropped.
void open_dialog(CpuContext& ctx, uint32_t here, uint32_t dialog_template, uint32_t procedure) {
    call_import(ctx, kDialogBoxParamASlot, here,
                {read32(ctx, kAppInstanceHandle), dialog_template, read32(ctx, kMainWindowHandle), procedure, 0});
}

void first_command(CpuContext& ctx, uint32_t here, uint32_t dialog, StartupFirstBlock block) {
    switch (block) {
        case StartupFirstBlock::first_start: end_dialog(ctx, here, dialog, start_result(ctx, here, dialog, 0)); break;
        case StartupFirstBlock::second_start:
            end_dialog(ctx, here, dialog, start_result(ctx, here, dialog, 0x10));
            break;
        // All bits set cannot be mistaken for a start_result word, the largest of which is 0x1013.
        case StartupFirstBlock::cancel: end_dialog(ctx, here, dialog, 0xFFFFFFFFu); break;
        case StartupFirstBlock::fixed_13: end_dialog(ctx, here, dialog, 0x13); break;
        default: break;
    }
}

// The fixed words share start_result's layout: 0x1013 is base 0x10, choice 3 and the windowed bit.
// 0x112 and 0x1213 also carry 0x100 and 0x200, bits that start_result does not produce.
void second_command(CpuContext& ctx, uint32_t here, uint32_t dialog, StartupSecondBlock block) {
    switch (block) {
        case StartupSecondBlock::fixed_112: end_dialog(ctx, here, dialog, 0x112); break;
        case StartupSecondBlock::fixed_1013: end_dialog(ctx, here, dialog, 0x1013); break;
        case StartupSecondBlock::fixed_1213: end_dialog(ctx, here, dialog, 0x1213); break;
        case StartupSecondBlock::tools: open_dialog(ctx, here, kToolsTemplate, kToolsDialogProc); break;
        case StartupSecondBlock::system_info: call_cdecl_at(ctx, kReportSavedWords, here, {}); break;
        case StartupSecondBlock::run_program: {
            GuestLocals command(ctx, kProgramRoom);
            // wsprintfA takes a variable argument list and is therefore cdecl, unlike most Win32
            // functions, so its resolved address goes through call_cdecl_at.
            call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {command.at, kProgramText});
            call_cdecl_at(ctx, kStartProcess, here, {0, command.at});
            break;
        }
        default: break;
    }
}

}  // namespace

// BOOL __stdcall startup_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x469f80, startup_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_INITDIALOG) {
        call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
        // Ticked in advance, so a start button pressed straight away gives 3 or 0x13 instead of a
        // word without a choice.
        check_button(ctx, here, dialog, kChoice3, 1);
        uint32_t focus = call_import(ctx, kGetDlgItemSlot, here, {dialog, kFocusButton});
        call_named_import(ctx, kSetFocusImport, here, {focus});
    } else if (message == WM_COMMAND) {
        if (wparam == kDisplayInfoButton) {
            // The subtraction is unsigned: an id below 1000 wraps to a huge index and fails the
            // bound, so one comparison checks both ends.
            open_dialog(ctx, here, kDisplayInfoTemplate, kDisplayInfoDialogProc);
        } else if (wparam - kFirstTableId < kStartupFirstTable.entries) {
            first_command(ctx, here, dialog, jump_block(ctx, kStartupFirstTable, wparam - kFirstTableId));
        } else if (wparam - kSecondTableId < kStartupSecondIndexSize) {
            // This table is reached in two steps: the id selects a byte, and that byte is the
            // entry in the jump table.
            uint32_t entry = read8(ctx, kStartupSecondIndex + (wparam - kSecondTableId));
            second_command(ctx, here, dialog, jump_block(ctx, kStartupSecondTable, entry));
        }
    }
    // Pops the four arguments. After WM_INITDIALOG the 0 also matters for the focus: a non-zero
    // result would let the system move it to its default control.
    return_stdcall(ctx, 4, 0);
}

}  // namespace sporewake::dialogs
