// One synthetic frame of the software build at 640 x 480 in RGB565, from projected vertices to pixels: the span
// buffer reset, 2,500 placed objects of 200 models (each a box of three visible faces, its eight vertices written
// as the vertex blocks leave them), drawn through the polygon primitives, the set-ups, the span buffer and the span
// fills (perspective near, affine far, shaded, flat, colour-keyed, translucent), then 450 additive and saturating
// effect sprites and the queued polygons replayed from the deferred queue. The scene walk, the model streams and
// the transforms are not part of it: the figure is the back end's share of a frame. Reports the mean, p95, p99
// and max frame time in ms and a checksum of the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "support/game_fixture_soft_geometry.h"
#include "support/game_fixture_span_fill.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace at = ::engine::at;
namespace soft = ::pyrvane::at;

constexpr EngineBuild kBuild = EngineBuild::software;
constexpr uint32_t kFrame = 0x00600000, kPitch = 1280, kWidth = 640, kHeight = 480;
constexpr uint32_t kSpanPool = 0x00A00000;     // the game's 600,000-byte node block
constexpr uint32_t kTextures = 0x01000000;     // 16 textures of 128 KB
constexpr uint32_t kRamps = 0x01300000;        // 16 shade ramps of 256 colours
constexpr uint32_t kRecords = 0x01400000;      // the polygon records
constexpr uint32_t kReturn = 0x08765430;
constexpr uint32_t kModels = 200, kObjects = 2500, kSprites = 450;

void call_routine(CpuContext& ctx, uint32_t routine) {
    push32(ctx, kReturn);
    call_indirect(ctx, routine);
}

// A fixed pseudo-random sequence, so every run draws the same frame.
struct Random {
    uint32_t state = 12345;
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

struct Polygon {
    uint32_t primitive, count_at;
};

struct Frame {
    GuestMemory memory;
    CpuContext ctx;
    std::vector<std::vector<float>> vertices;  // per object: 8 x (screen x, y, depth)
    std::vector<std::vector<Polygon>> faces;   // per object
    std::vector<Polygon> sprites;
    std::vector<std::vector<float>> sprite_corners;

    Frame() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        test::put_soft_geometry_data(ctx);
        test::put_span_tail_tables(ctx);
        write32(ctx, at::view_origin[kBuild], kFrame);
        write32(ctx, at::view_pitch[kBuild], kPitch);
        write32(ctx, at::view_height[kBuild], kHeight);
        write32(ctx, soft::view_last_y, kHeight - 1);
        write32(ctx, soft::span_pool_base, kSpanPool);
        write32(ctx, at::engine_bits_per_pixel[kBuild], 16);
        // The slots: perspective for the textured and keyed pairs, affine for the opaque textured pair.
        const uint32_t slots[20] = {soft::span_setup_flat,        soft::span_fill_flat,
                                    soft::span_fill_translucent_565, soft::span_setup_shaded,
                                    soft::span_fill_shaded,       soft::span_setup_perspective,
                                    soft::span_tex_perspective,   soft::span_setup_perspective,
                                    soft::span_tex_keyed_perspective, soft::span_tex_affine,
                                    soft::span_setup_affine,      soft::span_tex_affine,
                                    soft::span_tex_additive_565,  soft::span_tex_saturated_565};
        for (uint32_t i = 0; i < 20; ++i) write32(ctx, soft::default_span_slots + 4 * i, slots[i]);
        call_routine(ctx, soft::rasterizer_init);
        for (uint32_t i = 0; i < 3; ++i) write32(ctx, soft::depth_mapping_params + 4 * i, 80);
        call_routine(ctx, soft::build_depth_mapping_tables);
        write32(ctx, soft::depth_table_current, soft::depth_mapping_tables[0]);
        for (uint32_t t = 0; t < 16; ++t) {
            write32(ctx, at::texture_records[kBuild] + 32 * t, kTextures + 0x20000 * t);
            for (uint32_t i = 0; i < 0x10000; ++i)
                write16(ctx, kTextures + 0x20000 * t + 2 * i, (i & 15) == 7 ? 0 : static_cast<uint16_t>(i * 0x9E37 + t));
        }
        for (uint32_t r = 0; r < 16; ++r) {
            write32(ctx, soft::shade_ramp_table + 4 * r, kRamps + 0x200 * r);
            for (uint32_t i = 0; i < 256; ++i) write16(ctx, kRamps + 0x200 * r + 2 * i, static_cast<uint16_t>(0x0841 * (i >> 3) + r));
        }
        build_scene();
    }

