// The 3dfx build's Glide back end over a recording fake of the Glide services: one frame of 2,000 textured
// polygons over 40 textures (runs of 50), drawn at once, and 1,000 polygons queued over every deferred kind (the
// textured ones with the first texture), then the flush. The counters check the call log: one
// grDrawPolygonVertexList per polygon and item (draws = 3,000), one grTexSource per texture change (40), and
// the checksum folds every call's arguments.
#include <benchmark/benchmark.h>

#include <array>
#include <utility>

#include "cpu/kit.h"
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "sys/guest_memory.h"

namespace {

using namespace recomp;
namespace shared = ::engine::at;
namespace hw = ::holmrik::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

constexpr uint32_t kRecords = 0x00400000, kLists = 0x00500000, kRamps = 0x00600000, kTexels = 0x00700000;
constexpr uint32_t kTextured = 2000, kTextures = 40, kQueued = 1000;

struct Log {
    uint64_t calls = 0, checksum = 0, draws = 0, sources = 0;
};
Log glide_log;

struct Fake {
    uint32_t slot, args, result;
};
// The Glide functions the frame reaches, and those the set-up needs answers from.
constexpr Fake kFakes[] = {
    {hw::gr::AlphaBlendFunction, 4, 0},
    {hw::gr::ColorCombine, 5, 0},
    {hw::gr::ConstantColorValue, 1, 0},
    {hw::gr::DepthMask, 1, 0},
    {hw::gr::DrawPolygonVertexList, 2, 0},
    {hw::gr::FogMode, 1, 0},
    {hw::gr::ChromakeyMode, 1, 0},
    {hw::gr::ChromakeyValue, 1, 0},
    {hw::gr::TexSource, 4, 0},
    {hw::gr::TexDownloadMipMap, 4, 0},
    {hw::gr::guColorCombineFunction, 1, 0},
    {hw::gr::DisableAllEffects, 0, 0},
    {hw::gr::RenderBuffer, 1, 0},
    {hw::gr::DepthBufferMode, 1, 0},
    {hw::gr::DepthBufferFunction, 1, 0},
    {hw::gr::ColorMask, 2, 0},
    {hw::gr::guTexSource, 1, 0},
    {hw::gr::TexCombineFunction, 2, 0},
    {hw::gr::guTexMemReset, 0, 0},
    {hw::gr::TexMinAddress, 1, 0},
    {hw::gr::TexMaxAddress, 1, 0x400000},
    {hw::gr::TexTextureMemRequired, 2, 0x8000},
    {hw::gr::guTexAllocateMemory, 15, 1},
};
constexpr size_t kFakeCount = sizeof(kFakes) / sizeof(kFakes[0]);

template <size_t I>
void fake(CpuContext& ctx) {
    const Fake& f = kFakes[I];
    uint64_t sum = I + 1;
    for (uint32_t i = 0; i < f.args; ++i) sum = sum * 1000003 + arg(ctx, i);
    glide_log.calls++;
    glide_log.checksum = glide_log.checksum * 31 + sum;
    if (f.slot == hw::gr::DrawPolygonVertexList) {
        glide_log.draws++;
        // The vertices the polygon hands to Glide.
        glide_log.checksum += read32(ctx, arg(ctx, 1)) ^ read32(ctx, arg(ctx, 1) + 0x24);
    }
    if (f.slot == hw::gr::TexSource) glide_log.sources++;
    return_stdcall(ctx, f.args, f.result);
}
template <size_t... I>
constexpr auto make_fakes(std::index_sequence<I...>) {
    return std::array<GuestFn, sizeof...(I)>{fake<I>...};
}
constexpr auto kFakeFns = make_fakes(std::make_index_sequence<kFakeCount>{});

struct Setup {
    GuestMemory memory;
    CpuContext ctx;
    uint32_t textured_records[kTextured], queued_records[kQueued], queued_handlers[kQueued];
    bool uncovered[kQueued];

