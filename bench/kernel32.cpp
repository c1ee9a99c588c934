// The kernel services the game calls in tight loops: the tick count (and its relief sleep), the mapping of a file
// name, and reads and writes of an open file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "cpu/kit.h"
#include "host/kernel32/files.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/time.h"
#include "host/mod/host_state.h"
#include "host/mod/quit_request.h"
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

// A clock that stands still: from the ninth call on, every call answers the same millisecond and sleeps the
// relief (0.2 ms on the system's clock) first, as in the game's frame limiter between two ticks. The quit signals
// are caught as in the program, so the sleep is the one a run takes. What a call costs beyond its 0.2 ms is the
// relief's overhead (the system's timer slack included).
MonoClock::time_point still_clock() {
    static const MonoClock::time_point t = MonoClock::now();
    return t;
}

void BM_GetTickCountRelief(benchmark::State& state) {
    install_quit_signals();
    Guest g;
    g.ctx.host->group<KernelClock>().monotonic_now = still_clock;
    GuestFn fn = resolve_host_import("kernel32.dll", "GetTickCount");
    for (int i = 0; i < 8; ++i) {
        push32(g.ctx, 0);
        fn(g.ctx);
    }
    for (auto _ : state) {
        push32(g.ctx, 0);
        fn(g.ctx);
        benchmark::DoNotOptimize(g.ctx.eax);
    }
}
BENCHMARK(BM_GetTickCountRelief)->Unit(benchmark::kMicrosecond);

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

// A host file of 64 KiB in a game folder of its own, open under a handle, and a guest buffer for its bytes.
struct OpenHostFile {
    static constexpr uint32_t kSize = 64 * 1024, kBuffer = 0x30000000, kDone = 0x30010000;
    Guest g;
    std::string folder;
    uint32_t handle = 0;
    explicit OpenHostFile(uint32_t access) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kernel-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::ofstream(folder + "/data.bin", std::ios::binary) << std::string(kSize, 'd');
        g.ctx.host->game_folder = folder;
        handle = open_guest_file(g.ctx, "C:\\GAME\\DATA.BIN", access, 3);  // OPEN_EXISTING
    }
    ~OpenHostFile() {
        int error = 0;
        close_guest_file(g.ctx, handle, error);
        std::filesystem::remove_all(folder);
    }
    uint32_t call(GuestFn service, std::initializer_list<uint32_t> args) {
        for (auto it = args.end(); it != args.begin();) push32(g.ctx, *--it);
        push32(g.ctx, 0);
        service(g.ctx);
        return g.ctx.eax;
    }
};

// ReadFile and WriteFile of 512 bytes of a host file, from its start to its end and again; argument 1 installs
// the file services' faults (with room they never reach), as a test or the automation does, 0 leaves them out.
void read_or_write(benchmark::State& state, const char* service_name, uint32_t access, bool reads) {
    constexpr uint32_t kChunk = 512;
    OpenHostFile file(access);
    if (state.range(0) != 0) {
        FileFaults& faults = install_file_faults(file.g.ctx);
        (reads ? faults.read_room : faults.write_room) = uint64_t(1) << 62;
    }
    GuestFn service = resolve_host_import("kernel32.dll", service_name);
    GuestFn seek = resolve_host_import("kernel32.dll", "SetFilePointer");
    uint32_t at = 0;
    for (auto _ : state) {
        if (at == OpenHostFile::kSize) {
            file.call(seek, {file.handle, 0, 0, 0});
            at = 0;
        }
        benchmark::DoNotOptimize(file.call(service, {file.handle, OpenHostFile::kBuffer, kChunk, OpenHostFile::kDone, 0}));
        at += kChunk;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kChunk);
}

void BM_ReadFile(benchmark::State& state) { read_or_write(state, "ReadFile", 0x80000000u, true); }
BENCHMARK(BM_ReadFile)->Arg(0)->Arg(1);

void BM_WriteFile(benchmark::State& state) { read_or_write(state, "WriteFile", 0xC0000000u, false); }
BENCHMARK(BM_WriteFile)->Arg(0)->Arg(1);

}  // namespace