    // A record of n corners at `at`: colour, count, the vertex slots, then the family's values.
    uint32_t record(uint32_t& at_address, uint16_t colour, std::vector<uint16_t> slots, int kind, uint32_t texture) {
        uint32_t start = at_address;
        write16(ctx, start, colour);
        write16(ctx, start + 2, static_cast<uint16_t>(slots.size()));
        uint32_t p = start + 4;
        for (uint16_t slot : slots) {
            write16(ctx, p, slot);
            p += 2;
        }
        const int16_t uv[4][2] = {{0, 0}, {8191, 0}, {8191, 8191}, {0, 8191}};
        if (kind == 1) {  // intensities and the ramp
            for (uint32_t k = 0; k < slots.size(); ++k) {
                write16(ctx, p, static_cast<uint16_t>(k * 40 * 256));
                p += 2;
            }
            write16(ctx, p, static_cast<uint16_t>(texture));
            p += 2;
        } else if (kind == 2) {  // u and v and the texture
            for (uint32_t k = 0; k < slots.size(); ++k) {
                write16(ctx, p, static_cast<uint16_t>(uv[k][0]));
                write16(ctx, p + 2, static_cast<uint16_t>(uv[k][1]));
                p += 4;
            }
            write32(ctx, p, texture);
            p += 4;
        }
        at_address = (p + 7) & ~3u;
        return start + 2;
    }

    void build_scene() {
        Random rnd;
        struct Model {
            float size;
            int family;  // 0-5 textured, 6 shaded, 7 flat, 8 keyed, 9 translucent
            uint32_t texture;
        };
        std::vector<Model> models;
        for (uint32_t m = 0; m < kModels; ++m)
            models.push_back({6.0f + static_cast<float>(rnd.next(60)), static_cast<int>(m % 10), m % 16});
        uint32_t next_record = kRecords;
        for (uint32_t o = 0; o < kObjects; ++o) {
            const Model& m = models[rnd.next(kModels)];
            float depth = 300.0f + static_cast<float>(rnd.next(20000));
            float s = std::min(m.size * 1000.0f / depth + 2.0f, 70.0f);  // half the face's side in pixels
            float cx = s * 1.6f + 1 + static_cast<float>(rnd.next(static_cast<uint32_t>(kWidth - 4 * s - 2)));
            float cy = s * 1.6f + 1 + static_cast<float>(rnd.next(static_cast<uint32_t>(kHeight - 4 * s - 2)));
            float back = depth + m.size * 2;
            std::vector<float> v = {cx - s, cy - s, depth, cx + s, cy - s, depth, cx + s, cy + s, depth,
                                    cx - s, cy + s, depth, cx - s * 0.4f, cy - s * 1.5f, back,
                                    cx + s * 1.5f, cy - s * 1.5f, back, cx + s * 1.5f, cy + s * 0.6f, back,
                                    cx - s * 0.4f, cy + s * 0.6f, back};
            vertices.push_back(v);
            std::vector<Polygon> f;
            const std::vector<uint16_t> quads[3] = {{0, 1, 2, 3}, {4, 5, 1, 0}, {1, 5, 6, 2}};
            for (const auto& q : quads) {
                uint32_t primitive;
                int kind;
                uint16_t colour = static_cast<uint16_t>(0x1234 + o);
                switch (m.family) {
                    case 6: primitive = soft::draw_shaded_polygon, kind = 1; break;
                    case 7: primitive = soft::draw_flat_polygon, kind = 0; break;
                    case 8: primitive = soft::draw_keyed_polygon, kind = 2; break;
                    case 9: primitive = soft::queue_translucent_polygon, kind = 0; break;
                    default:
                        primitive = depth < 4000 ? soft::draw_textured_polygon : soft::draw_opaque_textured_polygon;
                        kind = 2;
                }
                f.push_back({primitive, record(next_record, colour, q, kind, m.texture)});
            }
            faces.push_back(f);
        }
        for (uint32_t i = 0; i < kSprites; ++i) {
            float depth = 400.0f + static_cast<float>(rnd.next(8000));
            float s = 4.0f + static_cast<float>(rnd.next(20));
            float cx = s + 1 + static_cast<float>(rnd.next(static_cast<uint32_t>(kWidth - 2 * s - 2)));
            float cy = s + 1 + static_cast<float>(rnd.next(static_cast<uint32_t>(kHeight - 2 * s - 2)));
            sprite_corners.push_back({cx - s, cy - s, depth, cx + s, cy - s, depth, cx + s, cy + s, depth, cx - s,
                                      cy + s, depth});
            uint32_t primitive = i % 3 == 0 ? soft::queue_saturated_polygon : soft::queue_additive_polygon;
            sprites.push_back({primitive, record(next_record, 0, {0, 1, 2, 3}, 2, i % 16)});
        }
    }

