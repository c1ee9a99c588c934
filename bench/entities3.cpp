// Cost of a side's visibility refresh and of the nearest-target scan on a 255 x 255 map, through the guest
// convention. The line-of-sight test is a double with a constant answer (out of sight, so every pair also takes
// the distance test of the detector item). Each run checksums what it leaves (the visibility states and their
// activity bytes, the direction found), so a faster routine must leave the same bytes.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kRefresh = 0x4798c0, kNearest = 0x47a8e0;
constexpr uint32_t kCells = 0x20000000, kEntities = 0x20400000, kTableA = 0x20500000, kDoubles = 0x7E000000;
constexpr uint32_t kMapSize = 255, kCellCount = kMapSize * kMapSize;
constexpr int32_t kOutOfSight = 255;

uint64_t g_sight_tests = 0;

void answer_zero(CpuContext& ctx) { return_cdecl(ctx, 0); }
// rules_side_evaluate: every line blocked.
void line_of_sight(CpuContext& ctx) {
    ++g_sight_tests;
    write32(ctx, arg(ctx, 7), static_cast<uint32_t>(kOutOfSight));
    return_cdecl(ctx, 1);
}

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        ctx.guest_functions.insert(0x453e00, answer_zero);
        ctx.guest_functions.insert(0x46c460, line_of_sight);
        ctx.guest_functions.insert(kDoubles, crt::find_crt_function("msvcrt.dll", "_ftol"));
        write32(ctx, 0x5256d0, kDoubles);
        write32(ctx, 0x4feb6c, kCells);
        write32(ctx, 0x4feb70, kCellCount);
        write32(ctx, 0x4feb74, kMapSize);
        write32(ctx, 0x4feb78, kMapSize);
        // The direction constants, test values.
        write_f64(ctx, 0x4b15d0, 0.0);
        write_f64(ctx, 0x4b15d8, 2.0);
        write_f64(ctx, 0x4b15e0, 0.5);
        for (uint32_t i = 0; i < kCellCount; ++i) {
            uint32_t c = kCells + 23 * i;
            write32(ctx, c + 1, (i % 7) * 100);
            write16(ctx, c + 7, 0xffff);
            write8(ctx, c + 9, static_cast<uint8_t>(i % kMapSize));
            write8(ctx, c + 10, static_cast<uint8_t>(i / kMapSize));
        }
        write32(ctx, 0x5229c4, kEntities);
        write32(ctx, 0x4fa804, kTableA);
        write8(ctx, 0x51c020 + 126 * 1 + 124, 1);  // type 1: one height step
    }
    uint32_t entity(uint32_t id) const { return kEntities + 91 * id; }
    void place(uint32_t id, uint32_t x, uint32_t y, uint8_t side, bool detector) {
        uint32_t e = entity(id);
        write8(ctx, e + 22, 10);
        write8(ctx, e + 33, detector ? 1 : 0);
        write8(ctx, e + 66, static_cast<uint8_t>(x));
        write8(ctx, e + 67, static_cast<uint8_t>(y));
        write8(ctx, e + 69, side);
        write8(ctx, e + 75, static_cast<uint8_t>(id));
        write8(ctx, e + 76, 1);
        write8(ctx, kTableA + 77 * id + 64, 2);
        write16(ctx, kCells + 23 * (y * kMapSize + x) + 7, static_cast<uint16_t>(id));
    }
    uint32_t checksum() const {
        uint32_t sum = 0;
        for (uint32_t id = 0; id < 200; ++id)
            sum = sum * 31 + read8(ctx, entity(id) + 79) * 7u + read8(ctx, kTableA + 77 * id + 64);
        return sum;
    }
};

// 100 viewers of side 1 with the detector item in a block, 100 entities of side 2 and neutral ones around them,
// close enough that some are detected.
void place_two_sides(Setup& s) {
    for (uint32_t k = 0; k < 100; ++k) s.place(k, 100 + k % 10, 100 + k / 10, 1, true);
    for (uint32_t k = 0; k < 100; ++k)
        s.place(100 + k, 95 + (k * 7) % 20, 112 + (k * 3) % 10, k % 4 == 0 ? 0xff : 2, false);
}

void BM_VisibilityRefresh100Viewers100Others(benchmark::State& state) {
    Setup s;
    place_two_sides(s);
    uint32_t result = 0;
    g_sight_tests = 0;
    for (auto _ : state) result = call_guest_cdecl(s.ctx, kRefresh, {1});
    state.counters["result"] = result;
    state.counters["sight_tests"] =
        benchmark::Counter(static_cast<double>(g_sight_tests), benchmark::Counter::kAvgIterations);
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

// One entity of side 1 in a corner, 100 seen entities of side 2 scattered over the map: one scan of every cell.
void BM_NearestSeenEnemyOn255x255(benchmark::State& state) {
    Setup s;
    s.place(0, 3, 4, 1, false);
    for (uint32_t k = 1; k <= 100; ++k) s.place(k, (k * 37) % kMapSize, (k * 91 + 60) % kMapSize, 2, false);
    uint32_t direction = 0;
    for (auto _ : state) direction = call_guest_cdecl(s.ctx, kNearest, {3, 4, 1});
    state.counters["direction"] = direction;
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

BENCHMARK(BM_VisibilityRefresh100Viewers100Others)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestSeenEnemyOn255x255)->Unit(benchmark::kMicrosecond);

}  // namespace
