// The 3dfx build's primitive handlers: corners gathered from the vertex tables, clipped by variant, drawn at once
// through draw_item_textured or appended to the deferred queue with their kind.
#include <cstring>

#include "engine/engine_addresses.h"
#include "holmrik/glide/glide_addresses.h"
#include "support/game_fixture_glide_backend.h"
#include "support/game_fixture_soft_geometry.h"

namespace recomp::test {
namespace {

namespace hw = ::holmrik::at;
namespace shared = ::engine::at;
// Runs the polygon handlers on small records in emulated memory and checks what comes out: an item
// on the deferred queue, a Glide draw call, or neither. The fixture lays out vertices, projection
// values and an empty queue; record() or textured_record() writes one polygon and handle() passes
// the address of its count field in edx. Results are read from the queue's last trailer and the
// recorded Glide calls. Doubles registered for the clip, seam and texture-cache routines report
// through the globals clips and cache_uses, which a test has to set up before it runs a handler.
constexpr EngineBuild kGlide = EngineBuild::glide;

// What the doubles saw, in call order. depth_result is what depth_clip_double hands back in eax;
// at 0 the polygon counts as clipped away entirely.
struct ClipLog {
    std::vector<uint32_t> called;
    uint32_t depth_result = 0;
};
// The doubles are plain functions without a capture, so they reach the running test's log through
// this pointer. The log is a local of the test: set the pointer before a handler runs and reset it
// before the log goes out of scope.
ClipLog* clips = nullptr;
void depth_clip_double(CpuContext& ctx) {
    clips->called.push_back(shared::clip_depth_flat[kGlide]);
    ctx.eax = clips->depth_result;
    return_cdecl_void(ctx);
}
void screen_clip_double(CpuContext& ctx) {
    clips->called.push_back(shared::clip_screen_flat[kGlide]);
    return_cdecl_void(ctx);
}
// Logs two registers per call, the vertex array in esi and the corner count in ecx, so one call
// leaves two entries.
void seam_double(CpuContext& ctx) {
    clips->called.push_back(ctx.esi);
    clips->called.push_back(ctx.ecx);
    return_cdecl_void(ctx);
}

class GlidePrimitives : public GlideBackendTest {
protected:
    static constexpr uint32_t kRecord = 0x0E000000, kModel = 0x0E100000;
    GlidePrimitives() {
        put_soft_geometry_data(ctx);
        put32(shared::deferred_queue_end[kGlide], hw::deferred_queue_start);
        put32(shared::vertex_base[kGlide], 0);
        write_f32(ctx, shared::screen_x_f[kGlide], 10.5f);
        write_f32(ctx, shared::screen_y_f[kGlide], 20.5f);
        write_f32(ctx, shared::projection_scale_f[kGlide], 256.0f);
        // 30 vertices in front of the camera: vertex k at screen (100 + k, 50 + 2k), depth 2000 + 100k.
        for (uint32_t k = 0; k < 30; ++k) put_vertex(k, 100.0f + k, 50.0f + 2 * k, 2000.0f + 100 * k);
        put32(shared::current_model[kGlide], kModel);
    }
    // Fills both tables for one vertex: 8 bytes of screen x and y, then 16 bytes of camera x,
    // depth, camera y and 1/depth, with depth second and not third. Camera x and y are just the
    // screen point relative to (320, 240): vertex 0 at (100, 50) gets (-220, -190).
    void put_vertex(uint32_t k, float x, float y, float depth) {
        write_f32(ctx, shared::vertex_screen_points[kGlide] + 8 * k, x);
        write_f32(ctx, shared::vertex_screen_points[kGlide] + 8 * k + 4, y);
        const uint32_t p = shared::vertex_camera_points[kGlide] + 16 * k;
        write_f32(ctx, p, x - 320);
        write_f32(ctx, p + 4, depth);
        write_f32(ctx, p + 8, y - 240);
        write_f32(ctx, p + 12, 1.0f / depth);
    }
    // A record of colour, corners and tail words (u16 each); answers the address of its count field.
    uint32_t record(uint16_t colour, std::vector<uint16_t> corners, std::vector<uint16_t> tail = {}) {
        // Each call overwrites the same address, so a record is good only until the next one is
        // written.
        write16(ctx, kRecord, colour);
        write16(ctx, kRecord + 2, static_cast<uint16_t>(corners.size()));
        uint32_t p = kRecord + 4;
        for (uint16_t c : corners) write16(ctx, p, c), p += 2;
        for (uint16_t t : tail) write16(ctx, p, t), p += 2;
        return kRecord + 2;
    }
    // A textured record: corners with (u, v) = (8k, 4k) and the texture number.
    uint32_t textured_record(std::vector<uint16_t> corners, uint32_t texture) {
        std::vector<uint16_t> tail;
        for (uint16_t c : corners)
            tail.push_back(static_cast<uint16_t>(8 * c)), tail.push_back(static_cast<uint16_t>(4 * c));
        // The texture number has 32 bits and is split low half first: 0x10009 becomes the tail
        // words 0x0009 and 0x0001.
        tail.push_back(static_cast<uint16_t>(texture));
        tail.push_back(static_cast<uint16_t>(texture >> 16));
        return record(0x1234, corners, tail);
    }
    void handle(uint32_t handler, uint32_t count_at, uint32_t eax = 0) { run(handler, {.eax = eax, .edx = count_at}); }

