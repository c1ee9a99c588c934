// Cost of a strike's hit passes and of the entity pass on the largest map (42 x 42), through the guest
// convention. The strike resolves 9 marked cells holding entities (its aftermath walks the map once more); the
// entity pass lets 200 ready entities of other sides strike (the strike itself a double). Each run checksums the
// cells' marks and the bytes left to show, so a faster rule must leave the same bytes.
#include <benchmark/benchmark.h>

#include "cpu/guest_calls.h"
#include "cpu/registration.h"
#include "rules_map.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
using namespace recomp::bench_rules;

constexpr uint32_t kTableD = 0x20500000;
constexpr uint32_t kStrike = 0x46b450, kEntityPass = 0x46cca0;

void answer_zero(CpuContext& ctx) { return_cdecl(ctx, 0); }
void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
void answer_none(CpuContext& ctx) { return_cdecl(ctx, 0xff); }
void table_d_get(CpuContext& ctx) { return_cdecl(ctx, kTableD); }
void entity_by_id(CpuContext& ctx) {
    uint32_t id = arg(ctx, 0) & 0xffff;
    return_cdecl(ctx, id < 200 ? entity_record(id) : 0);
}
// The area marker: a 3 x 3 block of cells around the target, each marked 0x50.
void mark_area(CpuContext& ctx) {
    uint32_t tx = arg(ctx, 1), ty = arg(ctx, 2);
    for (uint32_t y = ty - 1; y <= ty + 1; ++y)
        for (uint32_t x = tx - 1; x <= tx + 1; ++x) write8(ctx, kCells + 23 * (y * kMapSize + x), 0x50);
    return_cdecl(ctx, 1);
}
void success(CpuContext& ctx) {
    write32(ctx, arg(ctx, 5), 50);
    write32(ctx, arg(ctx, 6), 3);
    return_cdecl(ctx, 1);
}
// The damage rule: one point of strength lost, the strength kept.
void take_damage(CpuContext& ctx) {
    write8(ctx, arg(ctx, 3), 1);
    return_cdecl(ctx, 1);
}

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        // The neighbours of the strike and of the pass: presenters, the script, the entity table's rules and the
        // world objects answer 1; the report hook, the friend test and the random roll 0.
        for (uint32_t a : {0x404bd0u, 0x46f7e0u, 0x479370u, 0x46a760u, 0x4792a0u, 0x405100u, 0x405250u, 0x46f210u,
                           0x47b150u, 0x47b660u, 0x40bd70u, 0x4779c0u, 0x410190u, 0x4402a0u, 0x43f6e0u, 0x4790f0u,
                           0x4104a0u})
            ctx.guest_functions.insert(a, answer_one);
        for (uint32_t a : {0x453e00u, 0x46fad0u, 0x463870u, 0x475590u, 0x43b1f0u})
            ctx.guest_functions.insert(a, answer_zero);
        ctx.guest_functions.insert(0x475340, answer_none);
        ctx.guest_functions.insert(0x404c40, table_d_get);
        ctx.guest_functions.insert(0x477ae0, entity_by_id);
        ctx.guest_functions.insert(0x46aa10, mark_area);
        ctx.guest_functions.insert(0x46a270, success);
        ctx.guest_functions.insert(0x46c960, take_damage);
        ctx.esp = 0x00200000;
        lay_open_map(ctx);
        // The strike's data as test values: every type aims level, marks 0x50 take the entry's full damage.
        for (uint32_t t = 0; t <= 66; ++t) write8(ctx, 0x46c400 + t, 0);
        write32(ctx, 0x46c3d0, 0x46b771);
        write32(ctx, 0x46c444, 0x46bacb);
        write8(ctx, 0x51b2c0 + 49, 20);
        write8(ctx, 0x51b2c0 + 57, 0xff);
    }
    uint32_t entity(uint32_t id) const { return entity_record(id); }
    void place(uint32_t id, uint32_t x, uint32_t y, uint8_t side) {
        uint32_t e = entity(id);
        write8(ctx, e + 22, 100);
        write8(ctx, e + 25, 0xff);
        write8(ctx, e + 61, 3);
        write8(ctx, e + 65, 1);
        write8(ctx, e + 66, static_cast<uint8_t>(x));
        write8(ctx, e + 67, static_cast<uint8_t>(y));
        write8(ctx, e + 69, side);
        write16(ctx, kCells + 23 * (y * kMapSize + x) + 7, static_cast<uint16_t>(id));
    }
    uint32_t checksum() const { return map_checksum(ctx); }
};

void BM_StrikeHitPass9Cells(benchmark::State& state) {
    Setup s;
    s.place(0, 10, 10, 1);
    uint32_t id = 1;
    for (uint32_t y = 20; y <= 22; ++y)
        for (uint32_t x = 20; x <= 22; ++x) s.place(id++, x, y, 2);
    for (auto _ : state) benchmark::DoNotOptimize(call_guest_cdecl(s.ctx, kStrike, {10, 10, 21, 21, 1}));
    state.counters["checksum"] = static_cast<double>(s.checksum());
    uint32_t hit = 0;
    for (uint32_t i = 0; i < kCellCount; ++i) hit += read8(s.ctx, kCells + 23 * i) == 0x5c ? 1 : 0;
    state.counters["hit"] = hit;
}

void BM_EntityPass200Ready(benchmark::State& state) {
    Setup s;
    s.ctx.guest_functions.insert(kStrike, answer_one);
    s.place(200, 0, 0, 1);  // the subject, a record past the table
    for (uint32_t id = 0; id < 200; ++id) s.place(id, id % kMapSize, id / kMapSize + 1, 2);
    for (auto _ : state) benchmark::DoNotOptimize(call_guest_cdecl(s.ctx, kEntityPass, {s.entity(200)}));
    state.counters["checksum"] = static_cast<double>(s.checksum());
}

}  // namespace

BENCHMARK(BM_StrikeHitPass9Cells);
BENCHMARK(BM_EntityPass200Ready);
