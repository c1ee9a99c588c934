// The 3dfx build on the whole-run tests' synthetic game.
//
// BM_MissionFrame: one mission-screen frame through the whole stack (the game's frame, the engine's front end and
// Glide back end, the Glide services drawing by the processor or by OpenGL, the game's 2D through the frame-buffer
// locks, the buffer swap), in the program itself: the tests' runner, a fresh process per case, goes the road of
// the whole-run tests to the mission screen of the first mission (the add-on's game against the computer), lets
// the screen settle, then measures a window of frames with the automation's frame report. A frame's time is the
// game thread's busy time: the window's time less every sleep of the run (the frame pacing, the game's frame
// limiter), over the frames shown in it. Cases: scale 1, 3 and 6, by the processor with one thread and with one
// per processor (RECOMP_THREADS unset), and by OpenGL (a software OpenGL where the machine has no other; needs a
// display, as under xvfb-run). Counters: frames a second, the share of the time asleep, drawing and on 2D.
//
// BM_TextureUploadsOfAMissionStart: the texture cache of the 3dfx build filling from empty with the textures a
// mission start of the synthetic game uses (four raw textures of 256 x 256 texels, the effects' sprites among
// them, and one VISN frame): for each, hw_texture_cache_use misses, takes a texture-memory slot, has the texels put
// in a system-memory slot (a loader that does what the game's does without the file: copies the raw texels, or
// hands the frame to the engine's decoder) and downloads them to Glide by the processor. Counters: downloads and
// bytes uploaded.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "host/glide/glide_state.h"
#include "host/mod/guest_heap.h"
#include "support/game_fixture_glide_backend.h"
#include "visn/visn_data.h"
#include "synthetic_game_folder.h"
#include "whole_run/synthetic_game.h"


