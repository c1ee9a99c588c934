// The mission dialog (template 0x78): the header's fields shown and read back, the new map, the mission and
// table-B files, and the dispatch of its commands.
#include "sporewake/dialogs/mission_dialog.h"

#include <vector>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs::mission {

using namespace recomp;

namespace {

// Mission fields live in fixed guest memory, and the dialog's controls are a view of them: fill
// copies memory to the controls, read_back copies most of them back. The dialog procedure maps a
// command id through two guest tables to a block and runs that block's handler. Loading and saving
// change memory or files first and then call the guest fill routine, so the controls show the
// stored values. A single scratch buffer, owned by the procedure, serves every text read during
// one command.
constexpr uint32_t kMapFree = 0x42ebf0, kMapCreate = 0x42eb70, kMapCellsCopyObjectHeight = 0x431310,
                   kTableBWriteFile = 0x407bd0, kTableBReadFile = 0x407c20, kMissionUnload = 0x417d30,
                   kMissionFileLoad = 0x417bd0, kMissionFileWrite = 0x419820, kProgressOpF = 0x43b6a0;
constexpr uint32_t kProgressWord1f0 = kMissionName + 0x1f0;
// Texts.
constexpr uint32_t kNumberFormat = 0x4c11cc, kMusicFormat = 0x4c4054;
constexpr uint32_t kNewMapQuestion = 0x4c3e18, kQuestionCaption = 0x4c3e74, kLoadedText = 0x4c3e8c,
                   kTableLoadedText = 0x4c3db8, kSavedText = 0x4c3d80, kMessageCaption = 0x4c3f00,
                   kScriptCheckQuestion = 0x4c3d58, kSaveEnding = 0x4c3da0, kScriptFileFormat = 0x4c18e0;
constexpr uint32_t kHeightReport = 0x4c3de8, kWidthReport = 0x4c3e00, kMapFreeReport = 0x4c186c,
                   kMapCreateReport = 0x4c1958, kUnloadReport = 0x4c171c, kLoadReport = 0x4c16fc,
                   kDeleteReport = 0x4c3d94;
constexpr FileDialog kLoadMissionDialog{kGetOpenFileNameASlot, 0x4c3ea4, 0x4c3e98, 256, 0, 0};
constexpr FileDialog kLoadTableBDialog{kGetOpenFileNameASlot, 0x4c3dc8, 0x4c3e98, 256, 0, 0};
// The save dialogs start with a suggested name and filter index 1, while the load dialogs start
// empty with index 0. The room is the size of both the path and the title buffer.
constexpr FileDialog kSaveTableBDialog{kGetSaveFileNameASlot, 0x4c3dc8, 0x4c3e98, 261, 0x4c3db0, 1};
constexpr FileDialog kSaveAsDialog{kGetSaveFileNameASlot, 0x4c3ea4, 0x4c3e98, 261, 0x4c3da8, 1};

// Controls.
constexpr uint32_t kMissionNameField = 1314, kSaveAsId = 1317, kMapHeightField = 1341, kMapWidthField = 1342,
                   kFileStemField = 1346, kTitleField = 1357, kSceneCodeField = 1361, kSceneNameField = 1369,
                   kNeedsMission = 1371, kField21e = 1420, kField21a = 1421, kMusicField = 1424, kField223 = 1468,
                   kCameraField = 1469;
// Entry i belongs to the 32-bit value at kValues + 4 * i, both when showing and when reading back,
// so the order must not change.
constexpr uint32_t kValueFields[] = {1384, 1389, 1391, 1392};
// The position gives the kind, not the control id: 1397 is kind 1, while 1380 is kind 4.
constexpr uint32_t kKindButtons[] = {1397, 1398, 1399, 1380, 1381};  // kinds 1 to 5
// The scratch buffer must be at least as large as the largest count given to read_text, which is
// 100 here.
constexpr uint32_t kFirstCommandId = 1315, kScratchRoom = 512;
// The map block holds 1764 cells, whatever the size.
constexpr int32_t kMapCells = 1764, kSmallestSide = 10, kSideLimit = 50;

void report_line(CpuContext& ctx, uint32_t here, uint32_t message, uint32_t line) {
    report(ctx, here, {message, line, kReportSource});
}

// Both routes use the same format and are cdecl. wsprintfA is reached through its resolved address
// and call_cdecl_at, because the caller must remove its variable arguments.
void show_number(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t value, bool by_sprintf) {
    GuestLocals text(ctx, 64);
    if (by_sprintf) call_crt(ctx, kSprintfSlot, here, {text.at, kNumberFormat, value});
    else call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here, {text.at, kNumberFormat, value});
    set_control_text(ctx, here, dialog, control, text.at);
}

