// The chat line of network games: opened by F12, fed the screens' keyboard messages, sent to the chosen players
// as a chat message, and shown as the newest of three message lines.
#include "cpu/registration.h"
#include "sporewake/text/chat_state.h"

namespace sporewake::text::chat {

using namespace recomp;

namespace {

constexpr uint32_t kClassifyVirtualKey = 0x47eea0, kFontTextEntryMessage = 0x4392e0, kCursorShow = 0x45f200;
constexpr uint32_t kLstrcatASlot = 0x5255d8;
constexpr uint32_t kEntryActive = 0x5057f0, kEntryFlagByte = 0x5057f4, kEntryMaxWidth = 0x505800,
                   kEntryMaxLength = 0x505804, kEntryFont = 0x505808, kEntryEdit = 0x50580c, kEntrySaved = 0x5058ae,
                   kEntryDigitsOnly = 0x505950, kEntrySuffix = 0x4c4104;
constexpr uint32_t kCursorShape = 0x511f20, kAppGuid = 0x4b16e0;
constexpr uint32_t kInitialStatus = 0x4f66dc, kInitialName = 0x4f6758, kStatusFormat = 0x4c12b4;
constexpr uint32_t kOutRecipientsFormat = 0x4f6748, kOutFormat = 0x4f673c, kRecipientsFormat = 0x4f6730,
                   kPlainFormat = 0x4cb054, kLeftFormat = 0x4ca4f0;
constexpr uint32_t kMarkers[kSlots] = {0x4bfb90, 0x4bfb58, 0x4bfb38, 0x4bfb18};
constexpr uint32_t kOutPrefixString = 195, kLeftString = 192;
constexpr uint32_t kWmKeyDown = 256, kWmChar = 258, kClassF8 = 22, kClassF12 = 26, kClassF5Less1 = 18;
// GameMessage of a chat line.
constexpr uint32_t kMsgText = 6, kMsgRecipients = 518, kMsgRecipientsSize = 8, kMsgOutFlag = 526;
constexpr uint32_t kNameSize = 512;

// Returns the low byte of what the classifier writes through its third argument. The word is
// zeroed first, so a classifier that writes nothing yields class 0.
uint32_t key_class(CpuContext& ctx, uint32_t classifier, uint32_t wparam, uint32_t lparam, uint32_t here) {
    GuestLocals out(ctx, 4);
    write32(ctx, out.at, 0);
    call_cdecl_at(ctx, classifier, here, {wparam, lparam, out.at});
    return read8(ctx, out.at);
}

bool slot_in_use(CpuContext& ctx, uint32_t slot, uint32_t here) {
    GuestLocals name(ctx, kNameSize);
    return call_cdecl_at(ctx, kNetPlayerNameGet, here, {slot, name.at}) == 1;
}

void close_line(CpuContext& ctx, uint32_t here) {
    clear_text(ctx, kEditText);
    write32(ctx, kEntryOpen, 0);
    write32(ctx, kCursorShape, 1);
    call_cdecl_at(ctx, kCursorShow, here, {0});
}

void scroll_lines(CpuContext& ctx) {
    for (int i = 2; i > 0; --i) {
        copy_text(ctx, kLines[i], kLines[i - 1]);
        write32(ctx, kLines[i] + kLineColour, read32(ctx, kLines[i - 1] + kLineColour));
    }
}

// Builds one message, sends it to everyone or to each chosen slot, and adds the text to the local
// lines. A broadcast leaves the recipient field empty, which makes textinput_line_add pick a
// format without recipients.
void send_line(CpuContext& ctx, uint32_t here) {
    GuestLocals message(ctx, kMessageSize + 2);
    uint32_t m = message.at;
    copy_text(ctx, m + kMsgText, kEditText);
    write8(ctx, m + kMsgRecipients, 0);
    write16(ctx, m, 2);
    uint32_t out_flag = read32(ctx, kPlayerOut) != 0 ? 1 : 0;
    write32(ctx, m + kMsgOutFlag, out_flag);
    // Starts at 1 for the local player. In a game of four, three chosen slots give 4 and one
    // broadcast; two give 3 and separate sends.
    uint32_t count = 1;
    for (uint32_t i = 0; i < kSlots; ++i)
        if (read32(ctx, slot_word(kRecipientSelected, i)) != 0) ++count;
    uint32_t players = call_cdecl_at(ctx, kNetSessionGuidCheck, here,
                                     {read32(ctx, kAppGuid), read32(ctx, kAppGuid + 4), read32(ctx, kAppGuid + 8),
                                      read32(ctx, kAppGuid + 12)});
    uint32_t local = call_cdecl_at(ctx, kNetLocalSlot, here, {});
    if (static_cast<int32_t>(count) >= static_cast<int32_t>(players)) {
        call_cdecl_at(ctx, kNetSend, here, {kAllPlayers, m, kMessageSize});
    } else {
        // Keeps the local player out of the markers and the sends below. The bound matters: slot 4
        // would address 0x5235d0, the first recipient key.
        if (local < kSlots) write32(ctx, slot_word(kRecipientSelected, local), 0);
        // The markers of the chosen slots, cut to the recipient field.
        for (uint32_t i = 0; i < kSlots; ++i) {
            if (read32(ctx, slot_word(kRecipientSelected, i)) == 0) continue;
            // Each marker goes at the current end of the field, and the room shrinks with it:
            // after 3 characters, 5 of the 8 bytes remain.
            uint32_t used = text_length(ctx, m + kMsgRecipients);
            copy_text_cut(ctx, m + kMsgRecipients + used, kMarkers[i], kMsgRecipientsSize - used);
        }
        for (uint32_t i = 0; i < kSlots; ++i)
            if (read32(ctx, slot_word(kRecipientSelected, i)) != 0)
                call_cdecl_at(ctx, kNetSend, here, {i, m, kMessageSize});
    }
    call_cdecl_at(ctx, kLineAdd, here, {kEditText, local, out_flag, m + kMsgRecipients});
}

}  // namespace

// void __cdecl textinput_begin(void): every other player chosen and keyed 1, 2, 3 in slot order.
GUEST_FUNCTION(0x480b50, textinput_begin) {
    // With the local player in slot 1 and others in 0, 2 and 3, the keys become 1, 0, 2, 3. An
    // empty slot also gets 0 and uses up no number, so the keys have no gaps.
    uint32_t key = 1;
    uint32_t local = call_cdecl_at(ctx, kNetLocalSlot, here, {});
    for (uint32_t i = 0; i < kSlots; ++i) {
        bool other = slot_in_use(ctx, i, here) && i != local;
        write32(ctx, slot_word(kRecipientSelected, i), other ? 1 : 0);
        write32(ctx, slot_word(kRecipientKey, i), other ? key++ : 0);
    }
    // textinput_reset_fields leaves the recipient words alone, so the choice made above survives
    // it.
    call_cdecl_at(ctx, kResetFields, here, {});
    write32(ctx, kSoundSuspended, 0);
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_reset_fields(void)
GUEST_FUNCTION(0x480bc0, textinput_reset_fields) {
    clear_text(ctx, kEditText);
    for (uint32_t line : kLines) clear_text(ctx, line);
    copy_text_cut(ctx, kStatusText, kInitialStatus, kTextSize);
    for (uint32_t word : {kEntryOpen, kFlag25, kFlag32, kPlayerOut, kWord524000, kLowEvent, kEvent524008})
        write32(ctx, word, 0);
    // Colour 0 makes textinput_colour_select fall back to white.
    for (uint32_t line : kLines) write32(ctx, line + kLineColour, 0);
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_clear(void): the texts and the text entry emptied, the line closed.
GUEST_FUNCTION(0x481dc0, textinput_clear) {
    // Unlike textinput_reset_fields, this also stops the text entry, and it leaves the status, the
    // line colours and the recipients as they were.
    clear_text(ctx, kEditText);
    for (uint32_t line : kLines) clear_text(ctx, line);
    write32(ctx, kEntryActive, 0);
    write32(ctx, kEntryOpen, 0);
    clear_text(ctx, kEntrySaved);
    clear_text(ctx, kEntryEdit);
    write32(ctx, kCursorShape, 1);
    call_cdecl_at(ctx, kCursorShow, here, {0});
    return_cdecl(ctx, 0);
}

// int __cdecl textinput_handle_key(msg, unused, wparam, lparam): F12 opens the closed line.
GUEST_FUNCTION(0x4818f0, textinput_handle_key) {
    uint32_t msg = arg(ctx, 0), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    if (read32(ctx, kEntryOpen) != 0 || (msg & 0xffff) != kWmKeyDown ||
        key_class(ctx, kClassifyVirtualKey, wparam, lparam, here) != kClassF12)
        return return_cdecl(ctx, 0);
    write32(ctx, kEntryActive, 1);
    write8(ctx, kEntryFlagByte, 0);
    write32(ctx, kEntryMaxWidth, 250);
    write32(ctx, kEntryMaxLength, 128);
    write32(ctx, kEntryFont, call_cdecl_at(ctx, kBitmapFontGet, here, {0}));
    write32(ctx, kEntryDigitsOnly, 0);
    clear_text(ctx, kEntrySaved);
    clear_text(ctx, kEntryEdit);
    // This appends to kEditText, so it relies on the text being empty, as close_line,
    // textinput_reset_fields and textinput_clear leave it.
    call_stdcall_at(ctx, import_target(ctx, kLstrcatASlot), here, {kEditText, kEntrySuffix});
    write32(ctx, kEntryOpen, 1);
    write32(ctx, kCursorShape, 0);
    call_cdecl_at(ctx, kCursorShow, here, {0});
    return_cdecl(ctx, 1);
}

// int __cdecl textinput_handle_message(msg, unused, wparam, lparam): 1 when the open line used the message.
GUEST_FUNCTION(0x481530, textinput_handle_message) {
    uint32_t msg = arg(ctx, 0), wparam = arg(ctx, 2), lparam = arg(ctx, 3);
    if (read32(ctx, kEntryOpen) == 0) return return_cdecl(ctx, 0);
    uint32_t kind = msg & 0xffff, cls = 0;
    if (kind == kWmKeyDown) cls = key_class(ctx, kClassifyVirtualKey, wparam, lparam, here);
    else if (kind == kWmChar) cls = key_class(ctx, kClassifyControlKey, wparam, lparam, here);
    else return return_cdecl(ctx, 0);

    uint32_t local = call_cdecl_at(ctx, kNetLocalSlot, here, {});
    // F8 chooses all the other players at once. It comes before the kPlayerOut test, so it works
    // even when that word is set.
    if (cls == kClassF8) {
        for (uint32_t i = 0; i < kSlots; ++i)
            write32(ctx, slot_word(kRecipientSelected, i), slot_in_use(ctx, i, here) && i != local ? 1 : 0);
        return return_cdecl(ctx, 1);
    }
    if (read32(ctx, kPlayerOut) == 0) {
        for (uint32_t i = 0; i < kSlots; ++i) {
            uint32_t key = read32(ctx, slot_word(kRecipientKey, i));
            // F5 has class 19, and 19 - 18 is key 1. A class below 18 wraps to a huge number that
            // equals no key. If the slot has emptied since textinput_begin, the message goes on to
            // the text entry instead.
            if (key >= 1 && cls - kClassF5Less1 == key && slot_in_use(ctx, i, here)) {
                uint32_t word = slot_word(kRecipientSelected, i);
                write32(ctx, word, read32(ctx, word) == 0 ? 1 : 0);
                return return_cdecl(ctx, 1);
            }
        }
    }
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    call_cdecl_at(ctx, kFontTextEntryMessage, here, {msg, wparam, lparam, kEditText, font});
    // While kEntryActive is still 1 the typing goes on and the line stays open.
    if (read32(ctx, kEntryActive) == 1) return return_cdecl(ctx, 1);
    // An empty text closes the line without sending. Sending must come first because close_line
    // clears kEditText.
    if (read8(ctx, kEditText) != 0) send_line(ctx, here);
    close_line(ctx, here);
    return_cdecl(ctx, 1);
}

// void __cdecl textinput_line_add(char* text, u32 sender_slot, u32 out_flag, char* recipients)
GUEST_FUNCTION(0x481af0, textinput_line_add) {
    uint32_t text = arg(ctx, 0), slot = arg(ctx, 1), out_flag = arg(ctx, 2), recipients = arg(ctx, 3);
    scroll_lines(ctx);
    {
        GuestLocals name(ctx, kNameSize);
        // The buffer starts with a stored text, so the line still has something in the name's
        // place if the lookup writes none; its result is not checked.
        copy_text_cut(ctx, name.at, kInitialName, kNameSize);
        call_cdecl_at(ctx, kNetPlayerNameGet, here, {slot, name.at});
        bool to_some = read8(ctx, recipients) != 0;
        if (out_flag != 0) {
            // The prefix is a string of table 3, so the lookup and the formatting both run while
            // that table is current.
            with_word_table(ctx, here, [&] {
                uint32_t prefix = word_string(ctx, kOutPrefixString, here);
                if (to_some)
                    format_cut(ctx, kLines[0], kTextSize, kOutRecipientsFormat, {prefix, name.at, recipients, text}, here);
                else
                    format_cut(ctx, kLines[0], kTextSize, kOutFormat, {prefix, name.at, text}, here);
            });
        } else if (to_some) {
            format_cut(ctx, kLines[0], kTextSize, kRecipientsFormat, {name.at, recipients, text}, here);
        } else {
            format_cut(ctx, kLines[0], kTextSize, kPlainFormat, {name.at, text}, here);
        }
    }
    // This stores the player's value, not a finished colour: draw_line hands it to
    // textinput_colour_select at each drawing.
    write32(ctx, kLines[0] + kLineColour, call_cdecl_at(ctx, kNetPlayerValue, here, {slot}));
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_line_add_left(u32 slot): the line that tells that a player has left.
GUEST_FUNCTION(0x481cb0, textinput_line_add_left) {
    uint32_t slot = arg(ctx, 0);
    scroll_lines(ctx);
    {
        GuestLocals name(ctx, kNameSize);
        copy_text_cut(ctx, name.at, kInitialName, kNameSize);
        call_cdecl_at(ctx, kNetPlayerNameGet, here, {slot, name.at});
        // The order differs from the chat formats: the name comes first and the table's word
        // follows it.
        with_word_table(ctx, here, [&] {
            format_cut(ctx, kLines[0], kTextSize, kLeftFormat, {name.at, word_string(ctx, kLeftString, here)}, here);
        });
    }
    write32(ctx, kLines[0] + kLineColour, call_cdecl_at(ctx, kNetPlayerValue, here, {slot}));
    // A departed player must not stay chosen, or send_line would count and address the slot. The
    // key remains, but drawing and toggling also check that the slot is in use.
    if (slot < kSlots) write32(ctx, slot_word(kRecipientSelected, slot), 0);
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_status_get(char* out)
GUEST_FUNCTION(0x481ab0, textinput_status_get) {
    // The limit is 512 bytes, so the caller's buffer must be that large.
    format_cut(ctx, arg(ctx, 0), kTextSize, kStatusFormat, {kStatusText}, here);
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_status_set(char* text)
GUEST_FUNCTION(0x481ad0, textinput_status_set) {
    format_cut(ctx, kStatusText, kTextSize, kStatusFormat, {arg(ctx, 0)}, here);
    return_cdecl(ctx, 0);
}

// The accessors of the state words.
GUEST_FUNCTION(0x481a10, textinput_open_get) { return_cdecl(ctx, read32(ctx, kEntryOpen)); }
GUEST_FUNCTION(0x4819f0, textinput_flag25_get) { return_cdecl(ctx, read32(ctx, kFlag25)); }
GUEST_FUNCTION(0x481a00, textinput_flag32_get) { return_cdecl(ctx, read32(ctx, kFlag32)); }
GUEST_FUNCTION(0x481a20, textinput_sound_suspended_get) { return_cdecl(ctx, read32(ctx, kSoundSuspended)); }
GUEST_FUNCTION(0x481a30, textinput_player_out_get) { return_cdecl(ctx, read32(ctx, kPlayerOut)); }
// A value other than 0 turns off the F5 to F7 toggles and makes send_line flag its messages, which
// selects the prefixed formats.
GUEST_FUNCTION(0x481a80, textinput_player_out_set) {
    write32(ctx, kPlayerOut, arg(ctx, 0));
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x481a40, textinput_word_524000_get) { return_cdecl(ctx, read32(ctx, kWord524000)); }
GUEST_FUNCTION(0x481a90, textinput_word_524000_set) {
    write32(ctx, kWord524000, arg(ctx, 0));
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x481a50, textinput_low_event_get) { return_cdecl(ctx, read32(ctx, kLowEvent)); }
GUEST_FUNCTION(0x481aa0, textinput_low_event_set) {
    write32(ctx, kLowEvent, arg(ctx, 0));
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x481a60, textinput_event_524008_get) { return_cdecl(ctx, read32(ctx, kEvent524008)); }
GUEST_FUNCTION(0x481a70, textinput_event_524008_set) {
    write32(ctx, kEvent524008, arg(ctx, 0));
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x4822f0, textinput_word_524034_get) { return_cdecl(ctx, read32(ctx, kWord524034)); }
// textinput_reset_fields does not zero this word, so a value set here outlasts textinput_begin.
GUEST_FUNCTION(0x4822e0, textinput_word_524034_set) {
    write32(ctx, kWord524034, arg(ctx, 0));
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::text::chat
