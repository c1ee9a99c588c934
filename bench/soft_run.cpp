// The software build on the whole-run tests' synthetic game, in the program itself.
//
// BM_MissionFrameOfTheSoftwareBuild: one mission-screen frame at 640 x 480 through the whole stack (the game's
// frame, the engine's front end, its geometry, the span renderer, the presentation to the display buffer), by
// processor time on one core. The benchmark runs itself as the game's program (a child process bound to one core,
// one worker thread) on the synthetic game, goes the whole-run tests' road to the mission screen of the first
// mission and measures 3 s of frames after a settling second. In the child every translated routine of the
// stages is entered into the guest function table through a timer that charges the time stamp counter's ticks to
// the innermost stage running (the time of a routine of another stage that it calls goes to that stage):
//   - loop: the message loop and the program's host work between two frames of the mission screen;
//   - game: the mission screen's frame (screen3_main) and the game's routines it runs unmeasured (its 2D: head-up
//     display, panels, texts, cursor, its scene walk);
//   - front end: the engine's routines (object walk, draw lists, model streams, interface) but the others below;
//   - geometry: the engine's maths, matrices, camera, vertex blocks, clipping and projection;
//   - spans: the software rasterizer's routines (primitives, edge set-ups, span buffer, span fills, deferred
//     queue);
//   - present: the display's begin, end and present (the lock, the copy to the display buffer and the flip);
//   - pacing: the game's frame limiter, whose sleep is no processor time.
// A frame is the span from one entry of screen3_main to the next; its time is the game thread's processor time
// over it (the clock of the thread); the stages split it in proportion to their ticks, the pacing stage taking
// what the sleep leaves. Counters: the stages' processor time in ms a frame, frames measured, the process's
// processor time a frame (every thread) and the timer's entries a frame (each costs a few nanoseconds).
//
// BM_StartClickToTheMissionScreen: the processor time of the whole process from the start click on the mission
// list to the mission screen's first frame, on one core: from the entry of the set-up page's input routine that
// takes the click (the outermost entry of a screen's input routine around the mode switch it asks for) to the end
// of the unit screen's first frame, plus from the unit screen's start click to the end of the mission screen's
// first frame; the unit screen's frames while it waits for the player are left out (counter idle_ms: the
// processor time of that wait; counter whole_ms: all of it, wait included).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <x86intrin.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/context.h"
#include "cpu/kit.h"
#include "cpu/registration.h"
#include "game_program.h"
#include "loader/module_hooks.h"
#include "loader/module_loader.h"
#include "synthetic_game_folder.h"


