/*
 * Calls Glide entry points by their decorated names with raw 32-bit argument words, then checks
 * what they leave in the render state, in guest memory or in the returned value. Tests that look
 * at the state through rs() call open() first, since no Glide state exists before that. The
 * hardware queries, the linear fog generator and the closed-state checks run without open(), which
 * shows what those calls do with no state present.
 */
#include <cmath>

#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

using GlideStateTest = GlideTest;

TEST_F(GlideStateTest, ClipWindowIsLimitedToTheScreen) {
    open();
    // Arguments travel as unsigned words but count as signed here: -5 becomes 0 rather than a huge
    // number, while 700 and 500 come down to 640 and 480.
    glide("_grClipWindow@16", {uint32_t(-5), uint32_t(-5), 700, 500});
    EXPECT_EQ(rs().clip_min_x, 0u);
    EXPECT_EQ(rs().clip_min_y, 0u);
    EXPECT_EQ(rs().clip_max_x, 640u);
    EXPECT_EQ(rs().clip_max_y, 480u);
    // A maximum of -3 also becomes 0, leaving it below the minimum of 10. The bounds are limited
    // one by one and are neither swapped nor reordered.
    glide("_grClipWindow@16", {10, 20, uint32_t(-3), 100});
    EXPECT_EQ(rs().clip_min_x, 10u);
    EXPECT_EQ(rs().clip_min_y, 20u);
    EXPECT_EQ(rs().clip_max_x, 0u);
    EXPECT_EQ(rs().clip_max_y, 100u);
}

TEST_F(GlideStateTest, SettersStoreTheirArguments) {
    open();
    glide("_grCullMode@4", {2});
    glide("_grDepthBufferMode@4", {3});
    glide("_grDepthBufferFunction@4", {6});
    // Any nonzero word counts as true, so 5 sets the mask; the 9 that ends the colour combine call
    // works the same way.
    glide("_grDepthMask@4", {5});
    glide("_grColorMask@8", {0, 1});
    glide("_grConstantColorValue@4", {0x80112233});
    glide("_grChromakeyMode@4", {1});
    glide("_grChromakeyValue@4", {0x123456});
    glide("_grAlphaBlendFunction@16", {1, 5, 4, 0});
    glide("_grAlphaTestFunction@4", {4});
    // 0x1FF is 511, yet the stored reference is 255, so it stays within the range of a byte.
    glide("_grAlphaTestReferenceValue@4", {0x1FF});
    glide("_grColorCombine@20", {4, 2, 1, 1, 9});
    glide("_grAlphaCombine@20", {3, 4, 0, 2, 0});
    glide("_grFogMode@4", {0x102});
    glide("_grFogColorValue@4", {0x00405060});
    glide("_grTexClampMode@12", {0, 1, 0});
    glide("_grTexFilterMode@12", {0, 0, 0});
    EXPECT_EQ(rs().cull_mode, 2u);
    EXPECT_EQ(rs().depth_mode, 3u);
    EXPECT_EQ(rs().depth_function, 6u);
    EXPECT_TRUE(rs().depth_mask);
    EXPECT_FALSE(rs().colour_mask);
    EXPECT_EQ(rs().constant_colour, 0x80112233u);
    EXPECT_TRUE(rs().chroma_key);
    EXPECT_EQ(rs().chroma_value, 0x123456u);
    EXPECT_EQ(rs().blend_source, 1u);
    EXPECT_EQ(rs().blend_dest, 5u);
    EXPECT_EQ(rs().alpha_test, 4u);
    EXPECT_EQ(rs().alpha_reference, 255.0f);
    EXPECT_EQ(rs().colour_combine, (CombineState{4, 2, 1, 1, true}));
    EXPECT_EQ(rs().alpha_combine, (CombineState{3, 4, 0, 2, false}));
    EXPECT_EQ(rs().fog_mode, 0x102u);
    EXPECT_EQ(rs().fog_colour, 0x405060u);
    EXPECT_TRUE(rs().clamp_s);
    EXPECT_FALSE(rs().clamp_t);
    EXPECT_FALSE(rs().bilinear);
    glide("_grTexFilterMode@12", {0, 0, 1});
    EXPECT_TRUE(rs().bilinear);
}

