// The script-check dialog of the developers: it shows the path of the current mission's script file, opens the
// file in an external program, deletes it after a question or creates it with the notes document, and resets
// its check boxes and text fields.
//
// The script path and the external program's command line are formatted into the procedure's 400-byte and the
// fill's 264-byte buffers; a result that would not fit is refused: the command does nothing (the dialog is still
// refilled where it would be), and the fill shows an empty path and treats the file as missing.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/script/script_state.h"

namespace sporewake::script {

using namespace recomp;

namespace {

constexpr uint32_t kBeginPaintSlot = 0x525830, kEndPaintSlot = 0x525834, kEndDialogSlot = 0x525824,
                   kMessageBoxASlot = 0x525850, kWsprintfASlot = 0x52584c, kGetDlgItemSlot = 0x52581c,
                   kSendMessageASlot = 0x525820, kEnableWindowSlot = 0x5257f8, kCheckDlgButtonSlot = 0x5257fc;
constexpr uint32_t kDataPathFmt = 0x4632b0, kStartProcess = 0x47f110, kCenterWindowOnScreen = 0x47f040,
                   kDataFileExists = 0x438980, kFileCallByName = 0x438970, kNotesWrite = 0x440300,
                   kCheckTextClear = 0x4402e0, kDialogFill = 0x444e00;
constexpr uint32_t kMissionName = 0x509d18, kMissionNameSize = 261, kEmptyString = 0x4fa524;
constexpr uint32_t kScriptPathFormat = 0x4c18e0, kCommandLineFormat = 0x4c58fc, kDeleteQuestion = 0x4c58d0,
                   kDeleteCaption = 0x4c58e4, kResetText = 0x4c11d0;
constexpr uint32_t kScriptDirectory = 9;
constexpr uint32_t WM_SETTEXT = 0x0C, WM_PAINT = 0x0F, WM_INITDIALOG = 0x110, WM_COMMAND = 0x111;
constexpr uint32_t MB_YESNO_EXCLAMATION = 0x34, IDYES = 6;
constexpr uint32_t kPathControl = 0x55f, kFirstCommand = 0x560, kCreateButton = 0x561, kEditButton = 0x560,
                   kDeleteButton = 0x563;
constexpr uint32_t kCheckBoxes[4] = {0x567, 0x569, 0x56c, 0x56e}, kTextFields[3] = {0x571, 0x572, 0x573};
constexpr uint32_t kProcBuffer = 400, kFillBuffer = 264, kWsprintfRoom = 1024, kPaintRecord = 64;

// wsprintfA(format, value) into `buffer` of `size` bytes; false, with the buffer left empty, when the result
// would not fit.
bool format_fitting(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t size, uint32_t format, uint32_t value) {
    GuestLocals room(ctx, kWsprintfRoom);
    write8(ctx, room.at, 0);
    uint32_t n = call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {room.at, format, value});
    write8(ctx, buffer, 0);
    if (n >= size) {
        script_report(ctx, here, n);
        return false;
    }
    for (uint32_t i = 0; i <= n; ++i) write8(ctx, buffer + i, read8(ctx, room.at + i));
    return true;
}

// The script file's path in `buffer`.
bool script_path(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t size) {
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kScriptDirectory, kMissionName});
    return format_fitting(ctx, here, buffer, size, kScriptPathFormat, path);
}

uint32_t control(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    return call_import(ctx, kGetDlgItemSlot, here, {dialog, id});
}
void set_text(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id, uint32_t text) {
    call_import(ctx, kSendMessageASlot, here, {control(ctx, here, dialog, id), WM_SETTEXT, 0, text});
}
void enable(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id, uint32_t on) {
    call_import(ctx, kEnableWindowSlot, here, {control(ctx, here, dialog, id), on});
}
void uncheck(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    call_import(ctx, kCheckDlgButtonSlot, here, {dialog, id, 0});
}

