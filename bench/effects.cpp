// The effect table's frame: effects_update_all over 450 records in use (every kind, models and sprites, some
// delayed), with the engine, the spawners and the neighbours as doubles that answer at once; and effects_draw of
// 450 sprites, whose sprite queue only folds what it is handed into a checksum. Each update iteration starts
// from the same table (a 39688-byte copy, part of the time measured). The checksum of the table after 100
// frames from that start keeps optimisations bit-exact.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"
#include "support/game_fixture_effects.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kUpdateAll = 0x41e3d0, kDraw = 0x41e490;
constexpr uint32_t kTable = 0x02000000, kHandle = 7, kEntity = 0x02100000, kDoubles = 0x7E000000;
// The 450 records and the space of one more, 88 x 451 = 39,688 bytes. Copies and checksum both
// cover it.
constexpr uint32_t kTableBytes = 88 * 451;

// Shared by the doubles and outside Setup, so a new Setup doesn't reset them; a benchmark that
// needs a known start must set them itself.
uint32_t g_checksum = 0, g_random = 1;

void fold(uint32_t v) { g_checksum = g_checksum * 31 + v; }
void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
void answer_zero(CpuContext& ctx) { return_cdecl(ctx, 0); }
// Advances a linear congruential generator and leaves first + second * u on the FPU stack, with u
// in [0, 1) from 16 bits of the state. From state 1 the bits are 50814, u is about 0.775, and the
// arguments 10 and 20 give about 25.5.
void random_int(CpuContext& ctx) {
    g_random = g_random * 1103515245u + 12345u;
    double u = static_cast<double>((g_random >> 8) & 0xffff) / 65536.0;
    fpu_push(ctx, arg_i32(ctx, 0) + arg_i32(ctx, 1) * u);
    return_cdecl(ctx, 0);
}
// Folds one word a sprite, so the checksum depends on the sprites' order as well as their
// arguments. The shifts keep small arguments apart; argument 5 takes no part.
void sprite_queue(CpuContext& ctx) {
    fold(arg(ctx, 0) ^ arg(ctx, 1) ^ arg(ctx, 2) ^ (arg(ctx, 3) << 8) ^ (arg(ctx, 4) << 16) ^ (arg(ctx, 6) << 24));
    return_cdecl(ctx, 1);
}
// Doesn't compare names: the handle is the byte the name's address points to.
void find_resource(CpuContext& ctx) { return_cdecl(ctx, read8(ctx, arg(ctx, 0))); }
// All ids below 100 share one entity. The comparison is unsigned, so an id of -1 gets 0, no
// entity.
void entity_by_id(CpuContext& ctx) { return_cdecl(ctx, arg(ctx, 0) < 100 ? kEntity : 0); }
void table_a_position(CpuContext& ctx) {
    write32(ctx, arg(ctx, 1), 50000);
    write32(ctx, arg(ctx, 2), 60000);
    write32(ctx, arg(ctx, 3), 4000);
    return_cdecl(ctx, 1);
}
// The direction from the first point to the second: dx and dy are divided by the larger of the
// two, dz by the horizontal distance. From (0, 0, 0) to (300, 400, 50) it writes 0.75, 1 and 0.1.
// The tests for 0 cover points one above the other, where the divisions would give NaN or
// infinity.
void geometry(CpuContext& ctx) {
    double dx = arg_i32(ctx, 3) - static_cast<double>(arg_i32(ctx, 0));
    double dy = arg_i32(ctx, 4) - static_cast<double>(arg_i32(ctx, 1));
    double dz = arg_i32(ctx, 5) - static_cast<double>(arg_i32(ctx, 2));
    double m = std::max(std::fabs(dx), std::fabs(dy)), d = std::hypot(dx, dy);
    write_f64(ctx, arg(ctx, 6), m == 0 ? 0.0 : dx / m);
    write_f64(ctx, arg(ctx, 7), m == 0 ? 0.0 : dy / m);
    write_f64(ctx, arg(ctx, 8), d == 0 ? 0.0 : dz / d);
    return_cdecl(ctx, 0);
}
// The span is a constant 100; the heading is only the difference of arguments 3 and 0, wrapped
// into 0 to 4095, so -1 becomes 4095.
void map_span(CpuContext& ctx) {
    uint32_t heading = static_cast<uint32_t>(arg_i32(ctx, 3) - arg_i32(ctx, 0)) & 0xfff;
    write32(ctx, arg(ctx, 7), 100);
    write32(ctx, arg(ctx, 8), heading);
    return_cdecl(ctx, 100);
}
// A quarter turn: (30, 10) becomes (-10, 30), with z set to 0. The output must not be the input's
// own address, as its first word is written before the input's is read.
void map_point3s(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0), out = arg(ctx, 2);
    write32(ctx, out, static_cast<uint32_t>(-read_i32(ctx, v + 4)));
    write32(ctx, out + 4, read32(ctx, v));
    write32(ctx, out + 8, 0);
    return_cdecl(ctx, 1);
}

