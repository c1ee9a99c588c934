// Rows of one colour (the layers drawn in a constant or unchanging iterated colour, depth tested and written)
// and additive textured rows take their own paths; their pixels and depths must be those of the full path, pixel
// by pixel, whatever the state, the triangle, the texture and what the buffers already hold.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "host/glide_raster/raster_flat.h"
#include "host/glide_raster/raster_full_simd.h"
#include "host/glide_raster/raster_simd.h"
#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

struct Forms {
    Forms(bool flat, RasterWidth width) {
        raster_dedicated_paths = flat;
        raster_widest = width;
    }
    ~Forms() {
        raster_dedicated_paths = true;
        raster_widest = RasterWidth::sixteen;
    }
};

class GlideDedicatedPathsTest : public GlideTest {};

// The pictures and depth buffers of runs of the same drawing, each by other forms of the rows; every run must
// give the first one's pixels and depths, bit for bit.
struct Runs {
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<std::vector<float>> depths;
    void keep(int run, const GlideState& s) {
        pictures.resize(size_t(run) + 1);
        depths.resize(size_t(run) + 1);
        pictures[run] = s.colour_buffers[0];
        depths[run] = s.depth_buffer;
    }
};
void expect_runs_alike(const Runs& r) {
    for (size_t run = 1; run < r.pictures.size(); ++run) {
        EXPECT_TRUE(r.pictures[0] == r.pictures[run]) << "run " << run;
        ASSERT_EQ(r.depths[0].size(), r.depths[run].size());
        EXPECT_EQ(std::memcmp(r.depths[0].data(), r.depths[run].data(), r.depths[0].size() * 4), 0) << "run " << run;
    }
}

// The states: every depth function with and without the test and the write; the constant colour or an iterated
// one that is the same at the three corners (extreme values among them); the alpha unit and test; fog by the
// iterated alpha; no colour write; a texture bound that no rule reads. Some states are not flat (table fog,
// blending, an iterated colour that changes) and go the full way either way.
std::vector<RenderState> states() {
    std::vector<RenderState> out;
    for (uint32_t k = 0; k < 96; ++k) {
        RenderState r;
        r.depth_function = k % 8;
        r.depth_mode = (k / 8) % 3 == 0 ? 0 : 3;
        r.depth_mask = (k / 8) % 4 != 1;
        r.constant_colour = 0x80C04020u + k * 0x01070503u;
        r.colour_combine = k % 3 == 0 ? CombineState{1, 0, 1, 0, false}
                                      : (k % 3 == 1 ? CombineState{1, 0, 0, 0, k % 5 == 0}
                                                    : CombineState{4, 3, 1, 2, false});
        r.alpha_combine = k % 4 == 0 ? CombineState{1, 0, 0, 0, false} : CombineState{1, 0, 1, 0, false};
        r.alpha_test = k % 7 == 0 ? 4 : 7;
        r.alpha_reference = 100.0f;
        r.fog_mode = k % 6 == 0 ? 1 : (k % 11 == 0 ? 3 : 0);
        r.fog_colour = 0x3070B0;
        r.colour_mask = k % 9 != 4;
        if (k % 13 == 6) r.fog_mode = 2;
        if (k % 17 == 8) r.blend_source = 1, r.blend_dest = 5;
        out.push_back(r);
    }
    return out;
}

