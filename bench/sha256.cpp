// SHA-256 throughput of the runtime's digest against the machine's sha256sum on the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "sys/sha256.h"

namespace {

constexpr size_t kBytes = 64u << 20;

const std::vector<uint8_t>& buffer() {
    static std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kBytes);
        std::mt19937 rng(7);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }();
    return bytes;
}

void BM_Sha256Runtime(benchmark::State& state) {
    const auto& bytes = buffer();
    for (auto _ : state) benchmark::DoNotOptimize(recomp::sha256(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Sha256Runtime)->Unit(benchmark::kMillisecond);

// sha256sum reads the file from the page cache; the process start is part of what a user would pay too.
void BM_Sha256sumTool(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / "recomp-bench-sha256.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(buffer().data()), static_cast<std::streamsize>(kBytes));
    }
    std::string command = "sha256sum '" + path.string() + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_Sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
