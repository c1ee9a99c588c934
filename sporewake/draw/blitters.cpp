// The clip rectangle, the blitters' colour table, the three clipped sprite blitters (transparent 0, keyed by the
// first visible pixel, recoloured by pixel class) and the content-bounds search of the picture builder.
#include <cstdint>

#include "cpu/registration.h"
#include "sporewake/draw/draw_module.h"

namespace sporewake::draw {

using namespace recomp;

namespace {

// SpriteSet and SpriteFrame.
constexpr uint32_t kSetFramesOffset = 12, kSetPixelsOffset = 16;
constexpr uint32_t kFrameSize = 36, kFrameWidth = 4, kFrameHeight = 8, kFramePixelOffset = 16;

// One frame cut to the clip rectangle: the first visible source pixel, the destination column and row, the
// visible size and the source's row stride.
struct Cut {
    uint32_t src;
    int32_t x, y, w, h, stride;
};

// Clips frame `frame` of `set` at (x, y). False when nothing is visible, a frame of width or height 0 (or less)
// included, so the pixel loops never wrap their counts.
bool cut_frame(const CpuContext& ctx, uint32_t set, uint32_t frame, int32_t x, int32_t y, Cut& cut) {
    uint32_t rec = set + read32(ctx, set + kSetFramesOffset) + kFrameSize * (frame & 0xFF);
    int64_t w = read_i32(ctx, rec + kFrameWidth), h = read_i32(ctx, rec + kFrameHeight);
    if (w <= 0 || h <= 0) return false;
    uint32_t src = set + read32(ctx, set + kSetPixelsOffset) + read32(ctx, rec + kFramePixelOffset);
    int64_t stride = w;
    int64_t left = read_i32(ctx, kClipLeft), top = read_i32(ctx, kClipTop);
    int64_t right = read_i32(ctx, kClipRight), bottom = read_i32(ctx, kClipBottom);
    int64_t cx = x, cy = y;
    if (cx < left) {
        if (cx + w <= left) return false;
        int64_t skip = left - cx;
        src += static_cast<uint32_t>(skip);
        w -= skip;
        cx = left;
    }
    if (cx >= right) return false;
    if (cx + w >= right) w = right - cx;
    if (cy < top) {
        if (cy + h <= top) return false;
        int64_t skip = top - cy;
        src += static_cast<uint32_t>(skip * stride);
        h -= skip;
        cy = top;
    }
    if (cy >= bottom) return false;
    if (cy + h >= bottom) h = bottom - cy;
    cut = {src, static_cast<int32_t>(cx), static_cast<int32_t>(cy), static_cast<int32_t>(w), static_cast<int32_t>(h),
           static_cast<int32_t>(stride)};
    return true;
}

uint32_t first_dest(const Cut& cut, uint32_t dest, uint32_t pitch, uint32_t bpp) {
    return dest + static_cast<uint32_t>(cut.x) * bpp + static_cast<uint32_t>(cut.y) * pitch;
}

// The 8-bit rule of the first two blitters: every value but `transparent` is written as it is.
void draw_8(CpuContext& ctx, const Cut& cut, uint32_t dest, uint32_t pitch, uint8_t transparent) {
    uint32_t src = cut.src, dst = first_dest(cut, dest, pitch, 1);
    for (int32_t row = 0; row < cut.h; ++row, src += static_cast<uint32_t>(cut.stride), dst += pitch) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(cut.w); ++i) {
            uint8_t v = read8(ctx, src + i);
            if (v != transparent) write8(ctx, dst + i, v);
        }
    }
}

// The 16-bit rule: every value but `transparent` is looked up in the blit colour table.
void draw_16(CpuContext& ctx, const Cut& cut, uint32_t dest, uint32_t pitch, uint8_t transparent) {
    uint32_t table = read32(ctx, kBlitColourTable);
    uint32_t src = cut.src, dst = first_dest(cut, dest, pitch, 2);
    for (int32_t row = 0; row < cut.h; ++row, src += static_cast<uint32_t>(cut.stride), dst += pitch) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(cut.w); ++i) {
            uint8_t v = read8(ctx, src + i);
            if (v != transparent) write16(ctx, dst + 2 * i, read16(ctx, table + 2u * v));
        }
    }
}

