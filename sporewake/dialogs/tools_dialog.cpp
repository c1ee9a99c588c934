// The developer tools dialog (template 0x66): the picture builder's parameters gathered from the controls and the
// build run, a folder list box, a file name chosen through the file dialog, and the image dialog.
#include <algorithm>
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/dialogs/dialog_controls.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kGetDeviceContextSlot = 0x525808, kGetWindowRectSlot = 0x52580c, kReleaseDCSlot = 0x525828,
                   kGetCurrentDirectoryASlot = 0x525578, kSetCurrentDirectoryASlot = 0x525584,
                   kGetOpenFileNameASlot = 0x525888;
constexpr uint32_t kToolsCommand = 0x432600, kDataPath = 0x463150, kDataPathFmt = 0x4632b0,
                   kBmpLoadPalette = 0x42b5f0, kImageBuilder = 0x446260, kImageDialogProc = 0x444f80,
                   kMainWindowHandle = 0x523038;
// Texts.
constexpr uint32_t kEmptyString = 0x4fa524, kReferenceXText = 0x4c2eb4, kReferenceYText = 0x4c2eb0,
                   kKeyColourText = 0x4c2eac, kPaletteName = 0x4c2e9c, kDefaultExtension = 0x4c2ec0,
                   kDefaultFileName = 0x4c2eb8, kSourceFile = 0x4c2e64, kPaletteReport = 0x4c176c,
                   kBuildReport = 0x4c2ec4;
// Fixed numbers handed to report together with kSourceFile; they do not follow the lines of this
// file.
constexpr uint32_t kPaletteReportLine = 134, kBuildReportLine = 463;

// Controls.
constexpr uint32_t kText1015 = 1015, kFileNameField = 1016, kBaseFirst = 1018, kBaseSecond = 1019,
                   kPreview = 1027, kFileList = 1293, kReferenceX = 1112, kReferenceY = 1113, kKeyColour = 1360,
                   kFaceName = 1299;
// For DlgDirListA, 0x4030 is 0x4000 (drives) | 0x20 (archive files) | 0x10 (directories).
// kFirstCommandId is the id that maps to byte 0 of the command index.
constexpr uint32_t kDirListAll = 0x4030, kFirstCommandId = 1014, kImageDialogTemplate = 103;
// Sizes in bytes with the terminating zero included, so kNumberRoom leaves seven characters for a
// number.
constexpr uint32_t kTextRoom = 260, kPathRoom = 264, kNumberRoom = 8, kNameRoom = 256, kExtensionRoom = 8;

// ImageBuilderParams.
constexpr uint32_t kParamsSize = 88;

// The zero written first leaves an empty string if the control copies nothing. WM_GETTEXT counts
// the terminator in `room`, so at most room - 1 characters arrive.
void read_text(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t buffer, uint32_t room) {
    write8(ctx, buffer, 0);
    send_to_control(ctx, here, dialog, control, WM_GETTEXT, room, buffer);
}
// The text is converted before returning, so the buffer can be reused at once. By atoi's rules an
// empty or non-numeric field gives 0, and "12ab" gives 12.
int32_t read_number(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t buffer,
                    uint32_t room) {
    read_text(ctx, here, dialog, control, buffer, room);
    return static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {buffer}));
}

