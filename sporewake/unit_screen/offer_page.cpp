// The offer page (page 9): up to five units for sale in the chosen category, each with its statistics and its
// price, beside the outline of the category's place, over the dimmed 3D view.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kPage9Draw = 0x455fd0, kUnitDetailsDraw = 0x455c00;
constexpr uint32_t kUiTextDrawCentred = 0x474bd0, kUiPanelDraw = 0x474dd0, kTextDrawA = 0x474220,
                   kUiTextDrawFormatted = 0x474af0, kTextDrawFormatted = 0x475a60;
constexpr uint32_t kMaxField25 = 0x475120, kMaxPoints = 0x475160, kMaxStrength = 0x475240,
                   kDef67ValueA = 0x4752a0, kStat54 = 0x475490, kStat55 = 0x4754f0;
constexpr uint32_t kUiTarget = 0x516768, kUiTargetPitch = 0x51676c, kDisplayPixelFormat = 0x512aa0;
constexpr uint32_t kAddOnFlag = 0x509a40;
constexpr uint32_t kLabelFormat = 0x4ca868, kPriceFormat = 0x4c11cc;
constexpr uint32_t kOfferRecords = 0x5107f0, kOfferRows = 5;
constexpr uint32_t kPriceLabel = 92;
constexpr uint32_t kTextSize = 1024;
constexpr uint32_t kPage9 = 9;

// The category's offer codes: the exe's table names one of these blocks per category.
constexpr uint32_t kCodeTable = 0x456624, kCategories = 5;
// A row is offered only if its code is not negative and its index is below add_on_from or the
// add-on flag reads 1. In the entry with codes 10 to 14 and add_on_from 4, code 14 in row 4 needs
// the flag; an add_on_from of 5 puts no row behind it.
struct OfferCodes {
    uint32_t block;
    int32_t codes[kOfferRows];  // -1: none
    uint32_t add_on_from;       // rows from here on only with the add-on
};
constexpr OfferCodes kOfferCodes[] = {
    {0x4561d0, {0, 1, 2, 3, -1}, 3},     {0x456277, {10, 11, 12, 13, 14}, 4}, {0x456347, {20, 21, 22, 23, -1}, 3},
    {0x4563f2, {30, 31, 32, 33, 35}, 4}, {0x4564c2, {40, 41, 42, 43, 44}, 5},
};
// The category's place: the exe's table names one of these blocks per category.
constexpr uint32_t kPlaceTable = 0x456610;
constexpr uint32_t kPlaceBlocks[kCategories] = {0x456031, 0x456038, 0x45603f, 0x456046, 0x45604d};
// Runs parallel to kPlaceBlocks: the block at index i stands for the height at index i, so both
// lists must keep the same order. The heights lie 40 apart, which is also the height of the
// opening that outline leaves.
constexpr uint32_t kPlaceY[kCategories] = {66, 106, 146, 186, 226};

constexpr uint32_t kRight = 1, kDown = 3;
constexpr uint32_t kOutlineLight = 0x632c, kOutlineDark = 0x2945, kUnderline = 0x94b2, kSeparatorLight = 0x632c,
                   kSeparatorDark = 0x3186, kLabelColour = 0x9cd3, kLabelShadow = 0x3186, kPriceColour = 0xffff,
                   kPriceShadow = 0x632c, kDearColour = 0xf800, kDearShadow = 0x6000;
// Row n starts at y = 85 + 60 * n, so the five rows begin at 85, 145, 205, 265 and 325.
constexpr uint32_t kRowX = 65, kRowY = 85, kRowStep = 60;

void line(CpuContext& ctx, uint32_t here, uint32_t x, uint32_t y, uint32_t direction, uint32_t length,
          uint32_t colour) {
    // Buffer, pitch and pixel format are fetched again for each line, so callers need to pass only
    // geometry and colour.
    call_game(ctx, kImageDrawLine, here,
              {call_game(ctx, kPanelTextBuffer, here), x, y, direction, length, colour,
               call_game(ctx, kPanelValueA60, here), read32(ctx, kDisplayPixelFormat)});
}

void outline(CpuContext& ctx, uint32_t here, uint32_t y) {
    // The double vertical edge is broken between y and y + 40, where the two horizontals lead off
    // to the right. The lower part is 320 - y long, so it ends at 360 for each category: with y =
    // 146 the upper part covers 58 to 146 and the lower one 186 to 360.
    line(ctx, here, 400, 58, kDown, y - 58, kOutlineLight);
    line(ctx, here, 401, 58, kDown, y - 58, kOutlineDark);
    line(ctx, here, 400, y + 40, kDown, 320 - y, kOutlineLight);
    line(ctx, here, 401, y + 40, kDown, 320 - y, kOutlineDark);
    line(ctx, here, 400, y, kRight, 180, kOutlineLight);
    line(ctx, here, 400, y + 40, kRight, 180, kOutlineLight);
}