std::string read_text(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t count,
                      uint32_t scratch) {
    // Terminates the buffer beforehand, so a control that does not answer reads as empty and not
    // as the text of the previous field.
    write8(ctx, scratch, 0);
    // The count includes the terminator: 5 lets at most four characters through, and 4 lets three.
    send_to_control(ctx, here, dialog, control, WM_GETTEXT, count, scratch);
    return read_guest_cstr(ctx, scratch);
}
int32_t read_number(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t count,
                    uint32_t scratch) {
    read_text(ctx, here, dialog, control, count, scratch);
    // atoi stops at the first character that is no digit, so "12ab" gives 12, and text without a
    // leading number gives 0.
    return static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {scratch}));
}

// Shows the state in memory and changes none of the mission's fields, so it can be repeated after
// every load or save.
void fill(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    // The text is compared by content, not by address.
    bool named = read_guest_cstr(ctx, kMissionName) != read_guest_cstr(ctx, kEmptyString);
    call_import(ctx, kEnableWindowSlot, here,
                {call_import(ctx, kGetDlgItemSlot, here, {dialog, kNeedsMission}), named ? 1u : 0u});
    {
        GuestLocals music(ctx, 64);
        call_cdecl_at(ctx, import_target(ctx, kWsprintfASlot), here,
                      {music.at, kMusicFormat, read8(ctx, kMusicTrack)});
        set_control_text(ctx, here, dialog, kMusicField, music.at);
    }
    for (uint32_t i = 0; i < 4; ++i)
        show_number(ctx, here, dialog, kValueFields[i], read32(ctx, kValues + 4 * i), false);
    show_number(ctx, here, dialog, kField21a, read32(ctx, kValue21a), false);
    show_number(ctx, here, dialog, kField21e, read32(ctx, kValue21e), false);
    set_control_text(ctx, here, dialog, kMissionNameField, kMissionName);
    set_control_text(ctx, here, dialog, kTitleField, kTitle);
    set_control_text(ctx, here, dialog, kFileStemField, kFileStem);
    set_control_text(ctx, here, dialog, kSceneCodeField, kSceneCode);
    show_number(ctx, here, dialog, kField223, read8(ctx, kByte223), true);
    set_control_text(ctx, here, dialog, kSceneNameField, kSceneName);
    show_number(ctx, here, dialog, kMapHeightField, read32(ctx, kMapHeight), true);
    show_number(ctx, here, dialog, kMapWidthField, read32(ctx, kMapWidth), true);
    // Shown in steps, not in stored units. The division drops the remainder, so a limit that is no
    // multiple of the step comes back smaller in magnitude once read_back multiplies it again.
    int32_t camera = read_i32(ctx, kCameraLimit) / static_cast<int32_t>(kCameraStep);
    show_number(ctx, here, dialog, kCameraField, static_cast<uint32_t>(camera), false);
    // All five are cleared first, since a refill after a load would otherwise leave the old kind
    // ticked beside the new one. A stored kind outside 1 to 5 leaves them all clear.
    for (uint32_t id : kKindButtons) check_button(ctx, here, dialog, id, 0);
    uint32_t kind = read8(ctx, kKind);
    if (kind >= 1 && kind <= 5) check_button(ctx, here, dialog, kKindButtons[kind - 1], 1);
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
}

// The mission name, file stem, scene name and map sides are shown by fill but not taken back here.
// The name and stem change through the file dialogs, and the sides through new_map.
void read_back(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t scratch) {
    call_cdecl_at(ctx, kMapCellsCopyObjectHeight, here, {});
    put_field(ctx, kSceneCode, read_text(ctx, here, dialog, kSceneCodeField, 10, scratch), kSceneCodeRoom);
    std::string music = read_text(ctx, here, dialog, kMusicField, 4, scratch);
    // The track is kept as a character code, not a number: typing 7 stores 0x37. An empty field
    // stores 0.
    write8(ctx, kMusicTrack, music.empty() ? 0 : static_cast<uint8_t>(music[0]));
    put_field(ctx, kTitle, read_text(ctx, here, dialog, kTitleField, 100, scratch), kTextRoom);
    for (uint32_t i = 0; i < 4; ++i)
        write32(ctx, kValues + 4 * i,
                static_cast<uint32_t>(read_number(ctx, here, dialog, kValueFields[i], 5, scratch)));
    write32(ctx, kValue21e, static_cast<uint32_t>(read_number(ctx, here, dialog, kField21e, 4, scratch)));
    write32(ctx, kValue21a, static_cast<uint32_t>(read_number(ctx, here, dialog, kField21a, 4, scratch)));
    // Just the low eight bits are kept: three characters allow 300, which is stored as 44.
    write8(ctx, kByte223, static_cast<uint8_t>(read_number(ctx, here, dialog, kField223, 4, scratch)));
    int32_t camera = read_number(ctx, here, dialog, kCameraField, 4, scratch);
    write32(ctx, kCameraLimit, static_cast<uint32_t>(camera) * kCameraStep);
    // With no button ticked the stored kind stays as it was. If several were ticked, the last in
    // table order would win.
    for (uint32_t i = 0; i < 5; ++i)
        if (button_ticked(ctx, here, dialog, kKindButtons[i])) write8(ctx, kKind, static_cast<uint8_t>(i + 1));
}

