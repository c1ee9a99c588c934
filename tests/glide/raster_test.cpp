#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "host/glide_raster/raster.h"
#include "host/glide_raster/raster_full_simd.h"
#include "host/glide_raster/raster_setup.h"
#include "host/glide_raster/raster_simd.h"
#include "support/glide_fixture.h"

namespace recomp::test {
namespace {

class GlideRasterTest : public GlideTest {
protected:
    // The w x h region at (x, y) as text: '#' where the pixel equals 'on', '.' where it is 0, '?' otherwise.
    std::string coverage(uint64_t x, uint64_t y, uint64_t w, uint64_t h, uint32_t on) {
        std::string out;
        for (uint64_t j = y; j < y + h; ++j) {
            for (uint64_t i = x; i < x + w; ++i) {
                uint32_t p = pixel(i, j);
                out += p == on ? '#' : (p == 0 ? '.' : '?');
            }
            out += '\n';
        }
        return out;
    }
    // A texture of one level w x h from texels.
    static std::shared_ptr<DecodedTexture> texture(uint32_t w, uint32_t h, std::vector<uint32_t> texels) {
        auto tex = std::make_shared<DecodedTexture>();
        tex->levels.push_back({std::move(texels), w, h});
        float m = float(std::max(w, h));
        tex->s_scale = float(w) / m;
        tex->t_scale = float(h) / m;
        return tex;
    }
    void textured_replace() { rs().colour_combine = {3, 8, 0, 1, false}; }
};

TEST_F(GlideRasterTest, FlatTriangleCoversCentresOnItsEdges) {
    open();
    triangle({0, 0}, {8, 0}, {0, 8});
    flush();
    EXPECT_EQ(coverage(0, 0, 9, 9, 0xFFFFFF),
              "########.\n"
              "#######..\n"
              "######...\n"
              "#####....\n"
              "####.....\n"
              "###......\n"
              "##.......\n"
              "#........\n"
              ".........\n");
}

TEST_F(GlideRasterTest, SharedEdgesAreDrawnByBothTriangles) {
    open();
    rs().blend_source = 4;
    rs().blend_dest = 4;  // additive: a pixel drawn twice shows 2
    TestVertex base{0, 0, 1, 0, 0, 255};
    TestVertex a = base, b = base, c = base, d = base;
    a.x = 0, a.y = 0, b.x = 6, b.y = 0, c.x = 6, c.y = 6, d.x = 0, d.y = 6;
    triangle(a, b, c);
    triangle(a, c, d);
    flush();
    std::string picture;
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) picture += char('0' + (pixel(i, j) >> 16));
        picture += '\n';
    }
    EXPECT_EQ(picture,
              "211111\n"
              "121111\n"
              "112111\n"
              "111211\n"
              "111121\n"
              "111112\n");
}

TEST_F(GlideRasterTest, TriangleWithoutPixelCentresDrawsNothing) {
    open();
    triangle({10.6f, 10.6f}, {11.4f, 10.6f}, {10.6f, 11.4f});
    flush();
    EXPECT_EQ(coverage(9, 9, 4, 4, 0xFFFFFF), "....\n....\n....\n....\n");
}

TEST_F(GlideRasterTest, GouraudRampIsLinearInScreenSpace) {
    open();
    rect(0, 0, 256, 2, {0, 0, 0, 0, 0});
    // Red rises from 0 at x = 0 to 255 at x = 256 on both triangles.
    state().queue.triangles[0].v[1].r = 255;
    state().queue.triangles[0].v[2].r = 255;
    state().queue.triangles[1].v[1].r = 255;
    flush();
    for (int i = 0; i < 256; ++i) {
        uint32_t expected = uint32_t(std::floor((i + 0.5) * 255.0 / 256.0));
        EXPECT_EQ(pixel(i, 0), expected << 16) << i;
        EXPECT_EQ(pixel(i, 1), expected << 16) << i;
    }
}

TEST_F(GlideRasterTest, ClipWindowAndScaleLimitThePixels) {
    open(2);
    rs().clip_min_x = 2, rs().clip_min_y = 1, rs().clip_max_x = 4, rs().clip_max_y = 3;
    rect(0, 0, 8, 8);
    flush();
    EXPECT_EQ(coverage(0, 0, 10, 8, 0xFFFFFF),
              "..........\n"
              "..........\n"
              "....####..\n"
              "....####..\n"
              "....####..\n"
              "....####..\n"
              "..........\n"
              "..........\n");
}

TEST_F(GlideRasterTest, PointSampledTextureBlocks) {
    open();
    textured_replace();
    rs().bilinear = false;
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | i * 0x10;
    use_texture(texture(4, 4, texels));
    rect(0, 0, 16, 16);
    flush();
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) ASSERT_EQ(pixel(i, j), uint32_t((j / 4) * 4 + i / 4) * 0x10) << i << "," << j;
}

TEST_F(GlideRasterTest, PerspectiveCorrectTexturing) {
    open();
    textured_replace();
    rs().bilinear = false;
    std::vector<uint32_t> texels(8 * 1);
    for (uint32_t i = 0; i < 8; ++i) texels[i] = i;
    use_texture(texture(8, 1, texels));
    // Left edge at w = 1, right edge at w = 4: texel columns crowd to the right.
    TestVertex l0{0, 0, 255, 255, 255, 255, 1.0f, 0, 0}, r0{64, 0, 255, 255, 255, 255, 0.25f, 256 * 0.25f, 0};
    TestVertex l1 = l0, r1 = r0;
    l1.y = 1, r1.y = 1;
    triangle(l0, r0, r1);
    triangle(l0, r1, l1);
    flush();
    std::string row;
    for (int i = 0; i < 64; i += 4) row += char('0' + pixel(i, 0));
    EXPECT_EQ(row, "0000001111223456");
}

TEST_F(GlideRasterTest, BilinearFilteringBetweenTexels) {
    open();
    textured_replace();
    rs().clamp_s = true;
    use_texture(texture(8, 1, {0x000000, 0x0000FF, 0x000000, 0x0000FF, 0, 0, 0, 0x00FF00FF}));
    rect(0, 0, 16, 1, {}, 0, 0, 256, 32);
    flush();
    // u = (i + 0.5) / 2: pixel 1 is a quarter of the way from texel 0 to 1, pixel 2 three quarters.
    const uint32_t expected[16] = {0x00, 0x3F, 0xBF, 0xBF, 0x3F, 0x3F, 0xBF,     0xBF,
                                   0x3F, 0x00, 0x00, 0x00, 0x00, 0x3F003F, 0xBF00BF, 0xFF00FF};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixel(i, 0), expected[i]) << i;
}