// The codes of the category: those whose price (still 0) the side's points cover, the add-on's only with it.
void set_codes(CpuContext& ctx, uint32_t here, uint32_t block) {
    for (const OfferCodes& o : kOfferCodes) {
        // Block 0, left by a category out of range, matches no entry, so no code is written. Only
        // offered rows are stored here, which is why the caller must first set all five codes to
        // kNone.
        if (o.block != block) continue;
        bool add_on = read32(ctx, kAddOnFlag) == 1;
        for (uint32_t row = 0; row < kOfferRows; ++row) {
            if (o.codes[row] < 0 || (row >= o.add_on_from && !add_on)) continue;
            int32_t points = static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {side(ctx)}));
            // The comparison is signed, so a side with negative points gets no offers at all.
            if (0 <= points) write32(ctx, S::page9_codes + 4 * row, static_cast<uint32_t>(o.codes[row]));
        }
    }
}

// screen2_unit_details_draw with the record passed by value.
void draw_details(CpuContext& ctx, uint32_t here, uint32_t row, uint32_t record, uint32_t price, uint32_t has_next) {
    // The slot is rounded up to whole 32-bit words to keep the arguments around it aligned. The
    // callee computes its argument indices with the same rounding, so the two must change
    // together.
    constexpr uint32_t kRecordSlot = (kRecordSize + 3) & ~3u;
    // Arguments go on from last to first: row, has_next, price, the record's bytes, y and x.
    push32(ctx, row);
    push32(ctx, has_next);
    push32(ctx, price);
    ctx.esp -= kRecordSlot;
    for (uint32_t i = 0; i < kRecordSize; ++i) write8(ctx, ctx.esp + i, read8(ctx, record + i));
    // This byte is padding within the slot as long as kRecordSize is not a multiple of four; the
    // price pushed earlier starts at esp + kRecordSlot.
    write8(ctx, ctx.esp + kRecordSize, 0);
    push32(ctx, kRowY + kRowStep * row);
    push32(ctx, kRowX);
    call(ctx, kUnitDetailsDraw, here);
    // Under cdecl the caller removes the arguments: five words (x, y, price, has_next, row) and
    // the record slot.
    ctx.esp += 4 * 5 + kRecordSlot;
}

}  // namespace

