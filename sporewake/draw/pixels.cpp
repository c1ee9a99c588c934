// Colour tables and pixel routines: the 16-bit colour table of a palette, the converters of 8-bit rows and
// rectangles, the RGB565 packer, single pixels, outlines, lines, the 2 x 2 enlargement and the darkened band.
// Counts of 0 (count, width, rows, row_bytes below 4) draw nothing.
#include <cstdint>

#include "cpu/failure.h"
#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

constexpr uint32_t kColourTableTag = 0x4cb354;
constexpr uint32_t kColourTableSize = 512;
// line_draw's direction table and the blocks it names.
constexpr uint32_t kLineDirections = 0x463e90, kLineLeft = 0x463d98, kLineRight = 0x463dd8, kLineUp = 0x463e17,
                   kLineDown = 0x463e53;

uint16_t pack_565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
uint16_t pack_555(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}

void convert_row(CpuContext& ctx, uint32_t src, uint32_t dst, uint32_t table, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) write16(ctx, dst + 2 * i, read16(ctx, table + 2u * read8(ctx, src + i)));
}

void put_pixel_call(CpuContext& ctx, uint32_t return_to, uint32_t buffer, uint32_t x, uint32_t y, uint32_t colour,
                    uint32_t pitch, uint32_t format) {
    call_cdecl_at(ctx, kPutPixel, return_to, {buffer, x, y, colour, pitch, format});
}

}  // namespace

// int __cdecl colour_table_build(const Palette* palette, int* handle_out, int format)
GUEST_FUNCTION(0x463a60, colour_table_build) {
    uint32_t palette = arg(ctx, 0), handle_out = arg(ctx, 1);
    int32_t format = arg_i32(ctx, 2);
    if (call_cdecl_at(ctx, kTrackedAlloc, here, {handle_out, kColourTableSize, kColourTableTag}) == 0) {
        report(ctx, here, {});
        return return_cdecl(ctx, 0);
    }
    if (format != 1 && format != 2) return return_cdecl(ctx, 0);
    uint32_t table = tracked_block(ctx, read32(ctx, handle_out));
    for (uint32_t i = 0; i < 255; ++i) {
        uint32_t entry = palette + 4 + 4 * i;
        uint32_t r = read8(ctx, entry), g = read8(ctx, entry + 1), b = read8(ctx, entry + 2);
        write16(ctx, table + 2 * i, format == 1 ? pack_565(r, g, b) : pack_555(r, g, b));
    }
    write16(ctx, table + 2 * 255, 0);
    return_cdecl(ctx, 1);
}

// int __cdecl convert_row_8to16(const uint8_t* src, uint16_t* dst, const uint16_t* table, unsigned count)
GUEST_FUNCTION(0x463b30, convert_row_8to16) {
    convert_row(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3));
    return_cdecl(ctx, 1);
}

// int __cdecl convert_rect_8to16(src, dst, table, int src_pitch, int dst_pitch, unsigned width, unsigned rows)
GUEST_FUNCTION(0x463b70, convert_rect_8to16) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), table = arg(ctx, 2), src_pitch = arg(ctx, 3),
             dst_pitch = arg(ctx, 4), width = arg(ctx, 5), rows = arg(ctx, 6);
    for (uint32_t r = 0; r < rows; ++r, src += src_pitch, dst += dst_pitch) convert_row(ctx, src, dst, table, width);
    return_cdecl(ctx, 1);
}

// int __cdecl convert_rect_8to16_keyed(src, dst, table, src_pitch, dst_pitch, width, rows, int key): a source
// byte equal to key leaves its destination pixel as it was.
GUEST_FUNCTION(0x463bc0, convert_rect_8to16_keyed) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), table = arg(ctx, 2), src_pitch = arg(ctx, 3),
             dst_pitch = arg(ctx, 4), width = arg(ctx, 5), rows = arg(ctx, 6);
    uint8_t key = static_cast<uint8_t>(arg(ctx, 7));
    for (uint32_t r = 0; r < rows; ++r, src += src_pitch, dst += dst_pitch) {
        for (uint32_t i = 0; i < width; ++i) {
            uint8_t v = read8(ctx, src + i);
            if (v != key) write16(ctx, dst + 2 * i, read16(ctx, table + 2u * v));
        }
    }
    return_cdecl(ctx, 1);
}

// unsigned __cdecl pack_rgb565(unsigned r, unsigned g, unsigned b)
GUEST_FUNCTION(0x463c10, pack_rgb565) {
    uint32_t r = arg(ctx, 0), g = arg(ctx, 1), b = arg(ctx, 2);
    return_cdecl(ctx, ((r & ~7u) << 8) + ((g & ~3u) << 3) + (b >> 3));
}

