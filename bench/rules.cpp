// Cost of the movement and combat rules on the largest map (42 x 42), through the guest convention: the range
// spread, the path trace, the line of fire, the enemy target scan with 200 live entities and one area-damage
// pass over empty cells. Each run checksums the marks and points left, so a faster rule must leave the same
// bytes.
#include <benchmark/benchmark.h>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "rules_map.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
using namespace recomp::bench_rules;

constexpr uint32_t kScanC = 0x430a40, kTrace = 0x4305e0, kLineOfFire = 0x46c460, kAreaScan = 0x42ff30,
                   kMarksReset = 0x42ee90, kInteraction = 0x4702c0;
constexpr uint32_t kWork = 0x21000000, kOut = 0x21000010;

void answer_zero(CpuContext& ctx) { return_cdecl(ctx, 0); }
void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        // Neighbours not translated yet: the report hook, the code table, the camera, the presenter and the friend
        // test answer 0; the footprint and free-cell rules pass every cell.
        for (uint32_t a : {0x453e00u, 0x47b600u, 0x4529d0u, 0x40bd70u, 0x46fad0u})
            ctx.guest_functions.insert(a, answer_zero);
        for (uint32_t a : {0x47a410u, 0x479c60u}) ctx.guest_functions.insert(a, answer_one);
        ctx.esp = 0x00200000;
        lay_open_map(ctx);
        // The game's tables, laid down as test values: the direction steps, the diagonal sides, the target
        // scans (every entry the enemies' scan) and the effect patterns (kind 0x24 the ring around T).
        for (uint32_t i = 0; i < 8; ++i) write32(ctx, 0x430a20 + 4 * i, 0x430900 + 4 * i);
        const uint32_t sides[4] = {0x43041d, 0x43045e, 0x4304dd, 0x43049f};
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, 0x4305d0 + 4 * i, sides[i]);
        for (uint32_t i = 0; i < 48; ++i) write8(ctx, 0x4303a8 + i, 0);
        write32(ctx, 0x43037c, 0x430178);
        for (uint32_t k = 0; k < 48; ++k) write8(ctx, 0x46b420 + k, 0);
        write32(ctx, 0x46b3b0, 0x46aa66);
        write_f64(ctx, 0x4b15d0, 0.0);
        write_f64(ctx, 0x4b15d8, 2.0);
        write_f64(ctx, 0x4b15e0, 0.5);
        write_f64(ctx, 0x4b15e8, 2000.0);
        write_f64(ctx, 0x4b15f0, -2000.0);
        write_f64(ctx, 0x4b15f8, 1.0);
        write_f64(ctx, 0x4b1600, -1.0);
        write8(ctx, 0x4feb80 + 1, 0);  // terrain 0 costs nothing
        write8(ctx, 0x51c020 + 126 * 1 + 1, 250);  // type 1: 250 points
        // Entry 0: reach 1 to 60, hit chance 80.
        write8(ctx, 0x51b2c0 + 46, 1);
        write8(ctx, 0x51b2c0 + 47, 60);
        write8(ctx, 0x51b2c0 + 48, 80);
        write8(ctx, 0x51b2c0 + 57, 0xff);
    }
    uint32_t entity(uint32_t id) const { return entity_record(id); }
    void place(uint32_t id, uint32_t x, uint32_t y, uint8_t side, uint8_t points) {
        uint32_t e = entity(id);
        write8(ctx, e + 21, points);
        write8(ctx, e + 22, 10);
        write8(ctx, e + 25, 5);
        write8(ctx, e + 61, 1);
        write8(ctx, e + 66, static_cast<uint8_t>(x));
        write8(ctx, e + 67, static_cast<uint8_t>(y));
        write8(ctx, e + 68, 0);
        write8(ctx, e + 69, side);
        write8(ctx, e + 76, 1);
        write16(ctx, kCells + 23 * (y * kMapSize + x) + 7, static_cast<uint16_t>(id));
    }
    uint32_t checksum() const { return map_checksum(ctx); }
};

void BM_RangeScan250Points(benchmark::State& state) {
    Setup s;
    s.place(0, 21, 21, 0, 250);
    for (auto _ : state) {
        call_guest_cdecl(s.ctx, kMarksReset, {});
        call_guest_cdecl(s.ctx, kScanC, {s.entity(0), 0, kWork, 0});
    }
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

void BM_TraceCornerToCorner(benchmark::State& state) {
    Setup s;
    s.place(0, 0, 0, 0, 250);
    call_guest_cdecl(s.ctx, kMarksReset, {});
    call_guest_cdecl(s.ctx, kScanC, {s.entity(0), 0, kWork, 0});
    std::vector<uint8_t> range(23 * kCellCount);
    for (uint32_t i = 0; i < range.size(); ++i) range[i] = read8(s.ctx, kCells + i);
    for (auto _ : state) {
        state.PauseTiming();
        for (uint32_t i = 0; i < range.size(); ++i) write8(s.ctx, kCells + i, range[i]);
        state.ResumeTiming();
        call_guest_cdecl(s.ctx, kTrace, {0, 0, kMapSize - 1, kMapSize - 1, kOut, kOut + 4});
    }
    state.counters["checksum"] = static_cast<double>(s.checksum());
    state.counters["steps"] = read32(s.ctx, kOut + 4);
}

void BM_LineOfFireMode1Over40Cells(benchmark::State& state) {
    Setup s;
    write32(s.ctx, 0x509d18 + 0x1d0, 0);
    uint32_t result = 0;
    for (auto _ : state) result = call_guest_cdecl(s.ctx, kLineOfFire, {0, 0, 800, 40, 20, 800, 1, kOut});
    state.counters["result"] = result;
    state.counters["code"] = read32(s.ctx, kOut);
}

void BM_EnemyScanWith200Entities(benchmark::State& state) {
    Setup s;
    for (uint32_t id = 0; id < 200; ++id) s.place(id, (id * 7) % kMapSize, (id * 13 + id / 6) % kMapSize, id % 2, 10);
    for (auto _ : state) {
        call_guest_cdecl(s.ctx, kMarksReset, {});
        call_guest_cdecl(s.ctx, kAreaScan, {s.entity(0)});
    }
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

void BM_AreaDamageOverEmptyCells(benchmark::State& state) {
    Setup s;
    for (auto _ : state) call_guest_cdecl(s.ctx, kInteraction, {20, 20});
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

BENCHMARK(BM_RangeScan250Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TraceCornerToCorner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineOfFireMode1Over40Cells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemyScanWith200Entities)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaDamageOverEmptyCells)->Unit(benchmark::kMicrosecond);

}  // namespace