// The order matters: the translated functions are installed first, then doubles take the places of
// those they replace, then the table is filled, and last its bytes are saved as the start of each
// update iteration.
struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    std::vector<uint8_t> start;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        test::effects_data::lay_effects_data(ctx);
        write8(ctx, 0x4c2400, 9);  // a model name; its first byte is the handle the doubled look-up answers
        for (uint32_t address : {0x403cc0u, 0x42a9d0u, 0x42b300u, 0x42a5e0u, 0x42a410u, 0x42a480u, 0x42a7a0u,
                                 0x428e30u, 0x428ed0u, 0x42b150u, 0x429430u, 0x429390u, 0x42a660u, 0x428f70u,
                                 0x4370d0u, 0x42a4c0u, 0x42a760u, 0x42a520u, 0x42a5a0u, 0x42a560u})
            ctx.guest_functions.insert(address, answer_one);
        ctx.guest_functions.insert(0x461e80, answer_zero);
        ctx.guest_functions.insert(0x4604d0, answer_zero);
        ctx.guest_functions.insert(0x4638e0, random_int);
        ctx.guest_functions.insert(0x4040a0, sprite_queue);
        ctx.guest_functions.insert(0x4038f0, find_resource);
        ctx.guest_functions.insert(0x477ae0, entity_by_id);
        ctx.guest_functions.insert(0x405100, table_a_position);
        ctx.guest_functions.insert(0x46d400, geometry);
        ctx.guest_functions.insert(0x403aa0, map_span);
        ctx.guest_functions.insert(0x4039a0, map_point3s);
        // The conversion is the runtime's own, not a double, since its results go into the table.
        // The guest reaches it through the pointer written next.
        ctx.guest_functions.insert(kDoubles, crt::find_crt_function("msvcrt.dll", "_ftol"));
        write32(ctx, 0x5256d0, kDoubles);
        write32(ctx, 0x4fe638, kHandle);
        // Handle slots are 74 bytes apart; the one for handle 7 gives the address of the effect
        // table, which the game's code looks up by the handle stored above.
        write32(ctx, 0x50de54 + 74 * kHandle, kTable);
        write8(ctx, kEntity + 75, 3);
        // Two scripted sources that emit.
        call_guest_cdecl(ctx, 0x41df10, {2, 1, 100, 200, 10, 3, 4, 0});
        call_guest_cdecl(ctx, 0x41df10, {9, 2, 300, 200, 10, 0, 0, 0});
        // 450 records: every kind in turn, a model in every fifth, a short delay in every seventh.
        for (uint32_t i = 0; i < 450; ++i) {
            uint32_t r = kTable + 88 * i;
            write32(ctx, r, 1);
            bool model = i % 5 == 0;
            // Models carry 9, the same handle that find_resource answers for the model name; the
            // sprites carry -1 instead.
            write32(ctx, r + 0x0c, model ? 9 : 0xFFFFFFFFu);
            // Spreads the records over a grid of 40 columns with steps of 1,000: record 85 lies at
            // (5000, 2000).
            write32(ctx, r + 0x14, 1000 * (i % 40));
            write32(ctx, r + 0x18, 1000 * (i / 40));
            write32(ctx, r + 0x1c, 20000 + 10 * i);
            write16(ctx, r + 0x24, static_cast<uint16_t>(i));
            write16(ctx, r + 0x26, static_cast<uint16_t>(i % 8));
            write16(ctx, r + 0x28, static_cast<uint16_t>(3 * i));
            // Values 0 to 77 in turn: 450 records go round five times and then reach 59, so each
            // value occurs at least five times.
            write8(ctx, r + 0x44, static_cast<uint8_t>(i % 78));
            write8(ctx, r + 0x45, static_cast<uint8_t>(20 + i % 200));
            // Runs from -29 to 31 in steps of 10; the added 1 keeps it from being 0.
            write32(ctx, r + 0x48, static_cast<uint32_t>(static_cast<int32_t>(i % 7) * 10 - 30 + 1));
            write32(ctx, r + 0x4c, static_cast<uint32_t>(static_cast<int32_t>(i % 11) * 10 - 50));
            write32(ctx, r + 0x50, static_cast<uint32_t>(static_cast<int32_t>(i % 13) * 10 - 60));
            write8(ctx, r + 0x54, static_cast<uint8_t>(i % 12));
            write8(ctx, r + 0x55, static_cast<uint8_t>(i % 7 == 3 ? 2 : 0));
            // Models take 0 or 1 here and sprites 2 or 3, which must agree with the handle at
            // +0x0c.
            write8(ctx, r + 0x56, static_cast<uint8_t>(model ? (i % 2) : 2 + i % 2));
        }
        start.resize(kTableBytes);
        std::memcpy(start.data(), ctx.mem + kTable, kTableBytes);
    }
    // Restores the table alone. The generator and the rest of guest memory carry on from the
    // iteration before.
    void restart() { std::memcpy(ctx.mem + kTable, start.data(), kTableBytes); }
};

