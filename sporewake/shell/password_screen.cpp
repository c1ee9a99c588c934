// Screen mode 8: asks for the current group's password (or sets it) over a frozen copy of the screen that was
// showing when it opened. What a finished entry does depends on the purpose the leading screen set: 0 store it,
// 1 (after a wrong password) any key leaves, 2 compare it.
#include "cpu/registration.h"
#include "host/mod/guest_string.h"
#include "sporewake/progress/progress_record.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

// The screen's state.
constexpr uint32_t kPanelHandle = 0x512bd0, kColourTableHandle = 0x512bd4, kPanelPalette = 0x512bd8,
                   kSnapshotHandle = 0x512fdc, kPurpose = 0x512fe4, kClearedWord = 0x512fe8, kTypedText = 0x512ab0;
constexpr uint32_t kPanelX = 0x4cb1ec, kPanelY = 0x4cb1f0;
// The shared one-line text entry.
constexpr uint32_t kEntryActive = 0x5057f0, kEntryByte = 0x5057f4, kEntryFirstLimit = 0x505800,
                   kEntryLongest = 0x505804, kEntryFont = 0x505808, kEntryBuffer = 0x50580c,
                   kEntryLastText = 0x5058ae, kEntryWord = 0x505950;
constexpr uint32_t kEntryWidth = 180, kEntryLength = 25;

// Texts of the game.
constexpr uint32_t kPanelFile = 0x4c5c14, kPaletteFile = 0x4c5c04, kStringTableFile = 0x4c5c78,
                   kSnapshotTag = 0x4c5be8, kEmptyText = 0x4fa524, kEntryStartText = 0x4c4104,
                   kRestartTextA = 0x4c208c, kRestartTextB = 0x4c40fc;
constexpr uint32_t kSourceFile = 0x4cb1f4, kTableLoadText = 0x4c1ad8, kPanelLoadText = 0x4c1788,
                   kPaletteText = 0x4c176c, kAllocText = 0x4bf090, kTableReleaseText = 0x4c1b34,
                   kFreeText = 0x4bfbe8;

// The screen's own functions.
constexpr uint32_t kScreen8MainEntry = 0x462790, kScreen8Main = 0x4627a0;
// Neighbours.
constexpr uint32_t kCursorSelect = 0x45f030, kCursorShow = 0x45f200, kStrtabLoad = 0x470b50,
                   kStrtabRelease = 0x470da0, kStrtabSelect = 0x471090, kStrtabGet = 0x470fe0,
                   kDataPathFmt = 0x4632b0, kLoadResourceFile = 0x4472f0, kBmpLoadPalette = 0x42b5f0,
                   kDisplayFallbackCopy = 0x461c20, kDisplayPixelFormat = 0x461e70, kColourTableBuild = 0x463a60,
                   kDisplayValueByIndex = 0x461e90, kTrackedAlloc = 0x44af30, kTrackedSetWords = 0x44b110,
                   kTrackedFree = 0x44b070, kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880,
                   kDisplayPresent = 0x4618d0, kDisplayPitch = 0x461e60, kCopyRectWords = 0x44b1b0,
                   kBitmapFontGet = 0x439e20, kClipSetLtrb = 0x447b80, kBitmapFontTarget = 0x439be0,
                   kBlitSetColourTable = 0x447bb0, kSpriteDrawFrame = 0x4475d0, kBitmapFontDrawText = 0x439610,
                   kOptionsDrawB = 0x460ed0, kOptionsDrawA = 0x460d30, kDisplayFallbackUpdate = 0x461d00,
                   kTextFormat = 0x4392e0, kProgressGroup = 0x43b2c0, kProgressPasswordField = 0x43b650,
                   kSavedGamesSetMode = 0x448770, kDdrawRecord = 0x432c30, kDisplayReadClientSize = 0x461e20;
constexpr uint32_t kStrncpySlot = 0x52561c;
constexpr uint32_t kDdrawRedrawWord = 0x84;  // the display record's word that skips the redraw (0x4fed04)

// The tracked table's records: +4 pointer, +12/+16/+20 the user words (row bytes, rows, pitch).
constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74;
uint32_t tracked_word(const CpuContext& ctx, uint32_t handle_word, uint32_t offset) {
    return read32(ctx, kTrackedTable + kTrackedRecordSize * read32(ctx, handle_word) + offset);
}
constexpr uint32_t kBlock = 4, kRowBytes = 12, kRows = 16, kPitch = 20;

