// The mission view's scene feed over full tables: 200 active table A records (scene instances and turning
// markers), 80 table E records of every kind, 150 table B and 151 table C records, with the engine and framework
// entries as doubles that only fold what they are handed into a checksum. One engine_scene_from_tables(1) call
// per iteration.
#include <benchmark/benchmark.h>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "msvcrt/core/crt_exports.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

constexpr uint32_t kFeed = 0x406fc0;
// The bases lie 1 MiB apart, far more than the filled records need: table A takes 200 x 77 =
// 15,400 bytes. At kDoubles no guest bytes are written; its addresses only serve as keys of the
// function table.
constexpr uint32_t kTableA = 0x01000000, kTableB = 0x01100000, kTableC = 0x01200000, kTableE = 0x01300000,
                   kScene = 0x01400000, kSceneVtable = 0x01400100, kDoubles = 0x7E000000;

// Both outlive any Setup, so a new Setup alone does not restart the checksum or the random
// sequence.
uint32_t g_checksum = 0, g_random = 1;

// The product makes the order count, modulo 2^32: from 0, folding 1 then 2 gives 33, and 2 then 1
// gives 63.
void fold(uint32_t v) { g_checksum = g_checksum * 31 + v; }
void answer_one(CpuContext& ctx) { return_cdecl(ctx, 1); }
void draw(CpuContext& ctx) {
    // The record's address is folded along with its fields, so moving a record changes the
    // checksum too.
    uint32_t r = arg(ctx, 0);
    fold(r ^ read32(ctx, r + 8) ^ (static_cast<uint32_t>(read16(ctx, r + 0x24)) << 12) ^
         (static_cast<uint32_t>(read16(ctx, r + 0x2a)) << 20));
    return_cdecl(ctx, 1);
}
void draw_array(CpuContext& ctx) {
    fold(arg(ctx, 0) ^ arg(ctx, 1) ^ arg(ctx, 2));
    return_cdecl(ctx, 1);
}
void find_resource(CpuContext& ctx) { return_cdecl(ctx, read8(ctx, arg(ctx, 0))); }
void model_attach(CpuContext& ctx) { return_cdecl(ctx, arg(ctx, 0) + 0x100); }
void options_f8(CpuContext& ctx) { return_cdecl(ctx, 1); }
void random_int(CpuContext& ctx) {
    g_random = g_random * 1103515245u + 12345u;
    // The result goes back on the x87 stack, not in EAX, and lies in 0..4095; from the seed 1 the
    // first is 1662.
    fpu_push(ctx, static_cast<double>((g_random >> 8) % 4096));
    return_cdecl(ctx, 0);
}
void scene_step(CpuContext& ctx) { return_stdcall(ctx, 0, 0); }
void scene_advance(CpuContext& ctx) { return_stdcall(ctx, 2, 0); }

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        // The stack grows down from here, away from the globals at 0x4xxxxx and the tables.
        ctx.esp = 0x00200000;
        ctx.guest_functions.insert(0x403c50, answer_one);
        ctx.guest_functions.insert(0x403cc0, draw);
        ctx.guest_functions.insert(0x403d30, draw);
        ctx.guest_functions.insert(0x403da0, draw_array);
        ctx.guest_functions.insert(0x4038f0, find_resource);
        ctx.guest_functions.insert(0x42c770, model_attach);
        ctx.guest_functions.insert(0x41e3d0, answer_one);
        ctx.guest_functions.insert(0x4604d0, options_f8);
        ctx.guest_functions.insert(0x4638e0, random_int);
        ctx.guest_functions.insert(kDoubles + 0x00, scene_step);
        ctx.guest_functions.insert(kDoubles + 0x10, scene_advance);
        ctx.guest_functions.insert(kDoubles + 0x20, crt::find_crt_function("msvcrt.dll", "_ftol"));
        // The guest calls _ftol through this pointer; its target is the real CRT routine, not a
        // double.
        write32(ctx, 0x5256d0, kDoubles + 0x20);
        write32(ctx, kScene, kSceneVtable);
        write32(ctx, kSceneVtable + 4 * 14, kDoubles + 0x00);
        write32(ctx, kSceneVtable + 4 * 16, kDoubles + 0x10);
        write32(ctx, 0x4fae30, kScene);
        // Model names: their first byte is the handle the doubled look-up answers.
        write8(ctx, 0x4c0464, 44);
        write8(ctx, 0x4c045c, 45);
        write32(ctx, 0x4fa438, 1000);
        write32(ctx, 0x4fa76c, 1);
        // Five entries, the last two the same: 0x407100, 0x407110, 0x407120, 0x407130, 0x407130.
        for (uint32_t k = 0; k < 5; ++k) write32(ctx, 0x4072cc + 4 * k, 0x407100 + 0x10 * (k < 4 ? k : 3));
        write32(ctx, 0x4fa804, kTableA);
        write32(ctx, 0x4fa80c, kTableB);
        write32(ctx, 0x4fa818, kTableC);
        write32(ctx, 0x4fa828, kTableE);
        write32(ctx, 0x4fa7b4, 150);
        write32(ctx, 0x4fa7b8, 151);
        for (uint32_t i = 0; i < 200; ++i) {
            uint32_t r = kTableA + 77 * i;
            // Of every four records three get 1 and the fourth gets 3; the second of the four has
            // 0 at +0x45.
            write8(ctx, r + 0x40, static_cast<uint8_t>(i % 4 == 3 ? 3 : 1));
            write32(ctx, r + 0x41, i);
            write32(ctx, r + 0x45, i % 4 == 1 ? 0 : 0x02000000 + 0x100 * i);
        }
        for (uint32_t i = 0; i < 81; ++i) {
            uint32_t r = kTableE + 66 * i;
            // The kinds 1 to 5 come 16 times each, and i % 3 beside them gives all 15 pairs;
            // record 80 holds 0xff, after the 80 live ones.
            write8(ctx, r + 0x40, static_cast<uint8_t>(i < 80 ? 1 + i % 5 : 0xff));
            write8(ctx, r + 0x41, static_cast<uint8_t>(i % 3));
        }
    }
    uint32_t feed() { return call_guest_cdecl(ctx, kFeed, {1}); }
};

void world_feed(benchmark::State& state) {
    Setup s;
    uint32_t result = 1;
    // Stays 1 only while each call returns a value with bit 0 set.
    for (auto _ : state) result &= s.feed();
    // The checksum of one frame from known angles.
    Setup fresh;
    // Reset after the timed loop, so that the checksum does not depend on how many iterations ran.
    g_checksum = 0;
    g_random = 1;
    result &= fresh.feed();
    state.counters["result"] = result;
    state.counters["checksum"] = static_cast<double>(g_checksum % 1000000007u);
}
BENCHMARK(world_feed)->Unit(benchmark::kMicrosecond);

}  // namespace
