// The image dialog (template 0x67): the developer's viewer of sprite-set files. A picture chosen at start-up gives
// the palette; a set is opened, stepped through frame by frame, its frames' anchors set with a click, two frames'
// records exchanged, and the set written back to its file. The drawing helpers are in image_dialog_preview.cpp.
//
// The open set is the block of the tracked entry that image_set_handle names, looked up afresh at every use. A
// handle that names no entry in use, a block too small for its header or smaller than the size its header gives
// is no set, and a frame whose record leaves the block is no frame: nothing is read or written for them.
#include <array>
#include <string>

#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "mods/sprite_set.h"
#include "sporewake/dialogs/dialog_controls.h"
#include "sporewake/jump_tables.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

constexpr uint32_t kGetWindowDcSlot = 0x525808, kGetWindowRectSlot = 0x52580c, kReleaseDCSlot = 0x525828,
                   kGetOpenFileNameASlot = 0x525888, kSprintfSlot = 0x5256c0;
constexpr uint32_t kTrackedFree = 0x44b070, kLoadResourceFile = 0x4472f0, kBmpLoadPalette = 0x42b5f0,
                   kPaletteCreate = 0x4345f0, kPaletteSelect = 0x4347d0, kFileOpenWrite = 0x4389b0,
                   kFileWrite = 0x438bf0, kCloseFileHandle = 0x4041c0, kMouseGetCursorPos = 0x45efb0,
                   kMouseX = 0x45ef10, kMouseY = 0x45ef20, kSpriteSetCount = 0x4461a0, kSpriteSetFirst = 0x4461b0,
                   kSpriteFrameRecord = 0x446240, kPointerToFrame = 0x445c40, kPreview = 0x445db0,
                   kFrameInfo = 0x446050;

// The dialog's globals.
constexpr uint32_t kSetPath = 0x50c100, kFrameIndex = 0x50c208, kPointerFrameY = 0x50c20c,
                   kPointerFrameX = 0x50c210, kSetHandle = 0x50c214, kPointerY = 0x50c218, kPointerX = 0x50c21c;
constexpr uint32_t kSetPathRoom = 264, kNone = 0xFFFFFFFFu;

// The tracked blocks (game shell): 101 entries of 74 bytes, +0 used, +4 block, +8 size.
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedEntrySize = 74, kTrackedHandles = 101;
// load_resource_file takes one byte more than the file; that byte is not the set's.
constexpr uint32_t kLoadSlack = 1;

// Sprite sets: the header's frame count, size, records and pixels words; 36-byte records with the anchor.
constexpr uint32_t kHeaderSize = recomp::mods::kSpriteHeaderSize, kRecordSize = recomp::mods::kSpriteRecordSize;
constexpr uint32_t kCountWord = 4, kSizeWord = 8, kRecordsWord = 12, kAnchorXField = 28, kAnchorYField = 32;

// Controls.
constexpr uint32_t kPathLine = 1029, kSetLine = 1035, kFrameLine = 1036, kPreviewControl = 1041,
                   kPointerLine = 1043, kFramePointerLine = 1044, kViewBox = 1111, kExchangeNumber = 1278;
constexpr uint32_t kFirstCommandId = 1031, kNumberRoom = 20, kLineRoom = 256, kFileRoom = 512;

// Messages.
constexpr uint32_t WM_DESTROY = 0x02;

// Texts.
constexpr uint32_t kNoSetText = 0x4c4884, kPaletteFilter = 0x4c59cc, kPaletteFolder = 0x4c59bc,
                   kSetFilter = 0x4c5968, kSetFolder = 0x4c595c, kSetLineFormat = 0x4c5944,
                   kPointerFormat = 0x4c5a00, kFramePointerFormat = 0x4c59e4;
constexpr uint32_t kPaletteReport = 0x4c176c, kLoadReport = 0x4c1788, kWriteReport = 0x4bfcd8,
                   kSavedReport = 0x4c5910, kExchangeReport = 0x4c592c, kExchangeExpression = 0x4c5934,
                   kSourceFile = 0x4c5984;
constexpr uint32_t kPaletteLine = 254, kOpenLine = 325, kReloadLine = 532, kWriteLine = 510;

// --- The open set ---------------------------------------------------------------------------------------------

struct Block {
    uint32_t at = 0, size = 0;
    explicit operator bool() const { return at != 0; }
};

// The block that image_set_handle names: none for a handle out of range or an entry not in use.
Block held_block(const CpuContext& ctx) {
    uint32_t handle = read32(ctx, kSetHandle);
    if (handle >= kTrackedHandles) return {};
    uint32_t entry = kTrackedTable + kTrackedEntrySize * handle;
    if (read32(ctx, entry) == 0) return {};
    return {read32(ctx, entry + 4), read32(ctx, entry + 8)};
}