// The frame of the first two blitters; `keyed` takes the transparent value from the first visible pixel.
void draw_sprite(CpuContext& ctx, uint32_t return_to, bool keyed) {
    uint32_t set = arg(ctx, 0), frame = arg(ctx, 1), dest = arg(ctx, 2), pitch = arg(ctx, 3);
    int32_t x = arg_i32(ctx, 4), y = arg_i32(ctx, 5);
    Cut cut;
    if (!cut_frame(ctx, set, frame, x, y, cut)) return;
    uint8_t transparent = keyed ? read8(ctx, cut.src) : 0;
    if (display_bytes_per_pixel(ctx, return_to) == 1) draw_8(ctx, cut, dest, pitch, transparent);
    else draw_16(ctx, cut, dest, pitch, transparent);
}

// RGB565 to RGB555: blue kept, the lowest green bit dropped.
uint16_t to_555(uint32_t c) { return static_cast<uint16_t>(((c >> 1) & 0x7FE0) | (c & 0x1F)); }

}  // namespace

// void __cdecl clip_set_xywh(int x, int y, int w, int h)
GUEST_FUNCTION(0x447b20, clip_set_xywh) {
    int32_t x = arg_i32(ctx, 0), y = arg_i32(ctx, 1);
    set_clip(ctx, x, y, x + arg_i32(ctx, 2), y + arg_i32(ctx, 3));
    return_cdecl(ctx, ctx.eax);
}

// int* __cdecl clip_get(int out[4])
GUEST_FUNCTION(0x447b50, clip_get) {
    uint32_t out = arg(ctx, 0);
    write32(ctx, out, read32(ctx, kClipLeft));
    write32(ctx, out + 4, read32(ctx, kClipTop));
    write32(ctx, out + 8, read32(ctx, kClipRight));
    write32(ctx, out + 12, read32(ctx, kClipBottom));
    return_cdecl(ctx, out);
}

// void __cdecl clip_set_ltrb(int left, int top, int right, int bottom)
GUEST_FUNCTION(0x447b80, clip_set_ltrb) {
    set_clip(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1), arg_i32(ctx, 2), arg_i32(ctx, 3));
    return_cdecl(ctx, ctx.eax);
}

// const uint16_t* __cdecl blit_set_colour_table(const uint16_t* table)
GUEST_FUNCTION(0x447bb0, blit_set_colour_table) {
    uint32_t table = arg(ctx, 0);
    write32(ctx, kBlitColourTable, table);
    return_cdecl(ctx, table);
}

// int __cdecl sprite_draw_clipped(const SpriteSet* set, int frame, void* dest, int pitch, int x, int y)
GUEST_FUNCTION(0x4475d0, sprite_draw_clipped) {
    draw_sprite(ctx, here, false);
    return_cdecl(ctx, 1);
}

// int __cdecl sprite_draw_clipped_b(set, frame, dest, pitch, x, y, unused): transparent is the first visible pixel.
GUEST_FUNCTION(0x447760, sprite_draw_clipped_b) {
    draw_sprite(ctx, here, true);
    return_cdecl(ctx, 1);
}

