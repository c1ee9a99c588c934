// The busiest frames of the whole-run tests' roads: the battle of the units' kinds, in which the computer's twelve
// gunners strike the player's units at the end of the second round, each strike presented by its weapon's shot,
// its impact and the struck kind's reactions (the effect table fills up to its 450 records).
//
// The benchmark runs itself as the game's program (a child process) on the synthetic game and goes the battle's
// road: the mission screen of the first battle, the end of the first round (the computer's side sits it out), the
// end of the second (the turn screen draws the mission's scene while the computer's actions play out), the third
// round's mission screen. A frame is the span from the end of one of the game's display presents to the end of
// the next (the screens' frames and the presentations' own, which draw the strikes while the turn screen is
// current); the child prints at each the current mode, the game thread's and the process's processor time, the
// wall time, the time the program slept (the game's frame limiter, the frame pacing) and the effects the game
// counted in its last pass over them. The measured window is the 30 frames (about a second) with the most
// effects; they are the strikes' presentations. Counters a frame of that window: frame_ms (the game thread's
// processor time: the game's frame, the engine, the host's presentation), process_ms (every thread's), busy_ms
// (wall time less sleep), effects; the same over the mission screen's own frames of the run (mission_*: its
// busiest second by effects, the units of the battle on the map); the longest single frame of the game thread
// (longest_ms).
//
// BM_BusiestFrameOfTheSoftwareBuild: the software build at 640 x 480, on one core (the child is bound to the
// core the benchmark runs on: start it under taskset to choose it), one worker thread. Manual time: frame_ms.
// BM_BusiestFrameOfThe3dfxBuild/<scale>: the 3dfx build drawn by the processor at the default scale 3 and at
// scale 6, on 8 threads (the child takes the benchmark's own set of cores). Manual time: busy_ms.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "cpu/kit.h"
#include "game_program.h"
#include "host/mod/host_state.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "synthetic_game_folder.h"

namespace {

using recomp::CpuContext;
using recomp::GuestFn;

// --- The child: the game's program with a record at each frame ----------------------------------------------------

constexpr uint32_t kDisplayPresent = 0x4618d0;  // the game's display present: the frame put on screen
constexpr uint32_t kModeCurrent = 0x4fea54;
constexpr uint32_t kEffectsCounted = 0x4fe640;  // the effects the last pass over the table counted

GuestFn g_present = nullptr;

uint64_t clock_ns(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// At the end of each present: the current mode, the clocks, the time slept so far and the effects counted. The
// records go to the standard output as they are made; it is a pipe, so they wait in its buffer, which the
// program's end flushes.
void present_frame(CpuContext& ctx) {
    g_present(ctx);
    const double asleep = ctx.host_state().asleep_seconds;
    std::printf("frame %u %llu %llu %llu %llu %u\n", recomp::read32(ctx, kModeCurrent),
                static_cast<unsigned long long>(clock_ns(CLOCK_THREAD_CPUTIME_ID)),
                static_cast<unsigned long long>(clock_ns(CLOCK_PROCESS_CPUTIME_ID)),
                static_cast<unsigned long long>(clock_ns(CLOCK_MONOTONIC)),
                static_cast<unsigned long long>(asleep * 1e9), recomp::read32(ctx, kEffectsCounted));
}

void watch_frames(CpuContext& ctx, const recomp::RunningModule& module) {
    if (!recomp::bench::in_game_child || module.name != "sporewake.exe") return;
    g_present = ctx.guest_functions.find(kDisplayPresent);
    if (!g_present) return;
    ctx.guest_functions.insert(kDisplayPresent, &present_frame);
    std::printf("watching frames\n");
}
const recomp::ModuleLoadedHookRegistration frames_hook{watch_frames};

// --- The benchmarks ------------------------------------------------------------------------------------------------

struct GameFolder : recomp::bench::SyntheticGameFolder {
    GameFolder() : SyntheticGameFolder("busiest-frame") {}
};
GameFolder& game_folder() {
    static GameFolder folder;
    return folder;
}

// The road of the whole-run tests' first battle of the units' kinds: a game against the computer whose menu
// mission is replaced by the battle's ("kinds1") before the set-up page's start, the unit screen's start, two
// seconds of the mission screen; the first round ended (the turn screen until the mission screen is back), a
// second of the mission screen, the second round ended, two seconds of the third round's mission screen.
constexpr const char* kRoad =
    "move:20,20 frames:10 expect:50fdf8,0 click:320,175 until:50fdf8,c frames:10 click:320,395 until:50fdf8,a "
    "frames:10 click:260,72 until:50fb90,315f435f frames:10 poke:50fb90,646e696b poke:50fb94,3173 click:500,435 "
    "until:4fea54,2 frames:50 click:500,435 until:4fea54,3 frames:60 expect:509d18,646e696b "
    "click:20,138 until:4fea54,6 until:4fea54,3,ffffffff,300 frames:30 "
    "click:20,138 until:4fea54,6 until:4fea54,3,ffffffff,300 frames:60 expect:509e1c,200,ff00 quit";

struct FrameRecord {
    int screen = 0;
    uint64_t thread_ns = 0, process_ns = 0, wall_ns = 0, asleep_ns = 0;
    uint32_t effects = 0;
};

struct Window {
    size_t first = 0, frames = 0;
    double thread_ms = 0, process_ms = 0, busy_ms = 0, effects = 0;
};

struct Run {
    std::string failure;
    std::vector<FrameRecord> records;
};

Run run_once(const std::vector<std::string>& switches, const std::vector<std::string>& env, int core,
             const char* drawn) {
    Run r;
    const GameFolder& game = game_folder();
    std::vector<std::string> args{"--game-run", game.root + "/game", "--addon"};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<std::string> env_text = env;
    env_text.push_back("RECOMP_HEADLESS=1");
    env_text.push_back("SDL_AUDIO_DRIVER=dummy");
    env_text.push_back("RECOMP_SCRIPT=" + std::string(kRoad));
    env_text.push_back("RECOMP_OUT=" + game.root + "/out");
    int status = -1;
    const std::string output = recomp::bench::run_captured(recomp::bench::self_path, args, env_text, game.root, core, status);
    if (status != 0) {
        r.failure = "the run ended with status " + std::to_string(status);
        return r;
    }
    if (output.find("expect failed") != std::string::npos || output.find("no recompiled code") != std::string::npos ||
        output.find("watching frames") == std::string::npos ||
        (drawn && output.find(drawn) == std::string::npos)) {
        r.failure = "the road failed";
        return r;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind != "frame") continue;
        FrameRecord fr;
        f >> fr.screen >> fr.thread_ns >> fr.process_ns >> fr.wall_ns >> fr.asleep_ns >> fr.effects;
        r.records.push_back(fr);
    }
    if (r.records.size() < 100) r.failure = "too few frames";
    return r;
}

// Frame i runs from record i to record i + 1, which gives its mode and the effects it counted.
double frame_ms(const Run& r, size_t i, uint64_t FrameRecord::* clock) {
    return double(r.records[i + 1].*clock - r.records[i].*clock) / 1e6;
}

// The window of `length` consecutive frames of mode `screen` (0: any) with the most effects.
Window busiest(const Run& r, size_t length, int screen) {
    std::vector<size_t> frames;
    for (size_t i = 0; i + 1 < r.records.size(); ++i)
        if (screen == 0 || r.records[i + 1].screen == screen) frames.push_back(i);
    Window w;
    if (frames.size() < length) return w;
    uint64_t best = 0, sum = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        sum += r.records[frames[k] + 1].effects;
        if (k >= length) sum -= r.records[frames[k - length] + 1].effects;
        if (k + 1 >= length && (w.frames == 0 || sum > best)) {
            best = sum;
            w.first = k + 1 - length;
            w.frames = length;
        }
    }
    for (size_t k = w.first; k < w.first + length; ++k) {
        const size_t i = frames[k];
        w.thread_ms += frame_ms(r, i, &FrameRecord::thread_ns);
        w.process_ms += frame_ms(r, i, &FrameRecord::process_ns);
        w.busy_ms += frame_ms(r, i, &FrameRecord::wall_ns) - frame_ms(r, i, &FrameRecord::asleep_ns);
        w.effects += r.records[i + 1].effects;
    }
    const double n = double(length);
    w.thread_ms /= n;
    w.process_ms /= n;
    w.busy_ms /= n;
    w.effects /= n;
    return w;
}

