// The three pixel routines of the text page frames, over a 16-bit buffer: tint (keep one colour's bits), darken
// (halve every channel) and outline. They do not clip; a rectangle of no width or height draws nothing.
#include "cpu/registration.h"
#include "sporewake/jump_tables.h"
#include "sporewake/text/text_module.h"

namespace sporewake::text {

using namespace recomp;

namespace {

constexpr uint32_t kSourceFile = 0x4c4654, kBadFormat = 0x4c46e0;
constexpr uint32_t kRgb565 = 1, kRgb555 = 2;

uint32_t bytes_per_pixel(CpuContext& ctx, uint32_t here) {
    return call_cdecl_at(ctx, kDisplayValueByIndex, here, {2});
}

// The colour of a letter 'B' to 'Y' in the display's format, through the game's tables; other values unchanged.
uint32_t tint_colour(CpuContext& ctx, uint32_t format, uint32_t colour) {
    uint32_t letter = colour & 0xff;
    if (letter < 'B' || letter > 'Y') return colour;
    if (format == kRgb555) {
        switch (jump_block(ctx, kTintLetter555Table, read8(ctx, kTintLetter555Index + letter - 'B'))) {
            case TintLetter555Block::red: return 0x7c00;
            case TintLetter555Block::green: return 0x03e0;
            case TintLetter555Block::cyan: return 0x03ff;
            case TintLetter555Block::yellow: return 0x7fe0;
            case TintLetter555Block::magenta: return 0x7c1f;
            default: return colour;
        }
    }
    switch (jump_block(ctx, kTintLetter565Table, read8(ctx, kTintLetter565Index + letter - 'B'))) {
        case TintLetter565Block::red: return 0xf800;
        case TintLetter565Block::green: return 0x07e0;
        case TintLetter565Block::blue: return 0x001f;
        case TintLetter565Block::cyan: return 0x07ff;
        case TintLetter565Block::yellow: return 0xffe0;
        case TintLetter565Block::magenta: return 0xf81f;
        default: return colour;
    }
}

// Every pixel of the rectangle through f.
template <typename F>
void each_pixel(CpuContext& ctx, uint32_t here, F f) {
    uint32_t dest = arg(ctx, 0), pitch = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3);
    int32_t width = arg_i32(ctx, 4), height = arg_i32(ctx, 5);
    if (width < 1 || height < 1) return;
    uint32_t b = bytes_per_pixel(ctx, here);
    uint32_t row = dest + x * b + y * pitch;
    for (int32_t r = 0; r < height; ++r, row += pitch) {
        for (int32_t i = 0; i < width; ++i) {
            uint32_t p = row + 2 * static_cast<uint32_t>(i);
            write16(ctx, p, static_cast<uint16_t>(f(read16(ctx, p))));
        }
    }
}

}  // namespace

// void __cdecl rect_tint(u16* dest, int pitch, int x, int y, int width, int height, u32 colour)
GUEST_FUNCTION(0x43f2b0, rect_tint) {
    uint32_t format = read32(ctx, kDisplayPixelFormat), colour = arg(ctx, 6);
    if (format == kRgb555 || format == kRgb565) colour = tint_colour(ctx, format, colour);
    else report(ctx, here, {kBadFormat, 1216, kSourceFile});
    each_pixel(ctx, here, [&](uint32_t pixel) { return pixel & colour; });
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl rect_darken(u16* dest, int pitch, int x, int y, int width, int height)
GUEST_FUNCTION(0x43f430, rect_darken) {
    uint32_t format = read32(ctx, kDisplayPixelFormat), mask = 0xf7de;
    if (format == kRgb555) mask = 0xfbde;
    else if (format != kRgb565) report(ctx, here, {kBadFormat, 1298, kSourceFile});
    each_pixel(ctx, here, [&](uint32_t pixel) { return (pixel & mask) >> 1; });
    return_cdecl(ctx, ctx.eax);
}

// void __cdecl rect_outline(u16* dest, int pitch, int x, int y, int width, int height, u16 colour): rows y and
// y + height, columns x and x + width.
GUEST_FUNCTION(0x43f4c0, rect_outline) {
    uint32_t dest = arg(ctx, 0), pitch = arg(ctx, 1), x = arg(ctx, 2), y = arg(ctx, 3), width = arg(ctx, 4);
    int32_t height = arg_i32(ctx, 5);
    uint16_t colour = static_cast<uint16_t>(arg(ctx, 6));
    if (height < 0 || arg_i32(ctx, 4) < 0) return return_cdecl(ctx, ctx.eax);
    uint32_t b = bytes_per_pixel(ctx, here);
    uint32_t p = dest + y * pitch + x * b;
    for (uint32_t i = 0; i < width; ++i) {
        write16(ctx, p + 2 * i, colour);
        write16(ctx, p + static_cast<uint32_t>(height) * pitch + 2 * i, colour);
    }
    uint32_t step = pitch & ~1u;
    for (int32_t r = 0; r <= height; ++r, p += step) {
        write16(ctx, p, colour);
        write16(ctx, p + width * b, colour);
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake::text