TEST_F(GlideDedicatedPathsTest, OneColourRowsGiveTheFullPathsPixelsAndDepths) {
    const std::vector<RenderState> table = states();
    const float inf = INFINITY, nan = NAN;
    // Colours the three corners share: plain, beyond the range, negative zero, infinite, not a number.
    const float shared[6] = {200.0f, 300.0f, -0.0f, -inf, nan, 17.5f};
    Runs runs;
    const bool flat[4] = {false, true, false, true};
    const RasterWidth widths[4] = {RasterWidth::sixteen, RasterWidth::sixteen, RasterWidth::one_pixel,
                                   RasterWidth::one_pixel};
    for (int run = 0; run < 4; ++run) {
        Forms forms(flat[run], widths[run]);
        open(2, run % 2 == 0 ? 1 : 8);
        std::mt19937 rng(2468);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
        std::uniform_real_distribution<float> stored_w(0.5f, 6.0f);
        for (float& d : state().depth_buffer) d = stored_w(rng);
        auto tex = std::make_shared<DecodedTexture>();
        tex->levels.push_back({std::vector<uint32_t>(16 * 16, 0xFF00FF00u), 16, 16});
        std::uniform_real_distribution<float> coord(-40.0f, 680.0f), oow(0.15f, 2.0f);
        for (size_t k = 0; k < table.size(); ++k)
            for (int shape = 0; shape < 4; ++shape) {
                rs() = table[k];
                if (k % 2 == 0)
                    use_texture(tex);
                else
                    state().textures.texture_source.reset();
                TestVertex v[3];
                const float c = shared[(k + size_t(shape)) % 6];
                const bool ramp = k % 10 == 3 && shape == 1;  // an iterated colour that changes
                const float w_all = shape == 0 ? oow(rng) : (shape == 3 ? -0.0f : 0.0f);
                for (int i = 0; i < 3; ++i) {
                    v[i] = {coord(rng), coord(rng) * 0.75f, c, c, ramp ? float(i * 90) : c, c, oow(rng)};
                    // Rows of one w (facing the viewer, or at w of -0 and so infinite) and sloping ones.
                    if (shape == 0 || shape == 3) v[i].oow = w_all;
                }
                if (shape == 2) {  // a wide quad over the whole screen of one w
                    rs().depth_function = 6;
                    rect(-1, -1, 641, 481, {0, 0, c, c, c, c, 0.4f + 0.1f * float(k % 5)});
                } else {
                    triangle(v[0], v[1], v[2]);
                }
            }
        flush();
        runs.keep(run, state());
    }
    expect_runs_alike(runs);
}

// Only the depth test decides at each pixel of a flat row; the rows below pass it at every other group of
// sixteen, the w stepping across the stored depth.
TEST_F(GlideDedicatedPathsTest, DepthFunctionsAlongASlopeOfW) {
    for (RasterWidth width : {RasterWidth::sixteen, RasterWidth::eight, RasterWidth::one_pixel})
        for (uint32_t fn = 0; fn < 8; ++fn) {
            std::vector<uint32_t> picture[2];
            std::vector<float> depth[2];
            for (int run = 0; run < 2; ++run) {
                Forms forms(run == 1, width);
                open();
                for (size_t i = 0; i < state().depth_buffer.size(); ++i)
                    state().depth_buffer[i] = (i % 640) / 16 % 2 == 0 ? 1.0f : 3.0f;
                rs().depth_mode = 3;
                rs().depth_function = fn;
                rs().colour_combine = {1, 0, 1, 0, false};
                rs().constant_colour = 0x00123456u;
                TestVertex a{0, 0}, b{640, 0}, c{0, 40};
                a.oow = c.oow = 1.0f;
                b.oow = 1.0f / 3.0f;
                triangle(a, b, c);
                flush();
                picture[run] = state().colour_buffers[0];
                depth[run] = state().depth_buffer;
            }
            EXPECT_TRUE(picture[0] == picture[1]) << "function " << fn;
            EXPECT_TRUE(depth[0] == depth[1]) << "function " << fn;
        }
}

// Triangles whose colour changes from row to row but not along a row (an edge of one colour lying level), with
// w sloping along the rows: each row is of one colour, its own, and rows of many lengths (from one pixel up) are
// drawn several at a time. Between rows the colour may change by less than a step of a byte, by a whole one, or
// not at all, and the alpha test may discard some rows; the pixels and depths must be the full path's.
TEST_F(GlideDedicatedPathsTest, RowsOfTheirOwnColourGiveTheFullPathsPixelsAndDepths) {
    Runs runs;
    const bool flat[4] = {false, true, false, true};
    const RasterWidth widths[4] = {RasterWidth::sixteen, RasterWidth::sixteen, RasterWidth::one_pixel,
                                   RasterWidth::one_pixel};
    for (int run = 0; run < 4; ++run) {
        Forms forms(flat[run], widths[run]);
        open(2, run % 2 == 0 ? 1 : 8);
        std::mt19937 rng(97531);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
        std::uniform_real_distribution<float> stored_w(0.5f, 6.0f);
        for (float& d : state().depth_buffer) d = stored_w(rng);
        std::uniform_real_distribution<float> coord(-20.0f, 660.0f), oow(0.15f, 2.0f);
        for (uint32_t k = 0; k < 64; ++k) {
            RenderState r;
            r.depth_function = k % 8;
            r.depth_mode = k % 5 == 0 ? 0 : 3;
            r.depth_mask = k % 3 != 1;
            r.colour_combine = CombineState{1, 0, 0, 0, false};  // the iterated colour
            r.alpha_combine = CombineState{1, 0, 0, 0, false};
            r.alpha_test = k % 4 == 2 ? 4 : 7;  // above 100 only: the rows near the low corner are discarded
            r.alpha_reference = 100.0f;
            rs() = r;
            const float y_top = coord(rng) * 0.75f, y_low = y_top + 1.0f + float(rng() % 200);
            const float x_left = coord(rng), x_right = x_left + 1.0f + float(rng() % 400);
            // How far the colour moves from the level edge to the far corner: a fraction of a step, a few
            // steps, or many.
            const float spread[4] = {0.0f, 0.75f, 6.0f, 200.0f};
            const float top = 20.0f + float(rng() % 200), low = top + spread[k % 4];
            TestVertex a{x_left, y_top, top, top * 0.5f, 255.0f - top, top, oow(rng)};
            TestVertex b{x_right, y_top, top, top * 0.5f, 255.0f - top, top, oow(rng)};
            TestVertex c{k % 2 == 0 ? x_left : x_right, y_low, low, low * 0.5f, 255.0f - low, low, oow(rng)};
            if (k % 3 == 0) a.y = b.y = y_low, c.y = y_top;  // the level edge at the bottom
            triangle(a, b, c);
        }
        flush();
        runs.keep(run, state());
    }
    expect_runs_alike(runs);
}

