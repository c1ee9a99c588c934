// The software geometry's hot paths: clipping a quad that crosses one plane or edge (per layout), the four edge
// set-ups over a 64-line quad, span_buffer_insert at depth complexity 1, 4 and 16 (with the nodes a frame uses),
// and a flush of 1,000 deferred records with empty set-ups and fills. Each reports a checksum of its output.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/deferred_queue.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;
namespace soft = ::pyrvane::at;

constexpr EngineBuild kBuild = EngineBuild::software;
// The four corners take 4 x 36 = 144 bytes from kCorners, well short of kList, and the stack
// starts lower still at 0x00200000 and grows down, away from both.
constexpr uint32_t kCorners = 0x00300000, kList = 0x00300400, kPool = 0x00400000, kEmptyRoutine = 0x7E300000;

// Stands in for a polygon set-up and fill in flush, so that only the replay's own work is left to
// time.
void empty_routine(CpuContext& ctx) { return_cdecl_void(ctx); }

// A fresh guest machine for one benchmark, with the view constants and tables in place. Routines
// take their arguments in ctx registers or guest memory, so callers set those before run and read
// the results from the same places after it.
struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.guest_functions.insert(kEmptyRoutine, empty_routine);
        ctx.esp = 0x00200000;
        write_f32(ctx, at::view_centre_x_f[kBuild], 320.0f);
        write_f32(ctx, at::view_centre_y_f[kBuild], 240.0f);
        write_f32(ctx, at::view_width_f[kBuild], 640.0f);
        write_f32(ctx, at::view_height_f[kBuild], 480.0f);
        // The near and far distances are powers of two (256 and 2^31), so both reciprocals and the
        // ratio 2^-23 are exact in a float and add no rounding of their own to the checksums.
        write_f32(ctx, at::projection_distance_f[kBuild], 256.0f);
        write_f32(ctx, at::inv_projection_distance[kBuild], 1.0f / 256.0f);
        write_f32(ctx, at::far_distance_f[kBuild], 2147483648.0f);
        write_f32(ctx, at::inv_far_distance[kBuild], 1.0f / 2147483648.0f);
        write_f32(ctx, at::near_far_ratio[kBuild], 256.0f / 2147483648.0f);
        write_f32(ctx, at::screen_edge_min[kBuild], 0.0f);
        write_f32(ctx, soft::span_line_offset, 0.5f);
        write_f32(ctx, soft::span_float_zero, 0.0f);
        write_f32(ctx, soft::span_float_one, 1.0f);
        write_f32(ctx, soft::perspective_range_limit, 0.25f);
        write32(ctx, soft::span_pool_base, kPool);
        write32(ctx, soft::view_last_y, 479);
        run(soft::build_reciprocal_tables);
        write32(ctx, soft::depth_mapping_params, 80);
        write32(ctx, soft::depth_mapping_params + 4, 80);
        write32(ctx, soft::depth_mapping_params + 8, 80);
        run(soft::build_depth_mapping_tables);
        run(soft::init_span_buffer);
    }
    // Pushes a return address first because the routine expects the stack as a call instruction
    // leaves it; the routine's own return takes the word off again.
    void run(uint32_t routine) {
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    // Four corners (screen x, y, camera x, depth, z, 1/depth, u, v) and their list.
    void quad(const float (&c)[4][8]) {
        // Corners lie 36 bytes apart but only their first 32 are written; the ninth word keeps
        // what it held. Corner 2 starts at kCorners + 72, and its list entry is at kList + 8.
        for (uint32_t k = 0; k < 4; ++k) {
            for (uint32_t w = 0; w < 8; ++w) write_f32(ctx, kCorners + 36 * k + 4 * w, c[k][w]);
            write32(ctx, kList + 4 * k, kCorners + 36 * k);
        }
    }
    // Reads whole words, so bytes should be a multiple of 4. The sum depends on order and wraps at
    // 32 bits: words 1 and 2 give 33, words 2 and 1 give 63.
    uint32_t checksum(uint32_t address, uint32_t bytes) const {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < bytes; i += 4) sum = sum * 31 + read32(ctx, address + i);
        return sum;
    }
    // Follows the list's pointers to the corners and starts from the count, so a polygon with
    // another number of corners starts from another value. An empty list gives 0.
    uint32_t list_checksum(uint32_t list, uint32_t count) const {
        uint32_t sum = count;
        for (uint32_t i = 0; i < count; ++i) sum = sum * 31 + checksum(read32(ctx, list + 4 * i), 32);
        return sum;
    }
};

