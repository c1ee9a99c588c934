// Presenting a 640 x 480 RGB565 picture in a window three times its size with OpenGL (needs a display), and
// converting the 8-bit primary surface through its palette.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "cpu/context.h"
#include "host/ddraw/ddraw_state.h"
#include "sys/guest_memory.h"
#include "host/video/picture_source.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

// Raised before each update_window of the present loop and handed out by flip_count, so no two
// turns report the same count.
uint64_t flips = 0;
uint64_t flip_count(CpuContext&) { return flips; }
bool picture(CpuContext&, PictureView& view) {
    // Filled on the first call and kept for the program's life, so the view's pointer outlives the
    // call and later turns don't pay for the filling.
    static std::vector<uint16_t> pixels = [] {
        std::vector<uint16_t> p(640 * 480);
        // Keeps bits 16 to 31 of the product: pixel 1 gives 0x9E3779B1, stored as 0x9E37.
        for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(i * 2654435761u >> 16);
        return p;
    }();
    // A row is 640 pixels of 2 bytes, hence 1280; the whole picture is 614400 bytes.
    view = PictureView{pixels.data(), 640, 480, 1280, pixels.size() * 2};
    return true;
}

void BM_PresentScale3(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !sdl_library()) {
        state.SkipWithError("needs a display and SDL3");
        return;
    }
    ::setenv("RECOMP_GLIDE", "gpu", 1);
    ::setenv("RECOMP_NO_VSYNC", "1", 1);
    CpuContext ctx;
    video_output(ctx.host_state()) = open_video("present", {});
    VideoState* video = video_output(ctx.host_state()).get();
    if (!video || !video->gl) {
        state.SkipWithError("no OpenGL 3.3 output");
        return;
    }
    void* lib = sdl_library();
    SDL_ENTRY(lib, SDL_SetWindowSize)(video->window, 1920, 1440);
    // SDL may resize a window asynchronously; waiting here keeps the first timed turns from
    // running at the old size.
    SDL_ENTRY(lib, SDL_SyncWindow)(video->window);
    picture_sources().flip_count = flip_count;
    picture_sources().current_picture = picture;
    for (auto _ : state) {
        ++flips;
        update_window(ctx);
        video->gl->functions.glGetError();
    }
    state.counters["present_ms"] = double(video->present_ms);
}
// Wall-clock time, since waiting on the GPU or the display uses little CPU time.
BENCHMARK(BM_PresentScale3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteConversion(benchmark::State& state) {
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    constexpr uint32_t kSurface = 0x00500000, kPixels = 0x00600000;
    // The shift breaks the repeat every 256 pixels: pixel 512 gives 15872 + 1, stored as 1, where
    // pixel 0 gives 0.
    for (uint32_t i = 0; i < 640 * 480; ++i) ctx.mem[kPixels + i] = uint8_t(i * 31 + (i >> 9));
    DdrawState& dd = ddraw_state(ctx);
    dd.surfaces[kSurface] = SurfaceRecord{640, 480, kPixels, 0, 1, 0};
    dd.primary_surface = kSurface;
    for (auto _ : state) {
        auto picture = current_picture(ctx);
        benchmark::DoNotOptimize(picture->words);
    }
    // Counts the 8-bit source, one byte a pixel, not the converted words.
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_PaletteConversion)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace recomp