    // The end of the queue. An item is 36 bytes per corner followed by a 36-byte trailer, so a
    // triangle moves it by 36 * 4 = 144.
    uint32_t top() { return read32(ctx, shared::deferred_queue_end[kGlide]); }
    // The trailer of the last item.
    uint32_t trailer(uint32_t word) { return read32(ctx, top() - 36 + 4 * word); }
    std::vector<uint32_t> drawn_counts() {
        std::vector<uint32_t> counts;
        for (const GlideCall& c : calls())
            if (c.name == "grDrawPolygonVertexList") counts.push_back(c.args[0]);
        return counts;
    }
};

TEST_F(GlidePrimitives, FlatPolygonsTakeTheKindOfTheRenderMode) {
    const struct {
        uint32_t command, kind;
    } cases[] = {{shared::cmd_render_mode_uncovered[kGlide], 6}, {shared::cmd_render_mode_by_distance[kGlide], 0}};
    put32(hw::shade_word, 0x5ADE);
    for (const auto& c : cases) {
        run(c.command, {});
        const uint32_t before = top();
        // The upper half of eax is carried into the item's colour word: 0xABCD0000 with the
        // record's 0xF81F gives 0xABCDF81F in the trailer.
        handle(hw::draw_flat_polygon[0], record(0xF81F, {0, 1, 2}), 0xABCD0000);
        ASSERT_EQ(top(), before + 36 * 4);
        EXPECT_EQ(trailer(0), 3u);
        EXPECT_EQ(trailer(1), 0xABCDF81Fu);
        EXPECT_EQ(trailer(2), 0xFFFFFFFFu);
        EXPECT_EQ(trailer(3), 0x5ADEu);
        EXPECT_EQ(trailer(4), c.kind);
        // The corners: screen x and y, depth and 1/depth of vertices 0 to 2.
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t corner = before + 36 * k;
            EXPECT_EQ(read_f32(ctx, corner), 100.0f + k);
            EXPECT_EQ(read_f32(ctx, corner + 0x0c), 2000.0f + 100 * k);
        }
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(GlidePrimitives, TranslucentColoursAreHalvedFieldByField) {
    // Halving is a shift by one with the bits that cross into the neighbouring field masked off.
    // 0x0821 has just the lowest bit of each field set: shifted it is 0x0410, both remaining bits
    // are strays, and 0 is left. An unmasked shift would tint the colour.
    const struct {
        uint16_t colour, halved;
    } cases[] = {{0xFFFF, 0x7BEF}, {0x0821, 0x0000}, {0xF800, 0x7800}, {0x07E0, 0x03E0}};
    for (const auto& c : cases) {
        handle(hw::queue_translucent_polygon[0], record(c.colour, {0, 1, 2}));
        EXPECT_EQ(trailer(1) & 0xFFFF, c.halved) << std::hex << c.colour;
        EXPECT_EQ(trailer(4), 1u);
        EXPECT_EQ(trailer(2), 0xFFFFFFFFu);
    }
}

TEST_F(GlidePrimitives, AnItemBegunBelowTheLimitIsWrittenWholeOneAtTheLimitIsDropped) {
    std::vector<uint16_t> corners;
    for (uint16_t k = 0; k < 24; ++k) corners.push_back(k);
    // The limit is tested against where an item starts, not where it ends. From 0x15080a14 the 24
    // corners and the trailer take 25 * 36 = 0x384 bytes and end at 0x15080d98, past the limit of
    // 0x15080a18, so the queue's memory needs room for one largest item beyond the limit.
    put32(shared::deferred_queue_end[kGlide], 0x15080a14);
    handle(hw::draw_flat_polygon[0], record(0x1111, corners));
    EXPECT_EQ(top(), 0x15080d98u);
    EXPECT_EQ(trailer(0), 24u);
    put32(shared::deferred_queue_end[kGlide], 0x15080a18);
    write32(ctx, 0x15080a18, 0xCAFE);
    handle(hw::draw_flat_polygon[0], record(0x1111, corners));
    EXPECT_EQ(top(), 0x15080a18u);
    EXPECT_EQ(read32(ctx, 0x15080a18), 0xCAFEu);
}

TEST_F(GlidePrimitives, RecordsOfMoreCornersThanGlideTakesAreNotHandled) {
    std::vector<uint16_t> corners(25, 0);
    handle(hw::draw_flat_polygon[0], record(0x1111, corners));
    handle(hw::draw_textured_polygon[0], textured_record(std::vector<uint16_t>(25, 1), 3));
    EXPECT_EQ(top(), hw::deferred_queue_start);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GlidePrimitives, TexturedPolygonsAreDrawnAtOnceWithOneSelectionPerTexture) {
    run(hw::hw_set_render_defaults, {});
    // A nonzero address in the first word of each 32-byte texture record stands for texels already
    // in system memory, so only the download is left to do.
    for (uint32_t t : {5u, 6u}) put32(shared::texture_records[kGlide] + 32 * t, 0x03000000 + t);
    clear_calls();
    handle(hw::draw_textured_polygon[0], textured_record({0, 1, 2}, 5));
    // A different handler asks for the same texture, and the selection is shared through
    // hw::selected_texture; hence one grTexSource and one download for two draws.
    handle(hw::draw_opaque_textured_polygon[0], textured_record({3, 4, 5, 6}, 5));
    EXPECT_EQ(count("grTexSource"), 1u);
    EXPECT_EQ(count("grTexDownloadMipMap"), 1u);
    EXPECT_EQ(drawn_counts(), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(read32(ctx, hw::selected_texture), 5u);
    // The last polygon's first vertex: corner 3.
    const uint32_t v = hw::glide_vertices;
    EXPECT_EQ(read_f32(ctx, v), 103.0f + 10.5f);
    EXPECT_EQ(read_f32(ctx, v + 4), 56.0f + 20.5f);
    // The comparison is exact, so the expected value is built in the same widths: 1/2300 rounded
    // to float, then double arithmetic, then one rounding back to float. Doing it all in float
    // could miss by a last bit. Corner 3 has u = 24 and v = 12.
    const double w = static_cast<double>(1.0f / 2300.0f) * 256.0;
    EXPECT_EQ(read_f32(ctx, v + 0x20), static_cast<float>(w));
    EXPECT_EQ(read_f32(ctx, v + 0x24), static_cast<float>(24.0 * (w * (1.0 / 256.0))));
    EXPECT_EQ(read_f32(ctx, v + 0x28), static_cast<float>(12.0 * (w * (1.0 / 256.0))));
    for (const GlideCall& c : calls())
        if (c.name == "grDrawPolygonVertexList") {
            EXPECT_EQ(c.args[1], hw::glide_vertices);
        }
    handle(hw::draw_textured_polygon[0], textured_record({0, 1, 2}, 6));
    EXPECT_EQ(count("grTexSource"), 2u);
    EXPECT_EQ(top(), hw::deferred_queue_start);
}

// The texture selected last is whatever the word holds, also before any textured polygon: a first polygon of
// the texture the word starts with is drawn with neither the cache's use nor a selection, and one of another
// texture (the whole word compared) gets both. A polygon of a texture number past the 300 records is not drawn
// (as in the software build, where the routine's own code would draw it with the texture selected last), and the
// word keeps the texture selected last.
uint32_t cache_uses = 0;
void cache_use_double(CpuContext& ctx) {
    ++cache_uses;
    return_cdecl_void(ctx);
}

TEST_F(GlidePrimitives, AFirstTexturedPolygonOfTheTextureSelectedLastSelectsNothing) {
    // Each row plants its own start word. 0x00070003 against 3 shows that a matching low half is
    // not enough, and 299 is the last number with a record. In two of the undrawn rows the start
    // word equals the texture, so the range check counts even when no selection would be needed.
    const struct {
        uint32_t start, texture;
        uint32_t selections;
        bool drawn;
    } cases[] = {{0, 0, 0, true},           {299, 299, 0, true},        {0xFFFFFFFFu, 0, 1, true},
                 {0x00070003u, 3, 1, true}, {0, 299, 1, true},          {0xFFFFFFFFu, 0xFFFFFFFFu, 0, false},
                 {5, 300, 0, false},        {0x00070003u, 0x00070003u, 0, false}};
    register_function(hw::hw_texture_cache_use, cache_use_double);
    run(hw::hw_set_render_defaults, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.start << " " << c.texture);
        put32(hw::selected_texture, c.start);
        clear_calls();
        cache_uses = 0;
        handle(hw::draw_textured_polygon[0], textured_record({0, 1, 2}, c.texture));
        EXPECT_EQ(cache_uses, c.selections);
        EXPECT_EQ(count("grTexSource"), c.selections);
        EXPECT_EQ(drawn_counts(), c.drawn ? std::vector<uint32_t>{3} : std::vector<uint32_t>{});
        EXPECT_EQ(read32(ctx, hw::selected_texture), c.drawn ? c.texture : c.start);
    }
}

TEST_F(GlidePrimitives, KeyedPolygonsAreQueuedOnlyWithACornerNearerThanTheLimit) {
    // Depth exactly at the limit does not count as nearer: four corners at it queue nothing, and
    // swapping one for a corner nearer by 1 queues the whole polygon.
    for (uint32_t k = 0; k < 4; ++k) put_vertex(k, 100, 100, kGlideDetailDepthLimit);
    put_vertex(4, 100, 100, kGlideDetailDepthLimit - 1);
    handle(hw::draw_keyed_polygon[0], textured_record({0, 1, 2, 3}, 7));
    EXPECT_EQ(top(), hw::deferred_queue_start);
    EXPECT_EQ(read32(ctx, shared::current_texture[kGlide]), 7u);
    handle(hw::draw_keyed_polygon[0], textured_record({0, 1, 2, 4}, 7));
    EXPECT_EQ(top(), hw::deferred_queue_start + 36 * 5);
    EXPECT_EQ(trailer(0), 4u);
    EXPECT_EQ(trailer(2), 7u);
    EXPECT_EQ(trailer(4), 4u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GlidePrimitives, TexturedQueuesCarryTheirTextureAndKind) {
    const struct {
        uint32_t handler, kind;
    } cases[] = {{hw::queue_additive_polygon[0], 2}, {hw::queue_saturated_polygon[0], 3}};
    for (const auto& c : cases) {
        handle(c.handler, textured_record({0, 1, 2}, 0x10009));
        EXPECT_EQ(trailer(2), 0x10009u);
        EXPECT_EQ(trailer(4), c.kind);
        EXPECT_EQ(read_f32(ctx, top() - 36 * 4 + 36 * 2 + 0x18), 16.0f);  // u of corner 2
        EXPECT_EQ(read_f32(ctx, top() - 36 * 4 + 36 * 2 + 0x1c), 8.0f);   // v
    }
}

TEST_F(GlidePrimitives, ShadedPolygonsSetTheShadeWordThatLaterItemsCarry) {
    // The tail is one signed word per corner and then the shade. -5 has to come back as -5.0, not
    // as 65531, and shade 3 gives a shade word of four ramp steps.
    handle(hw::draw_shaded_polygon[0], record(0x2222, {0, 1, 2}, {0x100, 0x1FF, static_cast<uint16_t>(-5), 3}));
    EXPECT_EQ(read32(ctx, hw::shade_word), kGlideShadeRampStep * 4);
    EXPECT_EQ(trailer(4), 5u);
    EXPECT_EQ(trailer(3), kGlideShadeRampStep * 4);
    EXPECT_EQ(read_f32(ctx, top() - 36 * 4 + 36 * 2 + 0x18), -5.0f);
    // This record has no shade of its own; its item carries the word the previous polygon left in
    // hw::shade_word.
    handle(hw::queue_translucent_polygon[0], record(0x2222, {0, 1, 2}));
    EXPECT_EQ(trailer(3), kGlideShadeRampStep * 4);
}

TEST_F(GlidePrimitives, ABothClipWhoseDepthClipLeavesNothingDoesNotClipTheEdges) {
    ClipLog log;
    clips = &log;
    register_function(shared::clip_depth_flat[kGlide], depth_clip_double);
    register_function(shared::clip_screen_flat[kGlide], screen_clip_double);
    // Entry 3 of a handler's table runs the depth clip and then the screen clip. With depth_result
    // still 0 the screen clip must not be reached and nothing may be queued.
    handle(hw::draw_flat_polygon[3], record(0x1111, {0, 1, 2}));
    EXPECT_EQ(log.called, std::vector<uint32_t>{shared::clip_depth_flat[kGlide]});
    EXPECT_EQ(top(), hw::deferred_queue_start);
    log.called.clear();
    log.depth_result = 3;
    handle(hw::draw_flat_polygon[3], record(0x1111, {0, 1, 2}));
    EXPECT_EQ(log.called, (std::vector<uint32_t>{shared::clip_depth_flat[kGlide], shared::clip_screen_flat[kGlide]}));
    EXPECT_EQ(trailer(0), 3u);
    clips = nullptr;
}

TEST_F(GlidePrimitives, APolygonClippedAwayKeepsItsTextureAndDrawsNothing) {
    put_vertex(0, 100, 100, 10);
    put_vertex(1, 110, 100, 10);
    put_vertex(2, 100, 110, 10);
    handle(hw::draw_textured_polygon[2], textured_record({0, 1, 2}, 9));
    EXPECT_EQ(read32(ctx, shared::current_texture[kGlide]), 9u);
    EXPECT_TRUE(calls().empty());
}

TEST_F(GlidePrimitives, EnvironmentMappedPolygonsAreFixedAtTheirCornersAndNotDrawn) {
    ClipLog log;
    clips = &log;
    register_function(shared::fix_texture_seam[kGlide], seam_double);
    // Each vertex has one packed word of environment coordinates. The mark for vertex 1 must turn
    // up at offset 0x18 of the second 36-byte corner, bit for bit, as the seam double changes
    // nothing.
    put32(shared::vertex_env_coords[kGlide] + 4 * 1, 0x12345678);
    handle(hw::draw_envmap_polygon[1], record(0x1111, {0, 1, 2}, {11, 0}));
    EXPECT_EQ(log.called, (std::vector<uint32_t>{hw::polygon_vertices, 3}));
    EXPECT_EQ(read32(ctx, hw::polygon_vertices + 36 + 0x18), 0x12345678u);
    EXPECT_EQ(read32(ctx, shared::current_texture[kGlide]), 11u);
    EXPECT_EQ(read32(ctx, kGlideVertexLists + 0x80 * 3), hw::polygon_vertices);
    EXPECT_EQ(top(), hw::deferred_queue_start);
    EXPECT_TRUE(calls().empty());
    clips = nullptr;
}

TEST_F(GlidePrimitives, TexturedOrFlatPolygonsOnlyReturn) {
    // The mark 0x77 would be replaced by the record's 0x1111 if a variant got as far as storing
    // the colour.
    for (uint32_t variant = 0; variant < 4; ++variant) {
        put32(hw::polygon_colour, 0x77);
        handle(hw::draw_textured_or_flat_polygon[variant], record(0x1111, {0, 1, 2}));
        EXPECT_EQ(read32(ctx, hw::polygon_colour), 0x77u);
    }
    EXPECT_EQ(top(), hw::deferred_queue_start);
}

}  // namespace
}  // namespace recomp::test
