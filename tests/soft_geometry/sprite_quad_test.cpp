// Sprite quads in both builds: projection, rejection beside the viewport, the moved sides and the texture
// coordinates in units of 1/128 texel.
#include <cstring>

#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

// Projects a sprite's centre and half sizes to a screen rectangle, clips it to the 640 by 480
// viewport and checks the four corners left in the engine's sprite_quad. project() stores a Sprite
// in scratch memory and passes its address in esi; on success eax is 4 and esi points to the
// corner list, on rejection eax is kRejected. Corners run top left, top right, bottom right,
// bottom left. The corner array is shared between calls, so read it before projecting again.
class SpriteQuad : public SoftGeometryTest {
protected:
    struct Sprite {
        int32_t x = 0, depth = 512, z = 0, half_width = 10, half_height = 10;
        float s0 = 1, t0 = 2, s1 = 3, t1 = 4;
    };
    // Five integers come first, then the four texture coordinates as floats from offset 0x14.
    uint32_t put_sprite(const Sprite& s) {
        uint32_t at = room(0x28);
        const int32_t words[5] = {s.x, s.depth, s.z, s.half_width, s.half_height};
        for (uint32_t i = 0; i < 5; ++i) put32(at + 4 * i, static_cast<uint32_t>(words[i]));
        const float tex[4] = {s.s0, s.t0, s.s1, s.t1};
        for (uint32_t i = 0; i < 4; ++i) write_f32(ctx, at + 0x14 + 4 * i, tex[i]);
        return at;
    }
    Corner quad(uint32_t i) { return corner(at::sprite_quad[build()] + 36 * i); }
    // eax enters as 7, which is neither possible result, and the other registers hold distinct
    // values so that a change shows in their sum.
    Registers project(const Sprite& s) {
        return run(at::project_sprite_quad[build()], {.eax = 7, .ebx = 11, .ecx = 22, .edx = 33, .esi = put_sprite(s), .edi = 44});
    }
    static constexpr uint32_t kRejected = 0xFFFFFFFFu;
};

TEST_P(SpriteQuad, ProjectsTheRectangleAroundItsCentre) {
    // Depth 512: factor 0.5; half sizes 10 and 6 scaled by 2.
    Sprite s{.x = 100, .depth = 512, .z = 40, .half_width = 10, .half_height = 6, .s0 = 1, .t0 = 2, .s1 = 3, .t1 = 4};
    Registers out = project(s);
    EXPECT_EQ(out.eax, 4u);
    EXPECT_EQ(out.esi, at::sprite_quad_list[build()]);
    EXPECT_EQ(out.ebx + out.ecx + out.edx + out.edi, 110u) << "nothing else changes";
    EXPECT_FALSE(ctx.zf || ctx.sf || ctx.of);
    // The centre lands at 320 + 100 * 0.5 = 370 and 240 - 40 * 0.5 = 220. The half sizes become 10
    // * 2 * 0.5 = 10 and 6 * 2 * 0.5 = 6, giving x 360 to 380 and y 214 to 226. Texture
    // coordinates are multiplied by 128.
    struct Expected {
        float x, y, u, v;
    } expected[] = {{320 + 40, 240 - 26, 128, 256}, {320 + 60, 240 - 26, 384, 256}, {320 + 60, 240 - 14, 384, 512},
                    {320 + 40, 240 - 14, 128, 512}};
    float inv_depth = static_cast<float>(1.0 / (512.0 - 10.0 * 0.5));
    for (uint32_t i = 0; i < 4; ++i) {
        Corner c = quad(i);
        EXPECT_EQ(c.screen_x, expected[i].x) << i;
        EXPECT_EQ(c.screen_y, expected[i].y) << i;
        EXPECT_EQ(c.a, expected[i].u) << i;
        EXPECT_EQ(c.b, expected[i].v) << i;
        EXPECT_EQ(c.inv_depth, inv_depth) << i;
    }
}

TEST_P(SpriteQuad, ASpriteAtTheProjectionDistanceIsNotDrawn) {
    uint32_t sprite = put_sprite({.depth = kSoftProjectionDistance});
    // Cleared first, so the sign flag seen afterwards was set by the routine.
    ctx.sf = 0;
    Registers out = run(at::project_sprite_quad[build()], {.esi = sprite});
    EXPECT_EQ(out.eax, kRejected);
    EXPECT_EQ(out.esi, sprite) << "esi kept";
    EXPECT_TRUE(ctx.sf);
    EXPECT_FALSE(ctx.zf || ctx.of);
    EXPECT_EQ(project({.depth = kSoftProjectionDistance + 1}).eax, 4u);
}

TEST_P(SpriteQuad, RectanglesWhollyBesideTheViewportAreRejected) {
    // Factor 0.5, half sizes 20 scaled: each side 10 pixels from the centre point.
    struct Case {
        const char* name;
        int32_t x, z;
        uint32_t eax;
    } cases[] = {
        {"left side past the right edge", 662, 0, kRejected},
        {"left side on the right edge", 660, 0, 4},
        {"top below the bottom edge", 0, -502, kRejected},
        {"right side left of the left edge", -662, 0, kRejected},
        {"right side on +0.0", -660, 0, 4},
        {"bottom above the top edge", 0, 502, kRejected},
        {"bottom on +0.0", 0, 500, 4},
    };
    // For x = 662 the left side is 320 + 331 - 10 = 641, past 640; for 660 it is exactly 640 and
    // kept. For z = 502 the bottom is 240 - 251 + 10 = -1, and for 500 it is 0.
    for (const Case& c : cases) EXPECT_EQ(project({.x = c.x, .z = c.z}).eax, c.eax) << c.name;
}

