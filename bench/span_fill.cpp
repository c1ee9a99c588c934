// The software build's span fills over a synthetic EdgeTable: every line of a 64-line polygon gets the same RunList
// from a stand-in query (so the figure is the fill alone), runs of 320 pixels or of 1 to 16, from an aligned
// address or not. Each reports Mpixels/s and a checksum of the frame.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;
namespace soft = ::pyrvane::at;

constexpr EngineBuild kBuild = EngineBuild::software;
// The pitch is in bytes: 1280 is 640 pixels of 16 bits.
constexpr uint32_t kFrame = 0x00600000, kPitch = 1280, kLines = 64;
constexpr uint32_t kRunListCopy = 0x00500000;  // the RunList every line gets, 0-terminated
constexpr uint32_t kRamp = 0x00580000;         // the shaded fill's ramp
constexpr uint32_t kTexture = 0x00840000;      // the textured fills' texture, on a 128 KB boundary

// The terminating 0 is copied before the loop ends, so the guest list is closed too. Every call
// copies the whole list: 2 words for the long layout, 33 for the short one.
void query_stand_in(CpuContext& ctx) {
    for (uint32_t i = 0;; ++i) {
        uint32_t run = read32(ctx, kRunListCopy + 4 * i);
        write32(ctx, soft::run_list + 4 * i, run);
        if (run == 0) break;
    }
    // The zero flag is part of the answer and is cleared whatever the list holds.
    ctx.zf = 0;
    return_cdecl_void(ctx);
}

// The answer goes out twice, in the guest variable and in ebx.
void texture_stand_in(CpuContext& ctx) {
    write32(ctx, soft::span_texture_base, kTexture);
    ctx.ebx = kTexture;
    return_cdecl_void(ctx);
}