TEST_F(GlideRasterTest, OneTexelWideLevelWithClampSamplesColumnZero) {
    open();
    textured_replace();
    rs().clamp_s = true;
    rs().clamp_t = true;
    use_texture(texture(1, 1, {0x00123456}));
    rect(0, 0, 4, 4);
    flush();
    EXPECT_EQ(coverage(0, 0, 4, 4, 0x123456), "####\n####\n####\n####\n");
}

TEST_F(GlideRasterTest, MipLevelFollowsTexelsPerPixel) {
    open();
    textured_replace();
    rs().bilinear = false;
    // 64 x 64 with seven levels, each level one flat colour: its index.
    auto tex = std::make_shared<DecodedTexture>();
    for (uint32_t l = 0; l < 7; ++l) tex->levels.push_back({std::vector<uint32_t>((64 >> l) * (64 >> l), l), 64u >> l, 64u >> l});
    use_texture(tex);
    rect(0, 0, 64, 64);      // one texel per pixel: level 0
    rect(100, 0, 132, 32);   // two texels per pixel: level 1
    rect(200, 0, 208, 8);    // eight: level 3
    rect(300, 0, 301, 1);    // 64: level 6
    flush();
    EXPECT_EQ(pixel(10, 10), 0u);
    EXPECT_EQ(pixel(110, 10), 1u);
    EXPECT_EQ(pixel(204, 4), 3u);
    EXPECT_EQ(pixel(300, 0), 6u);
}

// The level follows the texels of level 0 per pixel also where the texture is not square: coordinates span 0 to
// 256 along the longer side, 0 to 128 along the shorter side of a 64 x 32 texture, so its texels count m / 256 per
// unit both ways (the texture's own s and t scales, 1 and 1/2, would count a texel per pixel as eight and pick
// level 1).
TEST_F(GlideRasterTest, MipLevelOfATextureLongerThanHighFollowsItsTexelsPerPixel) {
    open();
    textured_replace();
    rs().bilinear = false;
    auto tex = texture(64, 32, std::vector<uint32_t>(64 * 32, 0));
    for (uint32_t l = 1; l < 6; ++l) tex->levels.push_back({std::vector<uint32_t>((64 >> l) * (32 >> l), l), 64u >> l, 32u >> l});
    use_texture(tex);
    rect(0, 0, 64, 32, {}, 0, 0, 256, 128);    // one texel per pixel: level 0
    rect(100, 0, 132, 16, {}, 0, 0, 256, 128);  // two texels per pixel: level 1
    rect(200, 0, 208, 4, {}, 0, 0, 256, 128);   // eight: level 3
    flush();
    EXPECT_EQ(pixel(10, 10), 0u);
    EXPECT_EQ(pixel(110, 10), 1u);
    EXPECT_EQ(pixel(204, 2), 3u);
}

TEST_F(GlideRasterTest, TableFogDarkensByDepth) {
    open();
    for (int i = 0; i < 64; ++i) rs().fog_table[i] = uint8_t(i * 4 > 255 ? 255 : i * 4);
    rs().fog_mode = 2;
    rs().fog_colour = 0x000000;
    rect(0, 0, 4, 4, {0, 0, 255, 255, 255, 255, 0.25f});   // w = 4: entry 8 (32)
    rect(4, 0, 8, 4, {0, 0, 255, 255, 255, 255, 1.0f});    // w = 1: entry 0 (0)
    flush();
    // 255 + (0 - 255) x 32 / 255 = 223
    EXPECT_EQ(pixel(1, 1), 0xDFDFDFu);
    EXPECT_EQ(pixel(5, 1), 0xFFFFFFu);
}

TEST_F(GlideRasterTest, ChromaKeyLeavesColourAndDepth) {
    open();
    textured_replace();
    rs().bilinear = false;
    rs().chroma_key = true;
    rs().chroma_value = 0x00FF00FF;
    rs().depth_mask = true;
    state().colour_buffers[0].assign(state().colour_buffers[0].size(), 0x111111);
    use_texture(texture(2, 2, {0xFFFF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF0000FF}));
    rect(0, 0, 4, 4, {0, 0, 255, 255, 255, 255, 0.5f});
    flush();
    EXPECT_EQ(coverage(0, 0, 4, 4, 0x111111), "##??\n##??\n##??\n##??\n");
    EXPECT_EQ(pixel(2, 0), 0x00FF00u);
    EXPECT_EQ(pixel(2, 3), 0x0000FFu);
    EXPECT_EQ(state().depth_buffer[0], 0.0f);   // keyed: depth untouched
    EXPECT_EQ(state().depth_buffer[2], 2.0f);   // drawn: w written
}

TEST_F(GlideRasterTest, DepthTestKeepsTheNearerTriangle) {
    open();
    std::fill(state().depth_buffer.begin(), state().depth_buffer.end(), INFINITY);
    rs().depth_mode = 3;  // w-buffer
    rs().depth_function = 1;
    rs().depth_mask = true;
    rect(0, 0, 8, 8, {0, 0, 255, 0, 0, 255, 0.5f});  // near: w 2
    rect(4, 4, 12, 12, {0, 0, 0, 0, 255, 255, 0.1f});  // far: w 10
    rect(6, 6, 14, 14, {0, 0, 0, 255, 0, 255, 1.0f});  // nearest: w 1
    flush();
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(10, 5), 0x0000FFu);
    EXPECT_EQ(pixel(7, 7), 0x00FF00u);
    EXPECT_EQ(state().depth_buffer[7 * 640 + 7], 1.0f);
    EXPECT_EQ(state().depth_buffer[5 * 640 + 10], 10.0f);
}

TEST_F(GlideRasterTest, DepthOnlyPassAndWritesWithoutTest) {
    open();
    rs().colour_mask = false;
    rs().depth_mask = true;
    textured_replace();  // the plain opaque textured state must still honour the colour mask
    use_texture(texture(1, 1, {0xFFABCDEF}));
    rect(0, 0, 2, 2, {0, 0, 255, 255, 255, 255, 0.5f});
    flush();
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(state().depth_buffer[0], 2.0f);
}