TEST_P(SpriteQuad, ALeftSideOnTheRightEdgeIsKeptAtZeroWidth) {
    Registers out = project({.x = 660, .s0 = 1, .s1 = 3});
    ASSERT_EQ(out.eax, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quad(i).screen_x, 640.0f) << i;
        EXPECT_EQ(quad(i).a, 128.0f) << "u of the left side " << i;
    }
}

TEST_P(SpriteQuad, ARightSideOfMinusZeroIsRejectedAndPlusZeroKept) {
    // -0.0 only comes from a product too small for a float: a centre of 0.0 and the smallest scale.
    write_f32(ctx, at::view_centre_x_f[build()], 0.0f);
    // Bit pattern 1 is the smallest positive float, 2^-149; times -1 and the factor 0.5 it gives
    // -2^-150, which rounds to -0.0.
    uint32_t smallest = 1;
    float tiny;
    std::memcpy(&tiny, &smallest, 4);
    write_f32(ctx, at::sprite_size_scale[build()], tiny);
    EXPECT_EQ(project({.x = 0, .half_width = -1}).eax, kRejected) << "right = -2^-150 stores as -0.0";

    // Restores the view centre and size scale overwritten above; the next projection relies on
    // both.
    put_soft_geometry_data(ctx);
    Registers out = project({.x = -660, .s0 = 1, .s1 = 3});
    ASSERT_EQ(out.eax, 4u);
    // Compares bits because -0.0f == 0.0f would also pass.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(bits(quad(i).screen_x), 0u) << i;
    EXPECT_EQ(quad(0).a, 384.0f) << "the left side moved all the way to the right one";
}

TEST_P(SpriteQuad, TextureCoordinatesGainSevenInTheExponent) {
    Registers out = project({.s0 = 0.0f, .t0 = 0.0f, .s1 = 0.5f, .t1 = 255.0f});
    ASSERT_EQ(out.eax, 4u);
    // Adding 7 to the exponent field multiplies a normal float by 128, but turns the all-zero bits
    // of 0.0 into 7 << 23 = 0x03800000.
    EXPECT_EQ(bits(quad(0).a), 0x03800000u) << "0.0 becomes 2^-120";
    EXPECT_EQ(bits(quad(3).a), 0x03800000u);
    EXPECT_EQ(bits(quad(1).b), 0x03800000u);
    EXPECT_EQ(quad(2).a, 64.0f);
    EXPECT_EQ(quad(2).b, 255.0f * 128);

    // Clipped, the left side's u is interpolated instead.
    out = project({.x = -650, .s0 = 0.0f, .s1 = 1.0f});
    ASSERT_EQ(out.eax, 4u);
    EXPECT_EQ(quad(0).screen_x, 0.0f);
    // The sides are at -15 and 5, so 15 of 20 pixels are cut and u moves 0.75 of the way.
    EXPECT_EQ(quad(0).a, static_cast<float>((128.0 - 0x1p-120) * 0.75 + 0x1p-120));
}

TEST_P(SpriteQuad, ASpriteOverTheWholeViewportBecomesTheViewport) {
    // Sides at -680, 1320 across and -760, 1240 down; s 0..64 and t 0..32 texels.
    Registers out = project({.x = 0, .z = 0, .half_width = 1000, .half_height = 1000, .s0 = 0, .t0 = 0, .s1 = 64, .t1 = 32});
    ASSERT_EQ(out.eax, 4u);
    const double tiny = 0x1p-120;
    // The left side is clipped first and its u stored as a float; the right side is then
    // interpolated from that rounded value over the remaining 1320 pixels. The casts repeat this
    // rounding, and the exact comparisons below depend on it. Top and bottom follow the same
    // order.
    double u_left = static_cast<float>((8192.0 - tiny) * (680.0 / 2000.0) + tiny);
    double u_right = static_cast<float>((8192.0 - u_left) * (640.0 / 1320.0) + u_left);
    double v_top = static_cast<float>((4096.0 - tiny) * (760.0 / 2000.0) + tiny);
    double v_bottom = static_cast<float>((4096.0 - v_top) * (480.0 / 1240.0) + v_top);
    struct Expected {
        float x, y;
        double u, v;
    } expected[] = {{0, 0, u_left, v_top}, {640, 0, u_right, v_top}, {640, 480, u_right, v_bottom}, {0, 480, u_left, v_bottom}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quad(i).screen_x, expected[i].x) << i;
        EXPECT_EQ(quad(i).screen_y, expected[i].y) << i;
        EXPECT_EQ(quad(i).a, static_cast<float>(expected[i].u)) << i;
        EXPECT_EQ(quad(i).b, static_cast<float>(expected[i].v)) << i;
    }
}

TEST_P(SpriteQuad, LeavesTheCameraWordsOfTheCornersAlone) {
    for (uint32_t i = 0; i < 4; ++i) write_corner(at::sprite_quad[build()] + 36 * i, {.cam_x = 1, .cam_depth = 2, .cam_z = 3, .ninth = 4});
    ASSERT_EQ(project({}).eax, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        Corner c = quad(i);
        // The sum 1 + 2 + 3 + 4 = 10 leaves out inv_depth, which the projection does write.
        EXPECT_EQ(c.cam_x + c.cam_depth + c.cam_z + c.ninth, 10.0f) << i;
    }
}

RECOMP_BOTH_BUILDS(SpriteQuad);

}  // namespace
}  // namespace recomp::test
