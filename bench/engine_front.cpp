// The engine front end's per-frame work: the walk and sort of 1,000 objects into draw list 2, the model stream
// runner dispatching commands to empty handlers, and the BSP walk handing polygons to an empty primitive. Each benchmark reports a checksum of what it produced.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;

// Times three guest routines by entering them at their guest addresses over a world written by
// hand into guest memory. Setup plants the camera, one model and the object records; a benchmark
// then loads registers, calls run, and reads results back from memory or registers. Draw list 2
// joins the first two benchmarks: the object walk fills it, then the sort or the stream runner
// takes its start and end. All registers live in one context that calls overwrite, so each pass
// loads its inputs again.
constexpr EngineBuild kBuild = EngineBuild::software;
constexpr uint32_t kRecords = 0x00300000, kModel = 0x00400000, kStride = 0x74, kObjects = 1000;
constexpr uint32_t kEmptyHandler = 0x7E380000, kCommands = 1000;

// Pops the return address that the guest call pushed, which is all a routine without stack
// arguments must do; without it esp would sink by 4 on every command.
void empty_handler(CpuContext& ctx) { ctx.esp += 4; }

// ctx.mem points into memory, so the two must stay together for as long as the context is used.
struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.guest_functions.insert(kEmptyHandler, empty_handler);
        ctx.esp = 0x00200000;
        // 0x4000 stands for 1.0 in these matrices, so camera axes and world axes coincide.
        const int32_t identity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
        for (uint32_t i = 0; i < 9; ++i) write32(ctx, at::view_camera_matrix[kBuild] + 4 * i, static_cast<uint32_t>(identity[i]));
        write32(ctx, at::projection_distance[kBuild], 320);
        write32(ctx, at::far_distance[kBuild], 100000);
        // Each secant must match its tangent, as sec = sqrt(1 + tan * tan) with 65536 as 1.0:
        // tangent 1.0 gives about 92682, and 49152 (0.75) gives 1.25, or 81920. The values here
        // lie within two units of those.
        write32(ctx, at::edge_tan_x[kBuild], 65536);
        write32(ctx, at::edge_sec_x[kBuild], 92683);
        write32(ctx, at::edge_tan_y[kBuild], 49152);
        write32(ctx, at::edge_sec_y[kBuild], 81921);
        for (uint32_t i = 0; i < 3; ++i) {
            write32(ctx, at::cull_min[kBuild] + 4 * i, static_cast<uint32_t>(-1000000));
            write32(ctx, at::cull_max[kBuild] + 4 * i, 1000000);
        }
        // One model (radius 50, list 2) whose main stream is kCommands commands of the empty handler.
        write32(ctx, at::handle_table[kBuild] + 4, kModel);
        write32(ctx, kModel, 50);
        // A command is six bytes, a 16-bit number and a 32-bit operand. Number 0 picks the first
        // entry of the command table, which is set to the empty handler below.
        for (uint32_t c = 0; c < kCommands; ++c) {
            write16(ctx, kModel + 0x32 + 6 * c, 0);
            write32(ctx, kModel + 0x34 + 6 * c, c);
        }
        // The end mark has to follow the last command directly, at offset 0x32 + 6000 in the
        // model.
        write16(ctx, kModel + 0x32 + 6 * kCommands, 0xffff);
        write32(ctx, at::command_table[kBuild], kEmptyHandler);
        // 1,000 objects spread in front of the camera, most of them visible.
        for (uint32_t o = 0; o < kObjects; ++o) {
            uint32_t r = kRecords + o * kStride;
            // Handle 1 matches the second entry of the handle table, where the model's address was
            // put.
            write32(ctx, r + 0x08, 1);
            // The multipliers scatter the objects repeatably, without a random source: x in
            // -2000..2000, depth in 500..9500, z in -1500..1500. Object 1, for example, lands at
            // (1918, 6218, -1224).
            write32(ctx, r + 0x10, static_cast<uint32_t>(static_cast<int32_t>((o * 7919u) % 4001) - 2000));
            write32(ctx, r + 0x14, 500 + (o * 104729u) % 9001);
            write32(ctx, r + 0x18, static_cast<uint32_t>(static_cast<int32_t>((o * 1299709u) % 3001) - 1500));
        }
    }
    // Registers must be loaded before the call. The pushed word is the return address the routine
    // pops, which keeps esp level from one pass to the next.
    void run(uint32_t routine) {
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    void reset_lists() {
        push32(ctx, 0x08765430);
        call_indirect(ctx, at::rend_reset_draw_lists[kBuild]);
    }
    // Walks the slots from the list's start up to its end, each slot a pointer to an entry.
    // Multiplying by 31 makes the sum depend on order, so a different sort result shows as well as
    // a different set of objects.
    uint32_t list_2_checksum() const {
        uint32_t sum = 0;
        for (uint32_t slot = read32(ctx, at::draw_list_2[kBuild]); slot != read32(ctx, at::draw_list_2[kBuild] + 4); slot += 4)
            sum = sum * 31 + read32(ctx, read32(ctx, slot) + 0x0c) + read32(ctx, read32(ctx, slot) + 0x18);
        return sum;
    }
};