uint32_t message_box(CpuContext& ctx, uint32_t here, uint32_t owner, uint32_t text, uint32_t caption,
                     uint32_t style) {
    return call_import(ctx, kMessageBoxASlot, here, {owner, text, caption, style});
}

// A size whose cells would not fit the map block is refused like a side out of range.
uint32_t new_map(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t scratch) {
    // Asked before anything is read or changed, so No leaves the current map as it is.
    if (message_box(ctx, here, dialog, kNewMapQuestion, kQuestionCaption, kYesNoQuestion) == kIdNo) return 0;
    int32_t height = read_number(ctx, here, dialog, kMapHeightField, 20, scratch);
    int32_t width = read_number(ctx, here, dialog, kMapWidthField, 20, scratch);
    // Sides run from 10 to 49, as the upper limit is exclusive.
    if (height < kSmallestSide || height >= kSideLimit) {
        report(ctx, here, {kHeightReport});
        return 0;
    }
    // Both sides are known to be below 50 when the product is formed, so it cannot overflow. 49 by
    // 36 is exactly 1764 cells and passes; 43 by 42 is 1806 and is refused with the width's
    // report.
    if (width < kSmallestSide || width >= kSideLimit || height * width > kMapCells) {
        report(ctx, here, {kWidthReport});
        return 0;
    }
    // The size is stored only after both checks, so a refusal leaves the old size. It must be
    // stored before the create call, which receives no arguments.
    write32(ctx, kMapHeight, static_cast<uint32_t>(height));
    write32(ctx, kMapWidth, static_cast<uint32_t>(width));
    // A failure here is reported, and the create call still runs.
    if (call_cdecl_at(ctx, kMapFree, here, {}) == 0) report_line(ctx, here, kMapFreeReport, 485);
    if (call_cdecl_at(ctx, kMapCreate, here, {}) == 0) report_line(ctx, here, kMapCreateReport, 486);
    return 0;
}

uint32_t load_mission(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    ChosenFile file;
    if (!choose_file(ctx, here, dialog, kLoadMissionDialog, file)) return 0;
    // The name is set before the load, which gets only the number 3 as argument. Of the chosen
    // file just the title is used; its folder is not passed on.
    put_field(ctx, kMissionName, title_stem(file.title), kTextRoom);
    for (uint32_t side = 0; side < 4; ++side) call_cdecl_at(ctx, kProgressOpF, here, {side, 1});
    write32(ctx, kProgressWord1f0, 1);
    // The old mission is unloaded before the new one is read. A failure of either call is reported
    // and the sequence goes on.
    if (call_cdecl_at(ctx, kMissionUnload, here, {}) == 0) report_line(ctx, here, kUnloadReport, 412);
    if (call_cdecl_at(ctx, kMissionFileLoad, here, {3}) == 0) report_line(ctx, here, kLoadReport, 413);
    call_cdecl_at(ctx, kMissionDialogFill, here, {dialog});
    message_box(ctx, here, dialog, kLoadedText, kMessageCaption, 0);
    return 0;
}

// Opens (or creates) the file at `path`, hands the handle to `writer` and closes it.
void through_file(CpuContext& ctx, uint32_t here, const std::string& path, uint32_t writer) {
    // One byte more than the path, for the terminator.
    GuestLocals name(ctx, static_cast<uint32_t>(path.size()) + 1);
    GuestLocals handle(ctx, 4);
    write_guest_cstr(ctx, name.at, path);
    // The open call delivers the handle through this word, so it starts with a defined value.
    write32(ctx, handle.at, 0);
    call_cdecl_at(ctx, kFileOpenWrite, here, {handle.at, name.at});
    // The callback gets the handle as its sole argument and must not close it, since that happens
    // below. When table B is loaded, the callback is a reader.
    call_cdecl_at(ctx, writer, here, {read32(ctx, handle.at)});
    call_import(ctx, kCloseHandleSlot, here, {read32(ctx, handle.at)});
}

