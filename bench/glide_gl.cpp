// One frame of 2,000 textured Glide triangles at scale 3 drawn by OpenGL (needs a display), and the linear
// frame buffer written back and read by the processor at scales 3 and 6.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "cpu/context.h"
#include "host/glide/glide_queue.h"
#include "host/glide/glide_state.h"
#include "host/glide_gl/gl_drawer.h"
#include "host/glide_gl/glide_lfb.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

void* gl_proc(const char* name) {
    return reinterpret_cast<void*>(SDL_ENTRY(sdl_library(), SDL_GL_GetProcAddress)(name));
}

std::shared_ptr<DecodedTexture> texture_of(uint32_t seed) {
    auto tex = std::make_shared<DecodedTexture>();
    for (uint32_t size = 64; size >= 1; size /= 2) {
        TextureLevel level;
        level.width = level.height = size;
        for (uint32_t i = 0; i < size * size; ++i) level.texels.push_back(0xFF000000u | ((i + seed) * 2654435761u >> 8));
        tex->levels.push_back(std::move(level));
    }
    return tex;
}

// 2,000 textured triangles in 20 runs of 100, each run with its own texture; every triangle about 24 x 24
// guest pixels, spread over the screen.
void queue_scene(GlideState& glide, const std::vector<std::shared_ptr<DecodedTexture>>& textures) {
    for (uint32_t run = 0; run < 20; ++run) {
        glide.textures.texture_map[1] = textures[run];
        glide.textures.texture_source = 1;
        for (uint32_t k = 0; k < 100; ++k) {
            uint32_t i = run * 100 + k;
            float x = float((i * 37) % 600), y = float((i * 53) % 440);
            HostVertex a{x, y, 255, 255, 255, 255, 0.5f, 0, 0};
            HostVertex b{x + 24, y, 255, 255, 255, 255, 0.5f, 128, 0};
            HostVertex c{x, y + 24, 255, 255, 255, 255, 0.5f, 0, 128};
            queue_triangle(glide, a, b, c);
        }
    }
}

