// The file-list dialog (template 0x7f) of the mission screen's editing mode: a list of the entries that the scene's
// list script yields for the chosen prefix, the chosen entry's name left in the game's words for the caller.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/dialogs/dialog_controls.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

// Lets the user pick one entry from a list that a game script fills, and leaves the outcome in
// fixed guest words. Opening the dialog resets the choice, copies the scene code as the source and
// restores the prefix and mode of the last opening. A prefix button refills the list by running
// the script, which finds the list box and prefix in two globals. Accepting stores the entry's
// name, the chosen flag and the option value before the dialog ends. The dialog's own result tells
// only whether the options box is ticked, so success has to be read from the chosen flag.
constexpr uint32_t kDestroyWindowSlot = 0x525800, kWsprintfASlot = 0x52584c;
constexpr uint32_t kFileListFill = 0x465140, kFileListReadOptions = 0x465270, kSceneCodeAddress = 0x419ad0,
                   kDataPathFmt = 0x4632b0, kGameScriptLoad = 0x43f540, kGameScriptRun = 0x43f6e0,
                   kTrackedFree = 0x44b070;
// The dialog's words.
constexpr uint32_t kSource = 0x514140, kChoice = 0x514245, kChoiceRoom = 23, kChosen = 0x51425c,
                   kOption = 0x514260, kType = 0x514264, kMode = 0x514268;
// The script interpreter's list command.
constexpr uint32_t kScriptListBox = 0x50bf58, kScriptListPrefix = 0x50bf84;
// Texts.
constexpr uint32_t kEmptyString = 0x4fa524, kCaptionFormat = 0x4cb3c4, kScriptPathFormat = 0x4c18e0;
// Parallel to kPrefixButtons; the same index is the number of a prefix block in the command table.
constexpr uint32_t kPrefixes[] = {0x4cb428, 0x4cb420, 0x4cb418, 0x4cb410, 0x4cb408, 0x4cb400, 0x4cb3f8};

constexpr uint32_t kEntryList = 1335, kAcceptButton = 1325, kCancelButton = 1337, kOptionsBox = 1503;
constexpr uint32_t kPrefixButtons[] = {1380, 1381, 1501, 1502, 1506, 1507, 1508};
// The position is the mode number kept in kMode, and file_list_read_options pairs the same
// positions with its option values.
constexpr uint32_t kOptionButtons[] = {1504, 1505, 1382};
constexpr uint32_t kFirstCommandId = 1380, kTextRoom = 512, kPathRoom = 260;

// Reads kSource, so start must have copied the scene code there first.
uint32_t fill_list(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t prefix) {
    uint32_t list = call_import(ctx, kGetDlgItemSlot, here, {dialog, kEntryList});
    return call_cdecl_at(ctx, kFileListFill, here, {list, kSource, prefix});
}

uint32_t options_result(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    return button_ticked(ctx, here, dialog, kOptionsBox) ? 1 : 0;
}

// The entry text is a leading character, the name, '>' and the rest: the name is kept. A name longer than the
// choice's room keeps what fits.
void accept(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t buffer) {
    // If no row is selected, LB_GETTEXT writes no text and the choice ends up empty.
    write8(ctx, buffer, 0);
    uint32_t row = list_selection(ctx, here, dialog, kEntryList);
    send_to_control(ctx, here, dialog, kEntryList, LB_GETTEXT, row, buffer);
    write32(ctx, kChosen, 1);
    copy_text(ctx, kChoice, kEmptyString);
    std::string entry = read_guest_cstr(ctx, buffer);
    uint32_t k = 0;
    // Reading starts one byte in, to skip the leading character: "xabc>d" gives "abc". At most 22
    // characters are stored, because the 23rd byte holds the terminator and kChosen begins right
    // after it.
    while (k < entry.size() && k + 1 < kChoiceRoom) {
        uint8_t c = read8(ctx, buffer + k + 1);
        if (c == '>') break;
        write8(ctx, kChoice + k, c);
        ++k;
    }
    write8(ctx, kChoice + k, 0);
    // The option buttons have to be read now, while the dialog still exists.
    call_cdecl_at(ctx, kFileListReadOptions, here, {dialog});
}

void start(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t buffer) {
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
    // Accept stays disabled until a row is selected.
    call_import(ctx, kEnableWindowSlot, here, {call_import(ctx, kGetDlgItemSlot, here, {dialog, kAcceptButton}), 0});
    check_button(ctx, here, dialog, kOptionsBox, 1);
    check_button(ctx, here, dialog, kOptionButtons[0], 1);
    // Cleared at the start, so a dialog that is closed without accepting reports no choice.
    write32(ctx, kChosen, 0);
    copy_text(ctx, kChoice, kEmptyString);
    uint32_t scene_code = call_cdecl_at(ctx, kSceneCodeAddress, here, {});
    copy_text(ctx, kSource, scene_code);
    check_button(ctx, here, dialog, kPrefixButtons[0], 1);
    // wsprintfA is __cdecl, unlike most user32 functions, so its address is fetched and called as
    // a cdecl function.
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here,
                  {buffer, kCaptionFormat, call_cdecl_at(ctx, kSceneCodeAddress, here, {})});
    call_import(ctx, kSetWindowTextASlot, here, {dialog, buffer});
    // This also undoes the tick set above, so the saved type alone decides which button is ticked.
    // A type outside the table leaves none ticked and the list unfilled.
    for (uint32_t id : kPrefixButtons) check_button(ctx, here, dialog, id, 0);
    uint32_t type = read32(ctx, kType);
    if (type < kFileListRestoreTable.entries) {
        uint32_t k = static_cast<uint32_t>(jump_block(ctx, kFileListRestoreTable, type));
        fill_list(ctx, here, dialog, kPrefixes[k]);
        check_button(ctx, here, dialog, kPrefixButtons[k], 1);
    }
    for (uint32_t id : kOptionButtons) check_button(ctx, here, dialog, id, 0);
    uint32_t mode = read32(ctx, kMode);
    // The comparison is unsigned, so a negative saved mode also leaves all three buttons without a
    // tick.
    if (mode < 3) check_button(ctx, here, dialog, kOptionButtons[mode], 1);
}