TEST_F(GlideStateTest, OpenStateHasTheInitialValues) {
    open();
    // Comparing with a default-constructed state ties open() to those defaults, and the literal
    // values below catch a change made to both at once.
    RenderState fresh;
    EXPECT_EQ(rs(), fresh);
    EXPECT_EQ(fresh.blend_source, 4u);
    EXPECT_EQ(fresh.depth_function, 1u);
    EXPECT_EQ(fresh.alpha_test, 7u);
    EXPECT_EQ(fresh.constant_colour, 0xFFFFFFFFu);
    EXPECT_TRUE(fresh.colour_mask);
    EXPECT_TRUE(fresh.bilinear);
    EXPECT_FALSE(state().textures.texture_source.has_value());
}

TEST_F(GlideStateTest, ClosedSettersChangeNothingAndKeepEax) {
    // The marker value shows that a setter called with no state leaves the guest register alone.
    ctx.eax = 1234;
    invoke(resolve_host_import("glide2x.dll", "_grCullMode@4"), {1});
    EXPECT_EQ(ctx.eax, 1234u);
    EXPECT_EQ(glide_state(ctx), nullptr);
    EXPECT_EQ(glide("_guTexAllocateMemory@60", {0, 3, 8, 8, 10, 0, 8, 0, 3, 0, 0, 0, 0, 0, 0}), 0u);
}

TEST_F(GlideStateTest, ColourCombineFunctionTable) {
    open();
    const CombineState expected[] = {{0, 0, 0, 0, false}, {1, 0, 1, 0, false}, {1, 0, 0, 0, false},
                                     {3, 8, 0, 1, false}, {3, 8, 0, 1, false}, {3, 1, 1, 1, false},
                                     {3, 1, 0, 1, false}, {3, 8, 0, 1, false}, {3, 8, 0, 1, false}};
    // Each argument pairs with the row of the same index above; 100 lies outside the run 0 to 7
    // and gives the same row as 7.
    const uint32_t args[] = {0, 1, 2, 3, 4, 5, 6, 7, 100};
    for (int i = 0; i < 9; ++i) {
        // Refilled on every pass, so a write to the alpha combine by any argument would show.
        rs().alpha_combine = {9, 9, 9, 9, true};
        glide("_guColorCombineFunction@4", {args[i]});
        EXPECT_EQ(rs().colour_combine, expected[i]) << args[i];
        EXPECT_EQ(rs().alpha_combine, (CombineState{9, 9, 9, 9, true}));
    }
}

TEST_F(GlideStateTest, HardwareQueries) {
    // A guard word just past the eight words (32 bytes) that the query fills.
    put32(0x1000 + 32, 0xAAAAAAAA);
    EXPECT_EQ(glide("_grSstQueryHardware@4", {0x1000}), 1u);
    const uint32_t words[] = {1, 0, 4, 2, 1, 0, 1, 4};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read32(ctx, 0x1000 + 4 * i), words[i]);
    EXPECT_EQ(read32(ctx, 0x1000 + 32), 0xAAAAAAAAu);
    EXPECT_EQ(glide("_grSstQueryBoards@4", {0x2000}), 1u);
    EXPECT_EQ(read32(ctx, 0x2000), 1u);
}

TEST_F(GlideStateTest, FogGenerateLinearWorksWhileClosed) {
    glide("_guFogGenerateLinear@12", {0x3000, f32(0.0f), f32(65536.0f)});
    EXPECT_EQ(read8(ctx, 0x3000), 0u);
    // The last entry stands for w = 2^18 / 5 = 52428.8, and 52428.8 / 65536 x 255 = 204.
    EXPECT_EQ(read8(ctx, 0x3000 + 63), 204u);
    // Entries rise with w.
    for (int i = 1; i < 64; ++i) EXPECT_GE(read8(ctx, 0x3000 + i), read8(ctx, 0x3000 + i - 1));
    glide("_guFogGenerateLinear@12", {0x3000, f32(1.0f), f32(2.0f)});
    EXPECT_EQ(read8(ctx, 0x3000), 0u);
    EXPECT_EQ(read8(ctx, 0x3001), 36u);  // w = 8/7: (1/7) x 255 = 36.4
    // Entry 4 stands for w = 2, the far end of this range, so fog is full.
    EXPECT_EQ(read8(ctx, 0x3004), 255u);
}

TEST_F(GlideStateTest, FogTableIsCopied) {
    open();
    // The largest value is 63 x 3 = 189, so no entry wraps in a byte and all 64 differ.
    for (int i = 0; i < 64; ++i) write8(ctx, 0x4000 + i, uint8_t(i * 3));
    glide("_grFogTable@4", {0x4000});
    for (int i = 0; i < 64; ++i) EXPECT_EQ(rs().fog_table[i], i * 3);
}

}  // namespace
}  // namespace recomp::test
