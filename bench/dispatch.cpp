// Cost of an indirect guest call through the function table, against a plain call through a host function
// pointer to the same translated function, and of a call of a host service through the same dispatcher (which
// notes the game thread's moves as the call begins and ends).
#include <benchmark/benchmark.h>

#include "cpu/dispatch.h"
#include "cpu/kit.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

__attribute__((noinline)) void leaf(CpuContext& ctx) { ctx.eax += 1; }

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    Setup() {
        ctx.mem = memory.base();
        // A module's worth of entries, so the table is not trivially small.
        for (uint32_t a = 0x400000; a < 0x500000; a += 16) ctx.guest_functions.insert(a, leaf);
    }
};

void BM_CallIndirect(benchmark::State& state) {
    Setup s;
    uint32_t target = 0x4494C0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        call_indirect(s.ctx, target);
    }
    benchmark::DoNotOptimize(s.ctx.eax);
}
BENCHMARK(BM_CallIndirect);

void BM_CallIndirectVaryingTargets(benchmark::State& state) {
    Setup s;
    uint32_t i = 0;
    for (auto _ : state) {
        call_indirect(s.ctx, 0x400000 + ((i++ * 7919u) & 0xFFFF) * 16 % 0x100000);
    }
    benchmark::DoNotOptimize(s.ctx.eax);
}
BENCHMARK(BM_CallIndirectVaryingTargets);

void BM_FunctionPointer(benchmark::State& state) {
    Setup s;
    GuestFn fn = leaf;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn);
        fn(s.ctx);
    }
    benchmark::DoNotOptimize(s.ctx.eax);
}
BENCHMARK(BM_FunctionPointer);

void BM_CallService(benchmark::State& state) {
    Setup s;
    const uint32_t service = add_host_service(s.ctx, "bench.dll!Leaf", leaf);
    for (auto _ : state) {
        benchmark::DoNotOptimize(service);
        call_indirect(s.ctx, service);
    }
    benchmark::DoNotOptimize(s.ctx.eax);
}
BENCHMARK(BM_CallService);

}  // namespace
