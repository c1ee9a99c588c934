// The processor drawer's side of the linear frame buffer: reading a colour buffer into it, writing it back
// (on the job pool), and the cursor box kept across 2D-only frames.
#pragma once

#include <cstdint>

#include "host/glide/glide_state.h"

namespace recomp {

inline constexpr uint16_t kLfbKey = 0xF81F;
inline constexpr uint32_t kLfbBytes = 614400;

// RGB565 of a 0x00RRGGBB pixel (the top bits of each channel), and back (r5 x 255 / 31, rounded down). Both
// drawers write the frame buffer back through from_rgb565, so a pixel lands as the same colour in either.
inline uint16_t to_rgb565(uint32_t p) {
    return uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}
inline uint32_t from_rgb565(uint16_t v) {
    uint32_t r = (uint32_t(v) >> 11) * 255 / 31, g = ((uint32_t(v) >> 5) & 63) * 255 / 63, b = (v & 31u) * 255 / 31;
    return r << 16 | g << 8 | b;
}

// The bits of a 0x00RRGGBB pixel that its RGB565 value keeps.
inline constexpr uint32_t kRgb565Bits = 0x00F8FCF8;

// What a write lock of the back buffer gives for a block of scale x scale pixels that are not all of one RGB565
// value (a model's edge, a texture's detail): the top-left pixel's value with its blue one step towards the
// middle of its range. The game's write of any colour the block shows is then a change, which lands as the
// whole block, and what it reads there is within a step of the top-left pixel. A block of one value is given as
// that value: a write of it needs no landing. (Blue towards the middle keeps the given value off the colours
// with blue 0 or 31, such as black and white, which the game's panels are likeliest to be written in.)
inline uint16_t marked_rgb565(uint16_t v) { return (v & 0x1F) < 16 ? uint16_t(v + 1) : uint16_t(v - 1); }

// LFB pixel (x, y) = the top-left pixel of its scaled block in colour buffer 'buffer'.
void lfb_read_processor(const GlideState& glide, uint64_t buffer, uint16_t* lfb);

// The back buffer as a write lock gives it: as lfb_read_processor reads it, with each block whose pixels are
// not all of one RGB565 value marked (marked_rgb565); as it is once its waiting seed (if any) is copied into
// it: a waiting seed is read from the picture it is copied from, with its cursor box, and keeps waiting. Only
// the LFB pixels of `part` are read; the others are left as they are.
void lfb_read_back_processor(const GlideState& glide, uint16_t* lfb, LfbRect part = {0, 0, 640, 480});

// Whether any LFB pixel is not the key: a lock that ends with none has written nothing.
bool lfb_written(const uint16_t* lfb);

// Whether any LFB pixel differs from the picture the lock gave.
bool lfb_changed(const uint16_t* lfb, const uint16_t* given);

// Every LFB pixel becomes the key.
void lfb_fill_key(uint16_t* lfb);

// Writes the LFB pixels that land onto colour buffer 'buffer' as scale x scale blocks, in 60 chunks of 8 rows
// spread over the job pool. With 'given' (the picture the lock gave the game) the pixels that differ from it
// land, whatever their value; without, every pixel that is not the key.
void lfb_write_processor(GlideState& glide, uint64_t buffer, const uint16_t* lfb, const uint16_t* given = nullptr);

// The cursor box in scaled pixels around a cursor in 640 x 480 pixels.
struct ScaledBox {
    int32_t x0, y0, w, h;
};
ScaledBox cursor_box_at(int32_t cursor_x, int32_t cursor_y, const GlideState& glide);

}  // namespace recomp
