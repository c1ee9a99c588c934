// One line of text with a bitmap font: drawing into the font's target, measuring, and the single glyphs. In the
// double-byte language a byte pair that the glyph lookup knows is a 12 x 12 glyph.
#include "cpu/registration.h"
#include "sporewake/text/bitmap_font_slots.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kSourceFile = 0x4c40bc;
constexpr uint32_t kDrawBadFont = 0x4c3008, kDrawNullText = 0x4c4150, kGlyphBadFont = 0x4c4168;
constexpr uint32_t kDbcsWidth = 12;

bool used_font(CpuContext& ctx, uint32_t font) {
    return font < kFontSlotCount && read32(ctx, font_slot(font) + kFontUsed) != 0;
}

// The frame record of the glyph of byte ch (33 and up), or 0 when the glyph file has no frame for it.
uint32_t glyph_of(CpuContext& ctx, uint32_t font, uint8_t ch) {
    uint32_t file = tracked_block(ctx, read32(ctx, font_slot(font) + kFontGlyphFile));
    uint32_t g = ch - 32u;
    if (g >= read32(ctx, file + 4)) return 0;
    return file + read32(ctx, file + 12) + 36 * g;
}

// The advance of one byte: nothing below 32, the space's width, or the glyph's width, each with the spacing
// (a byte without a frame in the file advances by nothing).
uint32_t char_advance(CpuContext& ctx, uint32_t font, uint8_t ch) {
    if (font >= kFontSlotCount || ch < 32) return 0;
    uint32_t slot = font_slot(font), spacing = read32(ctx, slot + kFontSpacing);
    if (ch == 32) return read32(ctx, slot + kFontSpaceWidth) + spacing;
    uint32_t frame = glyph_of(ctx, font, ch);
    return frame == 0 ? 0 : read32(ctx, frame + 4) + spacing;
}

// The double-byte glyph of the pair at text, or 0.
uint32_t dbcs_glyph_at(CpuContext& ctx, uint32_t here, uint32_t text, uint32_t out_word) {
    if (call_cdecl_at(ctx, kDbcsGlyphLookup, here, {pair_code(ctx, text), out_word}) == 0) return 0;
    return read32(ctx, out_word);
}

}  // namespace

