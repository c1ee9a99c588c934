// The card of a Def67 entry as an entity carries it: name, two pictures, the frame, three numbers, the rising
// charge bar, the arrow and the mode icon.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/ui_drawing.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kDef67Table = 0x51b2c0, kDef67Size = 67;
constexpr uint32_t kCountFormat = 0x4ccb64, kNoLimitFormat = 0x4ccb60, kNumberFormat = 0x4c11cc,
                   kSpecialNumberFormat = 0x4ca958;
constexpr uint32_t kNoLimit = 255, kSpecialNumber = 254;
constexpr int32_t kBarColumns = 30;
constexpr int32_t kScreenWidth = 640, kScreenHeight = 480;

// The bar's length in columns: charge x 30 / limit. A limit of 0 and a charge above the limit both give the full
// 30 columns, so the bar never runs past its place on the card.
int32_t bar_length(uint32_t charge, uint32_t limit) {
    if (charge == 0) return 0;
    if (limit == 0 || charge > limit) return kBarColumns;
    return static_cast<int32_t>(charge * 30u / limit);
}

// The column heights: runs of 5, 5, 4, 3, 2, then 1 column a height, from 1 up to 16.
void draw_bar(CpuContext& ctx, int32_t x, int32_t y, int32_t length, uint32_t red, uint32_t blue, uint32_t here) {
    int32_t height = 1, left = 5, run = 6;
    for (int32_t i = 0; i < length; ++i) {
        if (left == 0) {
            if (height < 16) ++height;
            if (run > 1) --run;
            left = run;
        }
        --left;
        uint32_t colour = call_cdecl_at(ctx, kRgb565Pack, here, {red, 8u * static_cast<uint32_t>(i), blue});
        int32_t column = x + 43 + i;
        for (int32_t row = y + 19; row > y + 19 - height; --row) {
            // The pixels are written unclipped: keep them on the 640 x 480 screen.
            if (column < 0 || column >= kScreenWidth || row < 0 || row >= kScreenHeight) continue;
            call_cdecl_at(ctx, kPutPixel, here,
                          {read32(ctx, kUiTargetBuffer), static_cast<uint32_t>(column), static_cast<uint32_t>(row),
                           colour, read32(ctx, kUiTargetPitch), read32(ctx, kDisplayPixelFormat)});
        }
    }
}

struct Card {
    uint32_t font;
    int32_t x, y;
    uint32_t entry, picture, name, count, count_limit, charge, charge_limit, mode, number_a, number_b;
};

void draw_card(CpuContext& ctx, const Card& c, uint32_t here) {
    int32_t x = c.x, y = c.y;
    uint32_t record = kDef67Table + kDef67Size * c.entry;
    UiLine count_text = c.count_limit < kNoLimit ? UiLine(ctx, kCountFormat, {c.count, c.count_limit}, here)
                                                 : UiLine(ctx, kNoLimitFormat, {}, here);
    UiLine number_a_text(ctx, kNumberFormat, {c.number_a}, here);
    UiLine number_b_text(ctx, c.number_b == kSpecialNumber ? kSpecialNumberFormat : kNumberFormat, {c.number_b},
                         here);

    ui_full_clip(ctx, here);
    ui_font_target(ctx, c.font, here);
    int32_t frame_width = static_cast<int32_t>(ui_frame_word(ctx, 1, 7, 4));
    ui_text(ctx, c.font, c.name, x + frame_width, y - 3, 0xffff, 0x18e3, 2, here);
    if (c.entry - 17u < 21u) return;  // these entries show their name alone

    uint32_t f3 = read8(ctx, record + 66);
    if (f3 >= ui_frame_count(ctx, 3)) f3 = 0;
    bind_colour_table(ctx, 3);
    ui_sprite_at_origin(ctx, 3, f3, x + 33, y + 7, here);
    uint32_t f4 = c.picture < ui_frame_count(ctx, 4) ? c.picture : 0;
    bind_colour_table(ctx, 4);
    ui_sprite_at_origin(ctx, 4, f4, x + 23, y + 27, here);
    bind_colour_table(ctx, 1);
    ui_sprite(ctx, 1, 7, x, y, here);

    if (c.count != 0)
        ui_text(ctx, c.font, count_text.at(), x + frame_width - 7, y + 36, 0xffff, 0x632c, 2, here);
    else
        ui_text(ctx, c.font, count_text.at(), x + frame_width - 7, y + 36, 0xf800, 0x6000, 2, here);
    ui_text(ctx, c.font, number_a_text.at(), x + 14, y + 36, 0xfca0, 0x6180, 2, here);
    ui_text(ctx, c.font, number_b_text.at(), x + 37, y + 36, 0xffff, 0x632c, 2, here);

    bool below = read8(ctx, record + 58) < c.charge_limit;
    draw_bar(ctx, x, y, bar_length(c.charge, c.charge_limit), below ? 0 : 255, below ? 255 : 0, here);

    if (read8(ctx, record + 61) != c.entry) ui_sprite(ctx, 1, c.entry < 40 ? 25 : 24, x - 22, y + 31, here);
    if (c.mode - 1u < kCardModeIconTable.entries) {
        uint32_t icon = 21;
        switch (jump_block(ctx, kCardModeIconTable, c.mode - 1u)) {
            case CardModeIconBlock::frame21: icon = 21; break;
            case CardModeIconBlock::frame22: icon = 22; break;
            case CardModeIconBlock::frame23: icon = 23; break;
            case CardModeIconBlock::count: break;
        }
        ui_sprite(ctx, 1, icon, x + 26, y + 24, here);
    }
}

}  // namespace

// int __cdecl ui_def67_card_draw(font, x, y, entry, picture, name, count, count_limit, charge, charge_limit, mode,
// number_a, number_b, unused, unused)
GUEST_FUNCTION(0x474220, ui_def67_card_draw) {
    Card card{arg(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5), arg(ctx, 6),
              arg(ctx, 7), arg(ctx, 8), arg(ctx, 9), arg(ctx, 10), arg(ctx, 11), arg(ctx, 12)};
    draw_card(ctx, card, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
