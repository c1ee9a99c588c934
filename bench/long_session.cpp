// The long session of the whole-run tests over 40 cycles, in one process on their synthetic game, headless: in
// each cycle a game against the computer is started on the first or the second mission of the list (in turn) and
// left, and the saved game of slot 0 is loaded from the main menu and left again (80 missions, 40 loads). The
// per-cycle figures are printed, so that later changes can be compared: the guest heap's top and free blocks,
// the VirtualAlloc top, the game's open files, the process's resident memory and descriptors, and the loaded
// mission screen's frame time. The counters give the growth from the first cycle to the last.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "whole_run/long_session.h"
#include "whole_run/synthetic_game.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCycles = 40;

struct GameFolder {
    GameFolder() {
        std::string pattern = (fs::temp_directory_path() / "bench-long-session-XXXXXX").string();
        root = mkdtemp(pattern.data());
        whole_run::make_synthetic_game().write(root + "/game");
        fs::create_directories(root + "/out");
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
};

std::string run_session(const GameFolder& game) {
    const std::string command = "cd '" + game.root + "' && env RECOMP_HEADLESS=1 SDL_AUDIO_DRIVER=dummy RECOMP_SCRIPT='" +
                                whole_run::long_session_script(kCycles) + "' RECOMP_OUT='" + game.root +
                                "/out' '" RECOMP_WHOLE_RUN_GAME "' '" + game.root + "/game' --addon 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

void BM_LongSessionOfMissionsAndLoads(benchmark::State& state) {
    GameFolder game;
    std::vector<whole_run::CycleFigures> cycles;
    std::string output;
    for (auto _ : state) {
        output = run_session(game);
        cycles = whole_run::long_session_figures(output);
    }
    if (cycles.size() != kCycles) {
        // The end of the run's output says where it stopped.
        std::printf("%zu of %u cycles reported; the run's output ends:\n%s\n", cycles.size(), kCycles,
                    output.substr(output.size() > 3000 ? output.size() - 3000 : 0).c_str());
        state.SkipWithError("the session did not report every cycle");
        return;
    }
    std::printf("cycle  heap top  free blocks  free bytes  virtual top  files  resident KiB  descriptors  frame ms"
                "  longest ms\n");
    for (size_t c = 0; c < cycles.size(); ++c) {
        const whole_run::CycleFigures& f = cycles[c];
        std::printf("%5zu  %08x  %11llu  %10llu     %08x  %5llu  %12llu  %11llu  %8.1f  %10.1f\n", c + 1, f.heap_top,
                    static_cast<unsigned long long>(f.free_blocks), static_cast<unsigned long long>(f.free_bytes),
                    f.virtual_top, static_cast<unsigned long long>(f.game_files),
                    static_cast<unsigned long long>(f.resident_kib), static_cast<unsigned long long>(f.descriptors),
                    f.frame_ms, f.longest_frame_ms);
    }
    const whole_run::CycleFigures &first = cycles.front(), &last = cycles.back();
    state.counters["heap_growth_bytes"] = static_cast<double>(last.heap_top) - static_cast<double>(first.heap_top);
    state.counters["resident_growth_kib"] =
        static_cast<double>(last.resident_kib) - static_cast<double>(first.resident_kib);
    state.counters["descriptor_growth"] =
        static_cast<double>(last.descriptors) - static_cast<double>(first.descriptors);
    double frame = 0;
    for (const whole_run::CycleFigures& f : cycles) frame += f.frame_ms;
    state.counters["frame_ms"] = frame / static_cast<double>(cycles.size());
}
BENCHMARK(BM_LongSessionOfMissionsAndLoads)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
