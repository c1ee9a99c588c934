// DirectDraw copies: a full-screen 16-bit blit and colour-keyed sprites, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "cpu/memory.h"
#include "host/ddraw/ddraw_state.h"
#include "host/mod/guest_heap.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;

// Each benchmark builds its own scene. A surface's pixels field is a guest address, so host code
// must add ctx.mem to reach the bytes.
struct Scene {
    GuestMemory memory;
    CpuContext ctx;
    SurfaceRecord screen, background, sprite;
    Scene() {
        ctx.mem = memory.base();
        screen = {640, 480, guest_alloc(ctx, 640 * 480 * 2), 0, 2, 0};
        background = {640, 480, guest_alloc(ctx, 640 * 480 * 2), 0, 2, 0};
        sprite = {32, 32, guest_alloc(ctx, 32 * 32 * 2), 0, 2, 0xF81F};
        // The fixed seed gives the same background and the same pattern of transparent pixels in
        // each run, so timings compare like with like.
        std::mt19937 rng(1);
        for (uint32_t i = 0; i < 640 * 480; ++i) write16(ctx, background.pixels + 2 * i, uint16_t(rng()));
        // About a third of the sprite's 1,024 pixels get the key colour 0xF81F, scattered singly,
        // so the keyed copy meets short, irregular opaque runs.
        for (uint32_t i = 0; i < 32 * 32; ++i)
            write16(ctx, sprite.pixels + 2 * i, rng() % 3 == 0 ? 0xF81F : uint16_t(rng()));
    }
};

void BM_FullScreenBlit16(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // Keying is off, so this is a plain copy of the whole rectangle, comparable with
        // BM_MemcpyFullScreen.
        blit_with_color_key(s.ctx, s.screen, 0, 0, s.background, {0, 0, 640, 480}, false, 0);
        // Makes the compiler treat the pixels as read, so that the copies can't be dropped as dead
        // stores.
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 640 * 480 / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenBlit16);

void BM_KeyedSprites1000(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // The remainders keep x at most 607 and y at most 447, so a 32 x 32 sprite lies wholly on
        // the screen. Sprite 20 goes to (132, 164).
        for (uint32_t n = 0; n < 1000; ++n)
            blit_with_color_key(s.ctx, s.screen, (n * 37) % 608, (n * 53) % 448, s.sprite, {0, 0, 32, 32}, true,
                                0xF81F);
        benchmark::ClobberMemory();
    }
    // Transparent pixels count too, which keeps the rate comparable with the memcpy version's.
    state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 1000 * 32 * 32 / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KeyedSprites1000);

// The ceiling: memcpy of the same rows the keyed sprites copy.
void BM_MemcpySprites1000(benchmark::State& state) {
    Scene s;
    uint8_t* screen = s.ctx.mem + s.screen.pixels;
    const uint8_t* sprite = s.ctx.mem + s.sprite.pixels;
    for (auto _ : state) {
        for (uint32_t n = 0; n < 1000; ++n) {
            // The positions must stay the same as in BM_KeyedSprites1000. There is no clipping
            // here, so a larger remainder would write past the screen's rows.
            uint32_t x = (n * 37) % 608, y = (n * 53) % 448;
            for (uint32_t row = 0; row < 32; ++row)
                std::memcpy(screen + ((y + row) * 640 + x) * 2, sprite + row * 64, 64);
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 1000 * 32 * 32 / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpySprites1000);

void BM_MemcpyFullScreen(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        // One call suffices because both surfaces have rows of 1,280 bytes with no gap between
        // them.
        std::memcpy(s.ctx.mem + s.screen.pixels, s.ctx.mem + s.background.pixels, 640 * 480 * 2);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(double(state.iterations()) * 640 * 480 / 1e6,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyFullScreen);

}  // namespace
