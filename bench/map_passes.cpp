// Cost of the map's whole-map passes on the largest map the cell block holds (42 x 42), through the guest
// convention. Each run checksums the cells, so a faster pass must leave the same bytes.
#include <benchmark/benchmark.h>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

// The map is 42 x 42 = 1764 cells of 23 bytes each, so the cell block fills 40,572 bytes from
// kCells.
constexpr uint32_t kCells = 0x20000000, kSide = 2, kMapSize = 42, kCellCount = kMapSize * kMapSize;
constexpr uint32_t kMarksReset = 0x42ee90, kResetMarkedCells = 0x431070, kMarksResetFull = 0x431300,
                   kMarkSideZone = 0x4310f0, kUpdateA = 0x42ed60;

// A new one is built for each run, so every run starts from the same cells. ctx.mem points into
// memory, so the two must live together.
struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        write32(ctx, 0x4feb6c, kCells);
        write32(ctx, 0x4feb70, kCellCount);
        write32(ctx, 0x4feb74, kMapSize);
        write32(ctx, 0x4feb78, kMapSize);
        write32(ctx, 0x509d18 + 0x1f0, 0);  // progress_check_c answers 0: only the side's own zone
        // The fill depends on the index alone, which keeps checksums comparable between runs. Cell
        // 35, for example, gets 80 at +0, 3 in the word at +7 (35 divides by 7), 5 at +11 and 35
        // at +12, a byte that wraps after 255.
        for (uint32_t i = 0; i < kCellCount; ++i) {
            uint32_t c = kCells + 23 * i;
            write8(ctx, c, static_cast<uint8_t>(75 + i % 30));  // area marks and others
            write16(ctx, c + 7, i % 7 == 0 ? 3 : 0xffff);
            write8(ctx, c + 11, static_cast<uint8_t>(i % 6));
            write8(ctx, c + 12, static_cast<uint8_t>(i));
            for (uint32_t link : {15u, 16u, 17u, 19u}) write8(ctx, c + link, 0xff);
        }
    }
    uint32_t checksum() const {
        // The sum wraps at 32 bits and depends on order: bytes 1, 2 give 33, but 2, 1 give 63. A
        // value that moves to another place therefore shows too.
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 23 * kCellCount; ++i) sum = sum * 31 + read8(ctx, kCells + i);
        return sum;
    }
};

void run_pass(benchmark::State& state, uint32_t pass, std::initializer_list<uint32_t> args) {
    Setup s;
    // The cells are not refilled between iterations: from the second on, a pass works on what the
    // one before left.
    for (auto _ : state) call_guest_cdecl(s.ctx, pass, args);
    // Taken after the timed loop, so it adds nothing to the measured time; a double holds any
    // 32-bit sum exactly.
    state.counters["checksum"] = static_cast<double>(s.checksum());
    state.SetItemsProcessed(state.iterations() * kCellCount);
}

void BM_MarksReset(benchmark::State& state) { run_pass(state, kMarksReset, {}); }
void BM_ResetMarkedCells(benchmark::State& state) { run_pass(state, kResetMarkedCells, {}); }
void BM_MarksResetFull(benchmark::State& state) { run_pass(state, kMarksResetFull, {}); }
void BM_MarkSideZone(benchmark::State& state) { run_pass(state, kMarkSideZone, {kSide}); }
void BM_UpdateAWithoutLinks(benchmark::State& state) { run_pass(state, kUpdateA, {}); }
BENCHMARK(BM_MarksReset);
BENCHMARK(BM_ResetMarkedCells);
BENCHMARK(BM_MarksResetFull);
BENCHMARK(BM_MarkSideZone);
BENCHMARK(BM_UpdateAWithoutLinks);

}  // namespace