// void __cdecl put_pixel(void* buffer, unsigned x, unsigned y, unsigned colour, unsigned pitch, int format):
// colour is RGB565 for both 16-bit formats.
GUEST_FUNCTION(0x463c40, put_pixel) {
    uint32_t buffer = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2), colour = arg(ctx, 3), pitch = arg(ctx, 4);
    int32_t format = arg_i32(ctx, 5);
    uint32_t at16 = buffer + 2 * (x + y * (pitch >> 1));
    if (format == 1) write16(ctx, at16, static_cast<uint16_t>(colour));
    else if (format == 2) write16(ctx, at16, static_cast<uint16_t>(((colour >> 1) & 0x7FE0) | (colour & 0x1F)));
    else write8(ctx, buffer + x + y * pitch, static_cast<uint8_t>(colour));
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl draw_frame_rect(buffer, unsigned x, unsigned y, unsigned w, unsigned h, colour, pitch, format):
// the outline from (x, y) to (x + w, y + h), both corners included.
GUEST_FUNCTION(0x463cc0, draw_frame_rect) {
    uint32_t buffer = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2), w = arg(ctx, 3), h = arg(ctx, 4),
             colour = arg(ctx, 5), pitch = arg(ctx, 6), format = arg(ctx, 7);
    uint32_t x_end = x + w, y_end = y + h;
    for (uint32_t xx = x; xx < x_end; ++xx) {
        put_pixel_call(ctx, here, buffer, xx, y, colour, pitch, format);
        put_pixel_call(ctx, here, buffer, xx, y_end, colour, pitch, format);
    }
    if (y <= y_end) {
        for (uint64_t yy = y; yy <= y_end; ++yy) {
            put_pixel_call(ctx, here, buffer, x, static_cast<uint32_t>(yy), colour, pitch, format);
            put_pixel_call(ctx, here, buffer, x_end, static_cast<uint32_t>(yy), colour, pitch, format);
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl line_draw(buffer, unsigned x, unsigned y, unsigned direction, unsigned length, colour, pitch,
// format): directions 0 to 3 go through the game's table, whose blocks draw left, right, up or down from (x, y).
GUEST_FUNCTION(0x463d80, line_draw) {
    uint32_t buffer = arg(ctx, 0), x = arg(ctx, 1), y = arg(ctx, 2), direction = arg(ctx, 3), length = arg(ctx, 4),
             colour = arg(ctx, 5), pitch = arg(ctx, 6), format = arg(ctx, 7);
    if (direction > 3) return return_cdecl(ctx, ctx.eax);
    uint32_t block = read32(ctx, kLineDirections + 4 * direction);
    // The blocks: the step from one pixel to the next, and whether the line fits.
    int32_t dx = 0, dy = 0;
    bool fits = false;
    switch (block) {
        case kLineLeft:
            dx = -1;
            fits = length > 0 && length <= x;
            break;
        case kLineRight:
            dx = 1;
            fits = x < x + length;
            break;
        case kLineUp:
            dy = -1;
            fits = length > 0 && length <= y;
            break;
        case kLineDown:
            dy = 1;
            fits = y < y + length;
            break;
        default: fail("line_draw's direction table at 0x463e90 names an unknown block");
    }
    if (fits) {
        for (uint32_t i = 0; i < length; ++i)
            put_pixel_call(ctx, here, buffer, x + static_cast<uint32_t>(dx) * i, y + static_cast<uint32_t>(dy) * i,
                           colour, pitch, format);
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl scale_rect_2x(const uint16_t* src, uint16_t* dst, int src_pitch, int dst_pitch,
//     unsigned row_bytes, unsigned rows): each 32-bit pair (p0, p1) becomes p0 p0 p1 p1 on two rows.
GUEST_FUNCTION(0x463ea0, scale_rect_2x) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1), src_pitch = arg(ctx, 2), dst_pitch = arg(ctx, 3),
             pairs = arg(ctx, 4) / 4, rows = arg(ctx, 5);
    for (uint32_t r = 0; r < rows; ++r, src += src_pitch, dst += 2 * dst_pitch) {
        for (uint32_t k = 0; k < pairs; ++k) {
            uint32_t v = read32(ctx, src + 4 * k);
            uint32_t lo = (v & 0xFFFF) * 0x10001u, hi = (v >> 16) * 0x10001u;
            uint32_t at = dst + 8 * k;
            write32(ctx, at, lo);
            write32(ctx, at + 4, hi);
            write32(ctx, at + dst_pitch, lo);
            write32(ctx, at + dst_pitch + 4, hi);
        }
    }
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl rect_darken(void* buffer, int pitch, int x, int y, unsigned width, unsigned rows): halves each
// 16-bit pixel. On a display of neither 16-bit format it reports and draws nothing.
GUEST_FUNCTION(0x463f00, rect_darken) {
    uint32_t buffer = arg(ctx, 0), pitch = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3), width = arg(ctx, 4),
             rows = arg(ctx, 5);
    uint32_t format = read32(ctx, kPixelFormat);
    if (format != 1 && format != 2) {
        report(ctx, here, {});
        return return_cdecl(ctx, ctx.eax);
    }
    uint16_t mask = format == 1 ? 0xF7DE : 0xFBDE;
    uint32_t bpp = display_bytes_per_pixel(ctx, here);
    uint32_t row = buffer + x * bpp + y * pitch;
    for (uint32_t r = 0; r < rows; ++r, row += pitch) {
        for (uint32_t i = 0; i < width; ++i) {
            uint32_t at = row + 2 * i;
            write16(ctx, at, static_cast<uint16_t>((read16(ctx, at) & mask) >> 1));
        }
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::draw