TEST_F(GlideRasterTest, BlendBySourceAlphaTruncates) {
    open();
    rs().blend_source = 1;
    rs().blend_dest = 5;
    rect(0, 0, 2, 2, {0, 0, 255, 0, 0, 128});
    flush();
    EXPECT_EQ(pixel(1, 0), 0x800000u);  // off the diagonal both triangles draw
}

TEST_F(GlideRasterTest, CullModes) {
    open();
    rs().cull_mode = 1;
    triangle({0, 0}, {8, 0}, {0, 8});   // positive area: kept
    triangle({20, 0}, {20, 8}, {28, 0});  // negative: culled
    flush();
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(21, 1), 0u);
}

TEST_F(GlideRasterTest, FarCoordinatesAndEmptyTexturesStayInside) {
    open();
    triangle({-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f});
    triangle({-5e9f, 100}, {5e9f, 100}, {0, 1e9f});
    triangle({NAN, 0}, {10, 0}, {0, 10});
    use_texture(std::make_shared<DecodedTexture>());  // no levels: drawn untextured
    textured_replace();
    triangle({0, 0}, {4, 0}, {0, 4});
    flush();
    EXPECT_EQ(pixel(639, 479), 0xFFFFFFu);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
}

// Bands of rows that differ by one at most, kBandsPerThread per thread but never more than the rows, which
// together cover every row once: no last band takes the rest of a cut into equal bands (1,080 rows for 7 threads
// are 112 bands of 9 or 10 rows, not 28 of 38 and a last of 54).
TEST_F(GlideRasterTest, BandsAreCutEvenlyForTheThreads) {
    struct Case {
        uint64_t height, threads, count, least, most;
    };
    const Case cases[] = {{480, 8, 128, 3, 4}, {1440, 1, 16, 90, 90}, {2880, 8, 128, 22, 23},
                          {480, 64, 480, 1, 1}, {100, 64, 100, 1, 1},  {7, 0, 7, 1, 1},
                          {1080, 7, 112, 9, 10}};
    for (const Case& c : cases) {
        const std::vector<BandJob> bands = cut_bands(c.height, c.threads);
        ASSERT_EQ(bands.size(), c.count) << c.height << " rows, " << c.threads << " threads";
        uint32_t next = 0, least = ~0u, most = 0;
        for (const BandJob& b : bands) {
            EXPECT_EQ(b.first_row, next);
            next = b.first_row + b.rows;
            least = std::min(least, b.rows);
            most = std::max(most, b.rows);
        }
        EXPECT_EQ(next, c.height);
        EXPECT_EQ(least, c.least) << c.height << " rows, " << c.threads << " threads";
        EXPECT_EQ(most, c.most) << c.height << " rows, " << c.threads << " threads";
    }
}

// Large clears are handed out in bands over the pool, the largest written past the cache; every pixel is
// reached (odd widths start bands off any alignment), and a buffer passed as null is left as it was.
TEST_F(GlideRasterTest, ClearReachesEveryPixelOnAnyThreadCount) {
    struct Case {
        uint64_t width, height, threads;
    };
    for (auto [width, height, threads] : {Case{701, 403, 1}, Case{701, 403, 3}, Case{701, 403, 8},
                                          Case{1283, 821, 1}, Case{1283, 821, 3}, Case{1283, 821, 8}}) {
        JobPool pool = job_pool_new(threads);
        std::vector<uint32_t> colour(width * height, 7);
        std::vector<float> depth(width * height, 2.0f);
        clear_on_processor(colour.data(), 0x123456, depth.data(), INFINITY, pool, width, height);
        EXPECT_EQ(std::count(colour.begin(), colour.end(), 0x123456u), std::ptrdiff_t(colour.size())) << width << " " << threads;
        EXPECT_EQ(std::count(depth.begin(), depth.end(), INFINITY), std::ptrdiff_t(depth.size())) << width << " " << threads;
        clear_on_processor(nullptr, 0, depth.data(), 5.0f, pool, width, height);
        EXPECT_EQ(std::count(colour.begin(), colour.end(), 0x123456u), std::ptrdiff_t(colour.size())) << width << " " << threads;
        EXPECT_EQ(std::count(depth.begin(), depth.end(), 5.0f), std::ptrdiff_t(depth.size())) << width << " " << threads;
        clear_on_processor(colour.data(), 1, nullptr, 0.0f, pool, width, height);
        EXPECT_EQ(std::count(colour.begin(), colour.end(), 1u), std::ptrdiff_t(colour.size())) << width << " " << threads;
        EXPECT_EQ(std::count(depth.begin(), depth.end(), 5.0f), std::ptrdiff_t(depth.size())) << width << " " << threads;
    }
}

// A clear that waits for the next flush is done by it, each run of rows just before the triangles are drawn
// over it: the buffers come out as a clear followed by the drawing gives them, whether the flush draws many
// triangles or few (over the pool or not, in strips or whole bands), clears colour, depth or both, or has no
// triangle at all.
TEST_F(GlideRasterTest, ClearDoneWithTheNextFlushGivesTheClearThenTheDrawing) {
    struct Case {
        uint64_t scale, threads;
        int triangles;
        bool colour, depth;
    };
    const Case cases[] = {{1, 1, 10, true, true},  {1, 4, 200, true, true},  {6, 8, 200, true, true},
                          {6, 8, 5, true, false},  {3, 3, 100, false, true}, {6, 2, 0, true, true},
                          {2, 8, 300, true, true}};
    for (const Case& c : cases) {
        std::vector<uint32_t> picture[2];
        std::vector<float> depth[2];
        for (int run = 0; run < 2; ++run) {
            open(c.scale, c.threads);
            std::mt19937 rng(8642);
            for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
            for (float& d : state().depth_buffer) d = float(rng() % 100) * 0.1f;
            rs().depth_mode = 3;
            rs().depth_function = 1;
            rs().colour_combine = {1, 0, 0, 0, false};
            std::uniform_real_distribution<float> coord(-20.0f, 660.0f), oow(0.2f, 3.0f), shade(0.0f, 255.0f);
            for (int k = 0; k < c.triangles; ++k) {
                TestVertex v[3];
                for (TestVertex& x : v) x = {coord(rng), coord(rng) * 0.75f, shade(rng), shade(rng), shade(rng), 255, oow(rng)};
                triangle(v[0], v[1], v[2]);
            }
            BufferFill fill{c.colour, c.depth, 0x00203040u, 7.5f};
            if (run == 0) {
                clear_on_processor(c.colour ? state().colour_buffers[0].data() : nullptr, fill.colour_value,
                                   c.depth ? state().depth_buffer.data() : nullptr, fill.depth_value, state().pool,
                                   state().width, state().height);
            } else {
                state().pending_clear = fill;
            }
            flush();
            EXPECT_FALSE(state().pending_clear.colour || state().pending_clear.depth);
            picture[run] = state().colour_buffers[0];
            depth[run] = state().depth_buffer;
        }
        const std::string label = "scale " + std::to_string(c.scale) + " triangles " + std::to_string(c.triangles);
        EXPECT_TRUE(picture[0] == picture[1]) << label;
        EXPECT_EQ(std::memcmp(depth[0].data(), depth[1].data(), depth[0].size() * 4), 0) << label;
    }
}