    // The vertex blocks' output for one object: screen x and y, and camera X, depth, Z and 1/depth.
    void put_vertices(const std::vector<float>& v) {
        for (uint32_t i = 0; i < v.size() / 3; ++i) {
            write_f32(ctx, at::vertex_screen_points[kBuild] + 8 * i, v[3 * i]);
            write_f32(ctx, at::vertex_screen_points[kBuild] + 8 * i + 4, v[3 * i + 1]);
            uint32_t point = at::vertex_camera_points[kBuild] + 16 * i;
            write_f32(ctx, point, v[3 * i] - 320.0f);
            write_f32(ctx, point + 4, v[3 * i + 2]);
            write_f32(ctx, point + 8, 240.0f - v[3 * i + 1]);
            write_f32(ctx, point + 12, 1.0f / v[3 * i + 2]);
        }
    }

    void draw() {
        call_routine(ctx, soft::span_buffer_reset);
        write32(ctx, at::frame_counters[kBuild] + 8, 0);
        write32(ctx, soft::deferred_queue_end, soft::deferred_queue_end + 4);
        write32(ctx, soft::deferred_queue_2_end, soft::deferred_queue_2_end + 4);
        write32(ctx, at::vertex_base[kBuild], 0);
        for (size_t o = 0; o < faces.size(); ++o) {
            put_vertices(vertices[o]);
            for (const Polygon& p : faces[o]) {
                ctx.edx = p.count_at;
                call_routine(ctx, p.primitive);
            }
        }
        for (size_t i = 0; i < sprites.size(); ++i) {
            put_vertices(sprite_corners[i]);
            ctx.edx = sprites[i].count_at;
            call_routine(ctx, sprites[i].primitive);
        }
        call_routine(ctx, soft::flush_deferred_queue);
        call_routine(ctx, soft::flush_deferred_queue_2);
    }
};

void software_frame(benchmark::State& state) {
    Frame frame;
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame.draw();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        ms.push_back(elapsed * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= static_cast<double>(ms.size());
    auto at_fraction = [&](double f) { return ms[std::min(ms.size() - 1, static_cast<size_t>(f * static_cast<double>(ms.size())))]; };
    uint32_t sum = 0;
    for (uint32_t line = 0; line < kHeight; ++line)
        for (uint32_t x = 0; x < kWidth; x += 2) sum = sum * 31 + read32(frame.ctx, kFrame + kPitch * line + 2 * x);
    state.counters["mean_ms"] = mean;
    state.counters["p95_ms"] = at_fraction(0.95);
    state.counters["p99_ms"] = at_fraction(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["polygons"] = read32(frame.ctx, at::frame_counters[kBuild] + 8);
    state.counters["checksum"] = static_cast<double>(sum);
}
BENCHMARK(software_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
