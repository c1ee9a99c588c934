// The software build's flat and translucent span fills. The flat fills write every pixel of a polygon's visible
// runs in the polygon colour, two pixels to a 32-bit store after at most one 16-bit pixel that aligns the
// address: the opaque fill records its spans in the span buffer, the uncovered fill draws only where nothing is
// recorded and leaves out single-pixel gaps. The translucent fills add half the colour to half of each pixel,
// two pixels at a time, and only clip against the span buffer. The shaded fill takes each pixel's colour from the
// polygon's shade ramp by a shade value stepped across the line, and records its spans like the flat fill.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::software;
constexpr uint32_t kPolygonsRasterized = 8;  // in the frame counters

// The colour word written: the pixel in both halves, turned from RGB565 into RGB555 at 15 bits per pixel.
uint32_t pixel_pair(CpuContext& ctx) {
    uint32_t c = read32(ctx, at::current_colour);
    uint32_t d = ((c << 16) | (c >> 16)) | c;
    if (read_i32(ctx, shared::engine_bits_per_pixel[kBuild]) == 15) d = ((d >> 1) & 0x7fe07fe0u) | (d & 0x001f001fu);
    return d;
}

// n pixels of the pair d from p on.
void draw_run(CpuContext& ctx, uint32_t p, uint32_t n, uint32_t d) {
    if ((p & 3) != 0) {
        write16(ctx, p, static_cast<uint16_t>(d));
        p += 2;
        --n;
    }
    uint32_t words = guest_room(p, 4 * (n / 2)) / 4;
    uint8_t* out = guest_ptr(ctx, p);
    uint32_t w = 0;
    __m128i four = _mm_set1_epi32(static_cast<int32_t>(d));
    for (; w + 4 <= words; w += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * w), four);
    for (; w < words; ++w) std::memcpy(out + 4 * w, &d, 4);
    if ((n & 1) != 0) write16(ctx, p + 4 * (n / 2), static_cast<uint16_t>(d));
}

// The translucent and shaded fills finish a run's last 0 to 7 pixels where the entry of the run's tail table (by
// the count left) would, but in their own loops: the entry's own code does not run, so the tail is recorded as
// performed in place. The tables' entries are module data read where they lie; their code is not translated, since
// our fills never jump there.
void enter_tail_in_place(CpuContext& ctx, uint32_t table, uint32_t count) {
    if (ctx.trace_calls) [[unlikely]]
        enter_in_place(ctx, read32(ctx, table + 4 * count));
}

// Half of each channel of both pixels of a word, masked so that two halves add without a carry between channels.
struct Translucent {
    uint32_t mask, colour_mask;
};
constexpr Translucent kTranslucent565{0x7bef7befu, 0xf7deu};
constexpr Translucent kTranslucent555{0x3def3defu, 0x7bdeu};

uint32_t halved_pair(CpuContext& ctx, const Translucent& t) {
    uint32_t c = read32(ctx, at::current_colour);
    return (((c & t.colour_mask) | (c << 16)) >> 1) & t.mask;
}

// n pixels at p, each blended with the halved pair h: the alignment pixel, passes of eight, then the pairs and
// the odd pixel that remain.
void blend_run(CpuContext& ctx, uint32_t p, uint32_t n, uint32_t h, uint32_t mask, uint32_t tail_table) {
    auto blend_pixel = [&](uint32_t at) {
        uint32_t x = read16(ctx, at);
        write16(ctx, at, static_cast<uint16_t>(((x >> 1) & (mask & 0xFFFF)) + (h & 0xFFFF)));
    };
    auto blend_word = [&](uint32_t at) { write32(ctx, at, ((read32(ctx, at) >> 1) & mask) + h); };
    if ((p & 3) != 0) {
        blend_pixel(p);
        p += 2;
        --n;
    }
    uint32_t end = p + 2 * n;
    write32(ctx, at::span_run_end, end);
    for (; n >= 8; n -= 8, p += 16)
        for (uint32_t w = 0; w < 16; w += 4) blend_word(p + w);
    enter_tail_in_place(ctx, tail_table, n);
    for (; n >= 2; n -= 2, p += 4) blend_word(p);
    if (n != 0) blend_pixel(p);
}

// The shade ramp of the shaded fill: a shade value's bits 16 and up index its 16-bit colours. The ramps are engine
// data of unknown length; the corner intensities (signed 16-bit, 256 to a ramp step) give indices within
// -128 ... 127, of which the ramps hold the non-negative ones. An index outside 0 ... kShadeRampEntries - 1 takes
// the nearest end, so a bad shade value never reads past a ramp.
constexpr int64_t kShadeRampEntries = 256;

// The shade value as the fill holds it: integer part and 16-bit fraction, added with a carry, never wrapping.
struct Shade {
    int64_t value, step;
    uint32_t ramp;
    uint16_t colour(CpuContext& ctx) const {
        int64_t index = std::clamp<int64_t>(value >> 16, 0, kShadeRampEntries - 1);
        return read16(ctx, ramp + 2 * static_cast<uint32_t>(index));
    }
};