// A copy of a picture that waits for the next flush (the seed of a frame without drawing) is done by it: each
// run of rows is marked, its triangles are drawn, and the picture is copied into the pixels they left marked,
// or into all marked ones before the first triangle that blends. The buffers come out as a copy and paste
// followed by the drawing gives them, on any count of threads and triangles, with or without a fill of the
// depth, with a box inside the buffer, cut at its right and bottom edges, or none; with triangles that replace
// what they cover (textured on the fast path or shaded, behind the depth test), discard by the alpha test or
// the chroma key, write the depth alone, or blend, interleaved or with the blending ones last. Without triangles
// the copy is done alone.
TEST_F(GlideRasterTest, ACopyDoneWithTheNextFlushGivesTheCopyThenTheDrawing) {
    struct Case {
        uint64_t scale, threads;
        int triangles;
        bool depth, blending_last;
        uint64_t box_x, box_y, box_width, box_rows;  // box_width 0: no box
    };
    const Case cases[] = {{1, 1, 10, true, false, 10, 20, 32, 48},     {1, 4, 200, true, true, 620, 440, 40, 48},
                          {3, 3, 5, false, false, 1900, 1400, 96, 144}, {3, 8, 100, true, true, 0, 0, 96, 144},
                          {2, 8, 300, false, false, 5, 7, 0, 0},        {6, 8, 200, true, true, 3000, 2000, 192, 288},
                          {1, 1, 60, true, true, 300, 200, 32, 48},     {2, 4, 0, true, false, 100, 900, 64, 96}};
    std::vector<uint32_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const auto tex = texture(64, 64, texels);
    for (const Case& c : cases) {
        std::vector<uint32_t> picture[2];
        std::vector<float> depth[2];
        for (int run = 0; run < 2; ++run) {
            open(c.scale, c.threads);
            std::mt19937 rng(1357);
            const uint64_t width = state().width, height = state().height;
            std::vector<uint32_t> from(width * height);
            for (uint32_t& p : from) p = rng() & 0xFFFFFF;
            for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
            for (float& d : state().depth_buffer) d = float(rng() % 100) * 0.1f;
            CursorBox box{c.box_x, c.box_y, c.box_width, {}};
            for (uint64_t k = 0; k < c.box_width * c.box_rows; ++k) box.pixels.push_back(rng() & 0xFFFFFF);
            std::uniform_real_distribution<float> coord(-20.0f, 660.0f), oow(0.2f, 3.0f), shade(0.0f, 255.0f);
            for (int k = 0; k < c.triangles; ++k) {
                // Kinds 0 to 4 replace, discard or write the depth alone; 5 blends.
                int kind = int(rng() % 6);
                if (c.blending_last) kind = k < c.triangles * 3 / 4 ? kind % 5 : 5;
                rs() = RenderState{};
                rs().depth_mode = 3;
                rs().depth_function = 1;
                rs().depth_mask = true;
                rs().colour_combine = {1, 0, 0, 0, false};
                state().textures.texture_source.reset();
                switch (kind) {
                    case 0: use_texture(tex), textured_replace(); break;  // the fast path
                    case 1: break;                                          // shaded
                    case 2: rs().alpha_test = 1, rs().alpha_reference = 128.0f; break;
                    case 3: use_texture(tex), textured_replace(), rs().chroma_key = true, rs().chroma_value = texels[5]; break;
                    case 4: rs().colour_mask = false; break;
                    default: rs().blend_source = 1, rs().blend_dest = 5; break;
                }
                TestVertex v[3];
                for (TestVertex& x : v) {
                    const float o = oow(rng);
                    x = {coord(rng), coord(rng) * 0.75f, shade(rng), shade(rng), shade(rng), shade(rng), o,
                         shade(rng) * o, shade(rng) * o};
                }
                triangle(v[0], v[1], v[2]);
            }
            BufferFill fill;
            fill.depth = c.depth;
            fill.depth_value = 7.5f;
            std::vector<uint32_t>& colour = state().colour_buffers[0];
            if (run == 0) {
                colour = from;
                for (uint64_t r = 0; r < c.box_rows && c.box_width > 0; ++r) {
                    if (box.y + r >= height) break;
                    const uint64_t n = std::min(box.width, width - box.x);
                    std::copy_n(box.pixels.begin() + ptrdiff_t(r * box.width), n,
                                colour.begin() + ptrdiff_t((box.y + r) * width + box.x));
                }
                if (c.depth) std::fill(state().depth_buffer.begin(), state().depth_buffer.end(), 7.5f);
                fill.depth = false;
            } else {
                fill.colour_from = from.data();
                fill.box = &box;
            }
            draw_on_processor(state().queue, colour.data(), state().depth_buffer.data(), state().pool, width, height,
                              state().scale, fill);
            picture[run] = colour;
            depth[run] = state().depth_buffer;
        }
        const std::string label = "scale " + std::to_string(c.scale) + " triangles " + std::to_string(c.triangles);
        EXPECT_TRUE(picture[0] == picture[1]) << label;
        EXPECT_EQ(std::memcmp(depth[0].data(), depth[1].data(), depth[0].size() * 4), 0) << label;
        EXPECT_EQ(std::count_if(picture[1].begin(), picture[1].end(), [](uint32_t p) { return p >> 24 != 0; }), 0)
            << label;
    }
}