// A quad across the right edge of the viewport (screen clip) or across the near plane (depth clip).
void clip(benchmark::State& state, bool depth, uint32_t routine) {
    Setup s;
    // Corners at x 500 and 520 are inside the 640-pixel view and those at 800 and 780 outside it.
    // In the other quad, depths 1000 and 100 lie on either side of 256.
    const float across_edge[4][8] = {{500, 100, 0, 1000, 0, 0.001f, 0, 0}, {800, 120, 0, 1000, 0, 0.001f, 8, 0},
                                     {780, 300, 0, 1000, 0, 0.001f, 8, 8}, {520, 280, 0, 1000, 0, 0.001f, 0, 8}};
    const float across_plane[4][8] = {{0, 0, -100, 1000, 100, 0.001f, 0, 0}, {0, 0, 100, 1000, 100, 0.001f, 8, 0},
                                      {0, 0, 100, 100, -100, 0.01f, 8, 8}, {0, 0, -100, 100, -100, 0.01f, 0, 8}};
    s.quad(depth ? across_plane : across_edge);
    uint32_t sum = 0;
    for (auto _ : state) {
        // The routine hands back its count in eax and its list in esi, so both must be set again
        // before every pass.
        s.ctx.eax = 4;
        s.ctx.esi = kList;
        s.run(routine);
        sum += s.ctx.eax;
    }
    state.counters["polygons/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(s.list_checksum(s.ctx.esi, s.ctx.eax) ^ sum);
}
BENCHMARK_CAPTURE(clip, screen_flat, false, at::clip_screen_flat[kBuild]);
BENCHMARK_CAPTURE(clip, screen_shaded, false, at::clip_screen_shaded[kBuild]);
BENCHMARK_CAPTURE(clip, screen_textured, false, at::clip_screen_textured[kBuild]);
BENCHMARK_CAPTURE(clip, depth_flat, true, at::clip_depth_flat[kBuild]);
BENCHMARK_CAPTURE(clip, depth_shaded, true, at::clip_depth_shaded[kBuild]);
BENCHMARK_CAPTURE(clip, depth_textured, true, at::clip_depth_textured[kBuild]);

// A 64-line quad. A set-up scales its corners in place, so a batch of copies is laid down with the timing paused
// and each timed set-up takes a fresh copy: the figure is the set-up alone.
void setup(benchmark::State& state, uint32_t routine) {
    Setup s;
    const float corners[4][8] = {{100, 100, 0, 500, 0, 0.002f, 0, 0}, {300, 110, 0, 600, 0, 0.0017f, 64, 0},
                                 {290, 164, 0, 700, 0, 0.0014f, 64, 64}, {95, 150, 0, 550, 0, 0.0018f, 0, 64}};
    // A copy is 144 bytes of corners and 32 for the list, of which four pointers use 16. The 1,024
    // copies take 180,224 bytes from kPool, which Setup also names as the span pool base.
    constexpr uint32_t kCopies = 1024, kCopySize = 4 * 36 + 32;
    auto lay_copies = [&] {
        for (uint32_t c = 0; c < kCopies; ++c) {
            uint32_t base = kPool + kCopySize * c;
            for (uint32_t k = 0; k < 4; ++k) {
                for (uint32_t w = 0; w < 8; ++w) write_f32(s.ctx, base + 36 * k + 4 * w, corners[k][w]);
                write32(s.ctx, base + 4 * 36 + 4 * k, base + 36 * k);
            }
        }
    };
    // Starting at the end makes the first pass lay the copies before anything is timed.
    uint32_t next = kCopies;
    for (auto _ : state) {
        if (next == kCopies) {
            state.PauseTiming();
            lay_copies();
            next = 0;
            state.ResumeTiming();
        }
        s.ctx.eax = 4;
        // Points at the copy's list, past its corners: copy 1 has its list at kPool + 176 + 144.
        s.ctx.esi = kPool + kCopySize * next + 4 * 36;
        s.run(routine);
        ++next;
    }
    uint32_t sum = 0;
    for (uint32_t column : {soft::edge_left_x, soft::edge_left_u, soft::edge_left_v, soft::edge_left_shade,
                            soft::edge_left_depth})
        for (uint32_t set : {0u, soft::edge_right_set}) sum = sum * 31 + s.checksum(soft::edge_table + set + column + 4 * 100, 4 * 64);
    state.counters["checksum"] = static_cast<double>(sum);
}
BENCHMARK_CAPTURE(setup, flat, soft::span_setup_flat);
BENCHMARK_CAPTURE(setup, shaded, soft::span_setup_shaded);
BENCHMARK_CAPTURE(setup, affine, soft::span_setup_affine);
BENCHMARK_CAPTURE(setup, perspective, soft::span_setup_perspective);

// A frame of 480 lines, each covered `layers` times by full-width spans at varying depths, in draw groups of 32
// spans; the reset of each frame is inside the timing.
void insert(benchmark::State& state) {
    Setup s;
    const uint32_t layers = static_cast<uint32_t>(state.range(0));
    uint32_t spans = 0, sum = 0, nodes = 0;
    for (auto _ : state) {
        s.run(soft::span_buffer_reset);
        for (uint32_t layer = 0; layer < layers; ++layer) {
            for (uint32_t line = 0; line < 480; ++line) {
                if (line % 32 == 0) write32(s.ctx, soft::span_draw_group, read32(s.ctx, soft::span_draw_group) + 1);
                uint32_t row = soft::edge_table + 4 * line;
                int32_t left = static_cast<int32_t>((line * 37 + layer * 101) % 200);
                write32(s.ctx, row, static_cast<uint32_t>(left));
                write32(s.ctx, row + 0x5400, static_cast<uint32_t>(left + 440));
                write_f32(s.ctx, row + 0x3c00, 0.001f * static_cast<float>(1 + (layer * 7 + line) % 13));
                write_f32(s.ctx, row + 0x9000, 0.001f * static_cast<float>(1 + (layer * 5 + line * 3) % 11));
                s.ctx.esi = row;
                s.run(soft::span_buffer_insert);
                sum = sum * 31 + s.checksum(soft::run_list, 16);
                ++spans;
            }
        }
        // Overwritten after every frame, so the counter shows the last frame's nodes and not a
        // total.
        nodes = (read32(s.ctx, soft::span_pool_next) - kPool) / soft::span_node_size;
    }
    state.counters["spans/s"] = benchmark::Counter(static_cast<double>(spans), benchmark::Counter::kIsRate);
    state.counters["pool nodes/frame"] = static_cast<double>(nodes);
    state.counters["checksum"] = static_cast<double>(sum);
}
BENCHMARK(insert)->Arg(1)->Arg(4)->Arg(16);

// 1,000 one-corner records (the queue's 90,000 bytes hold 1,250 of them), replayed through empty routines.
void flush(benchmark::State& state) {
    Setup s;
    for (uint32_t slot : {soft::keyed_setup, soft::keyed_fill}) write32(s.ctx, slot, kEmptyRoutine);
    // An end equal to the start makes the queue empty before the first record goes in.
    write32(s.ctx, soft::deferred_queue_end, soft::deferred_queue);
    s.quad({{1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {}});
    // The records are queued once, outside the timing, each under its own texture number from 1 to
    // 1000. The rate counts 1,000 records a pass, so it relies on a flush leaving them in the
    // queue for the next one.
    for (uint32_t i = 0; i < 1000; ++i) {
        write32(s.ctx, soft::current_texture, i + 1);
        pyrvane::queue_deferred_polygon(s.ctx, 1, kList, soft::replay_keyed_polygon);
    }
    for (auto _ : state) s.run(soft::flush_deferred_queue);
    state.counters["records/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["checksum"] = static_cast<double>(read32(s.ctx, soft::current_texture));
}
BENCHMARK(flush);

}  // namespace