uint32_t table_b_file(CpuContext& ctx, uint32_t here, uint32_t dialog, bool save) {
    ChosenFile file;
    if (!choose_file(ctx, here, dialog, save ? kSaveTableBDialog : kLoadTableBDialog, file)) return 0;
    through_file(ctx, here, file.path, save ? kTableBWriteFile : kTableBReadFile);
    // Saving leaves memory unchanged, so the controls need no refill. Loading replaces the table
    // and goes on to refresh them.
    if (save) return 0;
    call_cdecl_at(ctx, kMissionDialogFill, here, {dialog});
    message_box(ctx, here, dialog, kTableLoadedText, kMessageCaption, 0);
    return 0;
}

uint32_t apply_and_save(CpuContext& ctx, uint32_t here, uint32_t dialog, bool save_as, uint32_t scratch) {
    // Applied before a file is chosen, so cancelling the save dialog keeps the edited values in
    // memory and merely skips the writing.
    read_back(ctx, here, dialog, scratch);
    if (save_as) {
        ChosenFile file;
        if (!choose_file(ctx, here, dialog, kSaveAsDialog, file)) return 0;
        std::string stem = title_stem(file.title);
        // The stem is stored before the file is written and the mission name after it. The write
        // routine thus runs with the new stem and the old name in memory.
        put_field(ctx, kFileStem, stem, kTextRoom);
        {
            GuestLocals path(ctx, static_cast<uint32_t>(file.path.size()) + 1);
            write_guest_cstr(ctx, path.at, file.path);
            // The result is ignored, because a newly typed name has no file to delete. The plain
            // save below treats a failed deletion as an error and stops before writing.
            call_import(ctx, kDeleteFileASlot, here, {path.at});
        }
        through_file(ctx, here, file.path, kMissionFileWrite);
        put_field(ctx, kMissionName, stem, kTextRoom);
    } else {
        uint32_t base = call_cdecl_at(ctx, kDataPathFmt, here, {9, kMissionName});
        // The guest text is copied into a host string at once, so later guest calls cannot change
        // the path.
        std::string path = read_guest_cstr(ctx, base) + read_guest_cstr(ctx, kSaveEnding);
        GuestLocals name(ctx, static_cast<uint32_t>(path.size()) + 1);
        write_guest_cstr(ctx, name.at, path);
        if (call_import(ctx, kDeleteFileASlot, here, {name.at}) == 0) {
            report_line(ctx, here, kDeleteReport, 769);
            return 0;
        }
        through_file(ctx, here, path, kMissionFileWrite);
    }
    call_cdecl_at(ctx, kMissionDialogFill, here, {dialog});
    message_box(ctx, here, dialog, kSavedText, kMessageCaption, 0);
    // Built anew and not taken from the plain branch, since a save under a new name has just
    // changed the mission name.
    uint32_t base = call_cdecl_at(ctx, kDataPathFmt, here, {9, kMissionName});
    // The scratch buffer can be reused here, as read_back has already stored everything it read
    // through it.
    format_text(ctx, here, scratch, kScriptFileFormat, {base});
    // The question below is asked only when no script file is found under the mission's name.
    if (call_cdecl_at(ctx, kDataFileExists, here, {scratch}) != 0) return 0;
    if (message_box(ctx, here, dialog, kScriptCheckQuestion, kQuestionCaption, kYesNoQuestion) == kIdYes)
        open_script_check(ctx, here);
    return 0;
}

}  // namespace

bool choose_file(CpuContext& ctx, uint32_t here, uint32_t dialog, const FileDialog& request, ChosenFile& chosen) {
    GuestLocals file(ctx, request.room);
    GuestLocals title(ctx, request.room);
    GuestLocals record(ctx, kOpenFileRecordSize);
    // The common dialog takes the buffer's first text as the suggested file name, so an empty
    // suggestion needs a terminator at the start.
    write8(ctx, file.at, 0);
    write8(ctx, title.at, 0);
    // Cut to the buffer's room, so a long suggestion cannot run past it.
    if (request.initial_text != 0) copy_text_cut(ctx, file.at, request.initial_text, request.room);
    fill_open_file_record(ctx, record.at, dialog, request.filter, request.filter_index, file.at, title.at,
                          request.room, request.folder);
    // Zero means cancelled or failed. `chosen` is then left untouched, and the callers return
    // without doing anything more.
    if (call_import(ctx, request.slot, here, {record.at}) == 0) return false;
    // Copied to host strings before the guest buffers go out of scope.
    chosen.path = read_guest_cstr(ctx, file.at);
    chosen.title = read_guest_cstr(ctx, title.at);
    return true;
}