constexpr uint32_t kScreenPixels = 640 * 480, kScreenWidth = 640, kScreenHeight = 480;
constexpr uint32_t kTitleRoom = 256;

// The group's password field, as the progress record holds it.
constexpr uint32_t kPasswordFieldSize = progress::kPasswordSize;

// Messages.
constexpr uint32_t kWmSetCursor = 0x20, kWmWindowPosChanged = 0x47, kWmKeyDown = 0x100, kWmChar = 0x102,
                   kWmLButtonDown = 0x201, kWmRButtonDown = 0x204, kWmMButtonDown = 0x207;

// The typed text against a password field that may lack its NUL: equal when they agree up to a common NUL, or
// over all of the field's bytes with the typed text ending there.
bool matches_field(const CpuContext& ctx, uint32_t typed, uint32_t field) {
    for (uint32_t i = 0; i < kPasswordFieldSize; ++i) {
        uint8_t a = read8(ctx, typed + i);
        if (a != read8(ctx, field + i)) return false;
        if (a == 0) return true;
    }
    return read8(ctx, typed + kPasswordFieldSize) == 0;
}

bool texts_equal(const CpuContext& ctx, uint32_t a, uint32_t b) {
    for (uint32_t i = 0;; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
}

// A finished entry that starts the entry again: empty, or one of the game's two special texts.
bool restarts(const CpuContext& ctx) {
    return texts_equal(ctx, kEntryLastText, kRestartTextB) || read8(ctx, kTypedText) == 0 ||
           texts_equal(ctx, kTypedText, kRestartTextA);
}

void restart_entry(CpuContext& ctx) {
    write32(ctx, kEntryActive, 1);
    copy_text(ctx, kEntryLastText, kEmptyText);
    copy_text(ctx, kEntryBuffer, kEmptyText);
    copy_text(ctx, kTypedText, kEntryStartText);
}

// The typed text into the group's field: at most its 25 bytes, the NUL only when it fits.
void store_password(CpuContext& ctx, uint32_t field) {
    uint32_t length = guest_strlen(ctx, kTypedText);
    uint32_t count = length < kPasswordFieldSize ? length + 1 : kPasswordFieldSize;
    for (uint32_t i = 0; i < count; ++i) write8(ctx, field + i, read8(ctx, kTypedText + i));
}

// The finished entry of purpose 2: 7 into the out-word when it is the group's password, stored as it is or
// as the saved games keep it (inverted); else the screen turns to purpose 1.
void check_password(CpuContext& ctx, uint32_t here, uint32_t next_request) {
    uint32_t group = call_cdecl_al_at(ctx, kProgressGroup, here);
    uint32_t field = call_cdecl_at(ctx, kProgressPasswordField, here, {group});
    bool right = false;
    {
        GuestLocals copy(ctx, kPasswordFieldSize);
        call_crt(ctx, kStrncpySlot, here, {copy.at, field, kPasswordFieldSize});
        right = matches_field(ctx, kTypedText, copy.at);
        if (!right) {
            progress::password_field_invert(ctx, copy.at);
            right = matches_field(ctx, kTypedText, copy.at);
        }
    }
    if (right) write32(ctx, next_request, 7);
    else write32(ctx, kPurpose, 1);
}

}  // namespace

