// The 3dfx build's deferred item queue: the flush's fixed order of Glide states, the items of a kind drawn from the
// last queued to the first, the flat, shaded and textured item routines, and the sprites.
#include "engine/engine_addresses.h"
#include "holmrik/glide/deferred_items.h"
#include "holmrik/glide/glide_addresses.h"
#include "support/game_fixture_glide_backend.h"

namespace recomp::test {
namespace {

namespace hw = ::holmrik::at;
namespace shared = ::engine::at;
constexpr EngineBuild kGlide = EngineBuild::glide;

// project_sprite_quad: four corners of sprite_quad at the sprite's x, listed at a list of the test's own.
constexpr uint32_t kQuadList = 0x0E200000;
void project_sprite_quad_double(CpuContext& ctx) {
    for (uint32_t k = 0; k < 4; ++k) {
        write32(ctx, kQuadList + 4 * k, shared::sprite_quad[kGlide] + 36 * k);
        write_f32(ctx, shared::sprite_quad[kGlide] + 36 * k, static_cast<float>(read_i32(ctx, ctx.esi)) + k);
    }
    ctx.eax = 4;
    ctx.esi = kQuadList;
    return_cdecl_void(ctx);
}

class GlideDeferredQueue : public GlideBackendTest {
protected:
    static constexpr uint32_t kCorners = 0x0E000000, kList = 0x0E100000;
    GlideDeferredQueue() {
        put32(shared::deferred_queue_end[kGlide], hw::deferred_queue_start);
        run(hw::hw_set_render_defaults, {});
        write16(ctx, hw::fog_enabled, 1);
        write_f32(ctx, shared::projection_scale_f[kGlide], 1.0f);
        clear_calls();
        // Record the first vertex's x at every drawing: it tells the items apart.
        on_call("grDrawPolygonVertexList",
                [this](CpuContext& c, const std::vector<uint32_t>& args) { drawn_x.push_back(read_f32(c, args[1])); });
    }
    // Queues an item of n corners whose x is `x`, with this colour and texture word.
    void queue(uint32_t kind, float x, uint32_t n = 3, uint32_t colour = 0, float intensity = 0) {
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t corner = kCorners + 36 * k;
            write_f32(ctx, corner, x);
            write_f32(ctx, corner + 0x14, 0.5f);
            write_f32(ctx, corner + 0x18, intensity);
            put32(kList + 4 * k, corner);
        }
        put32(hw::polygon_colour, colour);
        ::holmrik::append_deferred_item(ctx, n, kList, kind, kind == 2 || kind == 3 || kind == 4 ? 0 : 0xFFFFFFFF);
    }
    void flush() { run(shared::flush_deferred_queue[kGlide], {}); }
    std::vector<float> drawn_x;
};

TEST_F(GlideDeferredQueue, AnEmptyFlushStillMakesEveryStateCall) {
    flush();
    const std::vector<GlideCall> expected = {{"grColorCombine", {3, 8, 1, 2, 0}},
                                             {"guColorCombineFunction", {4}},  // kind 0
                                             {"grColorCombine", {1, 0, 0, 2, 0}},
                                             {"guColorCombineFunction", {4}},  // kind 5
                                             {"grChromakeyMode", {1}},
                                             {"grChromakeyValue", {0}},  // kind 4
                                             {"grChromakeyMode", {0}},
                                             {"grFogMode", {0}},  // fog off
                                             {"grColorCombine", {3, 8, 1, 2, 0}},
                                             {"guColorCombineFunction", {4}},  // kind 6
                                             {"grColorCombine", {3, 8, 1, 2, 0}},
                                             {"grAlphaBlendFunction", {4, 4, 4, 0}},
                                             {"grDepthMask", {0}},
                                             {"grAlphaBlendFunction", {4, 0, 4, 0}},  // kind 1
                                             {"grColorCombine", {3, 8, 1, 1, 0}},
                                             {"grDepthMask", {1}},
                                             {"grAlphaBlendFunction", {4, 4, 4, 0}},
                                             {"grDepthMask", {0}},  // kind 2
                                             {"grAlphaBlendFunction", {4, 0, 4, 0}},
                                             {"grDepthMask", {1}},
                                             {"grAlphaBlendFunction", {0, 0xF, 4, 0}},
                                             {"grColorCombine", {3, 8, 1, 1, 1}},  // kind 3
                                             {"grDepthMask", {0}},
                                             {"grAlphaBlendFunction", {4, 0, 4, 0}},
                                             {"grColorCombine", {3, 8, 1, 1, 0}},
                                             {"grDepthMask", {1}},
                                             {"grFogMode", {2}}};  // fog on
    EXPECT_EQ(calls(), expected);
}

TEST_F(GlideDeferredQueue, KindsAreDrawnInTheirOrderAndEachFromTheLastQueued) {
    queue(5, 1);
    queue(0, 2);
    queue(5, 3);
    queue(0, 4);
    queue(1, 5);
    queue(6, 6);
    queue(2, 7);
    queue(4, 8);
    queue(3, 9);
    put32(shared::texture_records[kGlide], 0x03000000);
    flush();
    EXPECT_EQ(drawn_x, (std::vector<float>{4, 2, 3, 1, 8, 6, 5, 7, 9}));
    // The queue stays for a second pass.
    drawn_x.clear();
    flush();
    EXPECT_EQ(drawn_x.size(), 9u);
}

TEST_F(GlideDeferredQueue, FlatItemsTakeTheirConstantColourFromTheTables) {
    queue(1, 0, 3, 0x7BEF);
    flush();
    ASSERT_EQ(count("grConstantColorValue"), 1u);
    for (const GlideCall& c : calls())
        if (c.name == "grConstantColorValue") {
            EXPECT_EQ(c.args[0], ((8u * 15) << 16) | ((4u * 31) << 8) | (8u * 15));
        }
}

TEST_F(GlideDeferredQueue, ShadedCornersTakeTheirColourFromTheShadeRamp) {
    const uint32_t ramp = 0x0E300000;
    write16(ctx, ramp, 0xFFFF);
    write16(ctx, ramp + 2, (3 << 11) | (5 << 5) | 7);
    put32(hw::shade_word, ramp);
    ctx.fpu_control = 0x0C7F;  // the engine's rendering control word: conversions truncate
    queue(5, 0, 3, 0, 511.9f);
    flush();
    EXPECT_EQ(read_i32(ctx, hw::corner_intensity), 511);
    const uint32_t v = hw::glide_vertices;
    EXPECT_EQ(read_f32(ctx, v + 0x0c), 4.0f * 6);  // colour_level_table[2 * 3]
    EXPECT_EQ(read_f32(ctx, v + 0x10), 4.0f * 5);
    EXPECT_EQ(read_f32(ctx, v + 0x14), 4.0f * 14);
}

TEST_F(GlideDeferredQueue, AFullQueueTakesNoSprite) {
    register_function(shared::project_sprite_quad[kGlide], project_sprite_quad_double);
    put32(shared::projection_distance[kGlide], 256);
    for (uint32_t i = 0; i < 9; i += 4) put32(shared::view_camera_matrix[kGlide] + 4 * i, 0x4000);
    const uint32_t sprite = 0x0E400000;
    put32(shared::deferred_queue_end[kGlide], hw::deferred_queue_limit);
    put32(sprite + 4, 1000);
    run(shared::queue_sprite_keyed[kGlide], {.esi = sprite});
    EXPECT_EQ(read32(ctx, shared::deferred_queue_end[kGlide]), hw::deferred_queue_limit);
}

TEST_F(GlideDeferredQueue, ASpriteAtTheProjectionDistanceIsNotQueued) {
    register_function(shared::project_sprite_quad[kGlide], project_sprite_quad_double);
    put32(shared::projection_distance[kGlide], 256);
    for (uint32_t i = 0; i < 9; i += 4) put32(shared::view_camera_matrix[kGlide] + 4 * i, 0x4000);
    const uint32_t camera = shared::view_camera_position[kGlide];
    put32(camera, 10);
    put32(camera + 4, 20);
    put32(camera + 8, 30);
    const uint32_t sprite = 0x0E400000;
    const struct {
        uint32_t routine, kind;
    } cases[] = {{shared::queue_sprite_additive[kGlide], 2},
                 {shared::queue_sprite_saturated[kGlide], 3},
                 {shared::queue_sprite_keyed[kGlide], 4}};
    for (const auto& c : cases) {
        put32(sprite, 110);
        put32(sprite + 4, 20 + 256);
        put32(sprite + 8, 40);
        put32(sprite + 0x24, 12);
        const uint32_t before = read32(ctx, shared::deferred_queue_end[kGlide]);
        Registers out = run(c.routine, {.esi = sprite});
        EXPECT_EQ(out.ebp, 0x0BEBEBEBu);
        EXPECT_EQ(read32(ctx, shared::deferred_queue_end[kGlide]), before);
        EXPECT_EQ(read32(ctx, sprite), 110u);
        EXPECT_EQ(read32(ctx, sprite + 4), 276u);
        put32(sprite + 4, 20 + 257);
        run(c.routine, {.esi = sprite});
        EXPECT_EQ(read32(ctx, shared::deferred_queue_end[kGlide]), before + 180);
        EXPECT_EQ(read32(ctx, sprite), 100u);
        EXPECT_EQ(read32(ctx, sprite + 4), 257u);
        EXPECT_EQ(read32(ctx, sprite + 8), 10u);
        const uint32_t trailer = before + 36 * 4;
        EXPECT_EQ(read32(ctx, trailer), 4u);
        EXPECT_EQ(read32(ctx, trailer + 8), 12u);
        EXPECT_EQ(read32(ctx, trailer + 16), c.kind);
        EXPECT_EQ(read_f32(ctx, before + 36), 101.0f);
    }
}

// Additive sprites of one kind drawn after a sprite of a texture that was made resident and selected: a texture
// number past the 300 records, or the -1 that the lookup gives for a name a texture set does not hold, draws
// nothing (as the software build draws no texels for it), where the routine's own code would draw it with the
// texture selected last; a texture of the records and the last record, 299, are drawn with their own textures.
TEST_F(GlideDeferredQueue, ASpriteOfATextureNumberPastTheRecordsDrawsNothing) {
    register_function(shared::project_sprite_quad[kGlide], project_sprite_quad_double);
    put32(shared::projection_distance[kGlide], 256);
    for (uint32_t i = 0; i < 9; i += 4) put32(shared::view_camera_matrix[kGlide] + 4 * i, 0x4000);
    for (uint32_t texture : {5u, 299u}) put32(shared::texture_records[kGlide] + 32 * texture, 0x03000000);
    const uint32_t sprite = 0x0E400000;
    // Drawn from the last queued to the first: texture 5 first, then the numbers past the records around 299.
    const struct {
        int32_t x;
        uint32_t texture;
    } sprites[] = {{10, 0xFFFFFFFF}, {20, 300}, {30, 299}, {40, 0xFFFFFFFF}, {50, 0x7FFFFFFF}, {60, 5}};
    for (const auto& s : sprites) {
        put32(sprite, static_cast<uint32_t>(s.x));
        put32(sprite + 4, 1000);
        put32(sprite + 8, 0);
        put32(sprite + 0x24, s.texture);
        run(shared::queue_sprite_additive[kGlide], {.esi = sprite});
    }
    ASSERT_EQ(read32(ctx, shared::deferred_queue_end[kGlide]), hw::deferred_queue_start + 180 * 6);
    flush();
    EXPECT_EQ(drawn_x, (std::vector<float>{60, 30}));
    // Each drawn sprite with its own texture, selected before it: after the set-up the misses take the slots from
    // the last down, 64 slots of 128 x 128 texels (0x8000 bytes each) for the fixture's slot size.
    std::vector<GlideCall> selections;
    for (const GlideCall& c : calls())
        if (c.name == "grTexSource" || c.name == "grTexDownloadMipMap") selections.push_back(c);
    EXPECT_EQ(selections, (std::vector<GlideCall>{{"grTexDownloadMipMap", {0, 63 * 0x8000, 3, hw::tmu_texture_info}},
                                                  {"grTexSource", {0, 63 * 0x8000, 3, hw::tmu_texture_info}},
                                                  {"grTexDownloadMipMap", {0, 62 * 0x8000, 3, hw::tmu_texture_info}},
                                                  {"grTexSource", {0, 62 * 0x8000, 3, hw::tmu_texture_info}}}));
}

TEST_F(GlideDeferredQueue, TheSecondFlushDoesNothing) {
    queue(0, 1);
    run(shared::flush_deferred_queue_2[kGlide], {});
    EXPECT_TRUE(calls().empty());
}

}  // namespace
}  // namespace recomp::test