void fill(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    GuestLocals path(ctx, kFillBuffer);
    bool fits = script_path(ctx, here, path.at, kFillBuffer);
    set_text(ctx, here, dialog, kPathControl, path.at);
    if (fits && call_cdecl_at(ctx, kDataFileExists, here, {path.at}) != 0) {
        enable(ctx, here, dialog, kCreateButton, 0);
        enable(ctx, here, dialog, kEditButton, 1);
        enable(ctx, here, dialog, kDeleteButton, 1);
    } else {
        uint32_t named = texts_equal(ctx, kMissionName, kEmptyString, kMissionNameSize) ? 0 : 1;
        enable(ctx, here, dialog, kCreateButton, named);
        enable(ctx, here, dialog, kEditButton, 0);
        enable(ctx, here, dialog, kDeleteButton, 0);
        call_cdecl_at(ctx, kCheckTextClear, here);
    }
    uncheck(ctx, here, dialog, kCheckBoxes[0]);
    set_text(ctx, here, dialog, kTextFields[0], kResetText);
    uncheck(ctx, here, dialog, kCheckBoxes[1]);
    uncheck(ctx, here, dialog, kCheckBoxes[2]);
    set_text(ctx, here, dialog, kTextFields[1], kResetText);
    uncheck(ctx, here, dialog, kCheckBoxes[3]);
    set_text(ctx, here, dialog, kTextFields[2], kResetText);
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
}

void refill(CpuContext& ctx, uint32_t here, uint32_t dialog) { call_cdecl_at(ctx, kDialogFill, here, {dialog}); }

void command(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    GuestLocals buffer(ctx, kProcBuffer);
    switch (jump_block(ctx, kScriptCheckCommandTable, id - kFirstCommand)) {
    case ScriptCheckCommandBlock::close: call_import(ctx, kEndDialogSlot, here, {dialog, 0}); break;
    case ScriptCheckCommandBlock::edit: {
        uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {kScriptDirectory, kMissionName});
        if (format_fitting(ctx, here, buffer.at, kProcBuffer, kCommandLineFormat, path))
            call_cdecl_at(ctx, kStartProcess, here, {0, buffer.at});
        break;
    }
    case ScriptCheckCommandBlock::remove:
        if (call_import(ctx, kMessageBoxASlot, here, {dialog, kDeleteQuestion, kDeleteCaption, MB_YESNO_EXCLAMATION}) ==
                IDYES &&
            script_path(ctx, here, buffer.at, kProcBuffer))
            call_cdecl_at(ctx, kFileCallByName, here, {buffer.at});
        refill(ctx, here, dialog);
        break;
    case ScriptCheckCommandBlock::create:
        if (script_path(ctx, here, buffer.at, kProcBuffer)) call_cdecl_at(ctx, kNotesWrite, here, {buffer.at});
        refill(ctx, here, dialog);
        break;
    case ScriptCheckCommandBlock::count: break;
    }
}

}  // namespace

// BOOL __stdcall game_script_check_dialog_proc(HWND, UINT, WPARAM, LPARAM)
GUEST_FUNCTION(0x444c60, game_script_check_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        GuestLocals paint(ctx, kPaintRecord);
        call_import(ctx, kBeginPaintSlot, here, {dialog, paint.at});
        call_import(ctx, kEndPaintSlot, here, {dialog, paint.at});
        return return_stdcall(ctx, 4, 1);
    }
    if (message == WM_INITDIALOG) {
        refill(ctx, here, dialog);
    } else if (message == WM_COMMAND && wparam - kFirstCommand < kScriptCheckCommandTable.entries) {
        command(ctx, here, dialog, wparam);
    }
    return_stdcall(ctx, 4, 0);
}

// void __cdecl game_script_dialog_fill(HWND)
GUEST_FUNCTION(0x444e00, game_script_dialog_fill) {
    fill(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}

}  // namespace sporewake::script