// The open set: the held block when it holds a header and at least the bytes its header gives (the drawing
// helpers read no further than those).
Block open_set(const CpuContext& ctx) {
    Block set = held_block(ctx);
    if (!set || set.size < kHeaderSize || read32(ctx, set.at + kSizeWord) > set.size) return {};
    return set;
}

// Whether frame `index` is one of the set's frames with its record inside the block.
bool has_frame(const CpuContext& ctx, const Block& set, uint32_t index) {
    if (!set || index >= read32(ctx, set.at + kCountWord)) return false;
    return uint64_t{read32(ctx, set.at + kRecordsWord)} + uint64_t{kRecordSize} * (uint64_t{index} + 1) <= set.size;
}

uint32_t frame_record(CpuContext& ctx, uint32_t here, const Block& set, uint32_t index) {
    return call_cdecl_at(ctx, kSpriteFrameRecord, here, {index, set.at});
}

// --- Pieces of the commands -----------------------------------------------------------------------------------

uint32_t control(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    return call_import(ctx, kGetDlgItemSlot, here, {dialog, id});
}

// The frame drawn into the preview by the view box's state, and the frame line.
void redraw(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    uint32_t view = call_import(ctx, kIsDlgButtonCheckedSlot, here, {dialog, kViewBox});
    uint32_t frame = read32(ctx, kFrameIndex);
    call_cdecl_at(ctx, kPreview, here, {control(ctx, here, dialog, kPreviewControl), frame, open_set(ctx).at, view});
    call_cdecl_at(ctx, kFrameInfo, here, {control(ctx, here, dialog, kFrameLine), frame, open_set(ctx).at});
}

// The set's mark and frame count into the set line.
void show_set_line(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Block set = open_set(ctx);
    if (!set) return;
    uint32_t count = call_cdecl_at(ctx, kSpriteSetCount, here, {set.at});
    uint32_t mark = call_cdecl_at(ctx, kSpriteSetFirst, here, {set.at});
    GuestLocals line(ctx, kLineRoom);
    call_crt(ctx, kSprintfSlot, here, {line.at, kSetLineFormat, mark, count});
    set_control_text(ctx, here, dialog, kSetLine, line.at);
}

// The file dialog of a palette picture or a set: its request and its two 512-byte buffers, both emptied.
struct FileChoice {
    GuestLocals file, title, request;
    explicit FileChoice(CpuContext& ctx)
        : file(ctx, kFileRoom), title(ctx, kFileRoom), request(ctx, kOpenFileRecordSize) {}

    bool ask(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t filter, uint32_t folder) {
        write8(ctx, file.at, 0);
        write8(ctx, title.at, 0);
        fill_open_file_record(ctx, request.at, dialog, filter, 0, file.at, title.at, kFileRoom, folder);
        return call_import(ctx, kGetOpenFileNameASlot, here, {request.at}) != 0;
    }
};

// load_resource_file of image_set_path into image_set_handle. A load that fails after it took its block frees that
// block, so the set open before stays the open set.
bool load_set(CpuContext& ctx, uint32_t here) {
    uint32_t before = read32(ctx, kSetHandle);
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {kSetPath, kSetHandle}) != 0) return true;
    uint32_t taken = read32(ctx, kSetHandle);
    if (taken != before) {
        call_cdecl_at(ctx, kTrackedFree, here, {taken});
        write32(ctx, kSetHandle, before);
    }
    return false;
}

void loaded(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    write32(ctx, kFrameIndex, 0);
    show_set_line(ctx, here, dialog);
    redraw(ctx, here, dialog);
}

// --- The handlers -----------------------------------------------------------------------------------------------

void start(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
    write32(ctx, kFrameIndex, kNone);
    write32(ctx, kSetHandle, kNone);  // nothing is loaded yet in this opening, so nothing is freed at its end
    FileChoice choice(ctx);
    if (!choice.ask(ctx, here, dialog, kPaletteFilter, kPaletteFolder)) return;
    // A LOGPALETTE of 256 entries, all zero; a picture that cannot be read leaves it so.
    GuestLocals palette(ctx, 4 + 4 * 256);
    fill_guest(ctx, palette.at, 0, 4 + 4 * 256);
    write16(ctx, palette.at, 0x300);
    write16(ctx, palette.at + 2, 256);
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {choice.file.at, palette.at, 0, 255}) == 0)
        report(ctx, here, {kPaletteReport, kPaletteLine, kSourceFile});
    uint32_t dc = call_import(ctx, kGetWindowDcSlot, here, {dialog});
    call_cdecl_at(ctx, kPaletteCreate, here, {palette.at});
    call_cdecl_at(ctx, kPaletteSelect, here, {dc});
    call_import(ctx, kReleaseDCSlot, here, {dialog, dc});
    set_control_text(ctx, here, dialog, kPathLine, kNoSetText);
}

