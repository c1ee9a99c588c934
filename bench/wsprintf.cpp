// Text formatting as the game uses it all over: a short line with a string and two numbers.
#include <benchmark/benchmark.h>

#include <cstring>

#include "cpu/kit.h"
#include "host/user32/wsprintf.h"
#include "sys/guest_memory.h"

namespace {

void BM_WsprintfShortLine(benchmark::State& state) {
    recomp::GuestMemory memory;
    recomp::CpuContext ctx;
    ctx.mem = memory.base();
    const char format[] = "%s\\unit%03d.%s (%5d)";
    std::memcpy(ctx.mem + 0x10000, format, sizeof format);
    std::memcpy(ctx.mem + 0x10100, "data", 5);
    std::memcpy(ctx.mem + 0x10110, "bmp", 4);
    const uint32_t args[4] = {0x10100, 7, 0x10110, 12345};
    std::memcpy(ctx.mem + 0x10200, args, sizeof args);
    for (auto _ : state) {
        uint32_t n = recomp::windows_format_to_guest(ctx, 0x11000, 0x10000, 0x10200);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WsprintfShortLine);

}  // namespace
