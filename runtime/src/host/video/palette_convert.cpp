/*
 * Packs the palette into 256 ready RGB565 values, so that converting a picture costs one table
 * lookup per pixel.
 */
#include "host/video/palette_convert.h"

namespace recomp {

std::array<uint16_t, 256> rgb565_table(const PaletteRgb* entries, size_t count) {
    std::array<uint16_t, 256> table{};
    for (size_t i = 0; i < 256 && i < count; ++i) {
        const PaletteRgb& e = entries[i];
        // Pure red (255, 0, 0) becomes 31 << 11 = 0xF800.
        table[i] = static_cast<uint16_t>((e.r >> 3) << 11 | (e.g >> 2) << 5 | (e.b >> 3));
    }
    return table;
}

void convert_indexed_to_rgb565(const uint8_t* indices, size_t count, const std::array<uint16_t, 256>& table,
                               uint16_t* out) {
    size_t i = 0;
    // Four pixels a turn; the loop below takes the remaining zero to three.
    for (; i + 4 <= count; i += 4) {
        out[i] = table[indices[i]];
        out[i + 1] = table[indices[i + 1]];
        out[i + 2] = table[indices[i + 2]];
        out[i + 3] = table[indices[i + 3]];
    }
    for (; i < count; ++i) out[i] = table[indices[i]];
}

}  // namespace recomp