void start(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
    set_control_text(ctx, here, dialog, kText1015, kEmptyString);
    set_control_text(ctx, here, dialog, kFileNameField, kEmptyString);
    set_control_text(ctx, here, dialog, kBaseFirst, call_cdecl_at(ctx, kDataPath, here, {4}));
    set_control_text(ctx, here, dialog, kBaseSecond, kEmptyString);
    {
        // DlgDirListA may modify the path it is given, so it gets a writable buffer. The 0 after
        // kFileList means that no static control shows the current folder.
        GuestLocals folder(ctx, kTextRoom);
        call_import(ctx, kGetCurrentDirectoryASlot, here, {kTextRoom, folder.at});
        call_named_import(ctx, kDlgDirListAImport, here, {dialog, folder.at, kFileList, 0, kDirListAll});
    }
    set_control_text(ctx, here, dialog, kReferenceX, kReferenceXText);
    set_control_text(ctx, here, dialog, kReferenceY, kReferenceYText);
    set_control_text(ctx, here, dialog, kKeyColour, kKeyColourText);
    // The palette picture is only checked: a LOGPALETTE of 256 entries, all zero, filled and dropped.
    GuestLocals palette(ctx, 4 + 256 * 4);
    fill_guest(ctx, palette.at, 0, 4 + 256 * 4);
    // The LOGPALETTE header is two 16-bit fields, the version 0x300 and the entry count; the 256
    // entries of 4 bytes follow at +4, 1028 bytes in all.
    write16(ctx, palette.at, 0x300);
    write16(ctx, palette.at + 2, 256);
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {0, kPaletteName});
    // A failed load is reported and nothing more; the dialog stays open and usable.
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, palette.at, 0, 255}) == 0)
        report(ctx, here, {kPaletteReport, kPaletteReportLine, kSourceFile});
}

// The chosen path without its last 10 characters (whole when shorter), then the default file name.
void choose_file(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    GuestLocals extension(ctx, kExtensionRoom);
    GuestLocals file(ctx, kNameRoom);
    GuestLocals folder(ctx, 4);
    GuestLocals request(ctx, 76);
    copy_text_cut(ctx, extension.at, kDefaultExtension, kExtensionRoom);
    copy_text_cut(ctx, file.at, kDefaultFileName, kNameRoom);
    copy_text_cut(ctx, folder.at, kEmptyString, 4);
    // Clearing the whole OPENFILENAMEA first leaves the fields not set below, such as the filter,
    // the title and the flags, null or 0.
    fill_guest(ctx, request.at, 0, 76);
    write32(ctx, request.at + 0, 76);
    write32(ctx, request.at + 4, dialog);
    write32(ctx, request.at + 24, 1);
    // This buffer works both ways: it puts the default name into the file dialog, then receives
    // the chosen path, limited by the size at +32.
    write32(ctx, request.at + 28, file.at);
    write32(ctx, request.at + 32, kNameRoom);
    write32(ctx, request.at + 44, folder.at);
    write32(ctx, request.at + 60, extension.at);
    // Zero means that the user cancelled or the call failed; kFileNameField then keeps its text.
    if (call_import(ctx, kGetOpenFileNameASlot, here, {request.at}) == 0) return;
    std::string path = read_guest_cstr(ctx, file.at);
    std::string name = read_guest_cstr(ctx, kEmptyString);
    // For example, C:\art\walk000001.bmp loses 000001.bmp and leaves C:\art\walk, to which the
    // default name is added. A path of exactly 10 characters leaves nothing.
    name += path.size() < 10 ? path : path.substr(0, path.size() - 10);
    name += read_guest_cstr(ctx, kDefaultFileName);
    // Leaves room for the terminator in the 264 bytes of `built`; an overlong name loses its end.
    if (name.size() > kPathRoom - 1) name.resize(kPathRoom - 1);
    GuestLocals built(ctx, kPathRoom);
    write_guest_cstr(ctx, built.at, name);
    set_control_text(ctx, here, dialog, kFileNameField, built.at);
}

// The current directory is saved before the image dialog and put back after it, so folder changes
// made there do not affect later relative paths. This works because DialogBoxParamA does not
// return until the dialog has ended.
void open_image_dialog(CpuContext& ctx, uint32_t here) {
    GuestLocals folder(ctx, kTextRoom);
    call_import(ctx, kGetCurrentDirectoryASlot, here, {kTextRoom, folder.at});
    call_import(ctx, kDialogBoxParamASlot, here,
                {read32(ctx, kAppInstanceHandle), kImageDialogTemplate, read32(ctx, kMainWindowHandle),
                 kImageDialogProc, 0});
    call_import(ctx, kSetCurrentDirectoryASlot, here, {folder.at});
}

