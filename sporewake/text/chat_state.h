// The chat line of network games: the TextInputState globals shared by the chat entry, its drawing and the
// network message processing.
#pragma once

#include <cstdint>

#include "sporewake/text/ui_drawing.h"

namespace sporewake::text::chat {

inline constexpr uint32_t kRecipientSelected = 0x5235c0, kRecipientKey = 0x5235d0, kEditText = 0x5235e0,
                          kLines[3] = {0x5237e0, 0x5239e4, 0x523be8}, kStatusText = 0x523dec,
                          kEntryOpen = 0x523fec, kFlag25 = 0x523ff0, kFlag32 = 0x523ff4, kSoundSuspended = 0x523ff8,
                          kPlayerOut = 0x523ffc, kWord524000 = 0x524000, kLowEvent = 0x524004,
                          kEvent524008 = 0x524008, kSavedSound = 0x52400c, kSavedCamera = 0x524010,
                          kColour = 0x524028, kWord524034 = 0x524034;
inline constexpr uint32_t kTextSize = 512, kLineSize = 516, kLineColour = 512, kSlots = 4;

// Network neighbours.
inline constexpr uint32_t kNetSend = 0x435b30, kNetReceive = 0x435be0, kNetPlayerNameGet = 0x436930,
                          kNetLocalSlot = 0x4368b0, kNetPlayerValue = 0x4369a0, kNetSessionGuidCheck = 0x436840;
inline constexpr uint32_t kAllPlayers = 0x223ee, kMessageSize = 538;

// Our own translations.
inline constexpr uint32_t kLineAdd = 0x481af0, kLineAddLeft = 0x481cb0, kColourSelect = 0x480ce0,
                          kResetFields = 0x480bc0;

inline uint32_t slot_word(uint32_t base, uint32_t slot) { return base + 4 * slot; }

// The texts of a `size`-byte field emptied by copying the game's empty string.
inline void clear_text(recomp::CpuContext& ctx, uint32_t text) { copy_text(ctx, text, kEmptyString); }

// The chat's words are string table 3; the game's current table is the word at 0x514328 (-1 for none).
inline constexpr uint32_t kStrtabGet = 0x470fe0, kCurrentStringTable = 0x514328, kWordTable = 3,
                          kNoTable = 0xFFFFFFFFu;

// Runs `f` with string table 3 current, then makes the remembered table current again (unless there was none).
template <typename F>
void with_word_table(recomp::CpuContext& ctx, uint32_t here, F f) {
    uint32_t remembered = read32(ctx, kCurrentStringTable);
    call_cdecl_at(ctx, kStrtabSelect, here, {kWordTable});
    f();
    if (remembered != kNoTable) call_cdecl_at(ctx, kStrtabSelect, here, {remembered});
}

// String `number` of the current table, the empty string when it has none.
inline uint32_t word_string(recomp::CpuContext& ctx, uint32_t number, uint32_t here) {
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {number});
    return text != 0 ? text : kEmptyString;
}

}  // namespace sporewake::text::chat