// int __cdecl screen8_init(void): 1, or 0 after a failed step (what was loaded stays held).
GUEST_FUNCTION(0x462440, screen8_init) {
    auto failed = [&](uint32_t text, uint32_t line) {
        report(ctx, here, {text, line, kSourceFile});
        return_cdecl(ctx, 0);
    };
    write32(ctx, kClearedWord, 0);
    call_cdecl_at(ctx, kCursorSelect, here, {255});
    if (call_cdecl_at(ctx, kStrtabLoad, here, {2, kStringTableFile}) == 0) return failed(kTableLoadText, 140);
    uint32_t path = call_cdecl_at(ctx, kDataPathFmt, here, {4, kPanelFile});
    if (call_cdecl_at(ctx, kLoadResourceFile, here, {path, kPanelHandle}) == 0) return failed(kPanelLoadText, 150);
    path = call_cdecl_at(ctx, kDataPathFmt, here, {0, kPaletteFile});
    if (call_cdecl_at(ctx, kBmpLoadPalette, here, {path, kPanelPalette, 0, 255}) == 0)
        return failed(kPaletteText, 160);
    call_cdecl_at(ctx, kDisplayFallbackCopy, here, {kPanelPalette});
    uint32_t format = call_cdecl_at(ctx, kDisplayPixelFormat, here);
    call_cdecl_at(ctx, kColourTableBuild, here, {kPanelPalette, kColourTableHandle, format});
    uint32_t bytes_per_pixel = call_cdecl_at(ctx, kDisplayValueByIndex, here, {2});
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {kSnapshotHandle, bytes_per_pixel * kScreenPixels, kSnapshotTag}) ==
        0)
        return failed(kAllocText, 174);
    uint32_t row_bytes = bytes_per_pixel * kScreenWidth;
    call_cdecl_at(ctx, kTrackedSetWords, here, {read32(ctx, kSnapshotHandle), row_bytes, kScreenHeight, row_bytes});

    uint32_t pixels = call_cdecl_at(ctx, kDisplayBegin, here);
    uint32_t pitch = call_cdecl_at(ctx, kDisplayPitch, here);
    call_cdecl_at(ctx, kCopyRectWords, here,
                  {pixels, tracked_word(ctx, kSnapshotHandle, kBlock), pitch,
                   tracked_word(ctx, kSnapshotHandle, kPitch),
                   tracked_word(ctx, kSnapshotHandle, kRowBytes), tracked_word(ctx, kSnapshotHandle, kRows)});
    call_cdecl_at(ctx, kDisplayEnd, here);

    write32(ctx, kEntryActive, 1);
    write8(ctx, kEntryByte, 0);
    write32(ctx, kEntryFirstLimit, kEntryWidth);
    write32(ctx, kEntryLongest, kEntryLength);
    write32(ctx, kEntryFont, call_cdecl_at(ctx, kBitmapFontGet, here, {0}));
    write32(ctx, kEntryWord, 0);
    copy_text(ctx, kEntryBuffer, kEmptyText);
    copy_text(ctx, kEntryLastText, kEmptyText);
    copy_text(ctx, kTypedText, kEmptyText);
    append_text(ctx, kTypedText, kEntryStartText);
    return_cdecl(ctx, 1);
}

// int __cdecl screen8_leave(void): every step runs; a failed one is reported.
GUEST_FUNCTION(0x4626e0, screen8_leave) {
    if (call_cdecl_at(ctx, kStrtabRelease, here, {2}) == 0) report(ctx, here, {kTableReleaseText, 236, kSourceFile});
    const uint32_t handles[3][2] = {{kSnapshotHandle, 242}, {kPanelHandle, 248}, {kColourTableHandle, 254}};
    for (const auto& [handle, line] : handles)
        if (call_cdecl_at(ctx, kTrackedFree, here, {read32(ctx, handle)}) == 0)
            report(ctx, here, {kFreeText, line, kSourceFile});
    return_cdecl(ctx, 1);
}

// int __cdecl screen8_main_entry(void)
GUEST_FUNCTION(0x462790, screen8_main_entry) {
    call_cdecl_at(ctx, kScreen8Main, here);
    return_cdecl(ctx, 1);
}