void command(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t wparam, uint32_t buffer) {
    uint32_t id = wparam & 0xFFFF, code = wparam >> 16;
    // Ids below 1380, such as the entry list's 1335, wrap to huge values and fail the size test.
    if (code == 0 && id - kFirstCommandId < kFileListCommandIndexSize) {
        uint32_t entry = read8(ctx, kFileListCommandIndex + (id - kFirstCommandId));
        auto block = static_cast<uint32_t>(jump_block(ctx, kFileListCommandTable, entry));
        constexpr uint32_t mode0 = static_cast<uint32_t>(FileListCommandBlock::mode0);
        constexpr uint32_t enable = static_cast<uint32_t>(FileListCommandBlock::enable);
        // Blocks run in order: the prefixes, the modes from mode0, then enable. A prefix block's
        // number is used directly as its index.
        if (block < mode0) {
            copy_text(ctx, buffer, kPrefixes[block]);
            fill_list(ctx, here, dialog, buffer);
            // Remembered so that the next opening can restore this prefix.
            write32(ctx, kType, block);
        } else if (block < enable) {
            check_button(ctx, here, dialog, kOptionButtons[block - mode0], 1);
            write32(ctx, kMode, block - mode0);
        } else if (block == enable) {
            // The options box governs the three option buttons: ticked enables them, not ticked
            // disables them.
            uint32_t e = options_result(ctx, here, dialog);
            for (uint32_t option : kOptionButtons)
                call_import(ctx, kEnableWindowSlot, here,
                            {call_import(ctx, kGetDlgItemSlot, here, {dialog, option}), e});
        }
    }
    if (code == LBN_SELCHANGE && id == kEntryList)
        call_import(ctx, kEnableWindowSlot, here,
                    {call_import(ctx, kGetDlgItemSlot, here, {dialog, kAcceptButton}), 1});
    if (code == LBN_DBLCLK && id == kEntryList) {
        // A double click does the same as selecting the row and pressing accept. The entry must be
        // read before the dialog ends.
        accept(ctx, here, dialog, buffer);
        end_dialog(ctx, here, dialog, options_result(ctx, here, dialog));
    }
    if (id == kAcceptButton) {
        accept(ctx, here, dialog, buffer);
        end_dialog(ctx, here, dialog, options_result(ctx, here, dialog));
    } else if (id == kCancelButton) {
        // The result passed on is the same as when accepting; only this word tells the caller that
        // nothing was chosen.
        write32(ctx, kChosen, 0);
        end_dialog(ctx, here, dialog, options_result(ctx, here, dialog));
    }
}

}  // namespace

// BOOL __stdcall file_list_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x4647e0, file_list_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint_nothing(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    // One buffer serves the caption, the prefix copy and the entry text in turn; none of them
    // outlives its message.
    GuestLocals buffer(ctx, kTextRoom);
    // The window is destroyed without end_dialog, and kChosen keeps the 0 that start wrote.
    if (message == WM_CLOSE) call_import(ctx, kDestroyWindowSlot, here, {dialog});
    else if (message == WM_INITDIALOG) start(ctx, here, dialog, buffer.at);
    else if (message == WM_COMMAND) command(ctx, here, dialog, wparam, buffer.at);
    return_stdcall(ctx, 4, 0);
}

// int __cdecl file_list_fill(HWND list, const char* source, const char* prefix)
GUEST_FUNCTION(0x465140, file_list_fill) {
    uint32_t list = arg(ctx, 0), source = arg(ctx, 1), prefix = arg(ctx, 2);
    call_import(ctx, kSendMessageASlot, here, {list, LB_RESETCONTENT, 0, 0});
    // The box and the prefix must be in place before the script runs, because its list command
    // takes them from these globals.
    write32(ctx, kScriptListBox, list);
    copy_text(ctx, kScriptListPrefix, prefix);
    GuestLocals path(ctx, kPathRoom);
    GuestLocals handle(ctx, 4);
    uint32_t data_path = call_cdecl_at(ctx, kDataPathFmt, here, {11, source});
    call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {path.at, kScriptPathFormat, data_path});
    // A failing step is reported and ends the fill; a failed run leaves the script's block taken.
    bool done = call_cdecl_at(ctx, kGameScriptLoad, here, {handle.at, path.at}) != 0 &&
                call_cdecl_at(ctx, kGameScriptRun, here, {read32(ctx, handle.at)}) != 0 &&
                call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle.at)}) != 0;
    if (!done) report(ctx, here, {});
    return_cdecl(ctx, done ? 1 : 0);
}

// void __cdecl file_list_read_options(HWND dialog)
GUEST_FUNCTION(0x465270, file_list_read_options) {
    uint32_t dialog = arg(ctx, 0);
    // Matched by position to kOptionButtons: the first button gives 2, the second 1, the third -1.
    // With none ticked kOption keeps its old value.
    const int32_t options[] = {2, 1, -1};
    for (uint32_t i = 0; i < 3; ++i)
        if (button_ticked(ctx, here, dialog, kOptionButtons[i]))
            write32(ctx, kOption, static_cast<uint32_t>(options[i]));
    return_cdecl_void(ctx);
}

// char* __cdecl file_list_source_name(void)
GUEST_FUNCTION(0x465260, file_list_source_name) { return_cdecl(ctx, kSource); }

}  // namespace sporewake::dialogs
