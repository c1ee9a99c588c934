// The developer information dialog: its procedure and the five listings it fills into list box 1121 (tracked
// memory blocks, the progress record, the first entity group, the DirectDraw display, a byte dump of block 5).
#include <string>

#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/platform/ddraw_record.h"
#include "sporewake/platform/net_module.h"

namespace sporewake::platform::info {

using namespace recomp;

namespace {

// The code reaches these imports through call_import, which takes the slot address. The next group
// holds guest routine addresses, which go through call_cdecl_at instead.
constexpr uint32_t kGetDlgItemSlot = 0x52581c, kSendMessageASlot = 0x525820, kEndDialogSlot = 0x525824,
                   kBeginPaintSlot = 0x525830, kEndPaintSlot = 0x525834, kDeleteDCSlot = 0x525500;
constexpr uint32_t kCenterWindowOnScreen = 0x47f040, kEntityStoreUsedCount = 0x478960, kProgressOpD = 0x43b600,
                   kProgressOpE = 0x43b650, kProgressOpK = 0x43b930, kDisplayValueByIndex = 0x461e90;
constexpr uint32_t WM_SETTEXT = 0x0C, WM_PAINT = 0x0F, WM_INITDIALOG = 0x110, WM_COMMAND = 0x111,
                   LB_ADDSTRING = 0x180, LB_RESETCONTENT = 0x184;
constexpr uint32_t kListBox = 1121, kTotalControl = 1128, kFirstCommand = 1122;
constexpr uint32_t kLineRoom = 1024;  // all that wsprintfA writes

// Memory blocks.
constexpr uint32_t kFreeBlockFormat = 0x4c32d4, kUsedBlockFormat = 0x4c32ac, kListedBlocks = 100;
// The progress record.
constexpr uint32_t kProgressRecord = 0x509d18, kProgressByte261 = 0x509e1d, kProgressByte280 = 0x509e30,
                   kProgressByte282 = 0x509e32, kProgressByte464 = 0x509ee8;
constexpr uint32_t kKindDefaultText = 0x4c33f8;
// The index is the block number that jump_block answers for the kind, not the kind byte itself;
// kSideTexts works the same way for the side values.
constexpr uint32_t kKindTexts[] = {0x4c2ce4, 0x4c33ec, 0x4c33e0, 0x4c33d0, 0x4c33c4};
constexpr uint32_t kSideTexts[] = {0x4c33ac, 0x4c3398, 0x4c3388, 0x4c3378, 0x4c3364, 0x4c3358};
constexpr uint32_t kSideFormat = 0x4c333c, kSidesFormat = 0x4c3328, kNameFormat = 0x4c3308, kIndexFormat = 0x4c32e4;
// Entities.
constexpr uint32_t kEntityStore = 0x51f2a0, kEntitySize = 91, kEntityFormat = 0x4c3408, kEntitiesEndText = 0x4c3404;
// The display.
constexpr uint32_t kNoDirectDrawText = 0x4c34d0, kFullscreenText = 0x4c34bc, kBackBufferText = 0x4c34a8,
                   kRgbText = 0x4c348c, kBitCountFormat = 0x4c347c, kRedFormat = 0x4c3470,
                   kGreenFormat = 0x4c3460, kBlueFormat = 0x4c3450, kPaletteText = 0x4c3434;
// The byte dump.
constexpr uint32_t kBlock5Pointer = 0x50dfc6, kByteFormat = 0x4c11cc, kSumFormat = 0x4c34e8;
// The sum covers twice as many bytes as the dump shows, so it can't be checked by adding up the
// listed lines.
constexpr uint32_t kDumpedBytes = 500, kSummedBytes = 1000;

// Looks the control up anew on each call and passes 0 as wparam, which suits the three messages
// sent here: none of them uses it.
uint32_t send_to(CpuContext& ctx, uint32_t here, uint32_t dialog, uint32_t control, uint32_t message, uint32_t lparam) {
    uint32_t window = call_import(ctx, kGetDlgItemSlot, here, {dialog, control});
    return call_import(ctx, kSendMessageASlot, here, {window, message, 0, lparam});
}

// The list box's lines, added one by one.
class Listing {
public:
    // Clearing the list box here means that making a Listing already wipes the previous one, even
    // if the caller then returns without adding a line.
    Listing(CpuContext& ctx, uint32_t here, uint32_t dialog)
        : ctx_(ctx), here_(here), dialog_(dialog), line_(ctx, kLineRoom) {
        send_to(ctx_, here_, dialog_, kListBox, LB_RESETCONTENT, 0);
    }
    void add(uint32_t text) { send_to(ctx_, here_, dialog_, kListBox, LB_ADDSTRING, text); }
    // Each call overwrites the one line buffer, so the list box must have taken its own copy of
    // the text by the time LB_ADDSTRING returns.
    void add_formatted(uint32_t format, std::initializer_list<uint32_t> values) {
        net::format_field(ctx_, here_, line_.at, kLineRoom, format, values);
        add(line_.at);
    }
    // Lets a caller write a text into the buffer itself; it lasts until the next add_formatted.
    uint32_t line() const { return line_.at; }

private:
    CpuContext& ctx_;
    uint32_t here_, dialog_;
    GuestLocals line_;
};

// Gives every handle from 0 to 99 a line, used or free, and puts the sum of the used blocks' words
// at offset 8 into control 1128.
void list_memory_blocks(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Listing list(ctx, here, dialog);
    int32_t total = 0;
    for (uint32_t handle = 0; handle < kListedBlocks; ++handle) {
        uint32_t record = kTrackedTable + kTrackedRecordSize * handle;
        // A zero first word marks a free record, whose other fields are then neither shown nor
        // counted.
        if (read32(ctx, record) == 0) {
            list.add_formatted(kFreeBlockFormat, {handle});
        } else {
            // The last value is the address record + 24 itself, not a word read from there, unlike
            // the three values before it.
            list.add_formatted(kUsedBlockFormat, {handle, read32(ctx, record + 8), read32(ctx, record + 12),
                                                  read32(ctx, record + 16), record + 24});
            total += read_i32(ctx, record + 8);
        }
    }
    // _itoa in base 10.
    std::string digits = std::to_string(total);
    // The line buffer can be reused because the last list line has already been sent. The longest
    // total, -2147483648, takes 11 characters and the NUL.
    write_guest_cstr(ctx, list.line(), digits);
    send_to(ctx, here, dialog, kTotalControl, WM_SETTEXT, list.line());
}

void list_progress(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Listing list(ctx, here, dialog);
    // The default text goes in first and stays when the kind is 5 or more; a lower kind overwrites
    // it.
    copy_text_cut(ctx, list.line(), kKindDefaultText, kLineRoom);
    uint32_t kind = read8(ctx, kProgressByte464);
    if (kind < 5) {
        // The block number indexes kKindTexts without a further check, so the table must give 0 to
        // 4 for these kinds.
        uint32_t block = static_cast<uint32_t>(jump_block(ctx, kInfoKindTable, kind));
        copy_text_cut(ctx, list.line(), kKindTexts[block], kLineRoom);
    }
    list.add(list.line());
    // Signed on purpose of the loop: a byte of 4 gives rounds 0 to 2, while a byte of 0 gives -1
    // and no round. Unsigned, that -1 would become a huge count.
    int32_t sides = static_cast<int32_t>(read8(ctx, kProgressByte280)) - 1;
    for (int32_t i = 0; i < sides; ++i) {
        uint32_t value = call_cdecl_at(ctx, kProgressOpK, here, {static_cast<uint32_t>(i)});
        // A value of 6 or more adds no line, so there can be fewer lines than rounds.
        if (value < 6) list.add(kSideTexts[static_cast<uint32_t>(jump_block(ctx, kInfoSideTable, value))]);
    }
    uint32_t side = read8(ctx, kProgressByte282);
    // The line shows both what the guest routine answers for the side and the raw side byte.
    list.add_formatted(kSideFormat, {call_cdecl_at(ctx, kProgressOpD, here, {side}), side});
    list.add_formatted(kSidesFormat, {read8(ctx, kProgressByte280)});
    list.add_formatted(kNameFormat, {kProgressRecord, read8(ctx, kProgressByte261)});
    uint32_t e[4];
    // All four answers are collected before formatting because they share one line.
    for (uint32_t i = 0; i < 4; ++i) e[i] = call_cdecl_at(ctx, kProgressOpE, here, {i});
    list.add_formatted(kIndexFormat, {e[0], e[1], e[2], e[3]});
}

// Each used record of group 0 gets its line (the game formats the line and adds only the closing text).
void list_entities(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Listing list(ctx, here, dialog);
    // The count is asked for again before every round, so a change during the listing moves the
    // end of the loop.
    for (uint32_t i = 0; i < call_cdecl_at(ctx, kEntityStoreUsedCount, here, {0}); ++i) {
        // Records lie 91 bytes apart: for i = 2 the address is 0x51f2a0 + 182 = 0x51f356.
        uint32_t record = kEntityStore + kEntitySize * i;
        if (read8(ctx, record + 22) == 0) continue;
        list.add_formatted(kEntityFormat, {i, record, read8(ctx, record + 22), read8(ctx, record + 21),
                                           read8(ctx, record + 66), read8(ctx, record + 67), read8(ctx, record + 69)});
    }
    // The closing text is added even when no record was listed.
    list.add(kEntitiesEndText);
}

void list_display(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Listing list(ctx, here, dialog);
    // Without a DirectDraw object this text is the only line, and none of the display state below
    // is read.
    if (read32(ctx, ddraw::kDd) == 0) return list.add(kNoDirectDrawText);
    if (call_cdecl_at(ctx, kDisplayValueByIndex, here, {5}) != 0) list.add(kFullscreenText);
    if (read32(ctx, ddraw::kBackBuffer) != 0) list.add(kBackBufferText);
    uint32_t format = ddraw::kPrimaryFormat;
    // Only the low byte of the flags is read, which is enough because both bits tested below lie
    // in it.
    uint8_t flags = read8(ctx, format + ddraw::kFormatFlags);
    if (flags & 0x40) {
        list.add(kRgbText);
        list.add_formatted(kBitCountFormat, {read32(ctx, format + ddraw::kFormatBitCount)});
        list.add_formatted(kRedFormat, {read32(ctx, format + ddraw::kFormatRedMask)});
        // The three colour masks are consecutive 32-bit words, so green and blue are found 4 and 8
        // bytes after red.
        list.add_formatted(kGreenFormat, {read32(ctx, format + ddraw::kFormatRedMask + 4)});
        list.add_formatted(kBlueFormat, {read32(ctx, format + ddraw::kFormatRedMask + 8)});
    }
    if (flags & 0x10) list.add(kPaletteText);
}

// A block 5 that is not taken has no bytes to show: the listing stays empty.
void list_block_bytes(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    Listing list(ctx, here, dialog);
    // The pointer is read once, so the dump and the sum use the same address throughout.
    uint32_t block = read32(ctx, kBlock5Pointer);
    if (block == 0) return;
    for (uint32_t i = 0; i < kDumpedBytes; ++i) list.add_formatted(kByteFormat, {read8(ctx, block + i)});
    uint32_t sum = 0;
    // The block must be readable for 1000 bytes, not just the 500 shown. The sum is at most 1000 *
    // 255 = 255000.
    for (uint32_t i = 0; i < kSummedBytes; ++i) sum += read8(ctx, block + i);
    list.add_formatted(kSumFormat, {sum});
}

// Draws nothing itself. The BeginPaint and EndPaint pair validates the update region; without it
// Windows would keep sending WM_PAINT.
void paint(CpuContext& ctx, uint32_t here, uint32_t dialog) {
    GuestLocals paint_struct(ctx, 64);
    uint32_t dc = call_import(ctx, kBeginPaintSlot, here, {dialog, paint_struct.at});
    call_import(ctx, kEndPaintSlot, here, {dialog, paint_struct.at});
    call_import(ctx, kDeleteDCSlot, here, {dc});
}

}  // namespace

// LRESULT __stdcall info_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
GUEST_FUNCTION(0x433a80, info_dialog_proc) {
    // The fourth argument is not read, but every exit must still name 4 arguments, since a stdcall
    // routine removes them from the stack itself.
    uint32_t dialog = arg(ctx, 0), message = arg(ctx, 1), wparam = arg(ctx, 2);
    if (message == WM_PAINT) {
        paint(ctx, here, dialog);
        return return_stdcall(ctx, 4, 1);
    }
    if (message == WM_INITDIALOG) {
        // The 0 returned at the end tells Windows not to set the default keyboard focus.
        call_cdecl_at(ctx, kCenterWindowOnScreen, here, {dialog});
    } else if (message == WM_COMMAND && wparam - kFirstCommand < kInfoCommandIndexSize) {
        // The subtraction is unsigned, so an id below 1122 wraps to a huge number and fails the
        // range test: 1121 gives 0xFFFFFFFF. The notification code in wparam's high word is not
        // masked off; a button click has code 0 and leaves the plain id.
        uint32_t index = read8(ctx, kInfoCommandIndex + (wparam - kFirstCommand));
        // The lookup has two steps: the byte table turns the command into an index, and the jump
        // table turns that index into a block.
        switch (jump_block(ctx, kInfoCommandTable, index)) {
            // The listings are called by guest address, so these five numbers must match the
            // GUEST_FUNCTION registrations below.
            case InfoCommandBlock::memory_blocks: call_cdecl_at(ctx, 0x433c90, here, {dialog}); break;
            case InfoCommandBlock::block_bytes: call_cdecl_at(ctx, 0x434270, here, {dialog}); break;
            case InfoCommandBlock::progress: call_cdecl_at(ctx, 0x433d80, here, {dialog}); break;
            case InfoCommandBlock::entities: call_cdecl_at(ctx, 0x434000, here, {dialog}); break;
            case InfoCommandBlock::display: call_cdecl_at(ctx, 0x4340c0, here, {dialog}); break;
            // EndDialog only marks the dialog for closing, so the procedure still runs on to its
            // normal return.
            case InfoCommandBlock::end_dialog: call_import(ctx, kEndDialogSlot, here, {dialog, 0}); break;
            default: break;
        }
    }
    return_stdcall(ctx, 4, 0);
}

// This and the four entry points after it take the dialog handle as their one cdecl argument and
// pass it to the helper that does the work.
GUEST_FUNCTION(0x433c90, info_list_memory_blocks) {
    list_memory_blocks(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x433d80, info_list_progress) {
    list_progress(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x434000, info_list_entities) {
    list_entities(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x4340c0, info_list_display) {
    list_display(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(0x434270, info_list_block_bytes) {
    list_block_bytes(ctx, here, arg(ctx, 0));
    return_cdecl_void(ctx);
}

}  // namespace sporewake::platform::info