// int __cdecl bitmap_font_draw_text(int font, const char* text, int x, int y, int reserved, u32 colour,
//                                   u32 shadow, u32 colour3, u32 colour4, int align)
GUEST_FUNCTION(0x439610, bitmap_font_draw_text) {
    uint32_t font = arg(ctx, 0), text = arg(ctx, 1), y = arg(ctx, 3), colour = arg(ctx, 5), shadow = arg(ctx, 6),
             colour3 = arg(ctx, 7), colour4 = arg(ctx, 8), align = arg(ctx, 9);
    uint32_t x = arg(ctx, 2);
    if (!used_font(ctx, font)) {
        report(ctx, here, {kReportFormat, kDrawBadFont, 1068, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    if (text == 0) {
        report(ctx, here, {kReportFormat, kDrawNullText, 1074, kSourceFile});
        return return_cdecl(ctx, 0);
    }
    bool dbcs = double_byte_language(ctx);
    {
        GuestLocals locals(ctx, 8);
        uint32_t glyph_word = locals.at, pen = locals.at + 4;
        uint32_t slot = font_slot(font), spacing = read32(ctx, slot + kFontSpacing);
        uint32_t width = 0;
        for (uint32_t i = 0; read8(ctx, text + i) != 0;) {
            if (dbcs && dbcs_glyph_at(ctx, here, text + i, glyph_word) != 0) {
                width += call_cdecl_at(ctx, kBitmapFontDbcsWidth, here);
                i += 2;
                continue;
            }
            uint8_t c = read8(ctx, text + i);
            if (c == 32) width += read32(ctx, slot + kFontSpaceWidth);
            else if (c > 32) {
                uint32_t frame = glyph_of(ctx, font, c);
                if (frame != 0) width += read32(ctx, frame + 4);
            }
            width += spacing;
            i += 1;
        }
        if (align == 1) x -= width >> 1;
        else if (align == 2) x -= width;

        write32(ctx, pen, x);
        for (uint32_t i = 0; read8(ctx, text + i) != 0;) {
            uint32_t glyph = dbcs ? dbcs_glyph_at(ctx, here, text + i, glyph_word) : 0;
            if (glyph != 0) {
                call_cdecl_at(ctx, kBitmapFontDrawDbcsGlyph, here, {pen, y, font, colour, glyph});
                i += 2;
            } else {
                call_cdecl_at(ctx, kBitmapFontDrawGlyph, here,
                              {pen, y, font, read8(ctx, text + i), colour, shadow, colour3, colour4});
                i += 1;
            }
        }
    }
    return_cdecl(ctx, 1);
}

// void __cdecl bitmap_font_draw_glyph(int* x, int y, int font, u8 ch, u32 colour, u32 shadow, u32 colour3,
//                                     u32 colour4): draws at the pen and advances it.
GUEST_FUNCTION(0x4399c0, bitmap_font_draw_glyph) {
    uint32_t pen = arg(ctx, 0), y = arg(ctx, 1), font = arg(ctx, 2);
    uint8_t ch = static_cast<uint8_t>(arg(ctx, 3));
    if (font == 0xFFFFFFFFu) {
        report(ctx, here, {kReportFormat, kGlyphBadFont, 1350, kSourceFile});
        return return_cdecl(ctx, ctx.eax);
    }
    if (!used_font(ctx, font) || ch < 32) return return_cdecl(ctx, ctx.eax);
    uint32_t slot = font_slot(font);
    if (ch == 32) {
        write32(ctx, pen, read32(ctx, pen) + read32(ctx, slot + kFontSpaceWidth) + read32(ctx, slot + kFontSpacing));
        return return_cdecl(ctx, ctx.eax);
    }
    uint32_t frame = glyph_of(ctx, font, ch);
    if (frame == 0) return return_cdecl(ctx, ctx.eax);
    uint32_t file = tracked_block(ctx, read32(ctx, slot + kFontGlyphFile));
    uint32_t x = read32(ctx, pen);
    call_cdecl_at(ctx, kSpriteDrawClippedC, here,
                  {file, ch - 32u, read32(ctx, slot + kFontTargetPixels), read32(ctx, slot + kFontTargetPitch),
                   x - read32(ctx, frame + 28), y - read32(ctx, frame + 32), arg(ctx, 4), arg(ctx, 5), arg(ctx, 6),
                   arg(ctx, 7)});
    write32(ctx, pen, read32(ctx, pen) + read32(ctx, frame + 4) + read32(ctx, slot + kFontSpacing));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl bitmap_font_draw_dbcs_glyph(int* x, int y, int font, u32 colour, const u8* glyph): 12 rows of
// 12 pixels, each set bit one pixel, inside the clip rectangle less its left column and top row.
GUEST_FUNCTION(0x439890, bitmap_font_draw_dbcs_glyph) {
    uint32_t pen = arg(ctx, 0), font = arg(ctx, 2), colour = arg(ctx, 3), glyph = arg(ctx, 4);
    int32_t y = arg_i32(ctx, 1);
    int32_t left = read_i32(ctx, kClipRect), top = read_i32(ctx, kClipRect + 4), right = read_i32(ctx, kClipRect + 8),
            bottom = read_i32(ctx, kClipRect + 12);
    if (font < kFontSlotCount) {
        uint32_t slot = font_slot(font);
        uint32_t pixels = read32(ctx, slot + kFontTargetPixels), pitch = read32(ctx, slot + kFontTargetPitch);
        uint32_t format = read32(ctx, kDisplayPixelFormat);
        int32_t x = read_i32(ctx, pen);
        for (int32_t r = 0; r < 12; ++r) {
            uint32_t bits = (static_cast<uint32_t>(read8(ctx, glyph + 2 * r)) << 8) | read8(ctx, glyph + 2 * r + 1);
            for (int32_t b = 0; b < 12; ++b) {
                if ((bits & (0x8000u >> b)) == 0) continue;
                int32_t px = x + b, py = y - 10 + r;
                if (left < px && px < right && top < py && py < bottom)
                    call_cdecl_at(ctx, kPutPixel, here,
                                  {pixels, static_cast<uint32_t>(px), static_cast<uint32_t>(py), colour, pitch, format});
            }
        }
    }
    write32(ctx, pen, read32(ctx, pen) + kDbcsWidth);
    return_cdecl(ctx, ctx.eax);
}

// int __cdecl bitmap_font_char_width(int font, u8 ch)
GUEST_FUNCTION(0x439b10, bitmap_font_char_width) {
    return_cdecl(ctx, char_advance(ctx, arg(ctx, 0), static_cast<uint8_t>(arg(ctx, 1))));
}

// int __cdecl bitmap_font_dbcs_width(void)
GUEST_FUNCTION(0x439b00, bitmap_font_dbcs_width) { return_cdecl(ctx, kDbcsWidth); }

// int __cdecl bitmap_font_measure_text(int font, const char* text, int* width_out): no report for a bad font.
GUEST_FUNCTION(0x439c60, bitmap_font_measure_text) {
    uint32_t font = arg(ctx, 0), text = arg(ctx, 1), width_out = arg(ctx, 2);
    if (!used_font(ctx, font)) return return_cdecl(ctx, 0);
    bool dbcs = double_byte_language(ctx);
    uint32_t width = 0;
    {
        GuestLocals glyph_word(ctx, 4);
        for (uint32_t i = 0; read8(ctx, text + i) != 0;) {
            if (dbcs && dbcs_glyph_at(ctx, here, text + i, glyph_word.at) != 0) {
                width += kDbcsWidth;
                i += 2;
            } else {
                width += call_cdecl_at(ctx, kBitmapFontCharWidth, here, {font, read8(ctx, text + i)});
                i += 1;
            }
        }
    }
    write32(ctx, width_out, width);
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::text