// The 32-bit FNV-1a hash over every byte of the table, so a single changed bit in a record alters
// the result.
uint32_t table_checksum(const CpuContext& ctx) {
    uint32_t sum = 2166136261u;
    for (uint32_t i = 0; i < kTableBytes; ++i) sum = (sum ^ ctx.mem[kTable + i]) * 16777619u;
    return sum;
}

void effects_update_all(benchmark::State& state) {
    Setup s;
    uint32_t result = 1;
    for (auto _ : state) {
        s.restart();
        // Stays 1 only while each call's answer has its lowest bit set; one failing frame leaves 0
        // in the counter.
        result &= call_guest_cdecl(s.ctx, kUpdateAll, {});
    }
    // The table after 100 frames from the start, with a fresh generator.
    Setup fresh;
    // The timed loop has moved the generator on by an amount that depends on the number of
    // iterations. Setting it after the new Setup makes the 100 frames repeatable.
    g_random = 1;
    for (int f = 0; f < 100; ++f) result &= call_guest_cdecl(fresh.ctx, kUpdateAll, {});
    state.counters["result"] = result;
    state.counters["checksum"] = static_cast<double>(table_checksum(fresh.ctx));
    state.counters["in_use"] = static_cast<double>(read32(fresh.ctx, 0x4fe640));
}
BENCHMARK(effects_update_all)->Unit(benchmark::kMicrosecond);

void effects_draw(benchmark::State& state) {
    Setup s;
    // Turns the mixed table into undelayed sprites, so that all 450 records take the same path to
    // sprite_queue.
    for (uint32_t i = 0; i < 450; ++i) {
        write8(s.ctx, kTable + 88 * i + 0x55, 0);
        write8(s.ctx, kTable + 88 * i + 0x56, 2);
    }
    uint32_t result = 1;
    for (auto _ : state) result &= call_guest_cdecl(s.ctx, kDraw, {});
    // The timed draws have folded into the checksum an unknown number of times, so it is cleared
    // and one more draw, outside the timing, gives the value reported.
    g_checksum = 0;
    result &= call_guest_cdecl(s.ctx, kDraw, {});
    state.counters["result"] = result;
    state.counters["checksum"] = static_cast<double>(g_checksum % 1000000007u);
}
BENCHMARK(effects_draw)->Unit(benchmark::kMicrosecond);

}  // namespace