    Setup() {
        ctx.mem = memory.base();
        install_guest_functions(ctx, registered_guest_functions());
        ctx.esp = 0x00200000;
        ctx.fpu_control = 0x0C7F;
        for (size_t i = 0; i < kFakeCount; ++i) {
            const uint32_t address = 0x7E200000 + 16 * static_cast<uint32_t>(i);
            ctx.guest_functions.insert(address, kFakeFns[i]);
            write32(ctx, kFakes[i].slot, address);
        }
        write32(ctx, shared::texture_slot_size[kBuild], 0x10000);
        run(hw::hw_set_render_defaults);
        write16(ctx, hw::fog_enabled, 1);
        // Module data: the corner lists, shade ramps, the limit of the keyed polygons, the scales.
        for (uint32_t n = 0; n <= 24; ++n) {
            write32(ctx, hw::vertex_pointer_lists + 4 * n, kLists + 0x80 * n);
            for (uint32_t k = 0; k < n; ++k) write32(ctx, kLists + 0x80 * n + 4 * k, hw::polygon_vertices + 36 * k);
        }
        for (uint32_t s = 0; s < 4; ++s) write32(ctx, hw::shade_table + 4 * s, kRamps + 0x400 * s);
        write_f32(ctx, hw::detail_depth_limit, 5000.0f);
        write_f32(ctx, hw::texcoord_scale, 1.0f / 256.0f);
        for (uint32_t i = 0; i < 64; ++i) write_f32(ctx, hw::colour_level_table + 4 * i, 4.0f * i);
        write_f32(ctx, shared::screen_x_f[kBuild], 0.5f);
        write_f32(ctx, shared::screen_y_f[kBuild], 0.5f);
        write_f32(ctx, shared::projection_scale_f[kBuild], 256.0f);
        // 64 transformed vertices on screen, 1,000 to 4,150 deep.
        for (uint32_t k = 0; k < 64; ++k) {
            write_f32(ctx, shared::vertex_screen_points[kBuild] + 8 * k, 100.0f + 7 * k);
            write_f32(ctx, shared::vertex_screen_points[kBuild] + 8 * k + 4, 80.0f + 5 * k);
            const uint32_t p = shared::vertex_camera_points[kBuild] + 16 * k;
            write_f32(ctx, p + 4, 1000.0f + 50 * k);
            write_f32(ctx, p + 12, 1.0f / (1000.0f + 50 * k));
        }
        for (uint32_t t = 0; t < kTextures; ++t)
            write32(ctx, shared::texture_records[kBuild] + 32 * t, kTexels + 0x20000 * t);
        // The records: quads of textured polygons, triangles of the queued kinds.
        uint32_t p = kRecords;
        for (uint32_t i = 0; i < kTextured; ++i) {
            textured_records[i] = p + 2;
            write16(ctx, p, 0);
            write16(ctx, p + 2, 4);
            for (uint32_t k = 0; k < 4; ++k) {
                write16(ctx, p + 4 + 2 * k, static_cast<uint16_t>((i + k) % 64));
                write16(ctx, p + 12 + 4 * k, static_cast<uint16_t>(32 * k));
                write16(ctx, p + 14 + 4 * k, static_cast<uint16_t>(16 * k));
            }
            write32(ctx, p + 28, i / (kTextured / kTextures));
            p += 32;
        }
        const uint32_t handlers[6] = {hw::draw_flat_polygon[0],       hw::draw_shaded_polygon[0],
                                      hw::draw_keyed_polygon[0],      hw::queue_additive_polygon[0],
                                      hw::queue_saturated_polygon[0], hw::queue_translucent_polygon[0]};
        for (uint32_t i = 0; i < kQueued; ++i) {
            queued_records[i] = p + 2;
            queued_handlers[i] = handlers[i % 6];
            uncovered[i] = (i / 6) % 2 == 1;
            write16(ctx, p, static_cast<uint16_t>(i * 37));
            write16(ctx, p + 2, 3);
            for (uint32_t k = 0; k < 3; ++k) {
                write16(ctx, p + 4 + 2 * k, static_cast<uint16_t>((i + 5 * k) % 64));
                write16(ctx, p + 10 + 4 * k, static_cast<uint16_t>(8 * k));
                write16(ctx, p + 12 + 4 * k, static_cast<uint16_t>(8 * k));
            }
            // Shaded: intensities and shade number over the texel pairs' room; the others: the first texture, so
            // that a frame changes texture 40 times: at the start of each run and once for the queue.
            write32(ctx, p + 22, 0);
            if (queued_handlers[i] == hw::draw_shaded_polygon[0]) write16(ctx, p + 16, 2);
            p += 32;
        }
    }
    void run(uint32_t routine) {
        push32(ctx, 0x08765430);
        call_indirect(ctx, routine);
    }
    void frame() {
        write32(ctx, shared::deferred_queue_end[kBuild], hw::deferred_queue_start);
        for (uint32_t i = 0; i < kTextured; ++i) {
            ctx.edx = textured_records[i];
            run(hw::draw_textured_polygon[0]);
        }
        for (uint32_t i = 0; i < kQueued; ++i) {
            write32(ctx, shared::flat_item_kind[kBuild], uncovered[i] ? 6 : 0);
            ctx.edx = queued_records[i];
            run(queued_handlers[i]);
        }
        run(shared::flush_deferred_queue[kBuild]);
    }
};

void BM_GlideFrame(benchmark::State& state) {
    Setup s;
    s.frame();  // textures resident
    for (auto _ : state) {
        glide_log = {};
        s.frame();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kTextured + kQueued));
    state.counters["time_per_polygon"] =
        benchmark::Counter(static_cast<double>(kTextured + kQueued),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["draws"] = static_cast<double>(glide_log.draws);
    state.counters["tex_sources"] = static_cast<double>(glide_log.sources);
    state.counters["glide_calls"] = static_cast<double>(glide_log.calls);
    state.counters["checksum"] = static_cast<double>(glide_log.checksum % 1000000007);
}
BENCHMARK(BM_GlideFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
