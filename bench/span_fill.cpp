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
constexpr uint32_t kFrame = 0x00600000, kPitch = 1280, kLines = 64;
constexpr uint32_t kRunListCopy = 0x00500000;  // the RunList every line gets, 0-terminated
constexpr uint32_t kRamp = 0x00580000;         // the shaded fill's ramp

void query_stand_in(CpuContext& ctx) {
    for (uint32_t i = 0;; ++i) {
        uint32_t run = read32(ctx, kRunListCopy + 4 * i);
        write32(ctx, soft::run_list + 4 * i, run);
        if (run == 0) break;
    }
    ctx.zf = 0;
    return_cdecl_void(ctx);
}

// layout: 0 = one run of 320 pixels, 1 = runs of 1 to 16 pixels with skips of 1 between them; `left` the first x.
void fill(benchmark::State& state, uint32_t routine, int32_t bits, int layout, uint32_t left) {
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    install_guest_functions(ctx, registered_guest_functions());
    ctx.guest_functions.insert(soft::span_buffer_insert, query_stand_in);
    ctx.guest_functions.insert(soft::span_buffer_uncovered, query_stand_in);
    ctx.guest_functions.insert(soft::span_buffer_clip, query_stand_in);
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
        write32(ctx, cell + soft::edge_right_set, left + 399);
        write32(ctx, cell + soft::edge_left_shade, 0x10000);
        write32(ctx, cell + soft::edge_right_set + soft::edge_left_shade, 0x410000);
    }
    for (uint32_t i = 0; i < 256; ++i) write16(ctx, kRamp + 2 * i, static_cast<uint16_t>(0x0841 * (i & 31)));
    write32(ctx, soft::current_shade_ramp, kRamp);
    uint32_t pixels = 0, entry = 0;
    if (layout == 0) {
        write32(ctx, kRunListCopy, static_cast<uint32_t>(-320));
        pixels = 320;
        entry = 1;
    } else {
        for (int32_t n = 1; n <= 16; ++n) {
            write32(ctx, kRunListCopy + 4 * entry++, static_cast<uint32_t>(-n));
            write32(ctx, kRunListCopy + 4 * entry++, 1);
            pixels += static_cast<uint32_t>(n);
        }
    }
    write32(ctx, kRunListCopy + 4 * entry, 0);
    uint32_t colour = 0x1234;
    for (auto _ : state) {
        write32(ctx, soft::current_colour, colour++ & 0xFFFF);
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    uint32_t sum = 0;
    for (uint32_t line = 100; line < 100 + kLines; ++line)
        for (uint32_t x = 0; x < 400; x += 2) sum = sum * 31 + read32(ctx, kFrame + kPitch * line + 2 * x);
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
BENCHMARK_CAPTURE(fill, flat_uncovered_565_long, soft::span_fill_flat_uncovered, 16, 0, 0);
BENCHMARK_CAPTURE(fill, flat_uncovered_565_short, soft::span_fill_flat_uncovered, 16, 1, 1);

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

}  // namespace
