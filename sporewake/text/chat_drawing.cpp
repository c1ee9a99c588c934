// The chat area of a network game's screens: the three newest message lines in their senders' colours, or,
// while the chat line is open, the recipient labels, the text being typed and the two older lines.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/chat_state.h"

namespace sporewake::text::chat {

using namespace recomp;

namespace {

// Draws the chat area from globals that the chat line code also uses. Except for the typed text,
// whose colour is fixed, a colour first goes into the three words at kColour, and current_colour
// then packs them for draw, so the choice must come right before the drawing. kEntryOpen picks
// between the two layouts, and three small entry points supply fixed positions.
constexpr uint32_t kLabelFormat = 0x4f66e8, kLabelSize = 64;
constexpr uint32_t kDrawLines = 0x480d70;

void set_colour(CpuContext& ctx, uint32_t red, uint32_t green, uint32_t blue) {
    write32(ctx, kColour, red);
    write32(ctx, kColour + 4, green);
    write32(ctx, kColour + 8, blue);
}

// The current colour as RGB565.
uint32_t current_colour(CpuContext& ctx) {
    // Red keeps 5 bits, green 6 and blue 5: 255, 48, 48 becomes 31, 12, 6, or 0xf986. Nothing is
    // masked, so components must stay within 255.
    return ((read32(ctx, kColour) >> 3) << 11) | ((read32(ctx, kColour + 4) >> 2) << 5) | (read32(ctx, kColour + 8) >> 3);
}

void draw(CpuContext& ctx, uint32_t text, int32_t x, int32_t y, uint32_t colour, uint32_t shadow, uint32_t here) {
    uint32_t font = call_cdecl_at(ctx, kBitmapFontGet, here, {0});
    ui_text(ctx, font, text, x, y, colour, shadow, 0, here);
}

void draw_line(CpuContext& ctx, int line, int32_t x, int32_t y, uint32_t here) {
    call_cdecl_at(ctx, kColourSelect, here, {read32(ctx, kLines[line] + kLineColour)});
    draw(ctx, kLines[line], x, y, current_colour(ctx), 0, here);
}

}  // namespace

// void __cdecl textinput_colour_select(u32 side)
GUEST_FUNCTION(0x480ce0, textinput_colour_select) {
    uint32_t side = arg(ctx, 0);
    ChatColourBlock block = ChatColourBlock::white;
    // The subtraction is unsigned, so side 0 wraps to 0xffffffff, fails the bound and stays white.
    if (side - 1u < kChatColourTable.entries) block = jump_block(ctx, kChatColourTable, side - 1u);
    switch (block) {
        case ChatColourBlock::red: set_colour(ctx, 255, 48, 48); break;
        case ChatColourBlock::blue: set_colour(ctx, 128, 144, 255); break;
        case ChatColourBlock::yellow: set_colour(ctx, 255, 255, 48); break;
        case ChatColourBlock::white:
        case ChatColourBlock::count: set_colour(ctx, 255, 255, 255); break;
    }
    return_cdecl(ctx, 0);
}

// void __cdecl textinput_draw_lines(int x, int y): the chat area with its bottom line at (x, y).
GUEST_FUNCTION(0x480d70, textinput_draw_lines) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    if (read32(ctx, kEntryOpen) == 0) {
        for (int line = 0; line < 3; ++line) draw_line(ctx, line, x, y - 16 * line, here);
        return return_cdecl(ctx, 0);
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        bool in_use = false;
        {
            GuestLocals name(ctx, kTextSize);
            in_use = call_cdecl_at(ctx, kNetPlayerNameGet, here, {slot, name.at}) == 1;
        }
        uint32_t key = read32(ctx, slot_word(kRecipientKey, slot));
        // Key 0 marks a slot without a label, such as the local player's.
        if (!in_use || key < 1) continue;
        if (read32(ctx, slot_word(kRecipientSelected, slot)) == 1)
            call_cdecl_at(ctx, kColourSelect, here, {call_cdecl_at(ctx, kNetPlayerValue, here, {slot})});
        else
            set_colour(ctx, 100, 100, 100);
        GuestLocals label(ctx, kLabelSize);
        // Key 1 is labelled with 5, for the F5 that toggles it in textinput_handle_message.
        format_cut(ctx, label.at, kLabelSize, kLabelFormat, {key + 4}, here);
        draw(ctx, label.at, x + 12 * static_cast<int32_t>(key - 1), y, current_colour(ctx), 0, here);
    }
    draw(ctx, kEditText, x + 50, y, 0xffff, 0x632c, here);
    draw_line(ctx, 1, x, y - 16, here);
    draw_line(ctx, 2, x, y - 32, here);
    return_cdecl(ctx, 0);
}

GUEST_FUNCTION(0x480cb0, textinput_draw_lines_a) {
    call_cdecl_at(ctx, kDrawLines, here, {64, 370});
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x480cc0, textinput_draw_lines_b) {
    call_cdecl_at(ctx, kDrawLines, here, {67, 360});
    return_cdecl(ctx, 0);
}
GUEST_FUNCTION(0x480cd0, textinput_draw_lines_c) {
    call_cdecl_at(ctx, kDrawLines, here, {64, 430});
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::text::chat