// Gathers the controls into one parameter record and runs the image builder on it. The record
// holds the addresses of `path` and `face`, not their text, so both buffers must live until
// kImageBuilder returns.
uint32_t build(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t list_window) {
    GuestLocals path(ctx, kPathRoom);
    GuestLocals second(ctx, kTextRoom);
    GuestLocals face(ctx, kTextRoom);
    GuestLocals number(ctx, kTextRoom);
    GuestLocals references(ctx, 2 * kNumberRoom);
    GuestLocals rect(ctx, 16);
    GuestLocals params(ctx, kParamsSize);
    // The joined base path stays inside its buffer.
    read_text(ctx, here, dialog, kBaseFirst, path.at, kTextRoom);
    read_text(ctx, here, dialog, kBaseSecond, second.at, kTextRoom);
    // Both parts are copied out before path.at is overwritten with the joined text. Each can hold
    // 259 characters, so the sum of up to 518 is cut to 263.
    std::string joined = read_guest_cstr(ctx, path.at) + read_guest_cstr(ctx, second.at);
    if (joined.size() > kPathRoom - 1) joined.resize(kPathRoom - 1);
    write_guest_cstr(ctx, path.at, joined);
    // Each reference number has 8 bytes.
    int32_t reference_x = read_number(ctx, here, dialog, kReferenceX, references.at, kNumberRoom);
    // Uses the second half of the 16 bytes. A longer entry is cut to seven characters before
    // conversion: 12345678 is read as 1234567.
    int32_t reference_y = read_number(ctx, here, dialog, kReferenceY, references.at + kNumberRoom, kNumberRoom);
    uint32_t preview = call_import(ctx, kGetDlgItemSlot, here, {dialog, kPreview});
    uint32_t dc = call_import(ctx, kGetDeviceContextSlot, here, {preview});
    // If GetWindowRect fails, the zeroed rectangle gives a width and height of 0 instead of
    // leftover memory.
    fill_guest(ctx, rect.at, 0, 16);
    call_import(ctx, kGetWindowRectSlot, here, {call_import(ctx, kGetDlgItemSlot, here, {dialog, kPreview}), rect.at});
    // The RECT holds left, top, right and bottom at +0, +4, +8 and +12. With left 300 and right
    // 620 the width is 320, borders included, since this is the window rectangle.
    int32_t width = read_i32(ctx, rect.at + 8) - read_i32(ctx, rect.at);
    int32_t height = read_i32(ctx, rect.at + 12) - read_i32(ctx, rect.at + 4);
    auto on = [&](uint32_t id) { return button_ticked(ctx, here, dialog, id) ? 1u : 0u; };
    uint32_t round4 = on(1296), glyphs = on(1297), trim = on(1298), bold = on(1300), italic = on(1301),
             edge = on(1302), outline = on(1311);
    // Any non-zero state counts as on here, the indeterminate state (2) included.
    uint32_t corners = call_import(ctx, kIsDlgButtonCheckedSlot, here, {dialog, 1465}) != 0 ? 1 : 0;
    read_text(ctx, here, dialog, kFaceName, face.at, kTextRoom);
    // All these fields share one buffer, which works because each number is converted before the
    // next text is read. A negative entry keeps its bit pattern when cast to unsigned.
    auto value = [&](uint32_t id) {
        return static_cast<uint32_t>(read_number(ctx, here, dialog, id, number.at, kTextRoom));
    };
    uint32_t font_height = value(1303), rows_below = value(1304), first_code = value(1306),
             last_code = value(1307), colour1 = value(1308), colour2 = value(1309), colour3 = value(1310),
             key = value(kKeyColour);
    write32(ctx, params.at + 0, static_cast<uint32_t>(width));
    write32(ctx, params.at + 4, static_cast<uint32_t>(height));
    write32(ctx, params.at + 8, path.at);
    // The one field written as a byte; the words start again at +16.
    write8(ctx, params.at + 12, static_cast<uint8_t>(trim));
    // Pairs of byte offset and value, running from +16 to +84 without a gap and ending at
    // kParamsSize. The offsets +32 to +44, +72 and +76 are those noted in PictureEffects, so a
    // change to the layout must be made in both places.
    const uint32_t words[][2] = {{16, static_cast<uint32_t>(reference_x)},
                                 {20, static_cast<uint32_t>(reference_y)},
                                 {24, round4}, {28, key}, {32, outline}, {36, colour1}, {40, colour2},
                                 {44, colour3}, {48, glyphs}, {52, first_code}, {56, last_code}, {60, face.at},
                                 {64, bold}, {68, italic}, {72, corners}, {76, edge}, {80, font_height},
                                 {84, rows_below}};
    for (const auto& w : words) write32(ctx, params.at + w[0], w[1]);
    uint32_t built = call_cdecl_at(ctx, kImageBuilder, here, {dc, list_window, params.at});
    // Released before the result is tested, so that success and failure both give the device
    // context back, with the window it was taken from.
    call_import(ctx, kReleaseDCSlot, here, {preview, dc});
    if (built == 0) {
        report(ctx, here, {kBuildReport, kBuildReportLine, kSourceFile});
        return 0;
    }
    return 1;
}

}  // namespace

