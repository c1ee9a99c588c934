// Nearest colours of a logical palette (a 4-byte header, then 256 entries {red, green, blue, flags}).
#include "cpu/registration.h"
#include "sporewake/shell/shell_module.h"

namespace sporewake {

using namespace recomp;

namespace {

constexpr uint32_t kPaletteNearestIndex = 0x463930;
constexpr uint32_t kFarther = 195076;  // 3 * 255^2 + 1: the first entry looked at always wins
constexpr uint32_t kFirstRemapEntry = 1, kLastRemapEntry = 254;

constexpr uint32_t entry(uint32_t palette, uint32_t i) { return palette + 4 + 4 * i; }

}  // namespace

// int __cdecl palette_nearest_index(u32 colour, u32 first, u32 last, const palette* palette): the lowest index
// of the nearest entry among first..last, -1 when first > last. Colour 255 stands for black.
GUEST_FUNCTION(0x463930, palette_nearest_index) {
    uint32_t colour = arg(ctx, 0), first = arg(ctx, 1), last = arg(ctx, 2), palette = arg(ctx, 3);
    int32_t red = 0, green = 0, blue = 0;
    if (colour != 255) {
        uint32_t target = entry(palette, colour);
        red = read8(ctx, target);
        green = read8(ctx, target + 1);
        blue = read8(ctx, target + 2);
    }
    uint32_t best = kFarther, result = 0xFFFFFFFFu;
    for (uint64_t i = first; i <= last; ++i) {
        uint32_t e = entry(palette, static_cast<uint32_t>(i));
        int32_t dr = red - read8(ctx, e), dg = green - read8(ctx, e + 1), db = blue - read8(ctx, e + 2);
        uint32_t d = static_cast<uint32_t>(dr * dr + db * db + dg * dg);
        if (d < best) {
            best = d;
            result = static_cast<uint32_t>(i);
            if (d == 0) break;
        }
    }
    return_cdecl(ctx, result);
}

// void __cdecl palette_remap_pixels(const palette* palette, u8* pixels, u32 count): every pixel to its nearest
// entry among 1 to 254.
GUEST_FUNCTION(0x463a00, palette_remap_pixels) {
    uint32_t palette = arg(ctx, 0), pixels = arg(ctx, 1), count = arg(ctx, 2);
    {
        GuestLocals table(ctx, 256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t nearest =
                call_cdecl_at(ctx, kPaletteNearestIndex, here, {i, kFirstRemapEntry, kLastRemapEntry, palette});
            write8(ctx, table.at + i, low8(nearest));
        }
        for (uint32_t i = 0; i < count; ++i) write8(ctx, pixels + i, read8(ctx, table.at + read8(ctx, pixels + i)));
    }
    return_cdecl(ctx, ctx.eax);
}

}  // namespace sporewake
