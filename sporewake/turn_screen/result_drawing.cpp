// The results page of the mission result screen, drawn into the panel picture: side 0's result in a
// single-player game, else every present side's statistics by rank; the mission's name and counter; the two best
// units, picked when the screen starts.
//
// A status label or a side name that is absent (address 0) is drawn as an empty text.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/turn_screen/result_screen.h"

namespace sporewake::result {

using namespace recomp;

namespace {

// Game data: the formats.
constexpr uint32_t kCopyFormat = 0x4c12b4, kNumberFormat = 0x4c11cc, kPairFormat = 0x4caf08,
                   kCounterFormat = 0x4c12f4, kMissionFormat = 0x4caf10, kUnitFormat = 0x4caf30,
                   kUnitWithSideFormat = 0x4caf3c, kNoSideName = 0x4caf50;
// Bytes of a formatted line that draw_formatted keeps; anything longer is cut before drawing.
constexpr uint32_t kLineRoom = 256;

constexpr uint32_t kCampaign = 1, kRankedKinds = 4;
constexpr uint32_t kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2;
constexpr int32_t kLineX = 80, kLineLength = 479;
constexpr uint32_t kWhite = 0xffff, kShadow = 0x632c;
// kPickMark, kStrength, kSide and kRankByte are byte offsets into an entity record. kEntityCount
// is the number of records whose mark is cleared, and kNameSize is the length limit of a name
// without its terminator.
constexpr uint32_t kEntityCount = 200, kPickMark = 79, kStrength = 22, kSide = 69, kRankByte = 83, kNameSize = 21;
// kNoUnit is compared with a 16-bit id and kNoSide with a single byte, so neither can serve for
// the other.
constexpr uint32_t kNoUnit = 0xffff, kNoSide = 0xff;

uint32_t font(CpuContext& ctx, uint32_t index, uint32_t here) { return game_call(ctx, kPanelFont, here, {index}); }
uint32_t string(CpuContext& ctx, uint32_t index, uint32_t here) { return game_call(ctx, kStrtabGet, here, {index}); }

// Stops at the first difference or at a shared terminator. Texts that agree for all limit bytes
// count as equal even when neither has ended.
bool same_text(const CpuContext& ctx, uint32_t a, uint32_t b, uint32_t limit) {
    for (uint32_t i = 0; i < limit; ++i) {
        uint8_t x = read8(ctx, a + i);
        if (x != read8(ctx, b + i)) return false;
        if (x == 0) return true;
    }
    return true;
}

// A text that may be absent: the shared empty text for address 0.
uint32_t or_empty(uint32_t text) { return text != 0 ? text : kEmptyString; }

void draw_text(CpuContext& ctx, uint32_t font_number, uint32_t text, int32_t x, int32_t y, uint32_t colour,
               uint32_t shadow, uint32_t alignment, uint32_t here) {
    game_call(ctx, kBitmapFontDrawText, here,
              {font_number, or_empty(text), static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0, colour, shadow, 0,
               0, alignment});
}

// wsprintfA into a line of its own, cut to it, then drawn.
void draw_formatted(CpuContext& ctx, uint32_t font_number, uint32_t format, std::initializer_list<uint32_t> values,
                    int32_t x, int32_t y, uint32_t colour, uint32_t shadow, uint32_t alignment, uint32_t here) {
    // The line is declared outside the inner block because its address is still needed by
    // draw_text, after the larger formatting room has gone.
    GuestLocals line(ctx, kLineRoom);
    {
        // wsprintfA writes at most 1024 bytes, so this room holds its longest output; the cut to
        // kLineRoom comes afterwards.
        GuestLocals room(ctx, 1024);
        push_args(ctx, values);
        push32(ctx, format);
        push32(ctx, room.at);
        call(ctx, import_target(ctx, kWsprintfASlot), here);
        // wsprintfA is cdecl with variable arguments, so the caller removes them: the values plus
        // the format and the destination. Two values make 4 * (2 + 2) = 16 bytes.
        ctx.esp += 4 * (2 + static_cast<uint32_t>(values.size()));
        copy_text_cut(ctx, line.at, room.at, kLineRoom);
    }
    draw_text(ctx, font_number, line.at, x, y, colour, shadow, alignment, here);
}

// Draws two adjacent rows, the first colour at y and the second at y + 1, which together look like
// one shaded rule.
void double_line(CpuContext& ctx, int32_t y, uint32_t first, uint32_t second, uint32_t here) {
    for (int32_t i = 0; i < 2; ++i)
        game_call(ctx, kDrawLine, here,
                  {panel_pixels(ctx), static_cast<uint32_t>(kLineX), static_cast<uint32_t>(y + i), 1,
                   static_cast<uint32_t>(kLineLength), i == 0 ? first : second, panel_pitch(ctx),
                   read32(ctx, kPixelFormat)});
}

// The offset is in bytes from the start of the side's entry. The side is not checked here, so
// callers must pass a valid index.
uint32_t entry_word(CpuContext& ctx, uint32_t side, uint32_t offset) {
    return read32(ctx, kSideEntries + kSideEntrySize * side + offset);
}

// Each statistic is a pair of 32-bit words, and totals selects the second word of every pair:
// offsets 4, 12, 20 and 28 instead of 0, 8, 16 and 24.
void stat_row(CpuContext& ctx, int32_t x, int32_t y, uint32_t label, uint32_t side, bool totals, uint32_t here) {
    uint32_t first = totals ? 4 : 0;
    game_call(ctx, kDrawStatRow, here,
              {static_cast<uint32_t>(x), static_cast<uint32_t>(y), label, entry_word(ctx, side, first),
               entry_word(ctx, side, first + 0x08), entry_word(ctx, side, first + 0x10),
               entry_word(ctx, side, first + 0x18)});
}

void single_player(CpuContext& ctx, uint32_t here) {
    uint32_t small = font(ctx, 0, here), large = font(ctx, 1, here), title = font(ctx, 2, here);
    uint32_t status = game_call(ctx, kStatusLabel, here, {0});
    // The status is guarded here because draw_text replaces only its own text argument; an address
    // of 0 among the format's values would reach wsprintfA unchanged.
    draw_formatted(ctx, title, kCopyFormat, {or_empty(status)}, 320, 90, kWhite, 0x6b6d, kAlignCentre, here);
    // The label ends at x 320 and its value starts at 329, so the two columns meet at a fixed gap
    // whatever the length of the texts.
    draw_text(ctx, small, string(ctx, 45, here), 320, 147, 0xce59, kShadow, kAlignEnd, here);
    draw_formatted(ctx, large, kPairFormat,
                   {game_call(ctx, kProgressSlot, here, {0}), game_call(ctx, kProgressOpB, here, {10})}, 329, 147,
                   kWhite, kShadow, kAlignStart, here);
    draw_text(ctx, small, string(ctx, 46, here), 320, 162, 0xce59, kShadow, kAlignEnd, here);
    // The side's unit credits, a byte (AL).
    draw_formatted(ctx, large, kPairFormat,
                   {call_cdecl_al_at(ctx, kProgressSideCount, here, {0}), game_call(ctx, kProgressOpB, here, {11})},
                   329, 162, kWhite, kShadow, kAlignStart, here);
    // Both rows belong to side 0: the upper one shows the first word of each pair, the lower one
    // the second.
    stat_row(ctx, 85, 195, string(ctx, 30, here), 0, false, here);
    stat_row(ctx, 85, 260, string(ctx, 31, here), 0, true, here);
    game_call(ctx, kDrawBestUnits, here, {320, 320});
    for (int32_t y : {298, 167, 130}) double_line(ctx, y, 0x39e7, 0x528a, here);
}

void ranking(CpuContext& ctx, uint32_t here) {
    int32_t count = static_cast<int32_t>(game_call(ctx, kProgressCountA, here));
    uint32_t sides = read8(ctx, kSideCountByte);
    // Fewer ranked sides push the block down by 30 for each one missing. With 4 sides and a count
    // of 2, base is 2 * 30 - 50 = 10; with a count of 4 it is -50, which is why the arithmetic is
    // signed.
    int32_t base = (static_cast<int32_t>(sides) - count) * 30 - 50;
    for (uint32_t side = 0; side < sides; ++side) {
        if (game_call(ctx, kProgressOpG, here, {side}) == 0) continue;
        int32_t rank = static_cast<int32_t>(game_call(ctx, kProgressEntriesScan, here, {side}));
        // Rank 1 stands 10 higher than the regular step of 70 would put it, which leaves room for
        // the rule below it. With base 10, ranks 1, 2 and 3 land at 140, 220 and 290.
        int32_t y = rank == 1 ? base + 130 : base + 70 * (rank + 1);
        stat_row(ctx, 85, y, game_call(ctx, kStatusLabel, here, {side}), side, true, here);
        uint32_t name = game_call(ctx, kProgressOpD, here, {side});
        draw_formatted(ctx, font(ctx, 1, here), kCopyFormat, {or_empty(name)}, 320, y - 23, kWhite, kShadow,
                       kAlignCentre, here);
    }
    // Separates the winner's row from the others, so it is left out when there is no second row.
    // It falls between rank 1 at base + 130 and the name above rank 2 at base + 187.
    if (count >= 2) double_line(ctx, base + 171, 0x39e7, 0x528a, here);
    // The footer follows the last row: with a count of 2 and base 10 it starts at 262, 42 below
    // rank 2's row at 220.
    int32_t y0 = count * 70 + base + 112;
    double_line(ctx, y0, 0x18e3, 0x3186, here);
    int32_t y1 = y0 + 18;
    uint32_t small = font(ctx, 0, here);
    // 558 is the last pixel of the rules, which start at 80 and are 479 long, so the counter ends
    // flush with them.
    draw_formatted(ctx, small, kCounterFormat, {or_empty(string(ctx, 41, here)), read8(ctx, kCounterByte)}, 558, y1,
                   kWhite, kShadow, kAlignEnd, here);
    uint32_t label = or_empty(string(ctx, 42, here));
    draw_formatted(ctx, small, kCopyFormat, {label}, kLineX, y1, kWhite, kShadow, kAlignStart, here);
    {
        // One block holds 1024 bytes of title and, after them, the word that receives the label's
        // width.
        GuestLocals title(ctx, 1024 + 4);
        // The title starts out empty and its last byte is zeroed after the call, so it is
        // terminated within its 1024 bytes whatever was written.
        write8(ctx, title.at, 0);
        game_call(ctx, kMissionTitleText, here, {kProgress, title.at});
        write8(ctx, title.at + 1023, 0);
        uint32_t width_word = title.at + 1024;
        write32(ctx, width_word, 0);
        // Measures the label just drawn so that the mission's name can follow it. The name starts
        // at 85 plus the width, 5 beyond the label's end: a width of 60 gives x 145.
        game_call(ctx, kBitmapFontLayoutText, here, {small, or_empty(string(ctx, 42, here)), width_word});
        uint32_t text = game_call(ctx, kMissionTextHelperA, here, {title.at});
        draw_formatted(ctx, small, kMissionFormat, {text}, 85 + read_i32(ctx, width_word), y1, 0x9cd3, 0x3186,
                       kAlignStart, here);
    }
    game_call(ctx, kDrawBestUnits, here, {320, static_cast<uint32_t>(y1)});
}

}  // namespace

// void __cdecl screen4_draw_results(void): the panel draw callback of the results page.
GUEST_FUNCTION(0x45de20, screen4_draw_results) {
    // draw_text names no destination, so the fonts must be pointed at the panel picture before
    // either page is drawn.
    for (uint32_t i = 0; i < 3; ++i)
        game_call(ctx, kBitmapFontSetTarget, here, {font(ctx, i, here), panel_pixels(ctx), panel_pitch(ctx)});
    game_call(ctx, kClipSetLtrb, here, {0, 0, 640, 480});
    uint32_t kind = read8(ctx, kGameKind);
    // Kind 1 gets the single-player page and kinds 2 to 4 the ranking; for any other kind nothing
    // more is drawn.
    if (kind == kCampaign) single_player(ctx, here);
    else if (kind >= 2 && kind <= kRankedKinds) ranking(ctx, here);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl screen4_draw_stat_row(int x, int y, const char* label, int a, int b, int c, int d): a side's
// statistics 1 and 2 and its score; c is not shown.
GUEST_FUNCTION(0x45e690, screen4_draw_stat_row) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint32_t label = arg(ctx, 2), a = arg(ctx, 3), b = arg(ctx, 4), d = arg(ctx, 6);
    game_call(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    game_call(ctx, kPanelSetColour, here);
    // The backing sprite goes first, since the texts are drawn over it.
    game_call(ctx, kSpriteDrawClipped, here,
              {tracked_block(ctx, read32(ctx, kSprites)), 0, panel_pixels(ctx), panel_pitch(ctx),
               static_cast<uint32_t>(x - 10), static_cast<uint32_t>(y - 20)});
    uint32_t small = font(ctx, 0, here), large = font(ctx, 1, here);
    game_call(ctx, kBitmapFontSetTarget, here, {small, panel_pixels(ctx), panel_pitch(ctx)});
    game_call(ctx, kBitmapFontSetTarget, here, {large, panel_pixels(ctx), panel_pitch(ctx)});
    // Labels start and values end at fixed distances from x. For x 85 the two statistics end at
    // 235 and 395, and the score, one line higher, ends at 555.
    draw_text(ctx, small, string(ctx, 20, here), x, y + 20, 0x2fe0, 0x1c03, kAlignStart, here);
    draw_formatted(ctx, small, kNumberFormat, {a}, x + 150, y + 20, kWhite, kShadow, kAlignEnd, here);
    draw_text(ctx, small, string(ctx, 21, here), x + 160, y + 20, 0xf940, 0x80e0, kAlignStart, here);
    draw_formatted(ctx, small, kNumberFormat, {b}, x + 310, y + 20, kWhite, kShadow, kAlignEnd, here);
    draw_text(ctx, small, string(ctx, 23, here), x + 320, y, 0xffdf, 0x8410, kAlignStart, here);
    draw_formatted(ctx, large, kNumberFormat, {d}, x + 470, y, kWhite, kShadow, kAlignEnd, here);
    // The ranking passes a status label that can be 0, which draw_text turns into an empty text.
    draw_text(ctx, small, label, x, y, kWhite, kShadow, kAlignStart, here);
    return_cdecl(ctx, 1);
}

// const char* __cdecl screen4_status_label(int side): the side's status text; 0 for an absent side or a status
// outside 1 to 5.
GUEST_FUNCTION(0x45ea60, screen4_status_label) {
    uint32_t side = arg(ctx, 0);
    if (game_call(ctx, kProgressOpG, here, {side}) == 0) return return_cdecl(ctx, 0);
    uint32_t status = game_call(ctx, kProgressOpK, here, {side});
    // The table is indexed from 0 by status - 1, so this check must come before the jump.
    if (status < 1 || status > 5) return return_cdecl(ctx, 0);
    uint32_t entry = 0;
    switch (jump_block(ctx, kResultStatusLabelTable, status - 1)) {
        case ResultStatusLabelBlock::string14: entry = 14; break;
        case ResultStatusLabelBlock::string15: entry = 15; break;
        case ResultStatusLabelBlock::string16: entry = 16; break;
        case ResultStatusLabelBlock::string17: entry = 17; break;
        case ResultStatusLabelBlock::string18_or_19:
        // This text depends on a further check: entry 19 when it returns nonzero, else 18.
        case ResultStatusLabelBlock::count: entry = game_call(ctx, kProgressCheckC, here) != 0 ? 19 : 18; break;
    }
    return_cdecl(ctx, string(ctx, entry, here));
}

// void __cdecl screen4_draw_best_units(int x, int y): the title and a line for each picked unit.
GUEST_FUNCTION(0x45eb90, screen4_draw_best_units) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint32_t small = font(ctx, 0, here);
    draw_formatted(ctx, small, kCopyFormat, {or_empty(string(ctx, 43, here))}, x, y, kWhite, kShadow, kAlignCentre,
                   here);
    for (uint32_t k = 0; k < 2; ++k) {
        uint32_t unit = kBestUnits + kEntityRecordSize * k;
        // A strength of 0 is how the picking routine marks an empty slot, so this test must
        // precede any use of the rest of the copy.
        if (read8(ctx, unit + kStrength) == 0 || read8(ctx, unit + kRankByte) == 0) continue;
        uint32_t side = read8(ctx, unit + kSide);
        uint32_t side_name = side == kNoSide ? kNoSideName : game_call(ctx, kProgressOpD, here, {side});
        GuestLocals texts(ctx, 2 * 64);
        uint32_t name = texts.at, side_text = texts.at + 64;
        // The name stands at the very start of the record; the extra byte is for the terminator.
        copy_text_cut(ctx, name, unit, kNameSize + 1);
        copy_text_cut(ctx, side_text, or_empty(side_name), 64);
        // The line depends on the slot, not on how many were drawn, so a skipped first unit leaves
        // a gap. For y 320 the lines are 335 and 347.
        int32_t line = y + 15 + 12 * static_cast<int32_t>(k);
        if (same_text(ctx, side_text, kEmptyString, 64))
            draw_formatted(ctx, small, kUnitFormat, {name, read8(ctx, unit + kRankByte)}, x, line, 0xa514, 0x528a,
                           kAlignCentre, here);
        else
            draw_formatted(ctx, small, kUnitWithSideFormat, {name, read8(ctx, unit + kRankByte), side_text}, x, line,
                           0xa514, 0x528a, kAlignCentre, here);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl screen4_pick_best_units(void): the two units with the highest ranking byte, copied for the page.
GUEST_FUNCTION(0x45eb10, screen4_pick_best_units) {
    enter_in_place(ctx, kEntityTableBase);
    uint32_t table = read32(ctx, kEntityTablePointer);
    for (uint32_t i = 0; i < kEntityCount; ++i) write8(ctx, table + kEntityRecordSize * i + kPickMark, 0);
    // The same word is handed to both searches, so the second one sees whatever the first left in
    // it. It must stay outside the loop; 255 is the highest value a byte can hold.
    GuestLocals limit(ctx, 4);
    write32(ctx, limit.at, 255);
    for (uint32_t k = 0; k < 2; ++k) {
        // Only the low 16 bits are the id. Without the mask, stray upper bits would make the
        // comparison with kNoUnit fail.
        uint32_t id = game_call(ctx, kEntityFindMaxField83, here, {limit.at}) & 0xffff;
        write16(ctx, kBestIds + 2 * k, static_cast<uint16_t>(id));
        uint32_t copy = kBestUnits + kEntityRecordSize * k;
        if (id == kNoUnit) {
            // Clearing this one byte is enough to hide the slot; the rest of an earlier copy stays
            // in place.
            write8(ctx, copy + kStrength, 0);
            continue;
        }
        uint32_t record = game_call(ctx, kEntityById, here, {id});
        if (record == 0) {
            write8(ctx, copy + kStrength, 0);
            continue;
        }
        // The whole record is copied because the page can be drawn again after the screen's start
        // has unloaded the mission, and drawing then reads only this copy.
        for (uint32_t i = 0; i < kEntityRecordSize; ++i) write8(ctx, copy + i, read8(ctx, record + i));
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::result