namespace {

namespace fs = std::filesystem;

// The synthetic game written once into a folder of its own, removed at the end of the program.
struct GameFolder : recomp::bench::SyntheticGameFolder {
    GameFolder() : SyntheticGameFolder("glide-run") {}
};
GameFolder& game_folder() {
    static GameFolder folder;
    return folder;
}

// The whole-run tests' road to the mission screen (main page, sides page, set-up page, its first row, start, the
// unit screen's start), then 3 s for the screen to settle, a report that starts the window, 4 s of frames and the
// report of the window.
constexpr const char* kRoad =
    "move:20,20 wait:0.5 click:320,175 wait:0.5 click:320,395 wait:0.5 click:260,72 wait:0.5 click:500,435 wait:2 "
    "expect:4fea54,2 click:500,435 wait:2 expect:4fea54,3 wait:3 fps wait:4 fps quit";

struct Window {
    bool ok = false;
    std::string failure;
    double fps = 0, asleep = 0, drawing = 0, lfb = 0;
};

// The run's output, with the environment the case sets in place of the benchmark's own RECOMP_ words.
std::string run_program(const std::vector<std::string>& case_env, uint32_t scale, int& status) {
    const GameFolder& game = game_folder();
    std::vector<std::string> env_text = case_env;
    env_text.push_back("RECOMP_SCRIPT=" + std::string(kRoad));
    env_text.push_back("RECOMP_OUT=" + game.root + "/out");
    env_text.push_back("SDL_AUDIO_DRIVER=dummy");
    return recomp::bench::run_captured(RECOMP_WHOLE_RUN_GAME,
                                       {game.root + "/game", "--addon", "--renderer=Glide",
                                        "--scale=" + std::to_string(scale)},
                                       env_text, game.root, -1, status);
}

// The second frame report of the run: "N frames a second", "D% of the time drawing, L% on 2D, ...",
// "S% asleep, ...".
Window measure_window(const std::vector<std::string>& case_env, uint32_t scale, const char* drawer) {
    Window w;
    int status = -1;
    const std::string output = run_program(case_env, scale, status);
    if (status != 0) {
        w.failure = "the run ended with status " + std::to_string(status);
        return w;
    }
    if (output.find(std::string("drawn by the ") + drawer) == std::string::npos) {
        w.failure = std::string("Glide was not drawn by the ") + drawer;
        return w;
    }
    std::istringstream lines(output);
    std::string line;
    int reports = 0;
    while (std::getline(lines, line)) {
        double v = 0, v2 = 0;
        if (std::sscanf(line.c_str(), "%lf frames a second", &v) == 1 && line.find("frames a second") != std::string::npos) {
            ++reports;
            w.fps = v;
        } else if (std::sscanf(line.c_str(), "%lf%% of the time drawing, %lf%% on 2D", &v, &v2) == 2) {
            w.drawing = v;
            w.lfb = v2;
        } else if (std::sscanf(line.c_str(), "%lf%% asleep", &v) == 1) {
            w.asleep = v;
        }
    }
    w.ok = reports == 2 && w.fps > 0;
    if (!w.ok) w.failure = "no frame report of the window";
    return w;
}

void report(benchmark::State& state, const Window& w) {
    state.counters["fps"] = w.fps;
    state.counters["asleep_pct"] = w.asleep;
    state.counters["drawing_pct"] = w.drawing;
    state.counters["2d_pct"] = w.lfb;
}

// Arguments: scale, threads (0: one per processor).
void BM_MissionFrameByTheProcessor(benchmark::State& state) {
    const auto scale = static_cast<uint32_t>(state.range(0)), threads = static_cast<uint32_t>(state.range(1));
    std::vector<std::string> env{"RECOMP_HEADLESS=1", "RECOMP_GLIDE=cpu"};
    if (threads != 0) env.push_back("RECOMP_THREADS=" + std::to_string(threads));
    Window w;
    for (auto _ : state) {
        w = measure_window(env, scale, "processor");
        if (!w.ok) {
            state.SkipWithError(w.failure.c_str());
            return;
        }
        state.SetIterationTime((1.0 - w.asleep / 100.0) / w.fps);
    }
    report(state, w);
}
BENCHMARK(BM_MissionFrameByTheProcessor)
    ->ArgNames({"scale", "threads"})
    ->ArgsProduct({{1, 3, 6}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Argument: scale.
void BM_MissionFrameByOpenGl(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display for an OpenGL window (run under xvfb-run)");
        return;
    }
    const auto scale = static_cast<uint32_t>(state.range(0));
    std::vector<std::string> env{"RECOMP_GLIDE=gpu", "RECOMP_NO_VSYNC=1"};
    Window w;
    for (auto _ : state) {
        w = measure_window(env, scale, "graphics card");
        if (!w.ok) {
            state.SkipWithError(w.failure.c_str());
            return;
        }
        state.SetIterationTime((1.0 - w.asleep / 100.0) / w.fps);
    }
    report(state, w);
}
BENCHMARK(BM_MissionFrameByOpenGl)
    ->ArgNames({"scale"})
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// --- Texture uploads -----------------------------------------------------------------------------------------------

using recomp::CpuContext;
using recomp::EngineBuild;
namespace at = ::engine::at;
namespace hw = ::holmrik::at;

constexpr EngineBuild kGlide = EngineBuild::glide;
constexpr uint32_t kLoader = 0x7E300000;        // the texture loader of the benchmark
constexpr uint32_t kSystemSlots = 25;           // the game's system-memory texture slots
constexpr uint32_t kTextureBytes = 0x20000;     // a 256 x 256 RGB565 texture
constexpr uint32_t kScratch = 0x0E000000;       // the frame's read block

// The synthetic game's texture directory and texture data file.
struct Texture {
    uint32_t load_a, load_b;
};
struct Textures {
    std::vector<Texture> list;
    std::vector<uint8_t> data;
};
const Textures& synthetic_textures() {
    static const Textures textures = [] {
        Textures t;
        const whole_run::SyntheticGame game = whole_run::make_synthetic_game();
        for (const whole_run::GameFile& f : game.files) {
            if (f.path == "dir10/syn/textexels.bin") t.data = f.bytes;
            if (f.path != "dir10/syn/tex/tex.dir") continue;
            auto word = [&](size_t at) {
                return uint32_t(f.bytes[at]) | uint32_t(f.bytes[at + 1]) << 8 | uint32_t(f.bytes[at + 2]) << 16 |
                       uint32_t(f.bytes[at + 3]) << 24;
            };
            for (uint32_t i = 0; i < word(4); ++i) t.list.push_back({word(8 + 25 * i + 17), word(8 + 25 * i + 21)});
        }
        return t;
    }();
    return textures;
}

// The loader: (load_a, load_b, slot), cdecl, the engine removes the arguments. Raw texels are copied into the slot;
// a frame is put in the read block and decoded into the slot by the engine's decoder, at a pitch of 256.
void benchmark_loader(CpuContext& ctx) {
    const uint32_t load_a = recomp::arg(ctx, 0), load_b = recomp::arg(ctx, 1), slot = recomp::arg(ctx, 2);
    const std::vector<uint8_t>& data = synthetic_textures().data;
    if (load_b == kTextureBytes) {
        std::memcpy(recomp::guest_ptr(ctx, slot), data.data() + load_a, kTextureBytes);
    } else {
        std::memcpy(recomp::guest_ptr(ctx, kScratch), data.data() + load_a, load_b);
        const uint32_t esp = ctx.esp;
        const uint32_t kept[4] = {ctx.ebx, ctx.esi, ctx.edi, ctx.ebp};
        ctx.esi = kScratch;
        ctx.edi = slot;
        ctx.eax = 256;
        recomp::push32(ctx, 0x08765430);
        recomp::call_indirect(ctx, at::decode_video_frame_b[kGlide]);
        ctx.esp = esp;
        ctx.ebx = kept[0], ctx.esi = kept[1], ctx.edi = kept[2], ctx.ebp = kept[3];
    }
    recomp::return_cdecl(ctx, 1);
}

// The 3dfx build with its Glide imports bound to the Glide services drawing by the processor, its texture memory
// laid out, the video decoder's tables built and the system-memory cache of the game's 25 slots.
class UploadScene : public recomp::test::GlideBackendTest {
public:
    UploadScene() {
        bind_real_glide();
        put32(at::texture_slot_size[kGlide], kTextureBytes);
        recomp::test::put_dll_data(ctx, kGlide);
        run(at::video_init_tables[kGlide], {.eax = 0x565});
        run(hw::hw_set_render_defaults, {});
        register_function(kLoader, benchmark_loader);
        put32(at::texture_loader_address[kGlide], kLoader);
        put32(at::texture_slot_count[kGlide], kSystemSlots);
        slot_table = recomp::guest_alloc(ctx, 4 * kSystemSlots);
        put32(at::texture_slot_table[kGlide], slot_table);
        const uint32_t block = recomp::guest_alloc(ctx, (kSystemSlots + 1) * kTextureBytes);
        put32(at::texture_memory_base[kGlide], (block + kTextureBytes - 1) & ~(kTextureBytes - 1));
    }
    void TestBody() override {}

    // Empties both levels of the cache: every texture-memory slot and system-memory slot free, the directory's
    // records without a slot.
    void empty() {
        run(hw::hw_init_texture_memory, {});
        for (uint32_t s = 0; s < kSystemSlots; ++s) put32(slot_table + 4 * s, 0);
        const std::vector<Texture>& list = synthetic_textures().list;
        for (uint32_t t = 0; t < list.size(); ++t) {
            const uint32_t record = at::texture_records[kGlide] + 32 * t;
            put32(record + 4, list[t].load_a);
            put32(record + 8, list[t].load_b);
        }
        put32(at::frame_texture_downloads[kGlide], 0);
    }
    // Makes every texture of the mission start resident, in turn.
    void use_all() {
        for (uint32_t t = 0; t < synthetic_textures().list.size(); ++t) run(at::select_texture[kGlide], {.eax = t});
    }
    uint32_t downloads() { return recomp::read32(ctx, at::frame_texture_downloads[kGlide]); }

    uint32_t slot_table = 0;
};

void BM_TextureUploadsOfAMissionStart(benchmark::State& state) {
    UploadScene scene;
    uint64_t downloads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.empty();
        state.ResumeTiming();
        scene.use_all();
        downloads += scene.downloads();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["textures"] = static_cast<double>(synthetic_textures().list.size());
    state.counters["downloads"] = static_cast<double>(downloads) / n;
    state.counters["bytes_uploaded"] = static_cast<double>(downloads) / n * kTextureBytes;
    state.counters["upload_rate"] =
        benchmark::Counter(static_cast<double>(downloads) * kTextureBytes, benchmark::Counter::kIsRate,
                           benchmark::Counter::OneK::kIs1024);
}
BENCHMARK(BM_TextureUploadsOfAMissionStart)->Unit(benchmark::kMicrosecond);

}  // namespace
