// The program's start to the main menu's first frame, on the synthetic game of the whole-run tests, headless,
// with the digests of its seven modules (the tests' runner, whole_run_game). Each measured start is a fresh
// process bound to one core; its automation script ends the run at the first poll of the message loop, which
// comes right after the main menu's first frame is presented.
//
// The time includes the game's own wait on its splash page (one drawn frame, then Sleep(1500)), which the program
// keeps as the game has it. The counters say what the time is made of:
//   - cpu_s: the process's processor time (user and system), which is the program's own work;
//   - splash_sleep_s: the splash page's wait, 1.5 s;
//   - other_wall_s: the wall time less that wait (the program's work, the process's start and end, the waits of
//     the host services).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "synthetic_game_folder.h"
#include "whole_run/synthetic_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSplashSleep = 1.5;

struct Start {
    double wall = 0, cpu = 0;
    int status = -1;
};

// The synthetic game written once into a folder of its own, removed at the end of the program.
struct GameFolder : recomp::bench::SyntheticGameFolder {
    GameFolder() : SyntheticGameFolder("whole-run") {}
};

// One run of the program on the game, on core `core`, with the script "quit": the wall time from the fork to
// the process's end and the processor time it used.
Start run_once(const GameFolder& game, int core) {
    std::vector<std::string> env_text{"RECOMP_HEADLESS=1", "SDL_AUDIO_DRIVER=dummy", "RECOMP_SCRIPT=quit",
                                      "RECOMP_OUT=" + game.root + "/out"};
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!entry.starts_with("RECOMP_") && !entry.starts_with("SDL_AUDIO_DRIVER=")) env_text.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = RECOMP_WHOLE_RUN_GAME, folder = game.root + "/game";
    std::vector<char*> argv{program.data(), folder.data(), nullptr};

    Start s;
    auto begin = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        sched_setaffinity(0, sizeof one, &one);
        if (chdir(game.root.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
    if (pid < 0) return s;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.wall = std::chrono::duration<double>(Clock::now() - begin).count();
    s.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

// The core the runs are bound to: the last one this program may use.
int chosen_core() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    int core = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) core = c;
    return core;
}

void BM_StartToMainMenuFirstFrame(benchmark::State& state) {
    static GameFolder game;
    const int core = chosen_core();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        Start s = run_once(game, core);
        if (s.status != 0) {
            state.SkipWithError("the run on the synthetic game did not end with status 0");
            return;
        }
        state.SetIterationTime(s.wall);
        cpu += s.cpu;
        wall += s.wall;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_s"] = cpu / n;
    state.counters["splash_sleep_s"] = kSplashSleep;
    state.counters["other_wall_s"] = wall / n - kSplashSleep;
}
BENCHMARK(BM_StartToMainMenuFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