// A chosen path that does not fit image_set_path, or a set that does not load, leaves the open set and its path.
void open_chosen_set(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    FileChoice choice(ctx);
    if (!choice.ask(ctx, here, dialog, kSetFilter, kSetFolder)) return;
    std::string chosen = read_guest_cstr(ctx, choice.file.at);
    std::string before = read_guest_cstr(ctx, kSetPath);
    if (chosen.size() >= kSetPathRoom) {
        report(ctx, here, {kLoadReport, kOpenLine, kSourceFile});
        return;
    }
    write_guest_cstr(ctx, kSetPath, chosen);
    if (!load_set(ctx, here)) {
        report(ctx, here, {kLoadReport, kOpenLine, kSourceFile});
        write_guest_cstr(ctx, kSetPath, before.substr(0, kSetPathRoom - 1));
        return;
    }
    set_control_text(ctx, here, dialog, kPathLine, kSetPath);
    loaded(ctx, here, dialog);
}

void reload(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    if (!load_set(ctx, here)) {
        report(ctx, here, {kLoadReport, kReloadLine, kSourceFile});
        return;
    }
    loaded(ctx, here, dialog);
}

void step(CpuContext& ctx, uint32_t here, uint32_t dialog, bool forward) {
    uint32_t frame = read32(ctx, kFrameIndex);
    if (frame == kNone) return;
    if (forward) {
        Block set = open_set(ctx);
        if (!set || frame + 1 >= call_cdecl_at(ctx, kSpriteSetCount, here, {set.at})) return;
        write32(ctx, kFrameIndex, frame + 1);
    } else {
        if (frame == 0) return;
        write32(ctx, kFrameIndex, frame - 1);
    }
    redraw(ctx, here, dialog);
}

// The current frame's record and frame n's (control 1278) change places; the current number stays.
void exchange(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    uint32_t frame = read32(ctx, kFrameIndex);
    if (frame == kNone) return;
    int32_t n = 0;
    {
        GuestLocals number(ctx, kNumberRoom + 4);
        write8(ctx, number.at, 0);
        send_to_control(ctx, here, dialog, kExchangeNumber, WM_GETTEXT, kNumberRoom, number.at);
        n = static_cast<int32_t>(call_crt(ctx, kAtoiSlot, here, {number.at}));
    }
    Block set = open_set(ctx);
    if (!has_frame(ctx, set, frame)) return;
    int64_t count = call_cdecl_at(ctx, kSpriteSetCount, here, {set.at});
    if (n < 0 || n > count - 1 || !has_frame(ctx, set, static_cast<uint32_t>(n))) {
        report(ctx, here, {kExchangeReport, kExchangeExpression});
        return;
    }
    uint32_t current = frame_record(ctx, here, set, frame);
    uint32_t other = frame_record(ctx, here, set, static_cast<uint32_t>(n));
    std::array<uint8_t, kRecordSize> copy;
    for (uint32_t i = 0; i < kRecordSize; ++i) copy[i] = read8(ctx, current + i);
    for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, current + i, read8(ctx, other + i));
    for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, other + i, copy[i]);
    redraw(ctx, here, dialog);
}

// The set's bytes written over the start of its file (which is not shortened). With no set open no file is touched.
void save(CpuContext& ctx, uint32_t here) {
    Block set = held_block(ctx);
    if (!set) {
        report(ctx, here, {kWriteReport, kWriteLine, kSourceFile});
        return;
    }
    GuestLocals file(ctx, 4);
    write32(ctx, file.at, kNone);
    call_cdecl_at(ctx, kFileOpenWrite, here, {file.at, kSetPath});
    uint32_t length = set.size >= kLoadSlack ? set.size - kLoadSlack : 0;
    if (call_cdecl_at(ctx, kFileWrite, here, {read32(ctx, file.at), set.at, length}) == 0) {
        report(ctx, here, {kWriteReport, kWriteLine, kSourceFile});
        return;
    }
    call_cdecl_at(ctx, kCloseFileHandle, here, {read32(ctx, file.at)});
    report(ctx, here, {kSavedReport});
}

