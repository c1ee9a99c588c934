// The unrolled tails of the textured span fills. A fill finishes the last pixels of a run (or steps over the last
// pixels of a hidden run) by jumping through a table of code addresses in the module's data, indexed by the count
// left. Our fills run those tails in their own code; they rely on each table holding the entry addresses below,
// and check_span_tail_tables, run when the software engine's image has been placed, stops with a message when a
// table holds anything else. Each entry address is also its own function (it picks up the fill's registers and
// finishes the fill), so a jump into it from elsewhere lands in the same place.
#pragma once

#include <cstdint>

#include "cpu/context.h"
#include "cpu/kit.h"

namespace pyrvane {

enum class SpanTail {
    affine_draw,
    affine_skip,
    uncovered_affine_draw,
    uncovered_affine_skip,
    direct_affine_draw,
    keyed_affine_draw,
    keyed_affine_skip,
    perspective_draw,
    keyed_perspective_draw,
    additive_565_draw,
    additive_565_skip,
    saturated_565_draw,
    saturated_565_skip,
    additive_555_draw,
    additive_555_skip,
    saturated_555_draw,
    saturated_555_skip,
};

struct SpanTailTable {
    SpanTail tail;
    uint32_t table;    // in the module's data
    uint32_t entries;  // counts 0 ... entries - 1
    const char* name;
};

inline constexpr SpanTailTable kSpanTailTables[] = {
    {SpanTail::affine_draw, 0x16015180, 16, "AffineTailTable"},
    {SpanTail::affine_skip, 0x160151c0, 16, "AffineSkipTailTable"},
    {SpanTail::uncovered_affine_draw, 0x16015200, 16, "UncoveredAffineTailTable"},
    {SpanTail::uncovered_affine_skip, 0x16015240, 16, "UncoveredAffineSkipTailTable"},
    {SpanTail::direct_affine_draw, 0x16015284, 16, "DirectAffineTailTable"},
    {SpanTail::keyed_affine_draw, 0x16015304, 8, "KeyedAffineTailTable"},
    {SpanTail::keyed_affine_skip, 0x16015324, 8, "KeyedAffineSkipTailTable"},
    {SpanTail::perspective_draw, 0x1601513c, 17, "PerspectiveTailTable"},
    {SpanTail::keyed_perspective_draw, 0x16015348, 17, "KeyedPerspectiveTailTable"},
    {SpanTail::additive_565_draw, 0x16015390, 8, "Additive565TailTable"},
    {SpanTail::additive_565_skip, 0x160153b0, 8, "Additive565SkipTailTable"},
    {SpanTail::saturated_565_draw, 0x160153d4, 8, "Saturated565TailTable"},
    {SpanTail::saturated_565_skip, 0x160153f4, 8, "Saturated565SkipTailTable"},
    {SpanTail::additive_555_draw, 0x160154a4, 8, "Additive555TailTable"},
    {SpanTail::additive_555_skip, 0x160154c4, 8, "Additive555SkipTailTable"},
    {SpanTail::saturated_555_draw, 0x160154e8, 8, "Saturated555TailTable"},
    {SpanTail::saturated_555_skip, 0x16015508, 8, "Saturated555SkipTailTable"},
};

// The blending fills' tails, by count 0 to 7.
inline constexpr uint32_t kBlendTails[8][8] = {
    {0x1600bf6a, 0x1600bdb2, 0x1600beff, 0x1600bd47, 0x1600be94, 0x1600bcdc, 0x1600be29, 0x1600bc71},
    {0x1600c078, 0x1600c060, 0x1600c048, 0x1600c030, 0x1600c018, 0x1600c000, 0x1600bfe8, 0x1600bfd0},
    {0x1600c659, 0x1600c612, 0x1600c5cb, 0x1600c584, 0x1600c53d, 0x1600c4f6, 0x1600c4af, 0x1600c468},
    {0x1600c767, 0x1600c74f, 0x1600c737, 0x1600c71f, 0x1600c707, 0x1600c6ef, 0x1600c6d7, 0x1600c6bf},
    {0x1600d1d1, 0x1600d00e, 0x1600d164, 0x1600cfa1, 0x1600d0f7, 0x1600cf34, 0x1600d08a, 0x1600cec7},
    {0x1600d2df, 0x1600d2c7, 0x1600d2af, 0x1600d297, 0x1600d27f, 0x1600d267, 0x1600d24f, 0x1600d237},
    {0x1600d8d7, 0x1600d88f, 0x1600d847, 0x1600d7ff, 0x1600d7b7, 0x1600d76f, 0x1600d727, 0x1600d6df},
    {0x1600d9e5, 0x1600d9cd, 0x1600d9b5, 0x1600d99d, 0x1600d985, 0x1600d96d, 0x1600d955, 0x1600d93d},
};

// The entry that finishes `count` pixels. The opaque draw tails are two unrolled sequences, one for odd and one
// for even counts, each pair of pixels a fixed number of bytes of code.
constexpr uint32_t span_tail_entry(SpanTail tail, uint32_t count) {
    bool odd = (count & 1) != 0;
    switch (tail) {
        case SpanTail::affine_draw: return odd ? 0x16009b10 - 20 * (count - 1) : 0x16009c57 - 20 * count;
        case SpanTail::affine_skip: return 0x16009d66 - 12 * count;
        case SpanTail::uncovered_affine_draw:
            return odd ? 0x1600a144 + 20 * (15 - count) : 0x1600a28b + 20 * (14 - count);
        case SpanTail::uncovered_affine_skip: return 0x1600a4b2 - 12 * count;
        case SpanTail::direct_affine_draw:
            return odd ? 0x1600a7a4 + 20 * (15 - count) : 0x1600a8d7 + 20 * (14 - count);
        case SpanTail::keyed_affine_draw: return 0x1600af85 - 27 * count;
        case SpanTail::keyed_affine_skip: return 0x1600b034 - 12 * count;
        case SpanTail::perspective_draw: return odd ? 0x1600918f - 16 * (count - 1) : 0x160092bf - 16 * count;
        case SpanTail::keyed_perspective_draw: return 0x1600b800 - 23 * count;
        case SpanTail::additive_565_draw:
        case SpanTail::additive_565_skip:
        case SpanTail::saturated_565_draw:
        case SpanTail::saturated_565_skip:
        case SpanTail::additive_555_draw:
        case SpanTail::additive_555_skip:
        case SpanTail::saturated_555_draw:
        case SpanTail::saturated_555_skip:
            return count < 8 ? kBlendTails[static_cast<int>(tail) - static_cast<int>(SpanTail::additive_565_draw)][count]
                             : 0;
    }
    return 0;
}

// A fill finishes each run where the run's tail entry would (the game's fill jumps there through its tail table,
// by the count left), but draws or steps over those last pixels in its own loop: the entry's own code, which picks
// the fill up from the registers, does not run. So the tail is recorded as performed in place, apart from the
// entries' own runs.
inline void enter_span_tail_in_place(recomp::CpuContext& ctx, SpanTail tail, uint32_t count) {
    recomp::enter_in_place(ctx, span_tail_entry(tail, count));
}

// Stops the run, naming the table and the entry, when a tail table does not hold the entries above.
void check_span_tail_tables(recomp::CpuContext& ctx);

}  // namespace pyrvane
