// The refill page's drawing (page 5): the entries of the shown list in two columns, each with its picture, its
// cost and what it would refill the chosen unit with.
#include "cpu/registration.h"
#include "sporewake/unit_screen/click.h"

namespace sporewake::unit {

using namespace recomp;

namespace {

using namespace click;

constexpr uint32_t kSpriteColumnDrawA = 0x474080, kSpriteColumnDrawB = 0x474150, kUiTargetSet = 0x475100,
                   kRefillFromDef67 = 0x47a600, kRefillFromDef42 = 0x47a6e0;
constexpr uint32_t kPanelHandle = 0x50aa54, kPanelPitch = 0x50aa60, kDisplayPixelFormat = 0x512aa0;
constexpr uint32_t kRowNumberFormat = 0x4c12f4;
constexpr uint32_t kDef42Table = 0x517bb0, kDef42Size = 42;
constexpr uint32_t kRefillLabel = 91, kCostLabel = 92;
constexpr uint32_t kTextSize = 1024;
// Columns start at x 80 and 330: 80 + 250 = 330 is below 501, so a second entry fits, but 330 +
// 250 = 580 is not, so the third entry returns to x 80 and y moves from 99 to 134.
constexpr int32_t kLeft = 80, kTop = 99, kColumnStep = 250, kNextLineAt = 501, kLineStep = 35;
// A row is drawn while all of it lies in the panel: the same rows as the page's text boxes.
constexpr int32_t kRowFoot = 31;
constexpr uint32_t kTextColour = 0xa4b0, kTextShadow = 0x5a87, kLineColour = 0x3186;
constexpr uint32_t kRight = 1, kDown = 3;

void draw_text(CpuContext& ctx, uint32_t here, uint32_t font0, uint32_t pixels, uint32_t pitch, uint32_t label,
               uint32_t value, uint32_t x, uint32_t y) {
    GuestLocals text(ctx, kTextSize);
    write8(ctx, text.at, 0);
    // The label lookup is an argument of the formatting call, so it finishes first and its text
    // goes straight into the format together with the value.
    call_crt(ctx, kWsprintfASlot, here, {text.at, kRowNumberFormat, call_game(ctx, kStrtabGet, here, {label}), value});
    call_game(ctx, kBitmapFontSetTarget, here, {font0, pixels, pitch});
    call_game(ctx, kBitmapFontDrawText, here, {font0, text.at, x, y, 0, kTextColour, kTextShadow, 0, 0, 0});
}

}  // namespace

// void __cdecl screen2_refill_page_draw(void): the panel's draw callback of the refill page.
GUEST_FUNCTION(0x459ca0, screen2_refill_page_draw) {
    call_reported(ctx, kViewRender, here, {game_kind(ctx) == kCampaignGame ? 0u : 1u});
    uint32_t mode = read32(ctx, S::list_mode);
    // Any other list mode shows no entries. The view has already been rendered by this point, so
    // the page is left with its background alone.
    if (mode != 1 && mode != 2) return return_cdecl(ctx, 0);
    bool def42 = mode == 2;
    uint32_t unit = current_unit(ctx);
    uint32_t pixels = call_game(ctx, kPanelTextBuffer, here);
    uint32_t pitch = call_game(ctx, kPanelValueA60, here);
    uint32_t font0 = font(ctx, here, 0);
    uint32_t format = read32(ctx, kDisplayPixelFormat);
    int32_t x = kLeft, y = kTop;
    // kNone is the "before the first" index: the walk is given the index found last and answers
    // the next defined entry, or 0 at the end of the list.
    uint32_t index = kNone;
    GuestLocals next(ctx, 4);
    // The eleventh line has y 99 + 10 * 35 = 449, and 449 + 31 = 480 still fits, so drawing stops
    // after at most 22 entries even when the list is longer.
    while (y + kRowFoot <= static_cast<int32_t>(kScreenH)) {
        write32(ctx, next.at, index);
        if (call_game(ctx, def42 ? kDef42NextDefined : kDef67NextDefined, here,
                      {index, read8(ctx, S::class_low), read8(ctx, S::class_high), 0, next.at}) == 0)
            break;
        index = read32(ctx, next.at);
        call_game(ctx, kUiTargetSet, here, {tracked_block(ctx, read32(ctx, kPanelHandle)), read32(ctx, kPanelPitch)});
        uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
        // Both tables are plain arrays indexed by the entry number: entry 3 of the 42-byte table
        // lies at 0x517bb0 + 126 = 0x517c2e.
        uint32_t entry = def42 ? kDef42Table + index * kDef42Size : kDef67Table + index * kDef67Size;
        uint32_t picture = read8(ctx, entry + (def42 ? 34 : 66));
        // A result of 0 is reported but does not end the loop, so the entry's numbers and lines
        // are still drawn.
        call_reported(ctx, def42 ? kSpriteColumnDrawA : kSpriteColumnDrawB, here,
                      {ux + (def42 ? 30u : 50u), uy - 19, picture});
        draw_text(ctx, here, font0, pixels, pitch, kCostLabel, read8(ctx, entry + (def42 ? 32 : kDef67Points)),
                  ux + 60, uy);
        uint32_t refill = call_game(ctx, def42 ? kRefillFromDef42 : kRefillFromDef67, here, {index, unit, 0});
        draw_text(ctx, here, font0, pixels, pitch, kRefillLabel, refill, ux + 120, uy);
        // In the first column this line covers about x 137 to 317 and so stays clear of the second
        // column at 330.
        call_game(ctx, kImageDrawLine, here, {pixels, ux + 57, uy - 12, kRight, 180, kLineColour, pitch, format});
        call_game(ctx, kImageDrawLine, here, {pixels, ux + 57, uy - 27, kDown, 30, kLineColour, pitch, format});
        if (x + kColumnStep >= kNextLineAt) {
            x = kLeft;
            y += kLineStep;
        } else {
            x += kColumnStep;
        }
    }
    return_cdecl(ctx, 0);
}

}  // namespace sporewake::unit
