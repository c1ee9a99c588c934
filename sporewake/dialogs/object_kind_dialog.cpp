// The object-kind dialog (template 0x8a): a list of the 45 object kinds; a double-click ends the dialog with the
// number that starts the chosen row, button 1412 with -1.
#include "cpu/registration.h"
#include "sporewake/dialogs/dialog_controls.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kFill = 0x468380;
constexpr uint32_t kKindList = 1415, kCancelButton = 1412, kRowRoom = 512;
constexpr uint32_t kKindTexts[] = {
    0x4cc430, 0x4cc41c, 0x4cc400, 0x4cc3e4, 0x4cc3c8, 0x4cc3ac, 0x4cc398, 0x4cc38c, 0x4cc37c, 0x4cc368,
    0x4cc350, 0x4cc338, 0x4cc328, 0x4cc318, 0x4cc300, 0x4cc2e8, 0x4cc2d8, 0x4cc2bc, 0x4cc2a0, 0x4cc288,
    0x4cc26c, 0x4cc250, 0x4cc240, 0x4cc230, 0x4cc220, 0x4cc210, 0x4cc1fc, 0x4cc1ec, 0x4cc1dc, 0x4cc1d0,
    0x4cc1bc, 0x4cc1ac, 0x4cc198, 0x4cc17c, 0x4cc150, 0x4cc130, 0x4cc110, 0x4cc0f0, 0x4cc0d0, 0x4cc0b0,
    0x4cc090, 0x4cc070, 0x4cc050, 0x4cc030, 0x4cc010};

}  // namespace

// BOOL __stdcall object_kind_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x468260, object_kind_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint_nothing(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    if (message == WM_INITDIALOG) {
        call_cdecl_at(ctx, kFill, here, {dialog});
    } else if (message == WM_COMMAND) {
        if ((wparam >> 16) == LBN_DBLCLK && (wparam & 0xFFFF) == kKindList) {
            // With no row selected the buffer stays empty and the dialog ends with 0.
            GuestLocals row(ctx, kRowRoom);
            write8(ctx, row.at, 0);
            uint32_t selected = list_selection(ctx, here, dialog, kKindList);
            send_to_control(ctx, here, dialog, kKindList, LB_GETTEXT, selected, row.at);
            end_dialog(ctx, here, dialog, call_crt(ctx, kAtoiSlot, here, {row.at}));
        }
        if (wparam == kCancelButton) end_dialog(ctx, here, dialog, 0xFFFFFFFFu);
    }
    return_stdcall(ctx, 4, 0);
}

// void __cdecl object_kind_dialog_fill(HWND dialog)
GUEST_FUNCTION(0x468380, object_kind_dialog_fill) {
    uint32_t dialog = arg(ctx, 0);
    for (uint32_t text : kKindTexts) send_to_control(ctx, here, dialog, kKindList, LB_ADDSTRING, 0, text);
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::dialogs
