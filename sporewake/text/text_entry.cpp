// The one single-line text entry: typed characters are measured with a bitmap font so that the text never grows
// wider than its field; the window messages of the screen that opened it come here first.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kActive = 0x5057f0, kMaxWidth = 0x505800, kMaxLength = 0x505804, kFont = 0x505808,
                   kEdit = 0x50580c, kSaved = 0x5058ae, kDigitsOnly = 0x505950;
constexpr uint32_t kEditRoom = 162;
constexpr uint32_t kShownSuffix = 0x4c4104, kCancelledText = 0x4c40fc;
constexpr uint32_t kWmChar = 258;
constexpr uint32_t kActionTyped = 0, kActionDeleted = 3;

}  // namespace

// int __cdecl font_text_entry_key(u8 key_class, u8* action_out): 1 when the key changed or ended the entry.
GUEST_FUNCTION(0x4390d0, font_text_entry_key) {
    uint8_t key = static_cast<uint8_t>(arg(ctx, 0));
    uint32_t action_out = arg(ctx, 1);
    uint32_t n = text_length(ctx, kEdit);
    TextEntryKeyBlock block = TextEntryKeyBlock::typed;
    if (key >= 1 && key <= 12)
        block = jump_block(ctx, kTextEntryKeyTable, read8(ctx, kTextEntryKeyIndex + key - 1u));
    switch (block) {
        case TextEntryKeyBlock::clear:
            write8(ctx, read8(ctx, kEdit + 1) == '_' ? kEdit + 2 : kEdit, 0);
            write8(ctx, action_out, kActionDeleted);
            return return_cdecl(ctx, 1);
        case TextEntryKeyBlock::remove:
            if (n != 0) {
                if (read8(ctx, kEdit + n - 1) == '_') return return_cdecl(ctx, 0);
                write8(ctx, kEdit + n - 1, 0);
            }
            write8(ctx, action_out, kActionDeleted);
            return return_cdecl(ctx, 1);
        case TextEntryKeyBlock::first_ending: write8(ctx, action_out, 1); return return_cdecl(ctx, 1);
        case TextEntryKeyBlock::second_ending: write8(ctx, action_out, 2); return return_cdecl(ctx, 1);
        case TextEntryKeyBlock::typed:
        case TextEntryKeyBlock::count: break;
    }
    write8(ctx, action_out, kActionTyped);
    if (key < 32 || key == '_') return return_cdecl(ctx, 0);
    if (read32(ctx, kDigitsOnly) != 0 && (key < '0' || key > '9')) return return_cdecl(ctx, 0);
    if (n > kEditRoom - 1 || static_cast<int32_t>(n) >= read_i32(ctx, kMaxLength)) return return_cdecl(ctx, 0);
    // Also refused when the edit buffer has no room left for the character and its NUL.
    if (n + 2 > kEditRoom) return return_cdecl(ctx, 0);
    uint32_t accepted = 0;
    {
        GuestLocals locals(ctx, kEditRoom + 4);
        uint32_t candidate = locals.at, width_word = locals.at + kEditRoom;
        copy_text(ctx, candidate, kEdit);
        write8(ctx, candidate + n, key);
        write8(ctx, candidate + n + 1, 0);
        write32(ctx, width_word, 0);
        call_cdecl_at(ctx, kBitmapFontMeasureText, here, {read32(ctx, kFont), candidate, width_word});
        if (read_i32(ctx, width_word) <= read_i32(ctx, kMaxWidth)) {
            copy_text(ctx, kEdit, candidate);
            accepted = 1;
        }
    }
    return_cdecl(ctx, accepted);
}

// int __cdecl font_text_entry_message(u32 message, u32 wparam, u32 lparam, char* shown): 1 when `shown` was
// updated; only WM_CHAR edits, and only while the entry is open.
GUEST_FUNCTION(0x4392e0, font_text_entry_message) {
    uint32_t message = arg(ctx, 0), wparam = arg(ctx, 1), lparam = arg(ctx, 2), shown = arg(ctx, 3);
    if (read32(ctx, kActive) == 0 || (message & 0xffff) != kWmChar) return return_cdecl(ctx, 0);
    uint32_t result = 0;
    {
        GuestLocals locals(ctx, 8);
        uint32_t class_byte = locals.at, action_byte = locals.at + 4;
        write32(ctx, class_byte, 0);
        write32(ctx, action_byte, 0);
        call_cdecl_at(ctx, kClassifyControlKey, here, {wparam, lparam, class_byte});
        if (call_cdecl_at(ctx, kFontTextEntryKey, here, {read8(ctx, class_byte), action_byte}) != 0) {
            uint32_t action = read8(ctx, action_byte);
            if (action <= 3) {
                switch (jump_block(ctx, kTextEntryOutcomeTable, action)) {
                    case TextEntryOutcomeBlock::show:
                        copy_text(ctx, shown, kEdit);
                        append_text(ctx, shown, kShownSuffix);
                        break;
                    case TextEntryOutcomeBlock::cancel:
                        copy_text(ctx, kEdit, kSaved);
                        copy_text(ctx, kSaved, kCancelledText);
                        [[fallthrough]];
                    case TextEntryOutcomeBlock::accept:
                    case TextEntryOutcomeBlock::count:
                        copy_text(ctx, shown, kEdit);
                        write32(ctx, kActive, 0);
                        break;
                }
                result = 1;
            }
        }
    }
    return_cdecl(ctx, result);
}

}  // namespace sporewake::text