// Cuts four characters without looking for a dot: "abc.xyz" gives "abc", but "a.json" gives "a.".
// A title of four characters or fewer gives an empty stem.
std::string title_stem(const std::string& title) { return title.size() < 4 ? "" : title.substr(0, title.size() - 4); }

std::string format_text(CpuContext& ctx, uint32_t here, uint32_t buffer, uint32_t format,
                        std::initializer_list<uint32_t> values) {
    std::vector<uint32_t> args{buffer, format};
    args.insert(args.end(), values.begin(), values.end());
    // Pushed last to first, as cdecl expects, so the buffer ends up on top of the stack.
    for (auto it = args.rbegin(); it != args.rend(); ++it) push32(ctx, *it);
    call(ctx, import_target(ctx, kWsprintfASlot), here);
    // The caller clears the stack. With one value there are three words, the buffer and the format
    // included, so 12 bytes are dropped.
    ctx.esp += 4 * static_cast<uint32_t>(args.size());
    return read_guest_cstr(ctx, buffer);
}

void put_field(CpuContext& ctx, uint32_t field, const std::string& text, uint32_t room) {
    // The room counts the terminator: with a room of 10, nine characters fit whole and a tenth is
    // cut. The room must be at least 1, since 0 would wrap in the subtraction and cut nothing.
    write_guest_cstr(ctx, field, text.size() < room ? text : text.substr(0, room - 1));
}

void open_script_check(CpuContext& ctx, uint32_t here) {
    // The dialog is modal, so this call returns once it is closed. Its owner is the main window,
    // not the mission dialog.
    call_import(ctx, kDialogBoxParamASlot, here,
                {read32(ctx, kAppInstanceHandle), kScriptCheckTemplate, read32(ctx, kMainWindowHandle),
                 kScriptCheckDialogProc, 0});
}

// BOOL __stdcall mission_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x437560, mission_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint_nothing(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    uint32_t result = 0;
    if (message == WM_INITDIALOG) {
        call_cdecl_at(ctx, kMissionDialogFill, here, {dialog});
    } else if (message == WM_COMMAND && wparam - kFirstCommandId < kMissionDialogIndexSize) {
        GuestLocals scratch(ctx, kScratchRoom);
        // Two steps: the id selects a byte in the index, and that byte selects an entry in the
        // jump table. Several ids can thus share one block.
        uint32_t entry = read8(ctx, kMissionDialogIndex + (wparam - kFirstCommandId));
        switch (jump_block(ctx, kMissionDialogTable, entry)) {
            case MissionDialogBlock::close: end_dialog(ctx, here, dialog, 0); break;
            case MissionDialogBlock::new_map: result = new_map(ctx, here, dialog, scratch.at); break;
            case MissionDialogBlock::load_mission: result = load_mission(ctx, here, dialog); break;
            case MissionDialogBlock::load_table_b: result = table_b_file(ctx, here, dialog, false); break;
            case MissionDialogBlock::save_table_b: result = table_b_file(ctx, here, dialog, true); break;
            case MissionDialogBlock::apply_and_save:
                // Plain save and save-as share this block, so the command id has to tell them
                // apart.
                result = apply_and_save(ctx, here, dialog, wparam == kSaveAsId, scratch.at);
                break;
            case MissionDialogBlock::choose_scene: result = choose_scene(ctx, here, dialog); break;
            case MissionDialogBlock::apply_scene: result = apply_scene(ctx, here, dialog); break;
            case MissionDialogBlock::edit_mission_file: result = edit_mission_file(ctx, here); break;
            case MissionDialogBlock::edit_second_file: result = edit_second_file(ctx, here); break;
            case MissionDialogBlock::check_script: open_script_check(ctx, here); break;
            default: break;
        }
    }
    return_stdcall(ctx, 4, result);
}

// void __cdecl mission_dialog_fill(HWND dialog)
GUEST_FUNCTION(0x4385e0, mission_dialog_fill) {
    fill(ctx, here, arg(ctx, 0));
    // Leaves 1 as the result; the handlers above that call the fill routine ignore it.
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::dialogs::mission
