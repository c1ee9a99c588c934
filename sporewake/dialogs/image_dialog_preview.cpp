// The image dialog's preview: a frame of the open sprite set drawn into the preview control (stretched over it, or
// at its real size centred on its anchor, with a cross on the anchor), the pointer's position mapped to frame
// pixels, the frame line and the clearing of the control.
#include "cpu/registration.h"
#include "sporewake/dialogs/dialog_controls.h"

namespace sporewake::dialogs {

using namespace recomp;

namespace {

// Both drawing and pointer mapping start from read_frame, which turns a set address and a frame
// number into a bounds-checked record, and from window_rect, which gives the control's size.
// Drawing copies the frame's bytes into a temporary GDI slot bitmap, marks the cross there, blits
// the bitmap to the control and frees the slot. The pointer mapping inverts that placement, so the
// centring arithmetic in the two functions has to stay the same. The frame line reads the record
// alone and needs no valid pixels.
constexpr uint32_t kGetWindowDcSlot = 0x525808, kGetDcSlot = 0x5257f0, kGetWindowRectSlot = 0x52580c,
                   kReleaseDCSlot = 0x525828, kSetBkModeSlot = 0x525528, kStretchBltSlot = 0x525550,
                   kSprintfSlot = 0x5256c0;
constexpr uint32_t kGdiSlotCreate = 0x434340, kGdiSlotFree = 0x434530, kPaletteSetEntries = 0x4347a0,
                   kPaletteSelect = 0x4347d0, kClearControl = 0x4460b0, kFrameIndex = 0x50c208;
// A set handle indexes a table of 74-byte records, with the set's address 4 bytes into each.
// Handle 2 therefore finds its address at 0x50de50 + 148 + 4.
constexpr uint32_t kSetHandle = 0x50c214, kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kTrackedPointer = 4,
                   kTrackedHandles = 101;
constexpr uint32_t kGdiSlots = 0x4ff6f0, kGdiSlotSize = 32, kSlotPixels = 4, kSlotMemoryDc = 0x14;
// The two colours are palette indices, written as single bytes into the 8-bit bitmap, not RGB
// values.
constexpr uint32_t kPreviewControl = 1041, kViewBox = 1111, kSrcCopy = 0xcc0020, kCrossColour = 255,
                   kAnchorColour = 0xaa;
// Texts.
constexpr uint32_t kReportFormat = 0x4bfb5c, kNoSetReport = 0x4c5a24, kNoFrameReport = 0x4c5a0c,
                   kSlotReport = 0x4c270c, kNoDcReport = 0x4c5a90, kFillReport = 0x4c5a84, kSourceFile = 0x4c5a3c,
                   kFrameLineFormat = 0x4c5a5c;

struct Rect {
    int32_t left, top, right, bottom;
    // The absolute difference keeps the size positive even when the edges come back swapped.
    uint32_t width() const { return static_cast<uint32_t>(right > left ? right - left : left - right); }
    uint32_t height() const { return static_cast<uint32_t>(bottom > top ? bottom - top : top - bottom); }
};
Rect window_rect(CpuContext& ctx, uint32_t here, uint32_t window) {
    GuestLocals rect(ctx, 16);
    // Zeroed first, so a call that fails, for instance on a missing control, yields an empty
    // rectangle instead of stale memory.
    fill_guest(ctx, rect.at, 0, 16);
    call_import(ctx, kGetWindowRectSlot, here, {window, rect.at});
    return {read_i32(ctx, rect.at), read_i32(ctx, rect.at + 4), read_i32(ctx, rect.at + 8),
            read_i32(ctx, rect.at + 12)};
}

// A frame of a set, read from its record. A record or pixels outside the set's bytes (its header's size) leave the
// frame absent.
struct Frame {
    bool present = false;
    uint32_t record = 0, pixels = 0;
    int32_t width = 0, height = 0, anchor_x = 0, anchor_y = 0;
};
Frame read_frame(CpuContext& ctx, uint32_t set, uint32_t index) {
    Frame f;
    if (set == 0) return f;
    // Offsets in the header count from the start of the set. The sums are done in 64 bits because
    // a damaged offset near 4 GB would wrap in 32 bits and pass the size check.
    uint64_t size = read32(ctx, set + 8), count = read32(ctx, set + 4);
    uint64_t record = uint64_t{read32(ctx, set + 12)} + 36ull * index;
    if (index >= count || record + 36 > size) return f;
    // Set before the pixels are checked, so a frame can have a record and still not be present.
    // image_dialog_frame_info relies on this difference.
    f.record = set + static_cast<uint32_t>(record);
    f.width = read_i32(ctx, f.record + 4);
    f.height = read_i32(ctx, f.record + 8);
    f.anchor_x = read_i32(ctx, f.record + 28);
    f.anchor_y = read_i32(ctx, f.record + 32);
    uint64_t pixels = uint64_t{read32(ctx, set + 16)} + read32(ctx, f.record + 16);
    // Negative sides are refused before the casts, which would turn them into huge unsigned
    // values. Pixels take one byte each, so width times height is the byte count.
    if (f.width < 0 || f.height < 0 || pixels + uint64_t(f.width) * uint64_t(f.height) > size) return f;
    f.pixels = set + static_cast<uint32_t>(pixels);
    f.present = true;
    return f;
}

uint32_t frame_of(CpuContext& ctx) { return read32(ctx, kFrameIndex); }

}  // namespace

// void __cdecl image_dialog_pointer_to_frame(HWND dialog, int x, int y, int* frame_x, int* frame_y)
GUEST_FUNCTION(0x445c40, image_dialog_pointer_to_frame) {
    uint32_t dialog = arg(ctx, 0), out_x = arg(ctx, 3), out_y = arg(ctx, 4);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    Rect r = window_rect(ctx, here, call_import(ctx, kGetDlgItemSlot, here, {dialog, kPreviewControl}));
    uint32_t w = r.width(), h = r.height();
    // The frame is the dialog's current one in the set its handle names; the caller checked that there is one.
    uint32_t handle = read32(ctx, kSetHandle);
    // The bound is checked before the table is indexed. A handle of 101 or more gives set 0, which
    // read_frame answers with an absent frame, and the outputs stay unwritten.
    uint32_t set = handle < kTrackedHandles ? read32(ctx, kTrackedTable + kTrackedRecordSize * handle + kTrackedPointer)
                                            : 0;
    Frame f = read_frame(ctx, set, frame_of(ctx));
    if (!f.present) return return_cdecl_void(ctx);
    if (call_import(ctx, kIsDlgButtonCheckedSlot, here, {dialog, kViewBox}) != 0) {
        // The same origin as in image_dialog_preview. In a control 200 wide with anchor_x 30, left
        // is 70, so a pointer at x 100 maps to frame column 30, the anchor. Signed, since a large
        // frame starts left of or above the control. A pointer outside the frame leaves both
        // outputs untouched.
        int32_t left = static_cast<int32_t>(w / 2) - f.anchor_x, top = static_cast<int32_t>(h / 2) - f.anchor_y;
        if (x >= left && x <= left + f.width && y >= top && y <= top + f.height) {
            write32(ctx, out_x, static_cast<uint32_t>(x - left));
            write32(ctx, out_y, static_cast<uint32_t>(y - top));
        }
    } else if (w != 0 && h != 0) {  // a control without size maps nothing
        // Stretched view scales by the ratio of the sizes: in a control 200 wide showing a frame
        // 50 wide, x 120 maps to 120 * 50 / 200 = 30. Multiplying before dividing keeps the
        // precision.
        write32(ctx, out_x, static_cast<uint32_t>(x) * static_cast<uint32_t>(f.width) / w);
        write32(ctx, out_y, static_cast<uint32_t>(y) * static_cast<uint32_t>(f.height) / h);
    }
    return_cdecl_void(ctx);
}

// int __cdecl image_dialog_preview(HWND window, int frame, SpriteSet* set, int view)
GUEST_FUNCTION(0x445db0, image_dialog_preview) {
    uint32_t window = arg(ctx, 0), index = arg(ctx, 1), set = arg(ctx, 2), view = arg(ctx, 3);
    if (set == 0) {
        report(ctx, here, {kReportFormat, kNoSetReport, 84, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    Frame f = read_frame(ctx, set, index);
    // Both refusals come before the slot and the device context are obtained, so there is nothing
    // to release on these paths.
    if (index == 0xFFFFFFFFu || !f.present) {
        report(ctx, here, {kReportFormat, kNoFrameReport, 90, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t width = static_cast<uint32_t>(f.width), height = static_cast<uint32_t>(f.height);
    // Bitmap rows are padded to a multiple of four bytes, while the set stores them unpadded. A
    // width of 13 gives a pitch of 16, so the copy below goes row by row.
    uint32_t pitch = (width + 3) & ~3u;
    GuestLocals slot_word(ctx, 4);
    if (call_cdecl_at(ctx, kGdiSlotCreate, here, {slot_word.at, pitch, height}) == 0) {
        report(ctx, here, {kReportFormat, kSlotReport, 109, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    uint32_t slot = read32(ctx, slot_word.at);
    call_cdecl_at(ctx, kPaletteSetEntries, here, {slot, 0, 255});
    // The create call leaves the slot number in slot_word, and that number picks a 32-byte record.
    // Slot 3 lies at 0x4ff6f0 + 96.
    uint32_t record = kGdiSlots + kGdiSlotSize * slot;
    uint32_t bitmap = read32(ctx, record + kSlotPixels);
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t col = 0; col < width; ++col)
            write8(ctx, bitmap + row * pitch + col, read8(ctx, f.pixels + row * width + col));
    // The cross goes into the bitmap copy, so the set's own pixels never change. An anchor outside
    // the frame gets no cross, because its row or column would fall outside the copied pixels.
    if (f.anchor_x >= 0 && f.anchor_x < f.width && f.anchor_y >= 0 && f.anchor_y < f.height) {
        uint32_t ax = static_cast<uint32_t>(f.anchor_x), ay = static_cast<uint32_t>(f.anchor_y);
        for (uint32_t col = 0; col < width; ++col) write8(ctx, bitmap + ay * pitch + col, kCrossColour);
        for (uint32_t row = 0; row < height; ++row) write8(ctx, bitmap + row * pitch + ax, kCrossColour);
        // Written last, as both lines of the cross pass through this pixel.
        write8(ctx, bitmap + ay * pitch + ax, kAnchorColour);
    }
    Rect r = window_rect(ctx, here, window);
    // Puts the anchor, not the frame's middle, at the centre of the control.
    int32_t origin_x = static_cast<int32_t>(r.width() / 2) - f.anchor_x;
    int32_t origin_y = static_cast<int32_t>(r.height() / 2) - f.anchor_y;
    uint32_t dc = call_import(ctx, kGetDcSlot, here, {window});
    call_cdecl_at(ctx, kPaletteSelect, here, {dc});
    uint32_t memory_dc = read32(ctx, record + kSlotMemoryDc);
    if (view == 1) {
        // At real size the frame may cover just part of the control, so the previous picture has
        // to be wiped first. The stretched view overwrites the whole area and skips this.
        call_cdecl_at(ctx, kClearControl, here, {window});
        // Source and destination sizes are equal, so StretchBlt copies pixel for pixel here.
        call_import(ctx, kStretchBltSlot, here,
                    {dc, static_cast<uint32_t>(origin_x), static_cast<uint32_t>(origin_y), pitch, height, memory_dc, 0,
                     0, pitch, height, kSrcCopy});
    } else if (view == 0) {
        call_import(ctx, kStretchBltSlot, here,
                    {dc, 0, 0, r.width(), r.height(), memory_dc, 0, 0, pitch, height, kSrcCopy});
    }
    // Any view other than 0 or 1 draws nothing, but still reaches this cleanup and returns 1.
    call_import(ctx, kReleaseDCSlot, here, {window, dc});
    call_cdecl_at(ctx, kGdiSlotFree, here, {slot});
    return_cdecl(ctx, 1);
}

// void __cdecl image_dialog_frame_info(HWND window, int frame, SpriteSet* set)
GUEST_FUNCTION(0x446050, image_dialog_frame_info) {
    uint32_t window = arg(ctx, 0), index = arg(ctx, 1), set = arg(ctx, 2);
    Frame f = read_frame(ctx, set, index);
    if (f.record == 0) return return_cdecl_void(ctx);  // no such frame in the set: the line stays
    GuestLocals line(ctx, 100);
    // The record's words go to the format raw, in the order index, +20, +0, width, height, anchor
    // x, anchor y.
    push_args(ctx, {line.at, kFrameLineFormat, index, read32(ctx, f.record + 20), read32(ctx, f.record),
                    read32(ctx, f.record + 4), read32(ctx, f.record + 8), read32(ctx, f.record + 28),
                    read32(ctx, f.record + 32)});
    call(ctx, import_target(ctx, kSprintfSlot), here);
    // sprintf is cdecl, so the caller drops the nine pushed words. A change to the argument list
    // must change this count too.
    ctx.esp += 4 * 9;
    call_import(ctx, kSendMessageASlot, here, {window, WM_SETTEXT, 0, line.at});
    return_cdecl_void(ctx);
}

// void __cdecl image_dialog_clear_control(HWND window)
GUEST_FUNCTION(0x4460b0, image_dialog_clear_control) {
    uint32_t window = arg(ctx, 0);
    Rect r = window_rect(ctx, here, window);
    // A window DC has its origin at the window's top left corner, borders included. That is why
    // the box below starts at 0, 0 and takes the full window size.
    uint32_t dc = call_import(ctx, kGetWindowDcSlot, here, {window});
    if (dc == 0) {
        report(ctx, here, {kNoDcReport, 329, kSourceFile});
        return return_cdecl_void(ctx);
    }
    call_import(ctx, kSetBkModeSlot, here, {dc, 2});
    GuestLocals area(ctx, 16);
    const uint32_t box[] = {0, 0, r.width(), r.height()};
    for (uint32_t i = 0; i < 4; ++i) write32(ctx, area.at + 4 * i, box[i]);
    // Colour 0 is black.
    uint32_t brush = call_named_import(ctx, kCreateSolidBrushImport, here, {0});
    if (call_named_import(ctx, kFillRectImport, here, {dc, area.at, brush}) == 0) {
        report(ctx, here, {kFillReport, 342, kSourceFile});
        return return_cdecl_void(ctx);
    }
    call_import(ctx, kReleaseDCSlot, here, {window, dc});
    return_cdecl_void(ctx);
}

}  // namespace sporewake::dialogs