namespace {

using recomp::CpuContext;
using recomp::GuestFn;

// --- The child: the game's program with the stage timers ----------------------------------------------------------

// The stages up to kSpans count time stamp counter ticks; the present and pacing stages, whose routines wait
// (the display's present paces the frames, the limiter sleeps), count the game thread's processor time in
// nanoseconds, and their ticks go to kWait.
enum Stage : uint8_t { kLoop, kGame, kFrontEnd, kGeometry, kSpans, kPresent, kPacing, kWait, kStages };
constexpr const char* kStageNames[kStages] = {"loop",    "game",   "front_end", "geometry",
                                              "spans",   "present", "pacing",   "wait"};
constexpr bool by_thread_clock(Stage s) { return s == kPresent || s == kPacing; }

constexpr uint32_t kScreen3Main = 0x41a980, kRunModeEntry = 0x44aae0, kSwitchMode = 0x42e690;
constexpr uint32_t kLimitFrameRate = 0x47f2e0;
constexpr uint32_t kDisplayBegin = 0x4617b0, kDisplayEnd = 0x461880, kDisplayPresent = 0x4618d0;
constexpr uint32_t kModeCurrent = 0x4fea54;
// The game window's procedure (the input's messages) and the screens' input routines (main menu, unit screen,
// mission screen, the others).
constexpr uint32_t kScreenInputs[] = {0x44a510, 0x44b710, 0x454fb0, 0x41b6e0, 0x45d9d0, 0x448430, 0x47d270, 0x462a50};
// The software build's engine library and the engine's geometry routines (its maths, matrices, camera, vertex
// blocks and clipping).
constexpr uint32_t kEngineBase = 0x16000000, kEngineEnd = 0x17000000;
constexpr std::string_view kGeometryRoutines[] = {
    "sin_lookup", "cos_lookup", "sin_fine", "cos_fine", "isqrt", "vector_length", "normalize_vector",
    "atan2_angle", "fix_texture_seam", "cmd_vertices", "cmd_plane_normals", "vertex_intensities_batch",
    "cmd_vertex_intensities", "cmd_envmap_coords", "empty_block_routine", "clip_depth_flat", "clip_depth_shaded",
    "clip_depth_textured", "clip_screen_flat", "clip_screen_shaded", "clip_screen_textured",
    "intersect_depth_flat", "intersect_depth_shaded", "intersect_depth_textured", "intersect_screen_x_flat",
    "intersect_screen_y_flat", "intersect_screen_x_shaded", "intersect_screen_y_shaded",
    "intersect_screen_x_textured", "intersect_screen_y_textured", "yaw_matrix", "rotation_matrix",
    "rotation_matrix_reversed", "matrix_multiply", "rotate_matrix_about_y", "rotate_matrix_about_z", "look_matrix",
    "normalize_two_vectors", "matrix_to_float", "set_camera", "transform_vector_regs", "transform_vector",
    "project_point", "project_sprite_quad"};

enum class Role : uint8_t { plain, frame, mode_entry, input, mode_switch };

struct Slot {
    GuestFn fn = nullptr;
    Stage stage = kGame;
    Role role = Role::plain;
};
constexpr size_t kSlots = 1536;
std::array<Slot, kSlots> g_slots;
size_t g_used = 0;

struct FrameRecord {
    uint64_t thread_ns, process_ns, wall_ns, tick, calls;
    std::array<uint64_t, kStages> ticks;
};
struct Event {
    char kind;  // 's': a mode switch (with the input entry around it), 'f': a screen's first frame (its mode)
    uint32_t mode;
    uint64_t process_ns, input_ns;
};

// The game thread's timers.
struct Timers {
    bool active = false;
    Stage current = kLoop;
    uint64_t last_tick = 0, calls = 0;
    std::array<uint64_t, kStages> ticks{};
    uint32_t input_depth = 0, last_mode = 0;
    uint64_t input_ns = 0;
};
Timers g_timers;

uint64_t clock_ns(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// The records go to the standard output as they are made; it is a pipe, so they wait in its buffer, which the
// program's end flushes (the script's end leaves without the exit handlers).
void print_frame(const FrameRecord& r) {
    std::printf("frame %llu %llu %llu %llu %llu", static_cast<unsigned long long>(r.thread_ns),
                static_cast<unsigned long long>(r.process_ns), static_cast<unsigned long long>(r.wall_ns),
                static_cast<unsigned long long>(r.tick), static_cast<unsigned long long>(r.calls));
    for (uint64_t v : r.ticks) std::printf(" %llu", static_cast<unsigned long long>(v));
    std::printf("\n");
}
void print_event(const Event& e) {
    std::printf("event %c %u %llu %llu\n", e.kind, e.mode, static_cast<unsigned long long>(e.process_ns),
                static_cast<unsigned long long>(e.input_ns));
}

template <size_t I>
void timed(CpuContext& ctx) {
    const Slot& slot = g_slots[I];
    Timers& t = g_timers;
    if (slot.role == Role::frame) {
        FrameRecord r{clock_ns(CLOCK_THREAD_CPUTIME_ID), clock_ns(CLOCK_PROCESS_CPUTIME_ID),
                      clock_ns(CLOCK_MONOTONIC), 0, t.calls, {}};
        const uint64_t now = __rdtsc();
        t.ticks[t.current] += now - t.last_tick;
        t.last_tick = now;
        r.tick = now;
        r.ticks = t.ticks;
        print_frame(r);
    } else if ((slot.role == Role::input || slot.role == Role::mode_entry) && t.input_depth++ == 0) {
        t.input_ns = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    } else if (slot.role == Role::mode_switch) {
        print_event({'s', 0, clock_ns(CLOCK_PROCESS_CPUTIME_ID), t.input_depth ? t.input_ns : 0});
    }
    // A screen's frame is the one its mode entry runs when it begins (a switch within it begins the next screen).
    const uint32_t mode = slot.role == Role::mode_entry ? recomp::read32(ctx, kModeCurrent) : 0;
    ++t.calls;
    const bool thread_clock = by_thread_clock(slot.stage);
    const uint64_t thread_before = thread_clock ? clock_ns(CLOCK_THREAD_CPUTIME_ID) : 0;
    uint64_t now = __rdtsc();
    t.ticks[t.current] += now - t.last_tick;
    t.last_tick = now;
    const Stage caller = t.current;
    t.current = thread_clock ? kWait : slot.stage;
    slot.fn(ctx);
    now = __rdtsc();
    t.ticks[t.current] += now - t.last_tick;
    t.last_tick = now;
    t.current = caller;
    if (thread_clock) t.ticks[slot.stage] += clock_ns(CLOCK_THREAD_CPUTIME_ID) - thread_before;
    if (slot.role == Role::input || slot.role == Role::mode_entry) --t.input_depth;
    if (slot.role == Role::mode_entry) {
        if (mode != t.last_mode) print_event({'f', mode, clock_ns(CLOCK_PROCESS_CPUTIME_ID), 0});
        t.last_mode = mode;
    }
}

template <size_t... I>
constexpr std::array<GuestFn, kSlots> make_timed(std::index_sequence<I...>) {
    return {&timed<I>...};
}
constexpr std::array<GuestFn, kSlots> kTimed = make_timed(std::make_index_sequence<kSlots>());


void enter_timer(CpuContext& ctx, uint32_t address, Stage stage, Role role) {
    const GuestFn fn = ctx.guest_functions.find(address);
    if (!fn || g_used == kSlots) return;
    g_slots[g_used] = {fn, stage, role};
    ctx.guest_functions.insert(address, kTimed[g_used]);
    ++g_used;
}

Stage engine_stage(std::string_view name) {
    constexpr std::string_view kSoftware = " (software build)";
    if (!name.ends_with(kSoftware)) return name.starts_with("rend_") ? kFrontEnd : kSpans;
    name.remove_suffix(kSoftware.size());
    for (std::string_view g : kGeometryRoutines)
        if (g == name) return kGeometry;
    return kFrontEnd;
}

// Once the executable is loaded (every translated routine is in the table by then): the timers.
void time_stages(CpuContext& ctx, const recomp::RunningModule& module) {
    if (!recomp::bench::in_game_child || module.name != "sporewake.exe") return;
    enter_timer(ctx, kScreen3Main, kGame, Role::frame);
    enter_timer(ctx, kRunModeEntry, kGame, Role::mode_entry);
    enter_timer(ctx, kSwitchMode, kGame, Role::mode_switch);
    enter_timer(ctx, kLimitFrameRate, kPacing, Role::plain);
    for (uint32_t a : {kDisplayBegin, kDisplayEnd, kDisplayPresent}) enter_timer(ctx, a, kPresent, Role::plain);
    for (uint32_t a : kScreenInputs) enter_timer(ctx, a, kGame, Role::input);
    for (const recomp::GuestFunctionEntry& e : recomp::registered_guest_functions())
        if (e.address >= kEngineBase && e.address < kEngineEnd && ctx.guest_functions.find(e.address) == e.fn)
            enter_timer(ctx, e.address, engine_stage(e.name), Role::plain);
    Timers& t = g_timers;
    t.last_tick = __rdtsc();
    t.active = true;
    std::printf("timers %zu\n", g_used);
}
const recomp::ModuleLoadedHookRegistration timers_hook{time_stages};

// --- The benchmarks ------------------------------------------------------------------------------------------------

// The synthetic game written once into a folder of its own, removed at the end of the program.
struct GameFolder : recomp::bench::SyntheticGameFolder {
    GameFolder() : SyntheticGameFolder("soft-run") {}
};
GameFolder& game_folder() {
    static GameFolder folder;
    return folder;
}

// The whole-run tests' road to the mission screen (main page, sides page, set-up page, its first row, start, the
// unit screen's start), then 4 s of the mission screen.
constexpr const char* kRoad =
    "move:20,20 wait:0.5 click:320,175 wait:0.5 click:320,395 wait:0.5 click:260,72 wait:0.5 click:500,435 wait:2 "
    "expect:4fea54,2 click:500,435 wait:2 expect:4fea54,3 wait:4 quit";

// The run's output and exit status: this program as the game's, on core `core`, with one worker thread.
std::string run_child(int core, int& status) {
    const GameFolder& game = game_folder();
    return recomp::bench::run_captured(recomp::bench::self_path, {"--game-run", game.root + "/game", "--addon"},
                                       {"RECOMP_HEADLESS=1", "RECOMP_THREADS=1", "SDL_AUDIO_DRIVER=dummy",
                                        "RECOMP_SCRIPT=" + std::string(kRoad), "RECOMP_OUT=" + game.root + "/out"},
                                       game.root, core, status);
}

struct Run {
    std::string failure;
    size_t timers = 0;
    double ticks_per_ns = 0;
    std::vector<FrameRecord> frames;
    std::vector<Event> events;
};

Run run_once() {
    Run r;
    int status = -1;
    const std::string output = run_child(static_cast<int>(sched_getcpu()), status);
    if (status != 0) {
        r.failure = "the run ended with status " + std::to_string(status);
        return r;
    }
    if (output.find("expect failed") != std::string::npos || output.find("no recompiled code") != std::string::npos) {
        r.failure = "the road failed";
        return r;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        if (kind == "timers") {
            f >> r.timers;
        } else if (kind == "frame") {
            FrameRecord fr{};
            f >> fr.thread_ns >> fr.process_ns >> fr.wall_ns >> fr.tick >> fr.calls;
            for (uint64_t& v : fr.ticks) f >> v;
            r.frames.push_back(fr);
        } else if (kind == "event") {
            Event e{};
            f >> e.kind >> e.mode >> e.process_ns >> e.input_ns;
            r.events.push_back(e);
        }
    }
    if (r.timers == 0 || r.frames.size() < 2) {
        r.failure = "no timers' records";
        return r;
    }
    r.ticks_per_ns = double(r.frames.back().tick - r.frames.front().tick) /
                     double(r.frames.back().wall_ns - r.frames.front().wall_ns);
    return r;
}

void BM_MissionFrameOfTheSoftwareBuild(benchmark::State& state) {
    // The mission screen draws about 30 frames a second (the game's limiter): the first second settles, the next
    // 3 s are measured.
    constexpr size_t kSettle = 30, kMeasured = 90;
    Run r;
    for (auto _ : state) {
        r = run_once();
        if (!r.failure.empty()) {
            state.SkipWithError(r.failure.c_str());
            return;
        }
        if (r.frames.size() < kSettle + kMeasured + 1) {
            state.SkipWithError("too few mission-screen frames");
            return;
        }
        const FrameRecord& a = r.frames[r.frames.size() - kMeasured - 1];
        const FrameRecord& b = r.frames.back();
        const double frames = kMeasured;
        const double thread_ms = double(b.thread_ns - a.thread_ns) / 1e6 / frames;
        double staged = 0;
        for (int s = 0; s < kWait; ++s) {
            const double ticks = double(b.ticks[s] - a.ticks[s]) / frames;
            const double ms = by_thread_clock(Stage(s)) ? ticks / 1e6 : ticks / r.ticks_per_ns / 1e6;
            state.counters[std::string(kStageNames[s]) + "_ms"] = ms;
            staged += ms;
        }
        // What the stages do not hold: the timers' own clock readings, and a tick of wall time that was not the
        // thread's (another process on the core).
        state.counters["unstaged_ms"] = thread_ms - staged;
        state.counters["frame_ms"] = thread_ms;
        state.counters["process_ms"] = double(b.process_ns - a.process_ns) / 1e6 / frames;
        state.counters["frames"] = frames;
        state.counters["timer_entries"] = double(b.calls - a.calls) / frames;
        state.counters["timers"] = double(r.timers);
        state.SetIterationTime(thread_ms / 1e3);
    }
}
BENCHMARK(BM_MissionFrameOfTheSoftwareBuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_StartClickToTheMissionScreen(benchmark::State& state) {
    for (auto _ : state) {
        const Run r = run_once();
        if (!r.failure.empty()) {
            state.SkipWithError(r.failure.c_str());
            return;
        }
        // The first mode switch asked by a screen's input routine after the menu's frames (the set-up page's
        // start), the unit screen's first frame after it, the next switch asked by an input routine (its start)
        // and the mission screen's first frame after that.
        const Event* start = nullptr;
        const Event* units = nullptr;
        const Event* units_start = nullptr;
        const Event* mission = nullptr;
        for (const Event& e : r.events) {
            if (!start) {
                if (e.kind == 's' && e.input_ns != 0) start = &e;
            } else if (!units) {
                if (e.kind == 'f' && e.mode == 2) units = &e;
            } else if (!units_start) {
                if (e.kind == 's' && e.input_ns != 0) units_start = &e;
            } else if (e.kind == 'f' && e.mode == 3) {
                mission = &e;
                break;
            }
        }
        if (!mission) {
            state.SkipWithError("the road's screens were not seen");
            return;
        }
        const double loading = double(units->process_ns - start->input_ns) + double(mission->process_ns - units_start->input_ns);
        state.counters["to_units_ms"] = double(units->process_ns - start->input_ns) / 1e6;
        state.counters["to_mission_ms"] = double(mission->process_ns - units_start->input_ns) / 1e6;
        state.counters["idle_ms"] = double(units_start->input_ns - units->process_ns) / 1e6;
        state.counters["whole_ms"] = double(mission->process_ns - start->input_ns) / 1e6;
        state.SetIterationTime(loading / 1e9);
    }
}
BENCHMARK(BM_StartClickToTheMissionScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

// As the game's program when asked (the benchmarks' child), else the benchmarks.
int main(int argc, char** argv) { return recomp::bench::self_run_main(argc, argv); }