void BM_WalkAndSortThousandObjects(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        s.reset_lists();
        s.ctx.eax = kObjects;
        s.ctx.ebx = kStride;
        s.ctx.esi = kRecords;
        s.run(at::draw_object_array[kBuild]);
        // The bounds can be read only after the walk, since the walk decides where the list ends.
        s.ctx.eax = read32(s.ctx, at::draw_list_2[kBuild]);
        s.ctx.ebx = read32(s.ctx, at::draw_list_2[kBuild] + 4);
        s.run(at::sort_draw_list_entry[kBuild]);
    }
    state.counters["items"] = static_cast<double>((read32(s.ctx, at::draw_list_2[kBuild] + 4) -
                                                   read32(s.ctx, at::draw_list_2[kBuild])) / 4);
    state.counters["checksum"] = static_cast<double>(s.list_2_checksum());
}
BENCHMARK(BM_WalkAndSortThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_StreamRunnerEmptyHandlers(benchmark::State& state) {
    Setup s;
    // Setup left object 0 at (-2000, 500, -1500), outside the view, so it is moved to where the
    // walk will keep it.
    write32(s.ctx, kRecords + 0x10, 0);  // one object straight ahead
    write32(s.ctx, kRecords + 0x14, 1000);
    write32(s.ctx, kRecords + 0x18, 0);
    s.reset_lists();
    s.ctx.eax = 1;
    s.ctx.ebx = kStride;
    s.ctx.esi = kRecords;
    // The list is built once, outside the timed loop; every pass then draws the same single entry.
    s.run(at::draw_object_array[kBuild]);
    for (auto _ : state) {
        s.ctx.eax = read32(s.ctx, at::draw_list_2[kBuild]);
        s.ctx.ebx = read32(s.ctx, at::draw_list_2[kBuild] + 4);
        s.run(at::draw_object_list[kBuild]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCommands);
    state.counters["items"] = static_cast<double>((read32(s.ctx, at::draw_list_2[kBuild] + 4) -
                                                   read32(s.ctx, at::draw_list_2[kBuild])) / 4);
    state.counters["checksum"] = static_cast<double>(read32(s.ctx, at::current_object[kBuild]) ^ s.ctx.eax);
}
BENCHMARK(BM_StreamRunnerEmptyHandlers)->Unit(benchmark::kMicrosecond);

// A BSP tree of one node over two leaves of 500 polygons each, every other polygon facing away, with an empty
// primitive handler.
void BM_BspWalkEmptyPrimitives(benchmark::State& state) {
    Setup s;
    constexpr uint32_t kTree = 0x00500000, kTable = 0x00510000, kLeafPolygons = 500, kRecord = 16;
    // Polygons of kind 0 use the first entry of this table, so one handler serves them all.
    write32(s.ctx, kTable, kEmptyHandler);
    write32(s.ctx, at::current_prim_table[kBuild], kTable);
    write32(s.ctx, at::normal_base[kBuild], 0);
    write32(s.ctx, at::plane_values[kBuild], 100);
    write16(s.ctx, kTree, 0xffff);
    write16(s.ctx, kTree + 2, 1);
    write32(s.ctx, kTree + 4, 50);
    const uint32_t first = kTree + 10, second = first + 2 + kLeafPolygons * kRecord;
    // The offset to the second leaf counts from the node's second word, not its start: 2 + 6 + 2 +
    // 8000 = 8010, which fits the 16-bit field.
    write16(s.ctx, kTree + 8, static_cast<uint16_t>(second - (kTree + 2)));
    for (uint32_t leaf : {first, second}) {
        write16(s.ctx, leaf, static_cast<uint16_t>(kLeafPolygons));
        for (uint32_t p = 0; p < kLeafPolygons; ++p) {
            uint32_t r = leaf + 2 + p * kRecord;
            write16(s.ctx, r, 0);
            write16(s.ctx, r + 2, 1);
            // Odd polygons hold 50 and even ones 150, either side of the 100 in plane_values,
            // which splits each leaf into 250 and 250.
            write32(s.ctx, r + 4, (p & 1) != 0 ? 50 : 150);
            write16(s.ctx, r + 8, static_cast<uint16_t>(kRecord));
        }
    }
    for (uint32_t i = 0; i < 3; ++i) write32(s.ctx, at::frame_counters[kBuild] + 4 * i, 0);
    for (auto _ : state) {
        s.ctx.esi = kTree;
        s.run(at::cmd_draw_bsp_model[kBuild]);
    }
    // Counts all 1,000 polygons walked per pass, including those facing away that never reach the
    // handler.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kLeafPolygons);
    state.counters["checksum"] = static_cast<double>(read32(s.ctx, at::frame_counters[kBuild] + 4) * 31u +
                                                     read32(s.ctx, at::polygon_number[kBuild]));
}
BENCHMARK(BM_BspWalkEmptyPrimitives)->Unit(benchmark::kMicrosecond);

}  // namespace
