// The main menu standing still, nothing touched, on the whole-run tests' synthetic game: what it costs the
// processor. The tests' runner (whole_run_game), a fresh process per case, starts on the menu's main page; its
// script waits 2 s for the page to settle, reports the frames once to start the window, waits 4 s on the wall
// clock and reports again. At each report the benchmark reads every thread's processor time from /proc; the
// game's thread is the one that has run longest by the first report (it ran the whole start-up; the main thread
// only waits for it, and the threads of the signals, SDL and the automation do little).
//
// Cases: the software build (which presents its menu by blitting onto the primary surface) and the 3dfx build
// (which swaps Glide's buffers, drawn by the processor on one thread), each headless and with a window (the
// window needs a display, as under xvfb-run). The time measured is the window's wall time (manual time).
// Counters: game_thread_pct, the game thread's processor time over the window in per cent of the window's wall
// time (100 is a whole core); process_pct, the same for every thread of the process; fps, the second report's
// frames a second (the frames the player is shown, as the automation counts them).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "synthetic_game_folder.h"
#include "whole_run/synthetic_game.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The second report is followed by a second more of the menu, so that the threads are still there when the
// benchmark reads their times.
constexpr const char* kScript = "wait:2 fps wait:4 fps wait:1 quit";

struct GameFolder : recomp::bench::SyntheticGameFolder {
    GameFolder() : SyntheticGameFolder("still-menu") {}
};
GameFolder& game_folder() {
    static GameFolder folder;
    return folder;
}

// A thread's processor time in nanoseconds: the scheduler's own count when the kernel keeps it, else the user
// and system ticks of its stat.
double thread_ns(const fs::path& task) {
    std::ifstream sched(task / "schedstat");
    double ns = 0;
    if (sched >> ns) return ns;
    std::ifstream stat(task / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Every thread of the process, by its id, with its processor time.
std::map<long, double> thread_times(pid_t pid) {
    std::map<long, double> times;
    std::error_code ec;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        times[std::stol(task.path().filename().string())] = thread_ns(task.path());
    return times;
}

struct Window {
    bool ok = false;
    std::string failure;
    double wall_s = 0, game_thread_ns = 0, process_ns = 0, fps = 0;
};

Window measure(const std::vector<std::string>& case_env, const std::vector<std::string>& switches) {
    Window w;
    const GameFolder& game = game_folder();
    std::vector<std::string> env_text = case_env;
    env_text.push_back(std::string("RECOMP_SCRIPT=") + kScript);
    env_text.push_back("RECOMP_OUT=" + game.root + "/out");
    env_text.push_back("SDL_AUDIO_DRIVER=dummy");
    std::vector<std::string> args{game.root + "/game"};
    args.insert(args.end(), switches.begin(), switches.end());

    std::map<long, double> first;
    Clock::time_point first_at{};
    int reports = 0;
    auto at_line = [&](pid_t pid, const std::string& line) {
        double fps = 0;
        if (std::sscanf(line.c_str(), "%lf frames a second", &fps) != 1 || !line.ends_with("frames a second")) return;
        const Clock::time_point at = Clock::now();
        std::map<long, double> now = thread_times(pid);
        if (++reports == 1) {
            first = std::move(now);
            first_at = at;
            return;
        }
        w.wall_s = std::chrono::duration<double>(at - first_at).count();
        w.fps = fps;
        // The game's thread: the one that has run longest by the first report (it ran the whole start-up); the
        // main thread only waits for it.
        long game_thread = 0;
        double longest = -1;
        for (const auto& [tid, ns] : first)
            if (tid != pid && now.count(tid) && ns > longest) {
                game_thread = tid;
                longest = ns;
            }
        for (const auto& [tid, ns] : now) {
            const double before = first.count(tid) ? first.at(tid) : 0.0;
            w.process_ns += ns - before;
            if (tid == game_thread) w.game_thread_ns = ns - before;
        }
        w.ok = game_thread != 0;
        if (!w.ok) w.failure = "no game thread found";
    };
    int status = -1;
    recomp::bench::run_captured(RECOMP_WHOLE_RUN_GAME, args, env_text, game.root, -1, status, nullptr, nullptr,
                                at_line);
    if (status != 0) {
        w.ok = false;
        w.failure = "the run did not end with status 0";
    } else if (reports < 2) {
        w.ok = false;
        w.failure = "the run made fewer than two frame reports";
    }
    return w;
}

// Arguments: the build (0 the software build, 1 the 3dfx build), the window (0 headless, 1 a window).
void BM_StillMainMenu(benchmark::State& state) {
    const bool glide = state.range(0) == 1, window = state.range(1) == 1;
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for a window (run under xvfb-run)");
        return;
    }
    std::vector<std::string> env, switches;
    if (!window) env.push_back("RECOMP_HEADLESS=1");
    if (glide) {
        env.push_back("RECOMP_GLIDE=cpu");
        env.push_back("RECOMP_THREADS=1");
        switches = {"--renderer=Glide", "--scale=1"};
    } else {
        switches = {"--renderer=Software"};
    }
    Window w;
    for (auto _ : state) {
        w = measure(env, switches);
        if (!w.ok) {
            state.SkipWithError(w.failure.c_str());
            return;
        }
        state.SetIterationTime(w.wall_s);
    }
    state.counters["game_thread_pct"] = w.game_thread_ns / 1e9 / w.wall_s * 100;
    state.counters["process_pct"] = w.process_ns / 1e9 / w.wall_s * 100;
    state.counters["fps"] = w.fps;
}
BENCHMARK(BM_StillMainMenu)
    ->ArgNames({"glide", "window"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
