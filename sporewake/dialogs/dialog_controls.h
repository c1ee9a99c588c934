// Shared pieces of the game's dialog procedures: the user32 import slots they call, the dialog messages, and the
// control calls every procedure makes (a message to a control found by its identifier, a text into a control).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/dispatch.h"
#include "cpu/failure.h"

#include "sporewake/shell/shell_module.h"

namespace sporewake::dialogs {

// --- Import slots ---------------------------------------------------------------------------------------------
inline constexpr uint32_t kGetDlgItemSlot = 0x52581c, kSendMessageASlot = 0x525820, kCheckDlgButtonSlot = 0x5257fc,
                          kIsDlgButtonCheckedSlot = 0x525810, kEndDialogSlot = 0x525824,
                          kBeginPaintSlot = 0x525830, kEndPaintSlot = 0x525834, kEnableWindowSlot = 0x5257f8,
                          kSetWindowTextASlot = 0x5257b8, kDialogBoxParamASlot = 0x525838;
// Services the dialogs call whose import slots we do not know. The game calls each through its own slot; a slot
// guessed here could be another service's, and the call would then run that service with the wrong arguments.
// Each is called instead through the service the loader bound to the game's import of its name, which is what
// the game's own slot holds wherever it lies.
inline constexpr std::string_view kSetFocusImport = "user32.dll!SetFocus",
                                  kDlgDirListAImport = "user32.dll!DlgDirListA",
                                  kDlgDirSelectExAImport = "user32.dll!DlgDirSelectExA",
                                  kCreateSolidBrushImport = "gdi32.dll!CreateSolidBrush",
                                  kFillRectImport = "user32.dll!FillRect";
// C runtime.
inline constexpr uint32_t kItoaSlot = 0x525610, kAtoiSlot = 0x5256c4;

// --- Messages -------------------------------------------------------------------------------------------------
inline constexpr uint32_t WM_SETTEXT = 0x0C, WM_GETTEXT = 0x0D, WM_PAINT = 0x0F, WM_CLOSE = 0x10,
                          WM_INITDIALOG = 0x110, WM_COMMAND = 0x111;
inline constexpr uint32_t LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181, LB_DELETESTRING = 0x182,
                          LB_RESETCONTENT = 0x184, LB_SETCURSEL = 0x186, LB_GETCURSEL = 0x188, LB_GETTEXT = 0x189;
inline constexpr uint32_t LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LB_ERR = 0xFFFFFFFFu;

// --- The game's globals the dialogs use -------------------------------------------------------------------------
inline constexpr uint32_t kAppInstanceHandle = 0x523034, kCenterWindowOnScreen = 0x47f040;

// A Windows service by the name of the game's import (one of the names above): it removes its own arguments.
// Answers eax. A name the game does not import stops the run.
inline uint32_t call_named_import(recomp::CpuContext& ctx, std::string_view import, uint32_t return_to,
                                  std::initializer_list<uint32_t> args) {
    uint32_t service = recomp::bound_host_service(ctx, import);
    if (service == 0) recomp::fail("the game imports no " + std::string(import) + " from the runtime");
    return call_stdcall_at(ctx, service, return_to, args);
}

// SendMessageA(GetDlgItem(dialog, control), message, wparam, lparam). Answers its result.
inline uint32_t send_to_control(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control,
                                uint32_t message, uint32_t wparam, uint32_t lparam) {
    uint32_t window = call_import(ctx, kGetDlgItemSlot, here, {dialog, control});
    return call_import(ctx, kSendMessageASlot, here, {window, message, wparam, lparam});
}
inline void set_control_text(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t text) {
    send_to_control(ctx, here, dialog, control, WM_SETTEXT, 0, text);
}
inline uint32_t list_selection(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t list) {
    return send_to_control(ctx, here, dialog, list, LB_GETCURSEL, 0, 0);
}
// IsDlgButtonChecked(dialog, id) == 1.
inline bool button_ticked(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    return call_import(ctx, kIsDlgButtonCheckedSlot, here, {dialog, id}) == 1;
}
inline void check_button(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id, uint32_t state) {
    call_import(ctx, kCheckDlgButtonSlot, here, {dialog, id, state});
}
inline void end_dialog(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t result) {
    call_import(ctx, kEndDialogSlot, here, {dialog, result});
}
// An OPENFILENAMEA record for GetOpenFileNameA or GetSaveFileNameA, as the game's dialogs fill it: owner, filter
// and its index, the file and title buffers of `room` bytes each, the starting folder, and flags 0x1808 (keep the
// current folder, the path and the file must exist). Every other field is zero.
inline constexpr uint32_t kOpenFileRecordSize = 76, kOpenFileFlags = 0x1808;
inline void fill_open_file_record(recomp::CpuContext& ctx, uint32_t record, uint32_t dialog, uint32_t filter,
                                  uint32_t filter_index, uint32_t file, uint32_t title, uint32_t room,
                                  uint32_t folder) {
    fill_guest(ctx, record, 0, kOpenFileRecordSize);
    const std::pair<uint32_t, uint32_t> fields[] = {{0, kOpenFileRecordSize}, {4, dialog},   {12, filter},
                                                    {24, filter_index},       {28, file},    {32, room},
                                                    {36, title},              {40, room},    {44, folder},
                                                    {52, kOpenFileFlags}};
    for (auto [offset, value] : fields) write32(ctx, record + offset, value);
}

// WM_PAINT of a dialog: BeginPaint and EndPaint over one paint record on the stack.
inline void paint_nothing(recomp::CpuContext& ctx, uint32_t here, uint32_t dialog) {
    recomp::GuestLocals paint(ctx, 64);
    call_import(ctx, kBeginPaintSlot, here, {dialog, paint.at});
    call_import(ctx, kEndPaintSlot, here, {dialog, paint.at});
}

}  // namespace sporewake::dialogs
