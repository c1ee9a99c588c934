// Repeated string instructions over guest memory against the host's memcpy/memset/memchr on 4 KiB.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cpu/memory.h"
#include "cpu/processor.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

// The two blocks lie 64 KiB apart, so a 4096-byte copy between them never overlaps, and the one
// that writes 64 bytes further up still ends well inside the gap.
constexpr uint32_t kSrc = 0x20000000, kDst = 0x20010000;
constexpr uint32_t kBytes = 4096;

struct Guest {
    GuestMemory memory;
    CpuContext ctx;
    Guest() {
        ctx.mem = memory.base();
        // The byte pattern starts 1, 8, 15 and repeats every 256 bytes. No benchmark writes to
        // kSrc afterwards, so it still holds when a later one copies from it.
        for (uint32_t i = 0; i < kBytes + 64; ++i) write8(ctx, kSrc + i, uint8_t(i * 7 + 1));
    }
};

Guest& guest() {
    // Built on the first call and shared by all benchmarks here, so kDst keeps what the last one
    // left; those whose run length depends on its contents fill it first.
    static Guest g;
    return g;
}

void BM_rep_movs(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    unsigned size = unsigned(state.range(0));
    for (auto _ : state) {
        // The instruction moves esi and edi and counts ecx down to zero, so the registers are set
        // again for each pass; otherwise the second would have nothing to copy.
        ctx.df = 0;
        ctx.esi = kSrc;
        ctx.edi = kDst;
        // ecx counts elements, not bytes: 4096 for size 1, 1024 for size 4.
        ctx.ecx = kBytes / size;
        string_movs(ctx, size, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_rep_movs)->Arg(1)->Arg(4);

// A forward byte copy whose destination lies 64 bytes above its source: copied in 64-byte blocks.
void BM_rep_movsb_overlap64(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    for (auto _ : state) {
        ctx.df = 0;
        ctx.esi = kDst;
        // From offset 64 on, the source bytes are ones this same copy has just written, so the
        // first 64 bytes repeat through the whole destination. A single memcpy of the full length
        // would not be defined for this.
        ctx.edi = kDst + 64;
        ctx.ecx = kBytes;
        string_movs(ctx, 1, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_rep_movsb_overlap64);

void BM_memcpy(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    for (auto _ : state) {
        std::memcpy(ctx.mem + kDst, ctx.mem + kSrc, kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_memcpy);

void BM_rep_stos(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    unsigned size = unsigned(state.range(0));
    for (auto _ : state) {
        ctx.df = 0;
        ctx.edi = kDst;
        ctx.ecx = kBytes / size;
        // Narrow stores take the low part of eax: 0x78 for size 1, 0x5678 for size 2. BM_memset
        // uses 0x78 to match size 1.
        ctx.eax = 0x12345678;
        string_stos(ctx, size, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_rep_stos)->Arg(1)->Arg(2)->Arg(4);

void BM_memset(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    for (auto _ : state) {
        std::memset(ctx.mem + kDst, 0x78, kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_memset);

// repne scasb over 4 KiB without a hit, and repe cmpsd over two equal 4 KiB blocks.
void BM_repne_scasb(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    // No byte equals the zero in al, so the scan runs the full count and the bytes reported are
    // the bytes read.
    std::memset(ctx.mem + kDst, 0x55, kBytes);
    for (auto _ : state) {
        ctx.df = 0;
        ctx.edi = kDst;
        ctx.ecx = kBytes;
        ctx.eax = 0;
        string_scas(ctx, 1, RepeatMode::repne);
        benchmark::DoNotOptimize(ctx.edi);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_repne_scasb);

void BM_repe_cmpsd(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    // repe stops at the first difference, so the blocks are made equal to keep all 1024 dwords in
    // the comparison.
    std::memcpy(ctx.mem + kDst, ctx.mem + kSrc, kBytes);
    for (auto _ : state) {
        ctx.df = 0;
        ctx.esi = kSrc;
        ctx.edi = kDst;
        ctx.ecx = kBytes / 4;
        string_cmps(ctx, 4, RepeatMode::repe);
        benchmark::DoNotOptimize(ctx.edi);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_repe_cmpsd);

// repe scasd (no fast path of its own): the unrolled element loop.
void BM_repe_scasd(benchmark::State& state) {
    CpuContext& ctx = guest().ctx;
    // Zeros match eax, which keeps repe going to the end.
    std::memset(ctx.mem + kDst, 0, kBytes);
    for (auto _ : state) {
        ctx.df = 0;
        ctx.edi = kDst;
        ctx.ecx = kBytes / 4;
        ctx.eax = 0;
        string_scas(ctx, 4, RepeatMode::repe);
        benchmark::DoNotOptimize(ctx.edi);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_repe_scasd);

}  // namespace