// layout: 0 = one run of 320 pixels, 1 = runs of 1 to 16 pixels with skips of 1 between them; `left` the first x.
void fill(benchmark::State& state, uint32_t routine, int32_t bits, int layout, uint32_t left) {
    // All the set-up down to the loop over state lies outside the measured time.
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    install_guest_functions(ctx, registered_guest_functions());
    ctx.guest_functions.insert(soft::span_buffer_insert, query_stand_in);
    ctx.guest_functions.insert(soft::span_buffer_uncovered, query_stand_in);
    ctx.guest_functions.insert(soft::span_buffer_clip, query_stand_in);
    ctx.guest_functions.insert(soft::texture_cache_use, texture_stand_in);
    ctx.esp = 0x00200000;
    write32(ctx, at::view_origin[kBuild], kFrame);
    write32(ctx, at::view_pitch[kBuild], kPitch);
    write32(ctx, at::view_height[kBuild], 480);
    write32(ctx, at::engine_bits_per_pixel[kBuild], static_cast<uint32_t>(bits));
    write32(ctx, soft::edge_first_line, 100);
    write32(ctx, soft::edge_end_line, 100 + kLines);
    for (uint32_t line = 100; line < 100 + kLines; ++line) write32(ctx, soft::edge_table + 4 * line, left);
    // The shaded fill's lines: 400 pixels over 64 entries of a ramp of 256.
    for (uint32_t line = 100; line < 100 + kLines; ++line) {
        uint32_t cell = soft::edge_table + 4 * line;
        // The right x is inclusive: left + 399 gives 400 pixels. A right edge's field lies
        // edge_right_set beyond the same field of the left edge.
        write32(ctx, cell + soft::edge_right_set, left + 399);
        // Shades are 16.16 fixed point: 0x10000 is entry 1 and 0x410000 is entry 65.
        write32(ctx, cell + soft::edge_left_shade, 0x10000);
        write32(ctx, cell + soft::edge_right_set + soft::edge_left_shade, 0x410000);
    }
    // The factor puts the same 5-bit value at bits 0, 6 and 11 without overlap, so 31 gives
    // 0xFFDF. The pattern repeats every 32 entries.
    for (uint32_t i = 0; i < 256; ++i) write16(ctx, kRamp + 2 * i, static_cast<uint16_t>(0x0841 * (i & 31)));
    // The textured fills' lines: 400 pixels over 100 texels in u and 37 in v, the far end at twice the depth; a
    // texture with a zero texel in every eight (the colour key) and the blend tables of the frame's format.
    for (uint32_t line = 100; line < 100 + kLines; ++line) {
        uint32_t cell = soft::edge_table + 4 * line;
        write32(ctx, cell + soft::edge_left_u, 3u << 16);
        write32(ctx, cell + soft::edge_right_set + soft::edge_left_u, 103u << 16);
        write32(ctx, cell + soft::edge_left_v, (line & 0xFF) << 16);
        write32(ctx, cell + soft::edge_right_set + soft::edge_left_v, ((line & 0xFF) + 37) << 16);
        // The stored values are reciprocals of depth: 0.5 means depth 2 and 0.25 means depth 4.
        write_f32(ctx, cell + soft::edge_left_depth, 0.5f);
        write_f32(ctx, cell + soft::edge_right_set + soft::edge_left_depth, 0.25f);
    }
    // The multiplier is odd, so the low 16 bits of the product are zero only for index 0; every
    // other zero texel comes from the test on i & 7. The 65536 texels fill exactly 128 KB.
    for (uint32_t i = 0; i < 0x10000; ++i) write16(ctx, kTexture + 2 * i, (i & 7) == 5 ? 0 : static_cast<uint16_t>(i * 0x9E37));
    // This is 1.5 * 2^23. Adding it to a small float leaves the rounded integer in the low
    // mantissa bits: 5 gives the bit pattern 0x4B400005. The extra half keeps negative values
    // working.
    write_f32(ctx, soft::float_to_int_bias, 12582912.0f);
    write_f32(ctx, soft::span_float_one, 1.0f);
    write_f32(ctx, soft::span_float_zero, 0.0f);
    // A guest routine finds its return address on top of the stack, so a word is pushed before
    // each call_indirect.
    push32(ctx, 0x08765430);
    call_indirect(ctx, soft::build_reciprocal_tables);
    push32(ctx, 0x08765430);
    // The tables must match the format in bits; any value but 15 gets the 565 ones.
    call_indirect(ctx, bits == 15 ? soft::build_add_tables_555 : soft::build_add_tables_565);
    write32(ctx, soft::current_shade_ramp, kRamp);
    uint32_t pixels = 0, entry = 0;
    if (layout == 0) {
        // In a run list a negative entry is a run of pixels to draw, a positive one a skip, and 0
        // the end.
        write32(ctx, kRunListCopy, static_cast<uint32_t>(-320));
        pixels = 320;
        entry = 1;
    } else {
        // Gives 32 entries: 1 + 2 + ... + 16 = 136 pixels drawn and 16 skipped, 152 positions in
        // all, well inside the 400-pixel span.
        for (int32_t n = 1; n <= 16; ++n) {
            write32(ctx, kRunListCopy + 4 * entry++, static_cast<uint32_t>(-n));
            write32(ctx, kRunListCopy + 4 * entry++, 1);
            pixels += static_cast<uint32_t>(n);
        }
    }
    write32(ctx, kRunListCopy + 4 * entry, 0);
    if (routine == soft::span_tex_affine_direct) pixels = 400;  // the whole span, without the span buffer
    uint32_t colour = 0x1234;
    for (auto _ : state) {
        write32(ctx, soft::current_colour, colour++ & 0xFFFF);
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    // Reads two pixels at a time over columns 0 to 399, after the last pass. The sum wraps at 32
    // bits, which a double holds exactly.
    uint32_t sum = 0;
    for (uint32_t line = 100; line < 100 + kLines; ++line)
        for (uint32_t x = 0; x < 400; x += 2) sum = sum * 31 + read32(ctx, kFrame + kPitch * line + 2 * x);
    // One pass counts 320 * 64 = 20480 pixels in the long layout and 136 * 64 = 8704 in the short
    // one.
    state.counters["Mpixels/s"] = benchmark::Counter(static_cast<double>(pixels) * kLines * static_cast<double>(state.iterations()) / 1e6,
                                                     benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(sum);
}
BENCHMARK_CAPTURE(fill, flat_565_long_aligned, soft::span_fill_flat, 16, 0, 0);
BENCHMARK_CAPTURE(fill, flat_565_long_unaligned, soft::span_fill_flat, 16, 0, 1);
BENCHMARK_CAPTURE(fill, flat_555_long_aligned, soft::span_fill_flat, 15, 0, 0);
BENCHMARK_CAPTURE(fill, flat_565_short_aligned, soft::span_fill_flat, 16, 1, 0);
BENCHMARK_CAPTURE(fill, flat_565_short_unaligned, soft::span_fill_flat, 16, 1, 1);
BENCHMARK_CAPTURE(fill, flat_555_short_unaligned, soft::span_fill_flat, 15, 1, 1);
// All three queries give the same list, so a difference from the plain flat rows does not come
// from the runs.
BENCHMARK_CAPTURE(fill, flat_uncovered_565_long, soft::span_fill_flat_uncovered, 16, 0, 0);
BENCHMARK_CAPTURE(fill, flat_uncovered_565_short, soft::span_fill_flat_uncovered, 16, 1, 1);

// These routines are separate for each format, so bits has to agree with the suffix of the
// routine.
BENCHMARK_CAPTURE(fill, translucent_565_long_aligned, soft::span_fill_translucent_565, 16, 0, 0);
BENCHMARK_CAPTURE(fill, translucent_565_long_unaligned, soft::span_fill_translucent_565, 16, 0, 1);
BENCHMARK_CAPTURE(fill, translucent_555_long_aligned, soft::span_fill_translucent_555, 15, 0, 0);
BENCHMARK_CAPTURE(fill, translucent_565_short_unaligned, soft::span_fill_translucent_565, 16, 1, 1);
BENCHMARK_CAPTURE(fill, translucent_555_short_unaligned, soft::span_fill_translucent_555, 15, 1, 1);

BENCHMARK_CAPTURE(fill, shaded_565_long_aligned, soft::span_fill_shaded, 16, 0, 0);
BENCHMARK_CAPTURE(fill, shaded_565_long_unaligned, soft::span_fill_shaded, 16, 0, 1);
BENCHMARK_CAPTURE(fill, shaded_555_long_aligned, soft::span_fill_shaded, 15, 0, 0);
BENCHMARK_CAPTURE(fill, shaded_565_short_aligned, soft::span_fill_shaded, 16, 1, 0);
BENCHMARK_CAPTURE(fill, shaded_565_short_unaligned, soft::span_fill_shaded, 16, 1, 1);

BENCHMARK_CAPTURE(fill, affine_565_long_aligned, soft::span_tex_affine, 16, 0, 0);
BENCHMARK_CAPTURE(fill, affine_565_long_unaligned, soft::span_tex_affine, 16, 0, 1);
BENCHMARK_CAPTURE(fill, affine_555_long_aligned, soft::span_tex_affine, 15, 0, 0);
BENCHMARK_CAPTURE(fill, affine_565_short_aligned, soft::span_tex_affine, 16, 1, 0);
BENCHMARK_CAPTURE(fill, affine_565_short_unaligned, soft::span_tex_affine, 16, 1, 1);
BENCHMARK_CAPTURE(fill, affine_uncovered_565_long, soft::span_tex_affine_uncovered, 16, 0, 0);
BENCHMARK_CAPTURE(fill, affine_uncovered_565_short, soft::span_tex_affine_uncovered, 16, 1, 1);
// The layout has no effect on the pixel count here, which is set to 400.
BENCHMARK_CAPTURE(fill, affine_direct_565_long, soft::span_tex_affine_direct, 16, 0, 1);

BENCHMARK_CAPTURE(fill, perspective_565_long_aligned, soft::span_tex_perspective, 16, 0, 0);
BENCHMARK_CAPTURE(fill, perspective_565_long_unaligned, soft::span_tex_perspective, 16, 0, 1);
BENCHMARK_CAPTURE(fill, perspective_555_long_aligned, soft::span_tex_perspective, 15, 0, 0);
BENCHMARK_CAPTURE(fill, perspective_565_short_aligned, soft::span_tex_perspective, 16, 1, 0);
BENCHMARK_CAPTURE(fill, perspective_565_short_unaligned, soft::span_tex_perspective, 16, 1, 1);

// The pixel count includes positions whose texel is the colour key.
BENCHMARK_CAPTURE(fill, keyed_affine_565_long, soft::span_tex_keyed_affine, 16, 0, 1);
BENCHMARK_CAPTURE(fill, keyed_affine_565_short, soft::span_tex_keyed_affine, 16, 1, 1);
BENCHMARK_CAPTURE(fill, keyed_perspective_565_long, soft::span_tex_keyed_perspective, 16, 0, 1);
BENCHMARK_CAPTURE(fill, keyed_perspective_555_short, soft::span_tex_keyed_perspective, 15, 1, 0);

BENCHMARK_CAPTURE(fill, additive_565_long_aligned, soft::span_tex_additive_565, 16, 0, 0);
BENCHMARK_CAPTURE(fill, additive_565_long_unaligned, soft::span_tex_additive_565, 16, 0, 1);
BENCHMARK_CAPTURE(fill, additive_555_long_aligned, soft::span_tex_additive_555, 15, 0, 0);
BENCHMARK_CAPTURE(fill, additive_565_short_unaligned, soft::span_tex_additive_565, 16, 1, 1);
BENCHMARK_CAPTURE(fill, additive_555_short_aligned, soft::span_tex_additive_555, 15, 1, 0);

// Each format meets both layouts and both starts once, not every combination of them.
BENCHMARK_CAPTURE(fill, saturated_565_long_aligned, soft::span_tex_saturated_565, 16, 0, 0);
BENCHMARK_CAPTURE(fill, saturated_555_long_unaligned, soft::span_tex_saturated_555, 15, 0, 1);
BENCHMARK_CAPTURE(fill, saturated_565_short_unaligned, soft::span_tex_saturated_565, 16, 1, 1);
BENCHMARK_CAPTURE(fill, saturated_555_short_aligned, soft::span_tex_saturated_555, 15, 1, 0);

}  // namespace