void measure(benchmark::State& state, const std::vector<std::string>& switches, const std::vector<std::string>& env,
             int core, const char* drawn, bool by_busy_time) {
    constexpr size_t kSecond = 30;  // the game's limiter: about 30 frames a second
    for (auto _ : state) {
        const Run r = run_once(switches, env, core, drawn);
        if (!r.failure.empty()) {
            state.SkipWithError(r.failure.c_str());
            return;
        }
        const Window w = busiest(r, kSecond, 0);
        const Window m = busiest(r, kSecond, 3);
        if (w.frames == 0 || m.frames == 0) {
            state.SkipWithError("too few frames of the screens");
            return;
        }
        double longest = 0;
        for (size_t i = 0; i + 1 < r.records.size(); ++i)
            longest = std::max(longest, frame_ms(r, i, &FrameRecord::thread_ns));
        state.counters["frame_ms"] = w.thread_ms;
        state.counters["process_ms"] = w.process_ms;
        state.counters["busy_ms"] = w.busy_ms;
        state.counters["effects"] = w.effects;
        state.counters["mission_frame_ms"] = m.thread_ms;
        state.counters["mission_process_ms"] = m.process_ms;
        state.counters["mission_busy_ms"] = m.busy_ms;
        state.counters["mission_effects"] = m.effects;
        state.counters["longest_ms"] = longest;
        state.counters["frames"] = double(r.records.size() - 1);
        state.SetIterationTime((by_busy_time ? w.busy_ms : w.thread_ms) / 1e3);
    }
}

void BM_BusiestFrameOfTheSoftwareBuild(benchmark::State& state) {
    measure(state, {}, {"RECOMP_THREADS=1"}, sched_getcpu(), nullptr, false);
}
BENCHMARK(BM_BusiestFrameOfTheSoftwareBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_BusiestFrameOfThe3dfxBuild(benchmark::State& state) {
    const std::string scale = "--scale=" + std::to_string(state.range(0));
    measure(state, {"--renderer=Glide", scale}, {"RECOMP_GLIDE=cpu", "RECOMP_THREADS=8"}, -1,
            "drawn by the processor", true);
}
BENCHMARK(BM_BusiestFrameOfThe3dfxBuild)
    ->ArgName("scale")
    ->Arg(3)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

// As the game's program when asked (the benchmarks' child), else the benchmarks.
int main(int argc, char** argv) { return recomp::bench::self_run_main(argc, argv); }
