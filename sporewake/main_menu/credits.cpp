// The credits scroller of the menu's page 15: styled lines of the menu's string table, right-aligned at x 600,
// moving up one pixel per frame.
#include "cpu/jump_table.h"
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/main_menu/main_menu.h"

namespace sporewake::menu {

using namespace recomp;

namespace {

// Guest addresses of two texts in the game's data: the format that wsprintfA applies to each
// entry, and the line that ends the list.
constexpr uint32_t kLineFormat = 0x4c12b4, kEndMarker = 0x4c4868;
constexpr uint32_t kFirstEntry = 161, kLastEntry = 400;  // the string table has no entry past 400
constexpr int32_t kClipBottom = 400, kTextRight = 600;
constexpr uint32_t kRuleStartX = 599, kLeftward = 0, kRightAligned = 2;
constexpr uint32_t kWhite = 0xffff, kGrey = 0x94b2, kDarkGrey = 0x632c, kShadowDark = 0x3186;
constexpr int32_t kLineAdvance = 15, kWideLineAdvance = 30;
constexpr uint32_t kLineSize = 512;

struct Surface {
    uint32_t pixels, pitch;
};

// A rule under a line from x 599 leftward, as long as the text is wide, on rows 1 to 399 only.
void rule(CpuContext& ctx, const Surface& s, int32_t row, uint32_t width, uint32_t colour, uint32_t here) {
    // Tested while the row is still signed: a row of -1, from a line scrolled past the top, would
    // reach the draw call as 0xffffffff after the cast.
    if (row <= 0 || row >= kClipBottom) return;
    game_call(ctx, kDrawLine, here,
              {s.pixels, kRuleStartX, static_cast<uint32_t>(row), kLeftward, width, colour, s.pitch,
               read32(ctx, kPixelFormat)});
}

void text(CpuContext& ctx, uint32_t font, uint32_t line, int32_t y, uint32_t colour, uint32_t shadow,
          uint32_t here) {
    game_call(ctx, kBitmapFontDrawText, here,
              {font, line, static_cast<uint32_t>(kTextRight), static_cast<uint32_t>(y), 0, colour, shadow, 0, 0,
               kRightAligned});
}

}  // namespace

// int __cdecl credits_draw(void* surface, int pitch)
GUEST_FUNCTION(0x44bd90, credits_draw) {
    Surface s{arg(ctx, 0), arg(ctx, 1)};
    game_call(ctx, kLimitFrameRate, here, {20, 20});
    game_call(ctx, kClipSetXywh, here, {0, 0, 640, static_cast<uint32_t>(kClipBottom)});
    uint32_t fonts[2];
    for (uint32_t f = 0; f < 2; ++f) {
        fonts[f] = game_call(ctx, kBitmapFontGet, here, {f});
        // The surface is an argument of each call, so both fonts are pointed at it before any line
        // is drawn.
        game_call(ctx, kBitmapFontSetTarget, here, {fonts[f], s.pixels, s.pitch});
    }
    {
        GuestLocals line(ctx, kLineSize), width(ctx, 4);
        int32_t offset = 0;
        for (uint32_t index = kFirstEntry; index <= kLastEntry; ++index) {
            int32_t y = read_i32(ctx, kCreditsY) + offset;
            uint32_t entry = game_call(ctx, kStrtabGet, here, {index});
            call_crt(ctx, kWsprintfASlot, here, {line.at, kLineFormat, entry});
            uint8_t style = read8(ctx, line.at);
            // The whole formatted line is compared, style character included; without a match the
            // loop ends after kLastEntry.
            if (same_text(ctx, line.at, kEndMarker)) break;
            uint32_t rest = line.at + 1;
            // The subtraction is unsigned, so a character below '0' wraps to a huge index and
            // fails the bound test: a space gives 0xfffffff0. Such a line, like an empty one,
            // draws nothing but still takes up height.
            uint32_t case_index = static_cast<uint32_t>(style) - '0';
            CreditsStyleBlock block = CreditsStyleBlock::nothing;
            if (case_index < kCreditsStyleTable.entries) block = jump_block(ctx, kCreditsStyleTable, case_index);
            switch (block) {
                case CreditsStyleBlock::two_rules:
                case CreditsStyleBlock::one_rule: {
                    // Cleared for each line, so that a width left by the line before cannot set
                    // the length of the rules.
                    write32(ctx, width.at, 0);
                    game_call(ctx, kBitmapFontLayoutText, here, {fonts[1], rest, width.at});
                    uint32_t w = read32(ctx, width.at);
                    if (block == CreditsStyleBlock::two_rules) {
                        // The rules go first, so the text is drawn over them.
                        rule(ctx, s, y + 1, w, kGrey, here);
                        rule(ctx, s, y + 3, w, kGrey, here);
                        text(ctx, fonts[1], rest, y, kWhite, kDarkGrey, here);
                    } else {
                        rule(ctx, s, y + 1, w, kDarkGrey, here);
                        text(ctx, fonts[1], rest, y, kGrey, kShadowDark, here);
                    }
                    break;
                }
                case CreditsStyleBlock::plain: text(ctx, fonts[0], rest, y, kWhite, kDarkGrey, here); break;
                default: break;
            }
            // The advance depends on the style character, not on the block drawn. From y 100, a
            // '2' line puts the next one at 130, any other at 115.
            offset += style == '2' ? kWideLineAdvance : kLineAdvance;
        }
    }
    uint32_t delay = read32(ctx, kCreditsDelay);
    if (delay != 0) write32(ctx, kCreditsDelay, --delay);
    // Runs after the drawing, so the new position shows on the next call. A delay of 3 holds for
    // two calls and the third already moves. Going below 0 is fine, since the position is read
    // back as signed.
    if (delay == 0) write32(ctx, kCreditsY, read32(ctx, kCreditsY) - 1);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::menu
