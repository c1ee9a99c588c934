// 8-bit pictures shown through a palette: the palette as an RGB565 table, and the conversion of the indices.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace recomp {

struct PaletteRgb {
    uint8_t r, g, b;
};

// Each entry as (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3); entries beyond count are black.
std::array<uint16_t, 256> rgb565_table(const PaletteRgb* entries, size_t count);

// out[i] := table[indices[i]] for count pixels.
void convert_indexed_to_rgb565(const uint8_t* indices, size_t count, const std::array<uint16_t, 256>& table,
                               uint16_t* out);

}  // namespace recomp