// BOOL __stdcall tools_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x4321a0, tools_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_INITDIALOG) {
        start(ctx, here, dialog);
    } else if (message == WM_COMMAND) {
        // A list box notification packs its code into the high word and the control id into the
        // low word: a double click on 1293 (0x50D) arrives as 0x2050D.
        if ((wparam >> 16) == LBN_DBLCLK && (wparam & 0xFFFF) == kFileList) {
            GuestLocals folder(ctx, 261);
            write8(ctx, folder.at, 0);
            // DlgDirSelectExA writes the selected entry without the list's brackets and ends a
            // directory name with a backslash, so the next call can open that folder and refill
            // the list.
            call_named_import(ctx, kDlgDirSelectExAImport, here, {dialog, folder.at, 261, kFileList});
            call_named_import(ctx, kDlgDirListAImport, here, {dialog, folder.at, kFileList, 0, kDirListAll});
        }
        // Ids below 1014 wrap to large unsigned values and fail the same bound. The byte read next
        // is the entry in the jump table, so several ids can share one block.
        if (wparam - kFirstCommandId < kToolsCommandIndexSize) {
            uint32_t entry = read8(ctx, kToolsCommandIndex + (wparam - kFirstCommandId));
            switch (jump_block(ctx, kToolsCommandTable, entry)) {
                case ToolsCommandBlock::choose_file: choose_file(ctx, here, dialog); break;
                case ToolsCommandBlock::image_dialog: open_image_dialog(ctx, here); break;
                case ToolsCommandBlock::close: end_dialog(ctx, here, dialog, 0xFFFFFFFFu); break;
                case ToolsCommandBlock::build: {
                    uint32_t list = call_import(ctx, kGetDlgItemSlot, here, {dialog, kFileList});
                    // Reaches build through the guest address of tools_dialog_command below, not
                    // by a direct call. Its 0 or 1 is dropped here, and the dialog stays open
                    // either way.
                    call_cdecl_at(ctx, kToolsCommand, here, {dialog, list});
                    break;
                }
                default: break;
            }
        }
    }
    return_stdcall(ctx, 4, 0);
}

// int __cdecl tools_dialog_command(HWND dialog, HWND list_box)
GUEST_FUNCTION(0x432600, tools_dialog_command) {
    uint32_t dialog = arg(ctx, 0), list = arg(ctx, 1);
    // Returns 1 when the image builder succeeded and 0 when it failed, after build has already
    // reported the failure.
    return_cdecl(ctx, build(ctx, here, dialog, list));
}

}  // namespace sporewake::dialogs
