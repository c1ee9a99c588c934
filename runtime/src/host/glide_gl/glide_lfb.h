// The processor drawer's side of the linear frame buffer: reading a colour buffer into it, writing it back
// (on the job pool), and the cursor box kept across 2D-only frames.
#pragma once

#include <cstdint>
#include <vector>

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

// A kept LFB picture (the LFB at one of the last write unlocks), or none while it is not kept yet.
inline const uint16_t* kept_lfb(const std::vector<uint16_t>& lfb) {
    return lfb.size() == kLfbBytes / 2 ? lfb.data() : nullptr;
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

// The game may write a marked value itself (a grey panel over a 3D picture whose top-left pixel is a step off
// that grey): such a write is no change, and the block keeps its finer colours. A lock cannot tell that from a
// pixel left alone, so a block's mark is never what the LFB held at that pixel at the end of either of the last
// two write locks of the back buffer (`avoid` and `before`): it is the first of three marks that is neither, the
// one above (`first`), then the same with green's lowest bit turned, then with red's lowest bit turned (a step
// of green or of red as well). A colour the game writes at a pixel is then lost only in a lock whose mark it is
// there; the LFB held it at that lock's end, so the marks of the next two locks avoid it, and written again in
// either of them it lands. That is all the rule promises. A pixel left alone, or written as given, holds its
// lock's mark, so the marks of a block that nothing else changes go round the three with a period of three
// locks: a colour written in one lock only is lost when it meets that lock's mark (one of the three at each
// lock), written again exactly three locks later it meets the same mark again, and colours that step through
// the three in turn with the marks are lost in every lock. No rule of three marks that avoids the last two
// locks' values does better, since a pixel left alone then has one mark left to take; a longer reach would need
// more marks and more of the locks' LFBs kept and compared. The game draws the same 2D at the same locks of
// every frame, and takes at most two a frame, so a panel it writes in the value a lock gave lands by the next
// frame. `avoid` = `before` = v asks for no avoidance.
inline uint16_t pick_mark(uint16_t first, uint16_t avoid, uint16_t before) {
    if (first != avoid && first != before) return first;
    const uint16_t green = uint16_t(first ^ 0x0020);
    return green != avoid && green != before ? green : uint16_t(first ^ 0x0800);
}
inline uint16_t marked_rgb565(uint16_t v, uint16_t avoid, uint16_t before) {
    return pick_mark(marked_rgb565(v), avoid, before);
}

// What a write lock gives at an LFB pixel whose block's top-left pixel is of RGB565 value v, `mixed` when the
// block's pixels are not all of that value: v, or its mark avoiding *last and *before (none: no avoidance);
// `first` is set to the block's first mark, or 0.
inline uint16_t given_rgb565(uint16_t v, bool mixed, const uint16_t* last, const uint16_t* before, uint16_t& first) {
    if (!mixed) {
        first = 0;
        return v;
    }
    first = marked_rgb565(v);
    return pick_mark(first, last ? *last : v, before ? *before : v);
}

// Beside a picture given by a write lock, its marks: at each pixel given marked, the block's first mark
// (marked_rgb565 (v), never 0: its blue is 1 to 30); 0 where the pixel's block is of one value.
//
// After a write unlock of the back buffer, what a lock would give where the LFB was given as `given` (with its
// `marks`) and held `lfb` at that unlock, the lock before having left `before` (none: nothing): a pixel the game
// changed landed as a block of one value, the value written; a marked pixel left as given keeps its block of
// finer colours and its mark is picked again against `lfb` and `before`. Both arrays are brought up to date, and
// `to` (none: nothing) takes a copy of the picture so settled, in the same pass: the next lock's LFB. The pixels
// of `skip`, which a read gives again, are left as they are, in all three.
void lfb_settle_given(uint16_t* given, uint16_t* marks, const uint16_t* lfb, const uint16_t* before, uint16_t* to,
                      LfbRect skip = {});

// The arrays of a settle (lfb_settle_given) that a read makes in the same pass as it reads.
struct LfbSettle {
    uint16_t *given, *marks;
    const uint16_t *lfb, *before;
    uint16_t* to;
};

// The n pixels of `to` given marked (their first marks in `marks`, 0 where not marked) take the marks that avoid
// `last` and `before` (pick_mark; before may be none: last alone is avoided), eight at a time.
void lfb_avoid_kept(uint16_t* to, const uint16_t* marks, const uint16_t* last, const uint16_t* before, uint64_t n);

// The marked pixels of the rectangle (x, y, w, h) of `given`, rows of 640, their marks picked again against
// `last` and `before` (`before` may be none).
void lfb_avoid_last(uint16_t* given, const uint16_t* marks, const uint16_t* last, const uint16_t* before,
                    uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// LFB pixel (x, y) = the top-left pixel of its scaled block in colour buffer 'buffer'.
void lfb_read_processor(const GlideState& glide, uint64_t buffer, uint16_t* lfb);

// The back buffer as a write lock gives it: as lfb_read_processor reads it, with each block whose pixels are
// not all of one RGB565 value marked (marked_rgb565, avoiding glide.lfb_last and lfb_before), and its `marks`
// (lfb_settle_given); as it is once its waiting seed (if any) is copied into it: a waiting seed
// is read from the picture it is copied from, with its cursor box, and keeps waiting. Only the LFB pixels of
// `part` are read; the others are left as they are. `copy` (none: nothing) takes a copy of the part's pixels as
// the read leaves them, and `settle` (none: nothing) is made outside the part (lfb_settle_given with `part` to
// skip), both in the same pass spread over the job pool: the LFB of a lock that gives the picture it gave before
// with a part read again.
void lfb_read_back_processor(const GlideState& glide, uint16_t* lfb, uint16_t* marks,
                             LfbRect part = {0, 0, 640, 480}, uint16_t* copy = nullptr,
                             const LfbSettle* settle = nullptr);

// Whether any LFB pixel is not the key: a lock that ends with none has written nothing.
bool lfb_written(const uint16_t* lfb);

// Whether any LFB pixel differs from the picture the lock gave.
bool lfb_changed(const uint16_t* lfb, const uint16_t* given);

// The same, `kept` (640 x 480) taking a copy of the LFB in the same pass.
bool lfb_changed_kept(const uint16_t* lfb, const uint16_t* given, uint16_t* kept);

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
