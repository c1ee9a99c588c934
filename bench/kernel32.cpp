// The kernel services the game calls in tight loops: the tick count and the mapping of a file name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/time.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

struct Guest {
    GuestMemory memory;
    CpuContext ctx;
    Guest() { ctx.mem = memory.base(); }
};

// A clock that moves one millisecond per read: every call takes the path without the relief sleep.
MonoClock::time_point advancing_clock() {
    static MonoClock::time_point t = MonoClock::now();
    t += std::chrono::milliseconds(1);
    return t;
}

void BM_GetTickCount(benchmark::State& state) {
    Guest g;
    g.ctx.host->group<KernelClock>().monotonic_now = advancing_clock;
    GuestFn fn = resolve_host_import("kernel32.dll", "GetTickCount");
    for (auto _ : state) {
        push32(g.ctx, 0);
        fn(g.ctx);
        benchmark::DoNotOptimize(g.ctx.eax);
    }
}
BENCHMARK(BM_GetTickCount);

void BM_MapGuestPath(benchmark::State& state) {
    Guest g;
    std::string pattern = (std::filesystem::temp_directory_path() / "kernel-bench-XXXXXX").string();
    std::string folder = mkdtemp(pattern.data());
    std::filesystem::create_directories(folder + "/data/maps");
    for (int i = 0; i < 50; ++i) std::ofstream(folder + "/data/maps/map" + std::to_string(i) + ".dat") << i;
    g.ctx.host->game_folder = folder;
    for (auto _ : state) benchmark::DoNotOptimize(map_guest_path(g.ctx, "C:\\GAME\\DATA\\MAPS\\MAP17.DAT"));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MapGuestPath);

}  // namespace