TEST_F(GlideRasterTest, SaturatingConversions) {
    EXPECT_EQ(saturate_i32(3.9f), 3);
    EXPECT_EQ(saturate_i32(-3.9f), -3);
    EXPECT_EQ(saturate_i32(2147483520.0f), 2147483520);
    EXPECT_EQ(saturate_i32(2147483648.0f), 2147483647);
    EXPECT_EQ(saturate_i32(-1e20f), -2147483647 - 1);
    EXPECT_EQ(saturate_i32(NAN), 0);
}

// Resets the widest drawing form when a test ends, however it ends.
struct WidestForm {
    explicit WidestForm(RasterWidth w) { raster_widest = w; }
    ~WidestForm() { raster_widest = RasterWidth::sixteen; }
};

// A busy scene with every kind of state, drawn with more triangles than one thread takes; the last two runs
// draw one pixel at a time and at most eight at a time.
TEST_F(GlideRasterTest, PictureIsTheSameWithOneTwoAndEightThreads) {
    std::vector<uint32_t> pictures[5];
    std::vector<float> depths[5];
    const uint64_t threads[5] = {1, 2, 8, 1, 1};
    const RasterWidth widths[5] = {RasterWidth::sixteen, RasterWidth::sixteen, RasterWidth::sixteen,
                                   RasterWidth::one_pixel, RasterWidth::eight};
    for (int run = 0; run < 5; ++run) {
        WidestForm form(widths[run]);
        open(1, threads[run]);
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> coord(-40.0f, 680.0f), colour(-20.0f, 275.0f), oow(0.05f, 1.0f);
        auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
        const uint32_t palette[4] = {0xFF102030u, 0x80FF00FFu, 0x00FFFFFFu, 0xC0405060u};
        std::vector<uint32_t> texels(64 * 64);
        for (uint32_t& t : texels) t = pick(3) == 0 ? palette[pick(4)] : rng();
        auto tex = texture(64, 64, texels);
        for (int i = 0; i < 300; ++i) {
            RenderState& r = rs();
            r = RenderState{};
            r.bilinear = pick(2) == 0;
            r.clamp_s = pick(2) == 0;
            r.clamp_t = pick(2) == 0;
            r.depth_mode = pick(3) == 0 ? 0 : 3;
            r.depth_function = pick(8);
            r.depth_mask = pick(4) != 0;
            if (pick(2) == 0) {  // the plain opaque textured state
                r.colour_combine = {3, 8, 0, 1, false};
            } else {
                const uint32_t functions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 12};
                const uint32_t factors[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14};
                r.colour_combine = {functions[pick(13)], factors[pick(12)], pick(2), pick(3), pick(4) == 0};
                r.alpha_combine = {functions[pick(13)], factors[pick(12)], pick(2), pick(3), pick(4) == 0};
                r.constant_colour = rng();
                r.alpha_test = pick(3) == 0 ? pick(8) : 7;
                r.alpha_reference = float(pick(256));
                r.blend_source = pick(3) == 0 ? 4 : pick(17);
                r.blend_dest = pick(3) == 0 ? 0 : pick(17);
                r.fog_mode = pick(3);
                for (uint8_t& f : r.fog_table) f = uint8_t(rng());
                r.fog_colour = rng() & 0xFFFFFF;
                r.chroma_key = pick(3) == 0;
                r.chroma_value = palette[pick(4)];
                r.colour_mask = pick(6) != 0;
            }
            if (pick(5) != 0) use_texture(tex);
            else state().textures.texture_source.reset();
            TestVertex v[3];
            float flat_oow = pick(3) == 0 ? oow(rng) : 0.0f;  // some triangles face the viewer
            for (TestVertex& x : v) {
                x = {coord(rng), coord(rng) * 0.75f, colour(rng), colour(rng), colour(rng), colour(rng), oow(rng)};
                if (flat_oow != 0.0f) x.oow = flat_oow;
                x.sow = colour(rng) * 2 * x.oow;
                x.tow = colour(rng) * 2 * x.oow;
            }
            triangle(v[0], v[1], v[2]);
        }
        flush();
        pictures[run] = state().colour_buffers[0];
        depths[run] = state().depth_buffer;
    }
    for (int run = 1; run < 5; ++run) {
        EXPECT_TRUE(pictures[0] == pictures[run]) << "run " << run;
        EXPECT_TRUE(depths[0] == depths[run]) << "run " << run;
    }
    size_t drawn = 0;
    for (uint32_t p : pictures[0]) drawn += p != 0;
    EXPECT_GT(drawn, pictures[0].size() / 2);
    size_t differ = 0;
    for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[3][i];
    EXPECT_EQ(differ, 0u);
}