void command(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t id) {
    if (id - kFirstCommandId >= kImageCommandIndexSize) return;
    uint32_t entry = read8(ctx, kImageCommandIndex + (id - kFirstCommandId));
    switch (jump_block(ctx, kImageCommandTable, entry)) {
        case ImageCommandBlock::open: open_chosen_set(ctx, here, dialog); break;
        case ImageCommandBlock::reload: reload(ctx, here, dialog); break;
        case ImageCommandBlock::previous: step(ctx, here, dialog, false); break;
        case ImageCommandBlock::next: step(ctx, here, dialog, true); break;
        case ImageCommandBlock::exchange: exchange(ctx, here, dialog); break;
        case ImageCommandBlock::redraw:
            if (read32(ctx, kFrameIndex) != kNone) redraw(ctx, here, dialog);
            break;
        case ImageCommandBlock::close: end_dialog(ctx, here, dialog, kNone); break;
        case ImageCommandBlock::save: save(ctx, here); break;
        default: break;
    }
}

// The pointer's place over the preview control (its edges count as inside) and, over a frame, in frame pixels.
void track_pointer(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    {
        GuestLocals rect(ctx, 16);
        fill_guest(ctx, rect.at, 0, 16);
        call_import(ctx, kGetWindowRectSlot, here, {control(ctx, here, dialog, kPreviewControl), rect.at});
        left = read_i32(ctx, rect.at);
        top = read_i32(ctx, rect.at + 4);
        right = read_i32(ctx, rect.at + 8);
        bottom = read_i32(ctx, rect.at + 12);
    }
    call_cdecl_at(ctx, kMouseGetCursorPos, here);
    int32_t x = static_cast<int32_t>(call_cdecl_at(ctx, kMouseX, here));
    int32_t y = static_cast<int32_t>(call_cdecl_at(ctx, kMouseY, here));
    if (x < left || x > right || y < top || y > bottom) {
        write32(ctx, kPointerX, kNone);
        write32(ctx, kPointerY, kNone);
    } else {
        write32(ctx, kPointerX, static_cast<uint32_t>(x - left));
        write32(ctx, kPointerY, static_cast<uint32_t>(y - top));
    }
    GuestLocals line(ctx, kLineRoom);
    call_crt(ctx, kSprintfSlot, here, {line.at, kPointerFormat, read32(ctx, kPointerX), read32(ctx, kPointerY)});
    set_control_text(ctx, here, dialog, kPointerLine, line.at);
    uint32_t frame = read32(ctx, kFrameIndex);
    if (frame == kNone || read32(ctx, kPointerX) == kNone || !has_frame(ctx, open_set(ctx), frame)) {
        write32(ctx, kPointerFrameX, kNone);
        write32(ctx, kPointerFrameY, kNone);
        return;
    }
    call_cdecl_at(ctx, kPointerToFrame, here,
                  {dialog, read32(ctx, kPointerX), read32(ctx, kPointerY), kPointerFrameX, kPointerFrameY});
    call_crt(ctx, kSprintfSlot, here,
             {line.at, kFramePointerFormat, read32(ctx, kPointerFrameX), read32(ctx, kPointerFrameY)});
    set_control_text(ctx, here, dialog, kFramePointerLine, line.at);
}

// The frame's anchor moves to the pointer's frame position.
void anchor_click(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    uint32_t frame = read32(ctx, kFrameIndex);
    if (frame == kNone || read32(ctx, kPointerFrameX) == kNone) return;
    Block set = open_set(ctx);
    if (!has_frame(ctx, set, frame)) return;
    uint32_t record = frame_record(ctx, here, set, frame);
    write32(ctx, record + kAnchorXField, read32(ctx, kPointerFrameX));
    write32(ctx, record + kAnchorYField, read32(ctx, kPointerFrameY));
    redraw(ctx, here, dialog);
}

void paint(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    GuestLocals paint(ctx, 64);
    call_import(ctx, kBeginPaintSlot, here, {dialog, paint.at});
    if (read32(ctx, kFrameIndex) != kNone) redraw(ctx, here, dialog);
    call_import(ctx, kEndPaintSlot, here, {dialog, paint.at});
}

}  // namespace

// BOOL __stdcall image_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x444f80, image_dialog_proc) {
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    if (message == WM_DESTROY) {
        call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, kSetHandle)});
        write32(ctx, kSetHandle, kNone);
    } else if (message - WM_INITDIALOG < kImageMessageIndexSize) {
        uint32_t entry = read8(ctx, kImageMessageIndex + (message - WM_INITDIALOG));
        switch (jump_block(ctx, kImageMessageTable, entry)) {
            case ImageMessageBlock::start: start(ctx, here, dialog); break;
            case ImageMessageBlock::command: command(ctx, here, dialog, wparam); break;
            case ImageMessageBlock::pointer: track_pointer(ctx, here, dialog); break;
            case ImageMessageBlock::anchor_click: anchor_click(ctx, here, dialog); break;
            default: break;
        }
    }
    return_stdcall(ctx, 4, 0);
}

}  // namespace sporewake::dialogs