// int __cdecl screen2_page9_open(void): 1, or 0 when the page's script failed.
GUEST_FUNCTION(0x456640, screen2_page9_open) {
    set_page(ctx, here, kPage9Draw, kPage9);
    if (run_screen_script(ctx, here) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    call_game(ctx, kPanelRedraw, here, {read32(ctx, kMouseX), read32(ctx, kMouseY)});
    call_game(ctx, kRedrawEntry, here);
    return_cdecl(ctx, 1);
}

// void __cdecl screen2_page9_draw(void): the panel's draw callback of the offer page.
GUEST_FUNCTION(0x455fd0, screen2_page9_draw) {
    call_reported(ctx, kViewRender, here, {game_kind(ctx) == kCampaignGame ? 0u : 1u});
    uint32_t category = read32(ctx, S::page9_category);
    uint32_t code_block = 0;
    if (category < kCategories) {  // the screen stores no other; a stray value shows no offers
        uint32_t place = read32(ctx, kPlaceTable + 4 * category);
        for (uint32_t i = 0; i < kCategories; ++i)
            if (kPlaceBlocks[i] == place) outline(ctx, here, kPlaceY[i]);
        code_block = read32(ctx, kCodeTable + 4 * category);
    }
    // Clears what the previous draw left, because set_codes writes only the rows on offer.
    for (uint32_t row = 0; row < kOfferRows; ++row) {
        write32(ctx, S::page9_codes + 4 * row, kNone);
        call_game(ctx, kTextRecordUnmark, here, {row});
    }
    // Both words live in guest memory because the record builder receives their addresses; the
    // price is read back after each build.
    GuestLocals words(ctx, 8);
    uint32_t price = words.at, second = words.at + 4;
    write32(ctx, price, 0);
    write32(ctx, second, 0);
    set_codes(ctx, here, code_block);
    for (uint32_t row = 0; row < kOfferRows; ++row) {
        call_game(ctx, kTextRecordUnmark, here, {row});
        uint32_t code = read32(ctx, S::page9_codes + 4 * row);
        if (code == kNone) continue;
        // The bound is tested first so that the last row never reads past the five codes. With
        // codes 0 to 3 and no add-on, rows 0 to 2 are filled and row 2 gets has_next 0, hence no
        // separator beneath it.
        uint32_t has_next = row + 1 < kOfferRows && read32(ctx, S::page9_codes + 4 * (row + 1)) != kNone ? 1 : 0;
        uint32_t record = kOfferRecords + kRecordSize * row;
        call_game(ctx, kOfferRecordBuild, here, {record, code & 0xff, price, second});
        draw_details(ctx, here, row, record, read32(ctx, price), has_next);
    }
    return_cdecl(ctx, 0);
}

// void __cdecl screen2_unit_details_draw(int x, int y, EntityRecord record, int price, int has_next, int row)
GUEST_FUNCTION(0x455c00, screen2_unit_details_draw) {
    uint32_t x = arg(ctx, 0), y = arg(ctx, 1);
    // On entry esp points at the return address, with x at esp + 4 and y at esp + 8, so the
    // by-value record begins at esp + 12. The address is taken before the guest locals are set up.
    uint32_t record = ctx.esp + 12;
    constexpr uint32_t kAfterRecord = 2 + (kRecordSize + 3) / 4;  // the argument index after the record
    int32_t price = arg_i32(ctx, kAfterRecord);
    uint32_t has_next = arg(ctx, kAfterRecord + 1), row = arg(ctx, kAfterRecord + 2);
    uint32_t font0 = font(ctx, here, 0), font1 = font(ctx, here, 1);
    GuestLocals locals(ctx, 4 + kTextSize);
    uint32_t width = locals.at, text = locals.at + 4;
    // The name's 20 characters, whatever follows them in the record.
    GuestLocals name_copy(ctx, kUnitNameSize + 3);
    copy_text_cut(ctx, name_copy.at, record, kUnitNameSize);
    write32(ctx, width, 0);
    // Measures the name in the same font that draws it below; the width becomes the underline's
    // length.
    call_game(ctx, kBitmapFontLayoutText, here, {font1, name_copy.at, width});
    line(ctx, here, x + 66, y - 14, kRight, read32(ctx, width), kUnderline);
    // The centred text, panel and formatted text calls below take no buffer argument, so target
    // and pitch are stored beforehand.
    write32(ctx, kUiTarget, call_game(ctx, kPanelTextBuffer, here));
    write32(ctx, kUiTargetPitch, call_game(ctx, kPanelValueA60, here));
    call_game(ctx, kUiTextDrawCentred, here, {font1, x + 66, y - 15, name_copy.at});
    uint32_t strength = call_game(ctx, kMaxStrength, here, {record});
    uint32_t stat54 = call_game(ctx, kStat54, here, {record});
    uint32_t stat55 = call_game(ctx, kStat55, here, {record});
    uint32_t field25 = call_game(ctx, kMaxField25, here, {record});
    call_game(ctx, kUiPanelDraw, here,
              {font0, x, y, 0, read8(ctx, record + 22), strength, stat54, stat55, field25, field25,
               read8(ctx, record + 51) != 0 ? 4u : 0u});
    uint32_t d = read8(ctx, record + 63);
    // Byte 63 of the record selects the definition entry whose bytes supply several of the values
    // drawn next.
    uint32_t def = kDef67Table + d * kDef67Size;
    uint32_t value_a = call_game(ctx, kDef67ValueA, here, {record});
    call_game(ctx, kTextDrawA, here,
              {font0, x + 90, y - 9, d, read8(ctx, def + 55), kEmptyText, value_a, value_a, read8(ctx, record + 62),
               read8(ctx, def + 58), read8(ctx, record + 64), read8(ctx, def + 60), read8(ctx, def + 49),
               read8(ctx, def + 59), read8(ctx, def + 65)});
    call_game(ctx, kUiTextDrawFormatted, here, {font0, x + 175, y - 5, call_game(ctx, kMaxPoints, here, {record})});
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here), pitch = call_game(ctx, kPanelValueA60, here);
    call_game(ctx, kTextDrawFormatted, here, {record, pixels, pitch, x + 210, y, 1});
    call_crt(ctx, kWsprintfASlot, here, {text, kLabelFormat, call_game(ctx, kStrtabGet, here, {kPriceLabel})});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text, x + 280, y - 12, 0, kLabelColour, kLabelShadow, 0, 0, 0});
    // Integer division drops the last digit: 1237 is shown as 1230. The rounded figure also
    // decides affordability, so 1232 points are enough for that unit.
    int32_t shown = price / 10 * 10;
    // Reuses the label's buffer, so the label has to be drawn before this.
    call_crt(ctx, kWsprintfASlot, here, {text, kPriceFormat, static_cast<uint32_t>(shown)});
    bool affordable = shown <= static_cast<int32_t>(call_game(ctx, kProgressSidePoints, here, {side(ctx)}));
    call_game(ctx, kBitmapFontDrawText, here,
              {font0, text, x + 330, y - 12, 0, affordable ? kPriceColour : kDearColour,
               affordable ? kPriceShadow : kDearShadow, 0, 0, 2});
    // The draw loop unmarked this row's button beforehand; it ends up marked only when the shown
    // price is covered.
    call_game(ctx, affordable ? kTextRecordMark : kTextRecordUnmark, here, {row});
    if (has_next != 0) {
        // The separator falls between two rows: for row 0 at y = 85 it lies at 116 and 117, above
        // the next row's 145.
        line(ctx, here, 100, y + 31, kRight, 295, kSeparatorLight);
        line(ctx, here, 100, y + 32, kRight, 295, kSeparatorDark);
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