void BM_GlFrame2000TexturedTrianglesScale3(benchmark::State& state) {
    if (!std::getenv("DISPLAY") || !sdl_library()) {
        state.SkipWithError("needs a display and SDL3");
        return;
    }
    ::setenv("RECOMP_GLIDE", "gpu", 1);
    ::setenv("RECOMP_NO_VSYNC", "1", 1);
    CpuContext ctx;
    video_output(ctx.host_state()) = open_video("glide", {});
    VideoState* video = video_output(ctx.host_state()).get();
    if (!video || !video->gl) {
        state.SkipWithError("no OpenGL 3.3 output");
        return;
    }
    auto built = gl_glide_pipeline(video->gl->functions, 3, load_gl_cleanup(gl_proc));
    if (!std::holds_alternative<std::shared_ptr<GlDrawer>>(built)) {
        state.SkipWithError("the drawer can't be built");
        return;
    }
    GlideState glide;
    glide.scale = 3;
    glide.width = 1920;
    glide.height = 1440;
    glide.gl = std::get<std::shared_ptr<GlDrawer>>(built);
    std::vector<std::shared_ptr<DecodedTexture>> textures;
    for (uint32_t i = 0; i < 20; ++i) textures.push_back(texture_of(i));
    const GlFunctions& gl = glide.gl->gl;
    GlFrameCounters last;
    uint32_t pixel = 0;
    for (auto _ : state) {
        gl_clear(*glide.gl, 0, true, 0, true, 0.0f);
        queue_scene(glide, textures);
        flush_triangles(glide);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, glide.gl->targets[0].framebuffer);
        gl.glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);  // waits for the frame
        last = glide.gl->frame;
        glide.gl->frame = GlFrameCounters{};
    }
    benchmark::DoNotOptimize(pixel);
    state.counters["draws"] = last.draws;
    state.counters["vertex_uploads"] = 1;
    state.counters["textures_sent"] = last.textures_sent;  // 0 once cached
    state.counters["bytes_sent"] = double(last.bytes_sent);
    state.counters["triangles"] = last.triangles;
}
BENCHMARK(BM_GlFrame2000TexturedTrianglesScale3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: scale, percent of LFB pixels written (spread in runs across every row).
void BM_LfbWriteBack(benchmark::State& state) {
    const uint64_t scale = uint64_t(state.range(0));
    const int64_t percent = state.range(1);
    std::unique_ptr<GlideState> glide = make_processor_glide_state(scale, pool_thread_count());
    std::vector<uint16_t> lfb(640 * 480, kLfbKey);
    for (uint32_t y = 0; y < 480; ++y) {
        for (uint32_t x = 0; x < 640; ++x) {
            if (int64_t((x * 7 + y * 13) % 100) < percent) lfb[y * 640 + x] = uint16_t(x * 31 + y);
        }
    }
    for (auto _ : state) {
        lfb_write_processor(*glide, 0, lfb.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = double(glide->pool.workers + 1);
}
BENCHMARK(BM_LfbWriteBack)
    ->ArgsProduct({{3, 6}, {100, 10, 0}})
    ->ArgNames({"scale", "percent"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The back buffer read as a write lock gives it (each block's top-left pixel, a block of finer colours marked), at
// scales 3 and 6, over a picture of one colour per block (flat) or of a colour per pixel (finer), and the same
// read of the top-left pixels alone, as a read lock gives it. The write lock's marks avoid two kept LFBs, as after
// the game's first two write unlocks. Counter: the read's checksum.
void BM_LfbLockRead(benchmark::State& state) {
    const uint64_t scale = uint64_t(state.range(0));
    const bool finer = state.range(1) != 0, write_lock = state.range(2) != 0;
    std::unique_ptr<GlideState> glide = make_processor_glide_state(scale, pool_thread_count());
    std::vector<uint32_t>& picture = glide->colour_buffers[glide->back_index];
    for (uint64_t y = 0; y < glide->height; ++y)
        for (uint64_t x = 0; x < glide->width; ++x) {
            const uint64_t at = finer ? y * glide->width + x : (y / scale) * 640 + x / scale;
            picture[y * glide->width + x] = uint32_t(at * 2654435761u) & 0x00FFFFFF;
        }
    glide->lfb_last.resize(640 * 480);
    glide->lfb_before.resize(640 * 480);
    for (size_t i = 0; i < glide->lfb_last.size(); ++i) {
        glide->lfb_last[i] = uint16_t(i * 40503u);
        glide->lfb_before[i] = uint16_t(i * 40503u + 1);
    }
    std::vector<uint16_t> lfb(640 * 480);
    std::vector<uint16_t> marks(640 * 480);
    for (auto _ : state) {
        if (write_lock) {
            lfb_read_back_processor(*glide, lfb.data(), marks.data());
        } else {
            lfb_read_processor(*glide, glide->back_index, lfb.data());
        }
        benchmark::ClobberMemory();
    }
    uint64_t sum = 0;
    for (uint16_t v : lfb) sum = sum * 31 + v;
    state.counters["checksum"] = double(sum % 1000003);
    state.counters["threads"] = double(glide->pool.workers + 1);
}
BENCHMARK(BM_LfbLockRead)
    ->ArgsProduct({{3, 6}, {0, 1}, {1, 0}})
    ->ArgNames({"scale", "finer", "write"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// What a write lock of the back buffer does, after the last unlock, to the picture that lock gave, when it gives
// that picture again: the picture brought up to date with the game's writes, its marks picked again, and the
// result copied into the LFB. A picture given with every pixel marked (a 3D view of finer colours) or none, and
// the game's LFB at the unlock with a pixel in 16 written (or none).
void BM_LfbSettleGiven(benchmark::State& state) {
    const bool marked = state.range(0) != 0, written = state.range(1) != 0;
    std::vector<uint16_t> given(640 * 480), marks(640 * 480), kept(640 * 480), before(640 * 480), lfb(640 * 480);
    for (size_t i = 0; i < given.size(); ++i) {
        const uint16_t v = uint16_t(i * 2654435761u >> 16);
        marks[i] = marked ? marked_rgb565(v) : 0;
        given[i] = marked ? marks[i] : v;
        before[i] = uint16_t(v ^ 0x0400);
    }
    for (auto _ : state) {
        state.PauseTiming();
        kept = given;
        if (written)
            for (size_t i = 0; i < kept.size(); i += 16) kept[i] = uint16_t(kept[i] ^ 0x1000);
        state.ResumeTiming();
        lfb_settle_given(given.data(), marks.data(), kept.data(), before.data(), lfb.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LfbSettleGiven)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"marked", "written"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// A write unlock of the back buffer's look at the LFB: whether the game changed any pixel of the picture given,
// the LFB kept in the same pass. Nothing written (the whole LFB compared) or the last pixel.
void BM_LfbUnlockKept(benchmark::State& state) {
    const bool written = state.range(0) != 0;
    std::vector<uint16_t> given(640 * 480), lfb(640 * 480), kept(640 * 480);
    for (size_t i = 0; i < given.size(); ++i) given[i] = uint16_t(i * 2654435761u >> 16);
    lfb = given;
    if (written) lfb.back() = uint16_t(lfb.back() ^ 1);
    bool changed = false;
    for (auto _ : state) {
        changed = lfb_changed_kept(lfb.data(), given.data(), kept.data());
        benchmark::ClobberMemory();
    }
    state.counters["changed"] = changed ? 1 : 0;
}
BENCHMARK(BM_LfbUnlockKept)->Arg(0)->Arg(1)->ArgName("written")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace recomp