// Levels placed right before an inaccessible page: the wide forms read no texel past a level's end, whatever
// the sampler kind, at the last row and columns of small and lopsided levels.
TEST_F(GlideRasterTest, WideFormsReadNothingPastTheLevel) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    char* region = static_cast<char*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(region, MAP_FAILED);
    ASSERT_EQ(mprotect(region + 2 * page, page, PROT_NONE), 0);
    struct Level {
        int32_t width, height;
    };
    for (RasterWidth width : {RasterWidth::eight, RasterWidth::sixteen}) {
        if (!raster_width_available(width)) continue;
        WidestForm form(width);
        for (auto [w, h] : {Level{256, 2}, Level{16, 16}, Level{8, 1}, Level{1, 1}, Level{32, 8}}) {
            uint32_t* texels = reinterpret_cast<uint32_t*>(region + 2 * page) - size_t(w) * size_t(h);
            for (int32_t i = 0; i < w * h; ++i) texels[i] = 0xFF000001u | (uint32_t(i) << 8);
            for (int kind = 0; kind < 8; ++kind) {
                Sampler sampler{texels, w, h, 1.0f, 1.0f, (kind & 1) != 0, (kind & 2) != 0};
                FastRowWideFn draw = pick_fast_row_wide((kind & 4) != 0, sampler.clamp_s, sampler.clamp_t);
                ASSERT_NE(draw, nullptr);
                for (float step : {0.3f, 1.0f, 1.9f, -0.7f}) {
                    // u runs over the last columns (and past them); v sits on the last row.
                    FastRowState st{1.0f, float(w) - 12.0f, float(h) - 0.25f, 0.0f, step, 0.0f, 0, false, false};
                    std::vector<uint32_t> colour(64, 0);
                    std::vector<float> depth(64, 0.0f);
                    EXPECT_EQ(draw(sampler, st, 3, 50, colour.data(), depth.data()), 50);
                    EXPECT_NE(colour[3], 0u);
                    EXPECT_EQ(colour[2], 0u);
                    EXPECT_EQ(colour[50], 0u);
                    // The full path, with the texel's colour through the colour unit.
                    RenderState r;
                    r.colour_combine = {3, 8, 0, 1, false};
                    r.fog_mode = 2;
                    std::array<float, 64> fog{};
                    FullRowArgs args{&r, &sampler, true, {0, 0, 0, 0, 0, step, 0}, &fog};
                    float attr[7] = {1, 2, 3, 4, 1.0f, float(w) - 12.0f, float(h) - 0.25f};
                    std::fill(colour.begin(), colour.end(), 0u);
                    FullRowWideFn full = pick_full_row_wide((kind & 4) != 0, sampler.clamp_s, sampler.clamp_t);
                    ASSERT_NE(full, nullptr);
                    EXPECT_EQ(full(args, attr, 3, 50, colour.data(), depth.data()), 50);
                    EXPECT_NE(colour[3], 0u);
                    EXPECT_EQ(colour[2], 0u);
                    EXPECT_EQ(colour[50], 0u);
                }
            }
        }
    }
    munmap(region, 3 * page);
}

// Plain opaque textured columns drawn twice at the same w, the second time with each depth function: where
// equal passes, the second texture shows. Every drawing form gives this, groups cut short at both ends included.
TEST_F(GlideRasterTest, FastPathDepthFunctionsAtEqualDepth) {
    for (RasterWidth width : {RasterWidth::one_pixel, RasterWidth::eight, RasterWidth::sixteen}) {
        WidestForm form(width);
        open();
        std::fill(state().depth_buffer.begin(), state().depth_buffer.end(), INFINITY);
        RenderState& r = rs();
        textured_replace();
        r.depth_mode = 3;
        r.depth_mask = true;
        TestVertex base{0, 0, 255, 255, 255, 255, 0.5f};
        r.depth_function = 7;
        use_texture(texture(4, 4, std::vector<uint32_t>(16, 0xFF111111u)));
        for (int f = 0; f < 8; ++f) rect(5.0f + 78.0f * f, 10, 82.0f + 78.0f * f, 30, base);
        flush();
        use_texture(texture(4, 4, std::vector<uint32_t>(16, 0xFF222222u)));
        for (uint32_t f = 0; f < 8; ++f) {
            r.depth_function = f;
            rect(5.0f + 78.0f * float(f), 10, 82.0f + 78.0f * float(f), 30, base);
        }
        flush();
        const bool equal_passes[8] = {false, false, true, true, false, false, true, true};
        for (int f = 0; f < 8; ++f) {
            uint32_t want = equal_passes[f] ? 0x222222u : 0x111111u;
            size_t wrong = 0;
            for (int y = 10; y < 30; ++y)
                for (int x = 5 + 78 * f; x < 82 + 78 * f; ++x) wrong += pixel(x, y) != want;
            EXPECT_EQ(wrong, 0u) << "function " << f << ", form " << int(width);
        }
        EXPECT_EQ(pixel(4, 20), 0u);
        EXPECT_EQ(pixel(82 + 78 * 7, 20), 0u);
        EXPECT_EQ(state().depth_buffer[20 * 640 + 100], 2.0f);
    }
}

// Textured layers across the screen at scale 3, magnified, one-to-one and shrunk, wrapped and clamped, flat
// and in perspective, with each sampler kind: the widest form this processor has and the eight-pixel form,
// each on one and on eight threads, give the pixels and depths of the one-pixel loop.
TEST_F(GlideRasterTest, TexturedLayersAreTheSameWideAndOnePixelAtATime) {
    struct Shape {
        uint32_t width, height;
        uint64_t scale;
    };
    // Besides the main texture, small and lopsided ones whose rows are shorter than a wide form's window.
    for (auto [tex_w, tex_h, scale] : {Shape{64, 64, 3}, Shape{8, 4, 2}, Shape{1, 1, 1}, Shape{256, 2, 1}}) {
        std::vector<uint32_t> pictures[5];
        std::vector<float> depths[5];
        const uint64_t threads[5] = {1, 8, 1, 1, 8};
        const RasterWidth widths[5] = {RasterWidth::sixteen, RasterWidth::sixteen, RasterWidth::one_pixel,
                                       RasterWidth::eight, RasterWidth::eight};
        for (int run = 0; run < 5; ++run) {
            WidestForm form(widths[run]);
            open(scale, threads[run]);
            std::fill(state().depth_buffer.begin(), state().depth_buffer.end(), 1e30f);
            std::mt19937 rng(99);
            std::vector<uint32_t> texels(size_t(tex_w) * tex_h);
            for (uint32_t& t : texels) t = rng();
            use_texture(texture(tex_w, tex_h, texels));
            std::uniform_real_distribution<float> start(-300.0f, 300.0f), range(20.0f, 700.0f), oow(0.2f, 1.0f);
            // Layer 2 covers the top quads of each region again with s running far past what converts to a
            // texel column, so wide drawing stops partway across each row and the one-pixel loop takes over.
            for (int layer = 0; layer < 3; ++layer) {
                for (int kind = 0; kind < 8; ++kind) {
                    RenderState& r = rs();
                    r = RenderState{};
                    textured_replace();
                    r.bilinear = (kind & 4) != 0;
                    r.clamp_s = (kind & 1) != 0;
                    r.clamp_t = (kind & 2) != 0;
                    r.depth_mode = layer == 1 ? 3 : 0;
                    r.depth_function = 3;
                    r.depth_mask = true;
                    float rx = float(kind % 4) * 160.0f, ry = float(kind / 4) * 240.0f;
                    for (int q = 0; q < (layer == 2 ? 4 : 16); ++q) {
                        float x0 = rx + float(q % 4) * 40.0f, y0 = ry + float(q / 4) * 60.0f;
                        float s0 = start(rng), t0 = start(rng), s1 = s0 + range(rng), t1 = t0 + range(rng);
                        if (layer == 2) s1 = s0 + 2e8f;
                        TestVertex v[4] = {{x0, y0}, {x0 + 40, y0}, {x0 + 40, y0 + 60}, {x0, y0 + 60}};
                        const float s[4] = {s0, s1, s1, s0}, t[4] = {t0, t0, t1, t1};
                        float flat = oow(rng);
                        for (int i = 0; i < 4; ++i) {
                            v[i].oow = layer != 1 ? flat : oow(rng);
                            v[i].sow = s[i] * v[i].oow;
                            v[i].tow = t[i] * v[i].oow;
                        }
                        triangle(v[0], v[1], v[2]);
                        triangle(v[0], v[2], v[3]);
                    }
                }
            }
            flush();
            pictures[run] = state().colour_buffers[0];
            depths[run] = state().depth_buffer;
        }
        for (int run = 1; run < 5; ++run) {
            size_t differ = 0;
            for (size_t i = 0; i < pictures[0].size(); ++i)
                differ += pictures[0][i] != pictures[run][i] || depths[0][i] != depths[run][i];
            EXPECT_EQ(differ, 0u) << "run " << run << ", texture " << tex_w << "x" << tex_h;
        }
        size_t drawn = 0;
        for (uint32_t p : pictures[0]) drawn += p != 0;
        EXPECT_GT(drawn, pictures[0].size() * 9 / 10) << "texture " << tex_w << "x" << tex_h;
    }
}

