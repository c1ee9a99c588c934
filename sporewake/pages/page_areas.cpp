// The page's 30 text labels: a string-table text at a position relative to the page origin, in one of the page
// fonts, with four colours given as colour codes.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/pages/page_state.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kAreaSize = 36, kAreaCount = 30;
constexpr uint32_t kInUse = 0, kFont = 4, kTextId = 8, kX = 12, kY = 16, kReserved = 20, kColour = 24,
                   kShadow = 26, kColour3 = 28, kColour4 = 30, kAlign = 32;
constexpr uint16_t kCodeColours[8] = {0xce59, 0xa514, 0x632c, 0x06e0, 0x0320, 0xf800, 0x6000, 0x3186};
constexpr uint32_t kFontCount = 5;

uint32_t area_at(uint32_t i) { return kPageAreas + kAreaSize * i; }

void set_colours(CpuContext& ctx, uint32_t here, uint32_t area, uint32_t first_arg) {
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t colour = call_cdecl_at(ctx, kPageColourFromCode, here, {arg(ctx, first_arg + k) & 0xff});
        write16(ctx, area + kColour + 2 * k, static_cast<uint16_t>(colour));
    }
}

// Show, hide and set-text: an index outside 0..29 is refused with the line.
bool checked(CpuContext& ctx, uint32_t here, uint32_t i, uint32_t line) {
    if (i < kAreaCount) return true;
    page_report(ctx, here, line);
    return false;
}

}  // namespace

// int __cdecl page_rect_set(int x, int y, int w, int h)
GUEST_FUNCTION(0x43c7a0, page_rect_set) {
    write32(ctx, kPageOriginX, arg(ctx, 0));
    write32(ctx, kPageOriginY, arg(ctx, 1));
    write32(ctx, kPageRectW, arg(ctx, 2));
    write32(ctx, kPageRectH, arg(ctx, 3));
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_define(int i, int font, int text_id, int x, int y, int reserved, int code_a, int code_b,
//                              int code_c, int code_d, int align): an index outside the table is refused like an
// area in use.
GUEST_FUNCTION(0x43c7d0, page_area_define) {
    uint32_t i = arg(ctx, 0);
    if (i >= kAreaCount || read32(ctx, area_at(i) + kInUse) != 0) {
        page_report(ctx, here, 717);
        return return_cdecl(ctx, 0);
    }
    uint32_t area = area_at(i);
    write32(ctx, area + kInUse, 1);
    write32(ctx, area + kFont, arg(ctx, 1));
    write32(ctx, area + kTextId, arg(ctx, 2));
    write32(ctx, area + kX, arg(ctx, 3));
    write32(ctx, area + kY, arg(ctx, 4));
    write32(ctx, area + kReserved, arg(ctx, 5));
    set_colours(ctx, here, area, 6);
    write32(ctx, area + kAlign, arg(ctx, 10));
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_show(int i)
GUEST_FUNCTION(0x43c6e0, page_area_show) {
    uint32_t i = arg(ctx, 0);
    if (!checked(ctx, here, i, 610)) return return_cdecl(ctx, 0);
    write32(ctx, area_at(i) + kInUse, 1);
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_hide(int i)
GUEST_FUNCTION(0x43c720, page_area_hide) {
    uint32_t i = arg(ctx, 0);
    if (!checked(ctx, here, i, 633)) return return_cdecl(ctx, 0);
    write32(ctx, area_at(i) + kInUse, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_set_text(int i, int text_id)
GUEST_FUNCTION(0x43c760, page_area_set_text) {
    uint32_t i = arg(ctx, 0);
    if (!checked(ctx, here, i, 657)) return return_cdecl(ctx, 0);
    write32(ctx, area_at(i) + kTextId, arg(ctx, 1));
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_recolour(int i, int code_a, int code_b, int code_c, int code_d)
GUEST_FUNCTION(0x43c8b0, page_area_recolour) {
    uint32_t i = arg(ctx, 0);
    if (i >= kAreaCount || read32(ctx, area_at(i) + kInUse) == 0) {
        page_report(ctx, here, 768);
        return return_cdecl(ctx, 0);
    }
    set_colours(ctx, here, area_at(i), 1);
    return_cdecl(ctx, 1);
}

// int __cdecl page_area_text_id(int i)
GUEST_FUNCTION(0x43e6f0, page_area_text_id) {
    uint32_t i = arg(ctx, 0);
    if (!checked(ctx, here, i, 3350)) return return_cdecl(ctx, 0);
    return_cdecl(ctx, read32(ctx, area_at(i) + kTextId));
}

// int __cdecl page_colour_from_code(u8 code): codes 1 to 8 through the game's table, white otherwise.
GUEST_FUNCTION(0x43e680, page_colour_from_code) {
    uint32_t code = arg(ctx, 0) & 0xff;
    uint32_t colour = 0xffff;
    if (code >= 1 && code <= 8)
        colour = kCodeColours[static_cast<uint32_t>(jump_block(ctx, kPageColourTable, code - 1))];
    return_cdecl(ctx, colour);
}

// int __cdecl page_area_render(int i): 0 without a report when the area is not in use (or not in the table).
GUEST_FUNCTION(0x43c940, page_area_render) {
    uint32_t i = arg(ctx, 0);
    if (i >= kAreaCount || read32(ctx, area_at(i) + kInUse) == 0) return return_cdecl(ctx, 0);
    uint32_t area = area_at(i), font_index = read32(ctx, area + kFont);
    uint32_t font = font_index < kFontCount ? read32(ctx, kPageFonts + 4 * font_index) : 0xFFFFFFFFu;
    uint32_t x = read32(ctx, kPageOriginX) + read32(ctx, area + kX);
    uint32_t y = read32(ctx, kPageOriginY) + read32(ctx, area + kY);
    call_cdecl_at(ctx, kBitmapFontSetTarget, here, {font, page_buffer(ctx), page_buffer_pitch(ctx)});
    call_cdecl_at(ctx, kClipSetXywh, here, {0, 0, 640, 480});
    uint32_t text = call_cdecl_at(ctx, kStrtabGet, here, {read32(ctx, area + kTextId)});
    call_cdecl_at(ctx, kBitmapFontDrawText, here,
                  {font, text, x, y, read8(ctx, area + kReserved), read16(ctx, area + kColour),
                   read16(ctx, area + kShadow), read16(ctx, area + kColour3), read16(ctx, area + kColour4),
                   read32(ctx, area + kAlign)});
    return_cdecl(ctx, 1);
}

// int __cdecl page_areas_render_all(void)
GUEST_FUNCTION(0x43ca20, page_areas_render_all) {
    for (uint32_t i = 0; i < kAreaCount; ++i) {
        if (read32(ctx, area_at(i) + kInUse) != 0) call_cdecl_at(ctx, kPageAreaRender, here, {i});
    }
    return_cdecl(ctx, 1);
}

// int __cdecl page_areas_clear(void)
GUEST_FUNCTION(0x43c6c0, page_areas_clear) {
    for (uint32_t i = 0; i < kAreaCount; ++i) write32(ctx, area_at(i) + kInUse, 0);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