// Texels added to the frame, with every sampler kind, the chroma key on and off, the depth rules, texture
// coordinates from magnified to shrunk (mip levels) and far enough out to saturate, triangles facing the screen
// (one w, t the same along a row) and not, and states next to the additive one that are not it (blending by
// alpha, an inverted colour unit, an alpha test, fog).
TEST_F(GlideDedicatedPathsTest, AdditiveTexelRowsGiveTheFullPathsPixelsAndDepths) {
    std::vector<RenderState> table;
    for (uint32_t k = 0; k < 128; ++k) {
        RenderState r;
        r.bilinear = (k & 1) != 0;
        r.clamp_s = (k & 2) != 0;
        r.clamp_t = (k & 4) != 0;
        r.chroma_key = (k & 8) != 0;
        r.chroma_value = k % 3 == 0 ? 0x00000000u : 0x80FF00FFu;
        r.depth_mode = (k / 16) % 3 == 0 ? 0 : 3;
        r.depth_function = k % 8;
        r.depth_mask = (k / 16) % 2 == 1;
        r.colour_combine = {3, 8, k % 2, 1, false};
        r.alpha_combine = {1, 0, 0, 0, false};
        r.blend_source = 4, r.blend_dest = 4;
        r.fog_mode = k % 5 == 0 ? 3 : 0;
        switch (k % 16) {
            case 5: r.blend_source = 1, r.blend_dest = 5; break;
            case 9: r.colour_combine.invert = true; break;
            case 11: r.alpha_test = 4, r.alpha_reference = 100.0f; break;
            case 14: r.fog_mode = 2; break;
            default: break;
        }
        table.push_back(r);
    }
    size_t additive = 0;
    for (const RenderState& r : table) additive += additive_texel_rules(r, true);
    EXPECT_GT(additive, table.size() / 2);

    Runs runs;
    const bool dedicated[6] = {false, true, true, false, true, false};
    const RasterWidth widths[6] = {RasterWidth::sixteen,   RasterWidth::sixteen, RasterWidth::one_pixel,
                                   RasterWidth::one_pixel, RasterWidth::eight,   RasterWidth::eight};
    for (int run = 0; run < 6; ++run) {
        Forms forms(dedicated[run], widths[run]);
        open(2, run == 1 || run == 4 ? 8 : 1);
        std::mt19937 rng(1357);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
        std::uniform_real_distribution<float> stored_w(0.5f, 6.0f);
        for (float& d : state().depth_buffer) d = stored_w(rng);
        const uint32_t palette[3] = {0x80FF00FFu, 0x00000000u, 0xC0F0F0F0u};
        auto tex = std::make_shared<DecodedTexture>();
        for (uint32_t side = 64; side >= 1; side /= 2) {
            TextureLevel level{std::vector<uint32_t>(size_t(side) * side), side, side};
            for (uint32_t& t : level.texels) t = rng() % 3 == 0 ? palette[rng() % 3] : rng();
            tex->levels.push_back(std::move(level));
        }
        use_texture(tex);
        std::uniform_real_distribution<float> coord(-40.0f, 680.0f), oow(0.2f, 1.0f), start(-200.0f, 200.0f);
        const float ranges[4] = {15.0f, 70.0f, 600.0f, 3.0e9f};  // magnified, one to one, shrunk, saturating
        for (size_t k = 0; k < table.size(); ++k)
            for (int shape = 0; shape < 4; ++shape) {
                rs() = table[k];
                TestVertex v[3];
                const float range = ranges[(k + size_t(shape)) % 4];
                const float w_all = oow(rng);
                for (TestVertex& x : v) {
                    const float a = float(rng() % 256);  // the alpha test's, where there is one
                    x = {coord(rng), coord(rng) * 0.75f, 255, 255, 255, a, shape == 0 || shape == 3 ? w_all : oow(rng)};
                    x.sow = (start(rng) + range * float(rng() % 2)) * x.oow;
                    x.tow = (start(rng) + range * float(rng() % 2)) * x.oow;
                }
                if (shape == 3) {
                    // Facing the screen: one w, and t the same along each row (the first two corners share
                    // their row and their t).
                    v[1].y = v[0].y;
                    v[1].tow = v[0].tow;
                }
                triangle(v[0], v[1], v[2]);
            }
        flush();
        runs.keep(run, state());
    }
    expect_runs_alike(runs);
    // The additive form is another function than the full path's at each width the processor has, and none
    // while only one pixel at a time is allowed.
    for (RasterWidth width : {RasterWidth::sixteen, RasterWidth::eight}) {
        if (!raster_width_available(width)) continue;
        Forms forms(true, width);
        EXPECT_NE(pick_additive_row_wide(true, false, false), nullptr);
        EXPECT_NE(pick_additive_row_wide(true, false, false), pick_full_row_wide(true, false, false));
    }
    Forms one(true, RasterWidth::one_pixel);
    EXPECT_EQ(pick_additive_row_wide(true, false, false), nullptr);
}

