// What the textured span fills share: the polygon entry, the walk over the polygon's lines with each line's
// EdgeTable row and frame line on the guest stack (so a tail entry can take a fill up in the middle of a line),
// the texture fetch at the first line that draws, and the step conversion through float_to_int_bias.
#pragma once

#include <bit>
#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane::textured {

using recomp::CpuContext;

inline constexpr recomp::EngineBuild kBuild = recomp::EngineBuild::software;
inline constexpr uint32_t kPolygonsRasterized = 8;  // in the frame counters

// The reciprocal and integer tables reach spans of up to 1,023 pixels; a wider line is refused.
inline constexpr uint32_t kWidestSpan = at::span_table_entries - 1;

// The span buffer answers at most this many entries, the last of them 0.
inline bool in_run_list(uint32_t cursor) { return cursor - at::run_list < 4 * at::run_list_entries; }

// Counts the call and, for a polygon whose lines lie within the viewport, clears span_texture_base, sets
// span_lines_left and pushes the first line's EdgeTable row and frame line. False: nothing to draw (nothing
// pushed).
inline bool polygon_entry(CpuContext& ctx) {
    namespace shared = ::engine::at;
    uint32_t counter = shared::frame_counters[kBuild] + kPolygonsRasterized;
    recomp::write32(ctx, counter, recomp::read32(ctx, counter) + 1);
    uint32_t first = recomp::read32(ctx, at::edge_first_line), end = recomp::read32(ctx, at::edge_end_line);
    uint32_t height = recomp::read32(ctx, shared::view_height[kBuild]);
    int32_t count = static_cast<int32_t>(end - first);
    if (end > height || first > height || count <= 0 || first >= at::edge_table_lines) return false;
    recomp::write32(ctx, at::span_lines_left, static_cast<uint32_t>(count));
    recomp::write32(ctx, at::span_texture_base, 0);
    recomp::push32(ctx, at::edge_table + 4 * first);
    recomp::push32(ctx, recomp::read32(ctx, shared::view_origin[kBuild]) +
                            first * recomp::read32(ctx, shared::view_pitch[kBuild]));
    return true;
}

// The lines from the one whose frame line and EdgeTable row are on the stack: the first through `resume`, the
// others through `line(cell, frame_line)`, until span_lines_left runs out (or the table does); then the fill's
// return.
template <class Line, class Resume>
void lines_from_stack(CpuContext& ctx, Line line, Resume resume) {
    uint32_t pitch = recomp::read32(ctx, ::engine::at::view_pitch[kBuild]);
    resume();
    for (;;) {
        uint32_t frame_line = recomp::pop32(ctx), cell = recomp::pop32(ctx);
        uint32_t left = recomp::read32(ctx, at::span_lines_left) - 1;
        recomp::write32(ctx, at::span_lines_left, left);
        if (left == 0 || cell + 4 >= at::edge_table + 4 * at::edge_table_lines) break;
        recomp::push32(ctx, cell + 4);
        recomp::push32(ctx, frame_line + pitch);
        line(cell + 4, frame_line + pitch);
    }
    recomp::return_cdecl_void(ctx);
}

// Whether the texture is at hand, fetched at the first line that wants it (0 from texture_cache_use: not now).
inline bool texture_ready(CpuContext& ctx, uint32_t return_to) {
    if (recomp::read32(ctx, at::span_texture_base) != 0) return true;
    recomp::call(ctx, at::texture_cache_use, return_to);
    return ctx.ebx != 0;
}

// x + float_to_int_bias rounded to a single-precision float, the way the fills store their steps.
inline float biased(CpuContext& ctx, double x) {
    return static_cast<float>(x + static_cast<double>(recomp::read_f32(ctx, at::float_to_int_bias)));
}
// The whole number in a biased float's bits.
inline uint32_t unbiased(float stored) { return std::bit_cast<uint32_t>(stored) - at::float_to_int_bias_bits; }

// The texel register of a line: the texture base halved, the row and column bytes from the 16.16 coordinates.
inline uint32_t texel_register(CpuContext& ctx, uint32_t left_u, uint32_t left_v) {
    uint32_t base = static_cast<uint32_t>(recomp::read_i32(ctx, at::span_texture_base) >> 1);
    return (base & 0xFFFF0000u) | (((left_v >> 16) & 0xFF) << 8) | ((left_u >> 16) & 0xFF);
}

}  // namespace pyrvane::textured