// int __cdecl sprite_draw_clipped_c(set, frame, dest, pitch, x, y, c1, c2, c3, c4): pixel classes in colours.
GUEST_FUNCTION(0x447900, sprite_draw_clipped_c) {
    uint32_t set = arg(ctx, 0), frame = arg(ctx, 1), dest = arg(ctx, 2), pitch = arg(ctx, 3);
    int32_t x = arg_i32(ctx, 4), y = arg_i32(ctx, 5);
    uint32_t colours[4] = {arg(ctx, 6), arg(ctx, 7), arg(ctx, 8), arg(ctx, 9)};
    Cut cut;
    if (!cut_frame(ctx, set, frame, x, y, cut)) return return_cdecl(ctx, 1);
    if (display_bytes_per_pixel(ctx, here) == 1) {
        uint32_t src = cut.src, dst = first_dest(cut, dest, pitch, 1);
        for (int32_t row = 0; row < cut.h; ++row, src += static_cast<uint32_t>(cut.stride), dst += pitch) {
            for (uint32_t i = 0; i < static_cast<uint32_t>(cut.w); ++i) {
                uint8_t v = read8(ctx, src + i);
                if (v == 0) continue;
                write8(ctx, dst + i, static_cast<uint8_t>(colours[v <= 3 ? v - 1 : 3]));
            }
        }
        return return_cdecl(ctx, 1);
    }
    uint32_t bpp = read8(ctx, kBytesPerPixel);
    uint16_t c1 = static_cast<uint16_t>(colours[0]), c2 = static_cast<uint16_t>(colours[1]);
    if (read32(ctx, kPixelFormat) == 2) {
        c1 = to_555(c1);
        c2 = to_555(c2);
    }
    uint32_t src = cut.src, dst = first_dest(cut, dest, pitch, bpp);
    for (int32_t row = 0; row < cut.h; ++row, src += static_cast<uint32_t>(cut.stride), dst += pitch) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(cut.w); ++i) {
            uint8_t v = read8(ctx, src + i);
            if (v == 0 || v == 3 || v == 4) continue;
            write16(ctx, dst + bpp * i, v == 1 ? c1 : c2);
        }
    }
    return_cdecl(ctx, 1);
}

// int __cdecl image_find_content_bounds(const uint8_t* pixels, int background, int align4, unsigned x0,
//     unsigned y0, unsigned width, unsigned height, int ref_x, int ref_y, int* out_left, int* out_top,
//     int* out_width, int* out_height, int* out_ref_x, int* out_ref_y)
// The only caller passes x0 = y0 = 0; for other values the edge scans stay inside the image (columns below
// width, rows below height) instead of reading past it.
GUEST_FUNCTION(0x447410, image_find_content_bounds) {
    uint32_t pixels = arg(ctx, 0);
    uint8_t background = static_cast<uint8_t>(arg(ctx, 1));
    uint32_t align4 = arg(ctx, 2), x0 = arg(ctx, 3), y0 = arg(ctx, 4), width = arg(ctx, 5), height = arg(ctx, 6);
    int32_t ref_x = arg_i32(ctx, 7), ref_y = arg_i32(ctx, 8);
    auto differs = [&](uint32_t x, uint32_t y) { return read8(ctx, pixels + y * width + x) != background; };
    auto column_has = [&](uint32_t x) {
        for (uint32_t y = 0; y < height; ++y)
            if (differs(x, y)) return true;
        return false;
    };
    auto row_has = [&](uint32_t y) {
        for (uint32_t x = 0; x < width; ++x)
            if (differs(x, y)) return true;
        return false;
    };
    bool present = false;
    for (uint32_t x = x0; x < width && !present; ++x)
        for (uint32_t y = y0; y < height && !present; ++y) present = differs(x, y);
    if (!present) return return_cdecl(ctx, 0);

    uint32_t left = x0;
    while (left < width && !column_has(left)) ++left;
    uint32_t right = width - 1;
    while (right > x0 && !column_has(right)) --right;
    uint32_t top = y0;
    while (top < height && !row_has(top)) ++top;
    uint32_t bottom = height - 1;
    while (bottom > y0 && !row_has(bottom)) --bottom;

    uint32_t out_width = right - left + 1;
    if (align4 != 0)
        while (out_width % 4 != 0) ++out_width;
    write32(ctx, arg(ctx, 9), left);
    write32(ctx, arg(ctx, 10), top);
    write32(ctx, arg(ctx, 11), out_width);
    write32(ctx, arg(ctx, 12), bottom - top + 1);
    write32(ctx, arg(ctx, 13), static_cast<uint32_t>(ref_x - static_cast<int32_t>(left)));
    write32(ctx, arg(ctx, 14), static_cast<uint32_t>(ref_y - static_cast<int32_t>(top)));
    return_cdecl(ctx, 1);
}

}  // namespace sporewake::draw