// Sixteen texels come from windows of texel rows where the lanes read one or two rows within 32 columns (a row
// drawn level across the texture or at a slant, the clamped edges among them), else from gathers (steeper slants,
// wrapping within a group, columns far apart). Quads whose texture is turned by angles from none to steep, at
// magnifications from far above one texel per pixel to below, s and t running past the texture's edges, drawn
// with each sampler kind by the plain textured and the additive rules: the sixteen- and eight-pixel forms must
// give the one-pixel loop's pixels.
TEST_F(GlideDedicatedPathsTest, TexelWindowsAtASlantGiveTheOnePixelLoopsPixels) {
    std::vector<uint32_t> pictures[3];
    const RasterWidth widths[3] = {RasterWidth::one_pixel, RasterWidth::sixteen, RasterWidth::eight};
    for (int run = 0; run < 3; ++run) {
        Forms forms(true, widths[run]);
        open(2, 1);
        std::mt19937 rng(8642);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0x3F3F3F;
        auto tex = std::make_shared<DecodedTexture>();
        TextureLevel level{std::vector<uint32_t>(64 * 64), 64, 64};
        for (uint32_t& t : level.texels) t = rng();
        tex->levels.push_back(std::move(level));
        use_texture(tex);
        const float angles[5] = {0.0f, 0.02f, 0.09f, 0.4f, 1.3f};
        const float spans[3] = {40.0f, 256.0f, 900.0f};  // texture units across a quad
        int cell = 0;
        for (uint32_t kind = 0; kind < 8; ++kind)
            for (bool additive : {false, true})
                for (float angle : angles)
                    for (float span : spans) {
                        RenderState r;
                        r.bilinear = (kind & 1) != 0;
                        r.clamp_s = (kind & 2) != 0;
                        r.clamp_t = (kind & 4) != 0;
                        r.colour_combine = {3, 8, 0, 1, false};
                        if (additive) r.blend_source = 4, r.blend_dest = 4;
                        rs() = r;
                        const float x0 = float(cell % 20) * 32.0f, y0 = float(cell / 20) * 32.0f;
                        ++cell;
                        const float c = std::cos(angle) * span / 30.0f, sn = std::sin(angle) * span / 30.0f;
                        const float s0 = -0.1f * span, t0 = -0.15f * span;
                        auto corner = [&](float dx, float dy) {
                            return TestVertex{x0 + dx, y0 + dy, 255, 255, 255, 255, 1.0f,
                                              s0 + c * dx - sn * dy, t0 + sn * dx + c * dy};
                        };
                        triangle(corner(0, 0), corner(30, 0), corner(30, 30));
                        triangle(corner(0, 0), corner(30, 30), corner(0, 30));
                    }
        ASSERT_LE(cell, 20 * 15);
        flush();
        pictures[run] = state().colour_buffers[0];
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_TRUE(pictures[0] == pictures[2]);
}

}  // namespace
}  // namespace recomp::test