// Every combine function and factor of both units, every blend pair, every fog mode and every filter and
// clamp kind, one cell each: skewed quads with Gouraud colours running past 0..255 (or one colour all over,
// in every fourth cell), flat and perspective w (steep in some table-fog cells), magnified and shrunk textures,
// drawn over a speckled picture and depth buffer. The widest form this
// processor has and the eight-pixel form, each on one and on eight threads, give the one-pixel loop's pixels
// and depths bit for bit.
TEST_F(GlideRasterTest, FullPathModesAreTheSameInEveryForm) {
    std::vector<RenderState> states;
    std::vector<bool> steep_w;  // w running over many fog-table entries within a few pixels
    auto add = [&](RenderState r) {
        size_t k = states.size();
        r.bilinear = (k & 1) != 0;
        r.clamp_s = (k & 2) != 0;
        r.clamp_t = (k & 4) != 0;
        r.depth_mode = k % 5 == 0 ? 0 : 3;
        r.depth_function = k % 5 == 1 ? 1 : 3;
        r.depth_mask = k % 4 != 0;
        for (int i = 0; i < 64; ++i) r.fog_table[i] = uint8_t(i * 7 + 3);
        r.fog_colour = 0x3070B0;
        r.constant_colour = 0x80C04020u + uint32_t(k) * 0x01030507u;
        states.push_back(r);
        steep_w.push_back(false);
    };
    const uint32_t kFunctions = 18, kFactors = 14, kBlends = 17;
    for (uint32_t fn = 0; fn < kFunctions; ++fn)
        for (uint32_t factor = 0; factor < kFactors; ++factor) {
            RenderState r;
            uint32_t k = fn * kFactors + factor;
            r.colour_combine = {fn, factor, k % 2, k % 3, k % 5 == 0};
            r.alpha_combine = {1, 0, k % 2, 0, false};
            if (k % 2 != 0) r.blend_source = 1, r.blend_dest = 5;
            add(r);
        }
    for (uint32_t fn = 0; fn < kFunctions; ++fn)
        for (uint32_t factor = 0; factor < kFactors; ++factor) {
            RenderState r;
            uint32_t k = fn * kFactors + factor;
            r.alpha_combine = {fn, factor, k % 2, k % 3, k % 7 == 0};
            r.colour_combine = {3, 4, 0, 1, false};
            r.blend_source = 1, r.blend_dest = 5;
            r.alpha_test = k % 9;
            r.alpha_reference = float(k * 37 % 256);
            add(r);
        }
    for (uint32_t source = 0; source < kBlends; ++source)
        for (uint32_t dest = 0; dest < kBlends; ++dest) {
            RenderState r;
            r.colour_combine = {7, 3, 0, 1, false};
            // Half the cells take the iterated alpha, constant along the rows of one-colour cells.
            r.alpha_combine = (source + dest) % 2 == 0 ? CombineState{1, 0, 0, 0, false} : CombineState{4, 2, 0, 1, false};
            r.blend_source = source, r.blend_dest = dest;
            add(r);
        }
    for (uint32_t fog : {0u, 1u, 2u, 3u, 0x100u, 0x101u, 0x102u})
        for (int kind = 0; kind < 16; ++kind) {
            RenderState r;
            r.colour_combine = {4, 1, 0, 1, false};
            r.alpha_combine = {7, 4, 1, 1, false};
            if (kind % 3 != 0) r.blend_source = 5, r.blend_dest = 1;
            r.fog_mode = fog;
            add(r);
            steep_w.back() = kind % 4 == 1;
        }
    for (int kind = 0; kind < 64; ++kind) {
        RenderState r;
        r.colour_combine = {kind % 2 ? 3u : 7u, 8, 0, 1, false};
        r.chroma_key = kind % 2 == 0;
        r.chroma_value = kind % 4 == 0 ? 0xFFFFFFu : 0x80FF00FFu;
        r.colour_mask = kind % 3 != 0;
        if (kind % 5 == 0) r.blend_source = 2, r.blend_dest = 6;
        add(r);
        states.back().depth_mode = kind % 8 < 4 ? 0 : 3;
        states.back().depth_function = uint32_t(kind / 8);
    }
    // Colours running to infinity and to not-a-number through both units, every alpha test, fog and blending:
    // cells from here on get infinite, not-a-number, huge and negative-zero vertex colours.
    const size_t first_extreme = states.size();
    for (uint32_t kind = 0; kind < 48; ++kind) {
        RenderState r;
        const uint32_t functions[4] = {1, 4, 7, 3};
        r.colour_combine = {functions[kind % 4], kind % 3 == 0 ? 1u : 9u, 0, kind % 3, kind % 7 == 0};
        r.alpha_combine = {functions[(kind / 4) % 4], kind % 2 == 0 ? 9u : 3u, 0, kind % 3, false};
        r.alpha_test = kind % 8;
        r.alpha_reference = 100.0f;
        if (kind % 2 != 0) r.blend_source = 1, r.blend_dest = 5;
        if (kind % 6 == 2) r.blend_source = 2, r.blend_dest = 6;
        r.fog_mode = kind % 5 == 0 ? 1 : (kind % 5 == 1 ? 2 : 0);
        add(r);
    }
    ASSERT_LE(states.size(), 32u * 32u);
    // Forcing a form picks it: no wide form for one pixel at a time, and two different ones otherwise.
    FullRowWideFn forms[3];
    for (RasterWidth width : {RasterWidth::one_pixel, RasterWidth::eight, RasterWidth::sixteen}) {
        WidestForm form(width);
        forms[int(width)] = pick_full_row_wide(true, false, false);
    }
    EXPECT_EQ(forms[0], nullptr);
    EXPECT_EQ(forms[1] != nullptr, raster_width_available(RasterWidth::eight));
    EXPECT_EQ(forms[2] != forms[1], raster_width_available(RasterWidth::sixteen));

    std::vector<uint32_t> pictures[5];
    std::vector<float> depths[5];
    std::vector<uint32_t> before;
    const uint64_t threads[5] = {1, 8, 1, 1, 8};
    const RasterWidth widths[5] = {RasterWidth::sixteen, RasterWidth::sixteen, RasterWidth::one_pixel,
                                   RasterWidth::eight, RasterWidth::eight};
    for (int run = 0; run < 5; ++run) {
        WidestForm form(widths[run]);
        open(2, threads[run]);
        std::mt19937 rng(4321);
        for (uint32_t& p : state().colour_buffers[0]) p = rng() & 0xFFFFFF;
        std::uniform_real_distribution<float> stored_w(0.5f, 6.0f);
        for (float& d : state().depth_buffer) d = stored_w(rng);
        before = state().colour_buffers[0];
        const uint32_t palette[3] = {0x80FF00FFu, 0x00FFFFFFu, 0xC0405060u};
        auto tex = std::make_shared<DecodedTexture>();
        for (uint32_t side = 64; side >= 1; side /= 2) {
            TextureLevel level{std::vector<uint32_t>(size_t(side) * side), side, side};
            for (uint32_t& t : level.texels) t = rng() % 3 == 0 ? palette[rng() % 3] : rng();
            tex->levels.push_back(std::move(level));
        }
        std::uniform_real_distribution<float> colour(-20.0f, 275.0f), oow(0.2f, 1.0f), start(-200.0f, 200.0f);
        const float ranges[3] = {15.0f, 70.0f, 600.0f};  // magnified, about one to one, shrunk
        for (size_t k = 0; k < states.size(); ++k) {
            rs() = states[k];
            if (k % 11 == 3) state().textures.texture_source.reset();
            else use_texture(tex);
            float x0 = float(k % 32) * 20.0f, y0 = float(k / 32) * 15.0f;
            TestVertex v[4] = {{x0 + 0.3f, y0 + 0.2f}, {x0 + 19.7f, y0 + 1.3f}, {x0 + 19.2f, y0 + 14.9f},
                               {x0 + 0.7f, y0 + 14.2f}};
            float s0 = start(rng), t0 = start(rng), range = ranges[k % 3];
            const float s[4] = {s0, s0 + range, s0 + range, s0}, t[4] = {t0, t0, t0 + range, t0 + range};
            float flat = k % 3 == 1 ? oow(rng) : 0.0f;
            for (int i = 0; i < 4; ++i) {
                v[i].r = colour(rng), v[i].g = colour(rng), v[i].b = colour(rng), v[i].a = colour(rng);
                v[i].oow = flat != 0.0f ? flat : oow(rng);
                if (steep_w[k]) v[i].oow = i % 2 == 0 ? 1.0f : 0.001f;
                v[i].sow = s[i] * v[i].oow;
                v[i].tow = t[i] * v[i].oow;
                if (k % 4 == 2) v[i].r = v[0].r, v[i].g = v[0].g, v[i].b = v[0].b, v[i].a = v[0].a;
            }
            if (k >= first_extreme) {
                // Every other cell has one colour all over (the same at each vertex), the others one odd vertex.
                const float extreme[6] = {INFINITY, -INFINITY, NAN, 1e38f, -1e38f, -0.0f};
                const size_t j = k - first_extreme;
                for (int i = 0; i < 4; ++i) {
                    if (j % 2 == 0 || i == int(j / 2 % 4)) {
                        v[i].r = extreme[j / 2 % 6];
                        v[i].a = extreme[(j / 2 + j / 12) % 6];
                        v[i].b = extreme[(j + 3) % 6];
                    }
                    if (j % 2 == 0) v[i].g = v[0].g;
                }
            }
            triangle(v[0], v[1], v[2]);
            triangle(v[0], v[2], v[3]);
        }
        flush();
        pictures[run] = state().colour_buffers[0];
        depths[run] = state().depth_buffer;
    }
    for (int run : {0, 1, 3, 4}) {
        size_t differ = 0;
        for (size_t i = 0; i < pictures[2].size(); ++i)
            differ += pictures[2][i] != pictures[run][i] ||
                      std::memcmp(&depths[2][i], &depths[run][i], sizeof(float)) != 0;
        EXPECT_EQ(differ, 0u) << "run " << run;
    }
    // Most cells change most of their pixels.
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != pictures[2][i];
    EXPECT_GT(changed, states.size() * 40 * 30 / 2);
}

TEST_F(GlideRasterTest, TriangleSpanningBandsEqualsOneBand) {
    // 63 triangles stay on one thread; with a 64th (empty) one the same picture comes from the pool.
    std::vector<uint32_t> pictures[2];
    for (int run = 0; run < 2; ++run) {
        open(3, 4);
        for (int i = 0; i < 63; ++i) triangle({float(i), 0}, {639, float(i * 7)}, {float(i * 5), 479});
        if (run == 1) triangle({0, 0}, {0, 0}, {0, 0});
        flush();
        pictures[run] = state().colour_buffers[0];
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

}  // namespace
}  // namespace recomp::test
