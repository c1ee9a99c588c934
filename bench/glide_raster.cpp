// Processor rasterizer throughput: full-screen textured layers on the fast path, many small triangles, the
// full per-pixel path (blending, fog, bilinear filtering) and layers of one colour with w sloping, at scales 1,
// 3, 4 and 6 on 1 to 8 threads, in each drawing form: sixteen pixels at a time (AVX-512), eight (AVX2) and one,
// side by side ('form' is the widest allowed; a form the processor lacks is skipped). Each frame clears the
// colour and depth buffers first, as the game's frames do; the ...ClearedByTheFlush forms leave the clear to the
// flush, as grBufferClear does. Each reports a checksum of its last frame's colour and depth buffers.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "host/glide/glide_queue.h"
#include "host/glide/glide_state.h"
#include "host/glide_raster/raster.h"
#include "host/glide_raster/raster_simd.h"

namespace recomp {
namespace {

std::shared_ptr<DecodedTexture> make_texture() {
    auto tex = std::make_shared<DecodedTexture>();
    std::mt19937 rng(7);
    for (uint32_t side = 256; side >= 1; side /= 2) {
        TextureLevel level{std::vector<uint32_t>(side * side), side, side};
        for (uint32_t& t : level.texels) t = rng() | 0xFF000000u;
        tex->levels.push_back(std::move(level));
    }
    return tex;
}

HostVertex vertex(float x, float y, float s, float t, float oow = 1.0f) {
    return {x, y, 200, 180, 160, 128, oow, s * oow, t * oow};
}

// A full-screen layer as a grid of 8 x 6 quads (96 triangles), the texture repeated once per quad.
void queue_layer(GlideState& g, float oow) {
    for (int gy = 0; gy < 6; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            float x0 = gx * 80.0f, y0 = gy * 80.0f, x1 = x0 + 80, y1 = y0 + 80;
            HostVertex a = vertex(x0, y0, 0, 0, oow), b = vertex(x1, y0, 256, 0, oow),
                       c = vertex(x1, y1, 256, 256, oow), d = vertex(x0, y1, 0, 256, oow);
            queue_triangle(g, a, b, c);
            queue_triangle(g, a, c, d);
        }
}

struct Scene {
    std::unique_ptr<GlideState> glide;
    TriangleQueue queue;
    double pixels_per_frame = 0;
};

Scene make_scene(int kind, uint64_t scale, uint64_t threads) {
    Scene s;
    s.glide = make_processor_glide_state(scale, threads);
    GlideState& g = *s.glide;
    g.textures.texture_map[1] = make_texture();
    g.textures.texture_source = 1;
    RenderState& rs = g.textures.render_state;
    rs.colour_combine = {3, 8, 0, 1, false};
    double screen = double(g.width * g.height);
    if (kind == 0) {  // three opaque textured layers, bilinear: the fast path
        for (int layer = 0; layer < 3; ++layer) queue_layer(g, 1.0f);
        s.pixels_per_frame = 3 * screen;
    } else if (kind == 1) {  // 10,000 small textured, depth-tested triangles
        rs.depth_mode = 3;
        rs.depth_mask = true;
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(0, 630), jitter(2, 12), w(0.1f, 1.0f);
        double area = 0;
        for (int i = 0; i < 10000; ++i) {
            float x = pos(rng), y = pos(rng) * 0.75f, dx = jitter(rng), dy = jitter(rng), oow = w(rng);
            queue_triangle(g, vertex(x, y, 0, 0, oow), vertex(x + dx, y, 64, 0, oow), vertex(x, y + dy, 0, 64, oow));
            area += 0.5 * dx * dy;
        }
        s.pixels_per_frame = area * double(scale * scale);
    } else if (kind == 3) {  // three layers of one colour, w sloping across the screen, depth tested and written
        rs.colour_combine = {1, 0, 1, 0, false};
        rs.depth_mode = 3;
        rs.depth_mask = true;
        for (int layer = 0; layer < 3; ++layer) {
            rs.constant_colour = 0x00304050u + uint32_t(layer) * 0x00101010u;
            for (int gy = 0; gy < 6; ++gy)
                for (int gx = 0; gx < 8; ++gx) {
                    float x0 = gx * 80.0f, y0 = gy * 80.0f, x1 = x0 + 80, y1 = y0 + 80;
                    auto at = [&](float x, float y) {
                        return vertex(x, y, 0, 0, 0.2f + 0.1f * float(layer) + x / 1280.0f);
                    };
                    queue_triangle(g, at(x0, y0), at(x1, y0), at(x1, y1));
                    queue_triangle(g, at(x0, y0), at(x1, y1), at(x0, y1));
                }
        }
        s.pixels_per_frame = 3 * screen;
    } else {  // the full path: blending, table fog and bilinear filtering on three layers
        rs.blend_source = 1;
        rs.blend_dest = 5;
        rs.fog_mode = 2;
        rs.fog_colour = 0x203040;
        for (int i = 0; i < 64; ++i) rs.fog_table[i] = uint8_t(i * 4);
        rs.alpha_combine = {1, 0, 0, 0, false};
        for (int layer = 0; layer < 3; ++layer) queue_layer(g, 0.02f);
        s.pixels_per_frame = 3 * screen;
    }
    s.queue = g.queue;
    g.queue = {};
    return s;
}

// Allows at most 'form' pixels at a time (16, 8 or 1) while it lives.
struct WidestForm {
    explicit WidestForm(RasterWidth w) { raster_widest = w; }
    ~WidestForm() { raster_widest = RasterWidth::sixteen; }
};

RasterWidth form_of(int64_t pixels) {
    return pixels >= 16 ? RasterWidth::sixteen : (pixels >= 8 ? RasterWidth::eight : RasterWidth::one_pixel);
}

// 'in_flush': the frame's clear waits for the flush, which does it with the drawing (as grBufferClear leaves
// it); otherwise the buffers are cleared first.
void run(benchmark::State& state, int kind, bool in_flush = false) {
    uint64_t scale = uint64_t(state.range(0)), threads = uint64_t(state.range(1));
    const RasterWidth width = form_of(state.range(2));
    if (!raster_width_available(width)) {
        state.SkipWithError("the processor lacks this form");
        return;
    }
    WidestForm form(width);
    Scene s = make_scene(kind, scale, threads);
    GlideState& g = *s.glide;
    size_t triangles = s.queue.triangles.size();
    for (auto _ : state) {
        g.queue = s.queue;
        // A frame as the game draws it: the buffers cleared, then the queued triangles.
        if (in_flush) {
            g.pending_clear = BufferFill{true, true, 0, std::numeric_limits<float>::infinity()};
        } else {
            clear_on_processor(g.colour_buffers[g.back_index].data(), 0, g.depth_buffer.data(),
                               std::numeric_limits<float>::infinity(), g.pool, g.width, g.height);
        }
        flush_triangles(g);
        benchmark::DoNotOptimize(g.colour_buffers[0].data());
    }
    // The last frame's colour and depth, folded into a checksum: a change that speeds the drawing up keeps it.
    uint32_t checksum = 2166136261u;
    auto fold = [&](uint32_t word) { checksum = (checksum ^ word) * 16777619u; };
    for (uint32_t c : g.colour_buffers[g.back_index]) fold(c);
    for (float d : g.depth_buffer) fold(std::bit_cast<uint32_t>(d));
    state.counters["checksum"] = double(checksum);
    double frames = double(state.iterations());
    state.counters["triangles/s"] = benchmark::Counter(frames * double(triangles), benchmark::Counter::kIsRate);
    state.counters["Mpixels/s"] = benchmark::Counter(frames * s.pixels_per_frame / 1e6, benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void args(benchmark::internal::Benchmark* b) {
    for (int scale : {1, 3, 4, 6})
        for (int threads : {1, 2, 4, 8})
            for (int form : {16, 8, 1}) b->Args({scale, threads, form});
    b->ArgNames({"scale", "threads", "form"})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

void BM_FastPathLayers(benchmark::State& state) { run(state, 0); }
void BM_SmallTriangles(benchmark::State& state) { run(state, 1); }
void BM_FullPathLayers(benchmark::State& state) { run(state, 2); }

// The busiest frames' commonest rows, and their clear done first or by the flush (scale 6, 8 threads).
void BM_OneColourLayers(benchmark::State& state) { run(state, 3); }
void BM_OneColourLayersClearedByTheFlush(benchmark::State& state) { run(state, 3, true); }
void BM_FastPathLayersClearedByTheFlush(benchmark::State& state) { run(state, 0, true); }
void BM_SmallTrianglesClearedByTheFlush(benchmark::State& state) { run(state, 1, true); }
void at_scale_6(benchmark::internal::Benchmark* b) {
    b->Args({6, 8, 16})->ArgNames({"scale", "threads", "form"})->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()->UseRealTime();
}

BENCHMARK(BM_OneColourLayers)->Apply(at_scale_6);
BENCHMARK(BM_OneColourLayersClearedByTheFlush)->Apply(at_scale_6);
BENCHMARK(BM_FastPathLayersClearedByTheFlush)->Apply(at_scale_6);
BENCHMARK(BM_SmallTrianglesClearedByTheFlush)->Apply(at_scale_6);
BENCHMARK(BM_FastPathLayers)->Apply(args);
BENCHMARK(BM_SmallTriangles)->Apply(args);
BENCHMARK(BM_FullPathLayers)->Apply(args);

}  // namespace
}  // namespace recomp