// The line's step: the shade difference over the width, truncated toward zero. The query reports no run for a
// line whose right end lies left of its left end, so the width is at least 1; a table that says otherwise is
// taken as one pixel wide.
Shade line_shade(CpuContext& ctx, uint32_t cell) {
    int32_t width = static_cast<int32_t>(read32(ctx, cell + at::edge_right_set) - read32(ctx, cell)) + 1;
    if (width < 1) width = 1;
    int32_t left = read_i32(ctx, cell + at::edge_left_shade);
    int32_t difference = static_cast<int32_t>(read32(ctx, cell + at::edge_right_set + at::edge_left_shade) -
                                              static_cast<uint32_t>(left));
    return {left, difference / width, read32(ctx, at::current_shade_ramp)};
}

// n pixels at p from the ramp, the shade value stepped after each; the stores fall as the fill makes them (one
// aligning pixel, pairs, the odd pixel), which leaves the same frame as pixel by pixel.
void shade_run(CpuContext& ctx, uint32_t p, uint32_t n, Shade& s) {
    write32(ctx, at::span_run_end, p + 2 * n);
    if ((p & 3) != 0) {
        write16(ctx, p, s.colour(ctx));
        s.value += s.step;
        p += 2;
        --n;
    }
    enter_tail_in_place(ctx, at::shaded_tail_table, n % 8);
    for (; n >= 2; n -= 2, p += 4) {
        uint32_t low = s.colour(ctx);
        s.value += s.step;
        write32(ctx, p, low | (static_cast<uint32_t>(s.colour(ctx)) << 16));
        s.value += s.step;
    }
    if (n != 0) {
        write16(ctx, p, s.colour(ctx));
        s.value += s.step;
    }
}

enum class Fill { flat, flat_uncovered, translucent_565, translucent_555, shaded };

// The line walk of the fills: each line of the polygon asks `query` for its runs and draws them.
template <Fill fill>
void span_fill(CpuContext& ctx, uint32_t query, uint32_t return_to) {
    uint32_t counter = shared::frame_counters[kBuild] + kPolygonsRasterized;
    write32(ctx, counter, read32(ctx, counter) + 1);
    uint32_t first = read32(ctx, at::edge_first_line), end = read32(ctx, at::edge_end_line);
    uint32_t height = read32(ctx, shared::view_height[kBuild]);
    if (end > height || first > height) return;
    int32_t count = static_cast<int32_t>(end - first);
    if (count <= 0) return;
    // Lines past the table are not read: a viewport taller than the table draws its first 768 lines.
    if (end > at::edge_table_lines) count = static_cast<int32_t>(at::edge_table_lines - first);
    write32(ctx, at::span_lines_left, static_cast<uint32_t>(count));
    uint32_t pitch = read32(ctx, shared::view_pitch[kBuild]);
    uint32_t row = read32(ctx, shared::view_origin[kBuild]) + first * pitch;
    uint32_t cell = at::edge_table + 4 * first;
    const Translucent& blend = fill == Fill::translucent_555 ? kTranslucent555 : kTranslucent565;
    constexpr uint32_t tail_table =
        fill == Fill::translucent_555 ? at::translucent_tail_table_555 : at::translucent_tail_table_565;
    constexpr bool translucent = fill == Fill::translucent_565 || fill == Fill::translucent_555;
    constexpr bool shaded = fill == Fill::shaded;
    uint32_t d = 0;
    if constexpr (!shaded) {
        d = translucent ? halved_pair(ctx, blend) : pixel_pair(ctx);
        write32(ctx, at::current_colour, d);
    }

    for (; count > 0; --count, row += pitch, cell += 4) {
        ctx.esi = cell;
        call(ctx, query, return_to);
        write32(ctx, at::span_lines_left, static_cast<uint32_t>(count - 1));
        if (ctx.zf) continue;
        uint32_t p = row + 2 * read32(ctx, cell + at::edge_left_x);
        Shade shade{};
        if constexpr (shaded) shade = line_shade(ctx, cell);
        for (uint32_t entry = 0; entry < at::run_list_entries; ++entry) {
            int32_t run = read_i32(ctx, at::run_list + 4 * entry);
            if (run == 0) break;
            if (run > 0) {
                p += 2 * static_cast<uint32_t>(run);
                if constexpr (shaded) {
                    shade.value += shade.step * run;
                    write32(ctx, at::span_run_end, p);
                    enter_tail_in_place(ctx, at::shaded_skip_tail_table, static_cast<uint32_t>(run) % 8);
                }
                continue;
            }
            uint32_t n = 0u - static_cast<uint32_t>(run);
            if constexpr (shaded)
                shade_run(ctx, p, n, shade);
            else if constexpr (translucent)
                blend_run(ctx, p, n, d, blend.mask, tail_table);
            else if (!(fill == Fill::flat_uncovered && n == 1))
                draw_run(ctx, p, n, d);
            p += 2 * n;
        }
    }
}

}  // namespace

GUEST_FUNCTION(at::span_fill_flat, span_fill_flat) {
    span_fill<Fill::flat>(ctx, at::span_buffer_insert, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::span_fill_flat_uncovered, span_fill_flat_uncovered) {
    span_fill<Fill::flat_uncovered>(ctx, at::span_buffer_uncovered, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::span_fill_translucent_565, span_fill_translucent_565) {
    span_fill<Fill::translucent_565>(ctx, at::span_buffer_clip, here);
    return_cdecl_void(ctx);
}

// The colour is taken as RGB555 as it is.
GUEST_FUNCTION(at::span_fill_translucent_555, span_fill_translucent_555) {
    span_fill<Fill::translucent_555>(ctx, at::span_buffer_clip, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::span_fill_shaded, span_fill_shaded) {
    span_fill<Fill::shaded>(ctx, at::span_buffer_insert, here);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