// int __cdecl screen8_main(void): the frozen screen, the panel, the prompt and the entry, the title.
GUEST_FUNCTION(0x4627a0, screen8_main) {
    uint32_t pixels = call_cdecl_at(ctx, kDisplayBegin, here);
    uint32_t pitch = call_cdecl_at(ctx, kDisplayPitch, here);
    call_cdecl_at(ctx, kCopyRectWords, here,
                  {tracked_word(ctx, kSnapshotHandle, kBlock), pixels, tracked_word(ctx, kSnapshotHandle, kPitch),
                   pitch,
                   tracked_word(ctx, kSnapshotHandle, kRowBytes), tracked_word(ctx, kSnapshotHandle, kRows)});
    call_cdecl_at(ctx, kClipSetLtrb, here, {0, 0, kScreenWidth - 1, kScreenHeight - 1});
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    call_cdecl_at(ctx, kBitmapFontTarget, here, {font, pixels, pitch});
    call_cdecl_at(ctx, kBlitSetColourTable, here, {tracked_word(ctx, kColourTableHandle, kBlock)});
    uint32_t x = read32(ctx, kPanelX), y = read32(ctx, kPanelY);
    call_cdecl_at(ctx, kSpriteDrawFrame, here,
                  {tracked_word(ctx, kPanelHandle, kBlock), 0, pixels, pitch, x - 22, y - 58});

    auto draw = [&](uint32_t text, uint32_t tx, uint32_t ty, uint32_t colour, uint32_t shadow, uint32_t last) {
        call_cdecl_at(ctx, kBitmapFontDrawText, here, {font, text, tx, ty, 0, colour, shadow, 0, 0, last});
    };
    auto string = [&](uint32_t index) { return call_cdecl_at(ctx, kStrtabGet, here, {index}); };
    uint32_t purpose = read32(ctx, kPurpose);
    switch (purpose) {
        case 0:
        case 2:
            draw(string(purpose == 0 ? 14 : 15), x + 8, y + 50, 0xFFFF, 0x7BEF, 0);
            draw(kTypedText, x + 8, y + 80, 0xFFE0, 0x7BE0, 0);
            break;
        case 1: draw(string(17), x + 8, y + 80, 0xF800, 0x6000, 0); break;
        default: break;
    }
    if (purpose <= 2) {  // another purpose has no title
        GuestLocals title(ctx, kTitleRoom);
        copy_text_cut(ctx, title.at, string(16), kTitleRoom);
        draw(title.at, x + 100, y - 9, 0xCE59, 0x528A, 1);
    }
    call_cdecl_at(ctx, kOptionsDrawB, here, {pixels, pitch});
    call_cdecl_at(ctx, kOptionsDrawA, here, {pixels, pitch, font});
    call_cdecl_at(ctx, kStrtabSelect, here, {2});
    call_cdecl_at(ctx, kDisplayEnd, here);
    call_cdecl_at(ctx, kDisplayPresent, here, {1, 1});
    return_cdecl(ctx, 1);
}

// int __cdecl screen8_input(u32 msg, s32* next_request, u32 wparam, u32 lparam): 1 when the message was used.
GUEST_FUNCTION(0x462a50, screen8_input) {
    uint32_t msg = arg(ctx, 0), next_request = arg(ctx, 1), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    if (call_cdecl_at(ctx, kDisplayFallbackUpdate, here, {msg, wparam, kScreen8MainEntry}) != 0)
        return return_cdecl(ctx, 1);
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    if (call_cdecl_at(ctx, kTextFormat, here, {msg, wparam, lparam, kTypedText, font}) != 0) {
        if (read32(ctx, kEntryActive) != 0) return return_cdecl(ctx, 1);
        uint32_t purpose = read32(ctx, kPurpose);
        if (purpose == 0 || purpose == 2) {
            if (restarts(ctx)) {
                restart_entry(ctx);
            } else if (purpose == 0) {
                uint32_t group = call_cdecl_al_at(ctx, kProgressGroup, here);
                store_password(ctx, call_cdecl_at(ctx, kProgressPasswordField, here, {group}));
                call_cdecl_at(ctx, kSavedGamesSetMode, here, {3});
                write32(ctx, next_request, 11);
            } else {
                check_password(ctx, here, next_request);
            }
        }
        return return_cdecl(ctx, 1);
    }
    switch (msg & 0xFFFF) {
        case kWmSetCursor:
            call_cdecl_at(ctx, kCursorShow, here, {0});
            return return_cdecl(ctx, 1);
        case kWmWindowPosChanged: {
            uint32_t record = call_cdecl_at(ctx, kDdrawRecord, here);
            if (read32(ctx, record + kDdrawRedrawWord) == 0) {
                call_cdecl_at(ctx, kDisplayReadClientSize, here);
                call_cdecl_at(ctx, kScreen8MainEntry, here);
            }
            return return_cdecl(ctx, 0);
        }
        case kWmKeyDown:
        case kWmChar:
        case kWmLButtonDown:
        case kWmRButtonDown:
        case kWmMButtonDown:
            if (read32(ctx, kEntryActive) != 0) return return_cdecl(ctx, 1);
            if (read32(ctx, kPurpose) == 1) write32(ctx, next_request, 4);
            return return_cdecl(ctx, 0);
        default: return return_cdecl(ctx, 0);
    }
}

// void __cdecl screen8_set_purpose(u32 purpose)
GUEST_FUNCTION(0x462ed0, screen8_set_purpose) {
    uint32_t purpose = arg(ctx, 0);
    write32(ctx, kPurpose, purpose);
    return_cdecl(ctx, purpose);
}

}  // namespace sporewake
