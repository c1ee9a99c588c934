// Single elements of the unit screen and the status block: a stat row of pips, a picture of set 5 or 3 placed by
// its origin, a number badge, a plain text and the coloured status word placed after a text.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/ui_drawing.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kNumberFormat = 0x4c11cc;
constexpr uint32_t kCurrentStringTable = 0x514328, kStrtabGet = 0x470fe0;
constexpr uint32_t kWordTable = 3, kNoTable = 0xFFFFFFFFu;
// This file's reports pass a null message and a null file text with their line.
constexpr uint32_t kNoText = 0;
constexpr uint32_t kBadKindLine = 396, kUnmeasuredLine = 1294;

// A picture of slot n with its origin at (x, y); a frame past the set's last is frame 0.
void slot_frame(CpuContext& ctx, int slot, int32_t x, int32_t y, uint32_t frame, uint32_t here) {
    ui_full_clip(ctx, here);
    if (frame >= ui_frame_count(ctx, slot)) frame = 0;
    bind_colour_table(ctx, slot);
    ui_sprite_at_origin(ctx, slot, frame, x, y, here);
}

}  // namespace

// int __cdecl ui_sprite_row_draw(kind, font, x, y, maximum, current)
GUEST_FUNCTION(0x473ec0, ui_sprite_row_draw) {
    uint32_t kind = arg(ctx, 0), font = arg(ctx, 1);
    int32_t x = arg_i32(ctx, 2), y = arg_i32(ctx, 3);
    uint32_t maximum = arg(ctx, 4), current = arg(ctx, 5);
    uint32_t empty = maximum > current ? maximum - current : 0;
    bind_colour_table(ctx, 1);
    ui_full_clip(ctx, here);
    ui_font_target(ctx, font, here);
    if (kind >= kStatRowFrameTable.entries) {
        report(ctx, here, {kNoText, kBadKindLine, kNoText});
        return return_cdecl(ctx, 0);
    }
    uint32_t first = 0;
    switch (jump_block(ctx, kStatRowFrameTable, kind)) {
        case StatRowFrameBlock::frame5: first = 5; break;
        case StatRowFrameBlock::frame1: first = 1; break;
        case StatRowFrameBlock::frame2: first = 2; break;
        case StatRowFrameBlock::frame0: first = 0; break;
        case StatRowFrameBlock::frame3: first = 3; break;
        case StatRowFrameBlock::frame4: first = 4; break;
        case StatRowFrameBlock::count: break;
    }
    ui_sprite(ctx, 1, first, x, y, here);
    for (uint32_t i = 0; i < current; ++i) ui_sprite(ctx, 1, 19, x + 10 - 5 * static_cast<int32_t>(i), y + 30, here);
    for (uint32_t i = 0; i < empty; ++i) ui_sprite(ctx, 1, 10, x + 20 + 5 * static_cast<int32_t>(i), y + 30, here);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_set5_frame_draw(x, y, frame)
GUEST_FUNCTION(0x474080, ui_set5_frame_draw) {
    slot_frame(ctx, 5, arg_i32(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2), here);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_set3_frame_draw(x, y, frame)
GUEST_FUNCTION(0x474150, ui_set3_frame_draw) {
    slot_frame(ctx, 3, arg_i32(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2), here);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_text_draw_formatted(font, x, y, number): the number centred on badge frame 17.
GUEST_FUNCTION(0x474af0, ui_text_draw_formatted) {
    uint32_t font = arg(ctx, 0), number = arg(ctx, 3);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    bind_colour_table(ctx, 1);
    ui_full_clip(ctx, here);
    ui_font_target(ctx, font, here);
    ui_sprite(ctx, 1, 17, x, y, here);
    {
        UiLine text(ctx, kNumberFormat, {number}, here);
        ui_text(ctx, font, text.at(), x + 11, y + 14, 0xffff, 0x7bef, 1, here);
    }
    return_cdecl(ctx, 1);
}

// int __cdecl ui_text_draw_left(font, x, y, text)
GUEST_FUNCTION(0x474bd0, ui_text_draw_left) {
    uint32_t font = arg(ctx, 0), text = arg(ctx, 3);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    ui_font_target(ctx, font, here);
    ui_full_clip(ctx, here);
    ui_text(ctx, font, text, x, y, 0xffff, 0x632c, 0, here);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_status_word_draw(font, x, y, text, left, mode, count): the word of string table 3 that the
// entity's state calls for, 4 pixels after the text, in the font target and clip left by the text.
GUEST_FUNCTION(0x474c40, ui_status_word_draw) {
    uint32_t font = arg(ctx, 0), text = arg(ctx, 3);
    int32_t x = arg_i32(ctx, 1), y = arg_i32(ctx, 2);
    uint8_t left = static_cast<uint8_t>(arg(ctx, 4)), mode = static_cast<uint8_t>(arg(ctx, 5)),
            count = static_cast<uint8_t>(arg(ctx, 6));
    uint32_t width = 0;
    bool measured = false;
    {
        GuestLocals out(ctx, 4);
        write32(ctx, out.at, 0);
        measured = call_cdecl_at(ctx, kBitmapFontMeasureText, here, {font, text, out.at}) != 0;
        width = read32(ctx, out.at);
    }
    if (!measured) {
        report(ctx, here, {kNoText, kUnmeasuredLine, kNoText});
        return return_cdecl(ctx, 0);
    }
    struct Word {
        uint32_t string, colour, shadow;
    };
    Word word{};
    if (mode == 0) word = {70, 0xf800, 0x6000};
    else if (mode == 1) word = {71, 0x9980, 0x60e0};
    else if (count == 0) word = {73, 0xf800, 0x6000};
    else if (left == 0) word = {72, 0xfcc0, 0x61e0};
    else return return_cdecl(ctx, 1);

    uint32_t remembered = read32(ctx, kCurrentStringTable);
    call_cdecl_at(ctx, kStrtabSelect, here, {kWordTable});
    uint32_t string = call_cdecl_at(ctx, kStrtabGet, here, {word.string});
    if (string == 0) string = kEmptyString;  // table 3 not loaded: the word is left out
    ui_text(ctx, font, string, x + static_cast<int32_t>(width) + 4, y, word.colour, word.shadow, 0, here);
    if (remembered != kNoTable) call_cdecl_at(ctx, kStrtabSelect, here, {remembered});
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
