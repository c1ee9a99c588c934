// The pip gauge (two values in steps of 12, a rank and up to three medals) and the status panel (two pip
// columns, a kind frame, the stock and value texts and a row of pips), from interface set 1.
#include "cpu/registration.h"
#include "sporewake/text/ui_drawing.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kNumberFormat = 0x4c11cc, kNoLimitFormat = 0x4c4884, kValueFormat = 0x4ccb64;
constexpr uint32_t kNoLimit = 255;

struct Panel {
    uint32_t font;
    int32_t x, y;
    uint32_t kind, value, maximum, pips_b, pips_a, stock, row;
};

// A pip column: at most 10 pips, 3 pixels apart, or 2 apart when there are more than 10.
void pip_column(CpuContext& ctx, uint32_t pips, int32_t x, int32_t y, uint32_t here) {
    uint32_t count = pips > 10 ? 10 : pips;
    int32_t step = pips > 10 ? 2 : 3;
    for (uint32_t i = 0; i < count; ++i) ui_sprite(ctx, 1, 9, x, y - step * static_cast<int32_t>(i), here);
}

void draw_panel(CpuContext& ctx, const Panel& p, uint32_t here) {
    int32_t x = p.x, y = p.y;
    bind_colour_table(ctx, 1);
    ui_full_clip(ctx, here);
    ui_sprite(ctx, 1, 11, x, y, here);
    uint32_t kind_frame = p.kind == 0 ? 12 : p.kind == 1 ? 13 : 26;
    pip_column(ctx, p.pips_a, x + 14, y + 2, here);
    ui_sprite_at_origin(ctx, 1, kind_frame, x + 28, y + 13, here);
    pip_column(ctx, p.pips_b, x + 42, y + 23, here);
    ui_font_target(ctx, p.font, here);
    {
        bool no_limit = p.stock == kNoLimit;
        UiLine stock = no_limit ? UiLine(ctx, kNoLimitFormat, {}, here) : UiLine(ctx, kNumberFormat, {p.stock}, here);
        bool low = !no_limit && p.stock <= 1;
        ui_text(ctx, p.font, stock.at(), x + 53, y - 7, low ? 0xf800 : 0xffe0, low ? 0x5800 : 0x5ac0, 0, here);
    }
    {
        UiLine value(ctx, kValueFormat, {p.value, p.maximum}, here);
        bool strong = p.value > p.maximum / 2;
        ui_text(ctx, p.font, value.at(), x, y + 32, strong ? 0xffff : 0xf800, strong ? 0x9492 : 0x9800, 0, here);
    }
    for (uint32_t i = 0; i < p.row; ++i) ui_sprite(ctx, 1, 10, x + 48 - 4 * static_cast<int32_t>(i), y + 28, here);
}

}  // namespace

// int __cdecl ui_pip_gauge_draw(x, y, value_a, value_b, medals, rank)
GUEST_FUNCTION(0x474850, ui_pip_gauge_draw) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    uint32_t value_a = arg(ctx, 2), value_b = arg(ctx, 3), medals = arg(ctx, 4), rank = arg(ctx, 5);
    bind_colour_table(ctx, 1);
    ui_full_clip(ctx, here);
    ui_sprite(ctx, 1, 8, x, y, here);
    int32_t bottom = y + static_cast<int32_t>(ui_frame_word(ctx, 1, 8, 8));
    uint32_t a = value_a / 12 > 12 ? 12 : value_a / 12;
    for (uint32_t i = 0; i < a; ++i) ui_sprite(ctx, 1, 9, x + 7, bottom - 4 - 4 * static_cast<int32_t>(i), here);
    uint32_t b = value_b / 12 > 12 ? 12 : value_b / 12;
    for (uint32_t i = 0; i < b; ++i) {
        ui_sprite(ctx, 1, 10, x + 2, bottom - 5 - 4 * static_cast<int32_t>(i), here);
        ui_sprite(ctx, 1, 10, x + 14, bottom - 5 - 4 * static_cast<int32_t>(i), here);
    }
    for (uint32_t i = 0; i < rank; ++i) ui_sprite(ctx, 1, 18, x + 23, bottom - 24 - 7 * static_cast<int32_t>(i), here);
    uint32_t m = medals > 3 ? 3 : medals;
    for (uint32_t i = 0; i < m; ++i)
        ui_sprite(ctx, 1, 16 - i, x + 23, bottom - 24 - 7 * static_cast<int32_t>(i), here);
    return_cdecl(ctx, 1);
}

// int __cdecl ui_panel_draw(font, x, y, kind, value, maximum, pips_b, pips_a, stock, unused, row)
GUEST_FUNCTION(0x474dd0, ui_panel_draw) {
    Panel panel{arg(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg(ctx, 3), arg(ctx, 4), arg(ctx, 5),
                arg(ctx, 6), arg(ctx, 7), arg(ctx, 8), arg(ctx, 10)};
    draw_panel(ctx, panel, here);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
