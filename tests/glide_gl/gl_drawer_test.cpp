// The OpenGL drawer on a real context: the same scenes as the processor, the frame buffer through OpenGL,
// counters, and reopening without leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "glide_gl/glide_gl_fixture.h"
#include "host/ddraw/ddraw_state.h"
#include "host/glide_gl/glide_lfb.h"
#include "host/video/picture_source.h"
#include "host/video/present_gl.h"

namespace recomp::test {
namespace {

// Draws on a real OpenGL context and compares the outcome with the processor drawer or with
// worked-out pixels. A scene sets state and queues triangles, so it can run on either kind of
// GlideState; flush_triangles() then draws what is queued and picture() reads a buffer back. Other
// tests work through Glide calls and buffer locks, look at the drawer's per-frame counters, or
// open Glide again to see what is released. Environment settings such as the scale have to be in
// place before open_glide(), and a reference from drawer() must not be used past the next one.
void* sdl_gl_proc(const char* name) {
    return reinterpret_cast<void*>(SDL_ENTRY(sdl_library(), SDL_GL_GetProcAddress)(name));
}

using Scene = std::function<void(GlideState&)>;

// Queues an axis-aligned rectangle as two triangles that share the diagonal from (x0, y0) to (x1,
// y1). base supplies colour, alpha and 1/w for all four corners; its position and texture
// coordinates are overwritten.
void queue_rect(GlideState& g, float x0, float y0, float x1, float y1, TestVertex base = {}) {
    TestVertex a = base, b = base, c = base, d = base;
    auto tex = [&](TestVertex& v, float s, float t) {
        // Glide takes texture coordinates already divided by w: with oow 0.5 the far corner's 256
        // is passed as 128. Without the factor a rectangle at another depth would show another
        // part of the texture.
        v.sow = s * v.oow;
        v.tow = t * v.oow;
    };
    a.x = x0, a.y = y0, tex(a, 0, 0);
    b.x = x1, b.y = y0, tex(b, 256, 0);
    c.x = x1, c.y = y1, tex(c, 256, 256);
    d.x = x0, d.y = y1, tex(d, 0, 256);
    auto h = [](const TestVertex& v) { return HostVertex{v.x, v.y, v.r, v.g, v.b, v.a, v.oow, v.sow, v.tow}; };
    queue_triangle(g, h(a), h(b), h(c));
    queue_triangle(g, h(a), h(c), h(d));
}

// Fills a one-level texture with opaque pseudo-random texels. The sequence depends only on the
// seed and wraps at 32 bits, so a scene that runs once for each drawer gets the same texels both
// times.
std::shared_ptr<DecodedTexture> checker_texture(uint32_t size, uint32_t seed) {
    auto tex = std::make_shared<DecodedTexture>();
    TextureLevel level;
    level.width = level.height = size;
    uint32_t x = seed;
    for (uint32_t i = 0; i < size * size; ++i) {
        x = x * 1664525u + 1013904223u;
        level.texels.push_back(0xFF000000u | (x >> 8));
    }
    tex->levels.push_back(std::move(level));
    return tex;
}

void set_texture(GlideState& g, std::shared_ptr<DecodedTexture> tex, bool bilinear) {
    g.textures.texture_map[1] = std::move(tex);
    g.textures.texture_source = 1;
    g.textures.render_state.bilinear = bilinear;
    g.textures.render_state.colour_combine = CombineState{3, 8, 0, 1, false};  // the texel
}

struct SceneCase {
    const char* name;
    Scene scene;
    uint32_t tolerance;        // per channel
    uint32_t allowed_misses;   // pixels beyond the tolerance (triangle edges, filtered texels)
};

// Each scene is applied to two fresh states, so it has to set everything it relies on beyond the
// defaults. State changed between two queue calls applies to the triangles queued after it.
// Unfiltered rectangles on whole pixels are allowed no misses; slanted edges and bilinear
// filtering get a small number.
const SceneCase kScenes[] = {
    {"flat colour",
     [](GlideState& g) { queue_rect(g, 40, 30, 300, 200, {0, 0, 200, 100, 50}); }, 1, 0},
    {"gouraud",
     [](GlideState& g) {
         queue_triangle(g, {10, 10, 255, 0, 0, 255, 1, 0, 0}, {600, 40, 0, 255, 0, 255, 1, 0, 0},
                        {200, 470, 0, 0, 255, 255, 1, 0, 0});
     },
     2, 40},
    {"nearest texture",
     [](GlideState& g) {
         set_texture(g, checker_texture(8, 1), false);
         queue_rect(g, 64, 64, 320, 320);
     },
     1, 0},
    {"bilinear texture",
     [](GlideState& g) {
         set_texture(g, checker_texture(8, 2), true);
         queue_rect(g, 64, 64, 320, 320);
     },
     3, 20},
    {"blend by source alpha over red",
     [](GlideState& g) {
         queue_rect(g, 0, 0, 640, 480, {0, 0, 255, 0, 0});
         // Source times its alpha plus destination times the rest: blue at alpha 128 over red
         // gives about 127 red and 128 blue.
         g.textures.render_state.blend_source = 1;
         g.textures.render_state.blend_dest = 5;
         g.textures.render_state.alpha_combine = CombineState{1, 0, 0, 0, false};
         queue_rect(g, 100, 100, 400, 300, {0, 0, 0, 0, 255, 128});
     },
     2, 0},
    {"additive",
     [](GlideState& g) {
         queue_rect(g, 0, 0, 640, 480, {0, 0, 100, 50, 25});
         // Both factors are one. The sums are 200, 200 and 275, so the blue channel also checks
         // that a sum past 255 is held there.
         g.textures.render_state.blend_source = 4;
         g.textures.render_state.blend_dest = 4;
         queue_rect(g, 100, 100, 400, 300, {0, 0, 100, 150, 250});
     },
     2, 0},
    {"depth less on w: the nearer wins",
     [](GlideState& g) {
         RenderState& rs = g.textures.render_state;
         rs.depth_mode = 2;
         rs.depth_function = 1;
         rs.depth_mask = true;
         // w is 1/oow: 2 for the red rectangle and 10 for the green one drawn after it, so the
         // overlap from (200, 200) to (350, 350) has to stay red.
         queue_rect(g, 50, 50, 350, 350, {0, 0, 255, 0, 0, 255, 0.5f});
         queue_rect(g, 200, 200, 500, 450, {0, 0, 0, 255, 0, 255, 0.1f});
     },
     1, 0},
    {"depth written with the test off",
     [](GlideState& g) {
         RenderState& rs = g.textures.render_state;
         rs.depth_mask = true;
         // Drawn with depth_mode still at its default. OpenGL by itself writes no depth while its
         // depth test is disabled, which makes this a case of its own: the green rectangle at w =
         // 4 loses the overlap only if the red one has stored w = 2.
         queue_rect(g, 50, 50, 350, 350, {0, 0, 255, 0, 0, 255, 0.5f});
         rs.depth_mode = 2;
         rs.depth_function = 1;
         queue_rect(g, 200, 200, 500, 450, {0, 0, 0, 255, 0, 255, 0.25f});
     },
     1, 0},
    {"destination factor 15 is the source colour",
     [](GlideState& g) {
         queue_rect(g, 0, 0, 640, 480, {0, 0, 200, 100, 50});
         // For the destination, 15 multiplies by the source colour: the 200, 100, 50 already there
         // contribute about 100, 25 and 50, the first being 200 * 128 / 255.
         g.textures.render_state.blend_source = 15;
         g.textures.render_state.blend_dest = 15;
         queue_rect(g, 100, 100, 400, 300, {0, 0, 128, 64, 255});
     },
     2, 0},
    {"chroma key",
     [](GlideState& g) {
         auto tex = checker_texture(4, 3);
         for (int i = 0; i < 16; i += 3) tex->levels[0].texels[size_t(i)] = 0xFF00FF00u;
         set_texture(g, tex, false);
         g.textures.render_state.chroma_key = true;
         g.textures.render_state.chroma_value = 0x0000FF00u;
         // The texture and the key are already set here, so this full-screen rectangle is textured
         // and keyed as well; its vertex colour has no part in a combine that yields the texel.
         queue_rect(g, 0, 0, 640, 480, {0, 0, 0, 0, 0, 255, 1});
         queue_rect(g, 64, 64, 320, 320);
     },
     1, 0},
    {"alpha test greater than 128",
     [](GlideState& g) {
         RenderState& rs = g.textures.render_state;
         // Function 4 passes alpha greater than the reference. Alpha grows from 0 at x = 0 to 255
         // at x = 640, so the triangle begins to show near x = 640 * 128 / 255 = 321.
         rs.alpha_test = 4;
         rs.alpha_reference = 128;
         queue_triangle(g, {0, 0, 255, 255, 255, 0, 1, 0, 0}, {640, 0, 255, 255, 255, 255, 1, 0, 0},
                        {640, 480, 255, 255, 255, 255, 1, 0, 0});
     },
     1, 40},
    {"table fog",
     [](GlideState& g) {
         RenderState& rs = g.textures.render_state;
         rs.fog_mode = 2;
         rs.fog_colour = 0x00FFFFFF;
         for (int i = 0; i < 64; ++i) rs.fog_table[size_t(i)] = uint8_t(i * 4);
         queue_triangle(g, {0, 0, 0, 0, 128, 255, 1.0f, 0, 0}, {640, 0, 0, 0, 128, 255, 0.01f, 0, 0},
                        {0, 480, 0, 0, 128, 255, 0.001f, 0, 0});
     },
     3, 20},
    {"constant colour inside a clip window",
     [](GlideState& g) {
         RenderState& rs = g.textures.render_state;
         rs.constant_colour = 0xFF336699u;
         rs.colour_combine = CombineState{1, 0, 1, 0, false};
         rs.clip_min_x = 100, rs.clip_min_y = 50, rs.clip_max_x = 200, rs.clip_max_y = 400;
         queue_rect(g, 0, 0, 640, 480);
     },
     1, 0},
};

class GlideGlSceneTest : public GlideGlTest, public testing::WithParamInterface<SceneCase> {};

TEST_P(GlideGlSceneTest, BothDrawersAgree) {
    const SceneCase& c = GetParam();
    EXPECT_EQ(open_glide(), "Glide at 640x480, drawn by the graphics card\n");
    ASSERT_TRUE(state().gl);
    // Both drawers start from black and the farthest depth. The OpenGL drawer keeps 1/w, where
    // that is 0; the processor keeps w, where it is infinity, filled in below.
    gl_clear(drawer(), 0, true, 0, true, 0.0f);
    c.scene(state());
    flush_triangles(state());
    std::vector<uint32_t> by_gl = picture(0);

    std::unique_ptr<GlideState> cpu = make_processor_glide_state(1, 1);
    std::fill(cpu->depth_buffer.begin(), cpu->depth_buffer.end(), INFINITY);
    c.scene(*cpu);
    flush_triangles(*cpu);
    const std::vector<uint32_t>& by_cpu = cpu->colour_buffers[0];
    ASSERT_EQ(by_gl.size(), by_cpu.size());

    uint32_t misses = 0, worst = 0;
    for (size_t i = 0; i < by_gl.size(); ++i) {
        uint32_t d = 0;
        // Shifts 0, 8 and 16 take the three colour channels; the top byte is left out. A pixel is
        // judged by its worst channel and counts as one miss at most.
        for (int shift = 0; shift <= 16; shift += 8) {
            int a = int((by_gl[i] >> shift) & 255), b = int((by_cpu[i] >> shift) & 255);
            d = std::max(d, uint32_t(std::abs(a - b)));
        }
        worst = std::max(worst, d);
        if (d > c.tolerance) ++misses;
    }
    EXPECT_LE(misses, c.allowed_misses) << c.name << ": largest difference " << worst;
    RecordProperty("misses", int(misses));
    RecordProperty("largest_difference", int(worst));
}

INSTANTIATE_TEST_SUITE_P(Scenes, GlideGlSceneTest, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<SceneCase>& param_info) {
                             std::string n;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "flat colour" becomes flat_colour. Scene names must stay
                             // distinct after the replacement.
                             for (const char* p = param_info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                             return n;
                         });

TEST_F(GlideGlTest, WriteBackLandsTheChangedPixelsAndConverts) {
    ScopedEnv scale{"RECOMP_SCALE", "3"};
    open_glide();
    glide("_grBufferClear@12", {0x00102030, 0, 0});
    lock(1, 1);
    // The locked view stays 640 x 480 at a higher scale. At scale 3 pixel (20, 10) covers x 60 to
    // 62 and y 30 to 32 of a buffer 1920 wide.
    lfb()[10 * 640 + 20] = 0xF81E;
    unlock(1, 1);
    std::vector<uint32_t> p = picture(0);
    for (uint64_t dy = 0; dy < 3; ++dy) {
        for (uint64_t dx = 0; dx < 3; ++dx) {
            // 0xF81E is red 31, green 0 and blue 30; 30 * 255 / 31 rounded down is 246, or 0xF6.
            EXPECT_EQ(p[(30 + dy) * 1920 + 60 + dx], 0x00FF00F6u);
        }
    }
    EXPECT_EQ(p[30 * 1920 + 63], 0x102030u);
    EXPECT_EQ(p[33 * 1920 + 60], 0x102030u);
    EXPECT_EQ(p[0], 0x102030u);
}

TEST_F(GlideGlTest, WriteBackGivesTheProcessorsColours) {
    // Channels where widening by rounding and by rounding down part: 30 of 31 (246, not 247), 3 of 31 (24, not
    // 25), 61 of 63 (246, not 247); and the ends.
    struct Case {
        uint16_t lfb;
        uint32_t colour;
    };
    const Case cases[] = {
        {0xF81E, 0x00FF00F6}, {0x1FBE, 0x0018F6F6}, {0xFFFF, 0x00FFFFFF},
        {0x0000, 0x00000000}, {0x0821, 0x00080408},
        {0xF81F, 0x00FF00FF},  // the key, written by the game, lands too
        {0x1106, 0x00102030},  // the clear colour as given: no change (written back it would be 0x102031)
    };
    open_glide();
    glide("_grBufferClear@12", {0x00102030, 0, 0});
    lock(1, 1);
    // What the lock handed out. The processor path below needs it next to the written words to
    // tell changed pixels from untouched ones.
    std::vector<uint16_t> given(lfb(), lfb() + 640 * 480);
    for (size_t i = 0; i < std::size(cases); ++i) lfb()[i] = cases[i].lfb;
    std::vector<uint16_t> written(lfb(), lfb() + 640 * 480);
    unlock(1, 1);
    std::vector<uint32_t> by_gl = picture(0);

    std::unique_ptr<GlideState> cpu = make_processor_glide_state(1, 1);
    std::fill(cpu->colour_buffers[0].begin(), cpu->colour_buffers[0].end(), 0x00102030u);
    lfb_write_processor(*cpu, 0, written.data(), given.data());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(by_gl[i], cases[i].colour) << std::hex << cases[i].lfb;
        EXPECT_EQ(cpu->colour_buffers[0][i], cases[i].colour) << std::hex << cases[i].lfb;
    }
}

// The game darkens a band under a write lock of the back buffer (each pixel read and written back halved, twice),
// over a frame drawn in 3D and over a frame without drawing, seeded with the last drawn picture, at scales 1 and 4.
// The lock reads the back buffer back once, and the LFB holds it as a read lock gives it (the top bits of each
// channel, as the processor reads it); the band comes out as the picture under it darkened, the rest as it was.
// (A lock that gave the game a buffer of the not-written key would darken the key into a magenta band.) The
// picture is of flat rectangles on whole pixels of 640 x 480, one of the key's colour, so that each block of
// scale x scale is of one colour.
TEST_F(GlideGlTest, ABandDarkenedUnderAWriteLockIsThePictureUnderItDarkened) {
    struct Case {
        const char* scale;
        bool drawn;
    };
    for (const Case& c : {Case{"1", true}, Case{"4", true}, Case{"1", false}, Case{"4", false}}) {
        const std::string label = std::string("scale ") + c.scale + (c.drawn ? " drawn" : " seeded");
        ScopedEnv scale{"RECOMP_SCALE", c.scale};
        open_glide();
        ASSERT_TRUE(state().gl) << label;
        glide("_grBufferClear@12", {0x00FF00FF, 0, 0});
        queue_rect(state(), 0, 0, 640, 410, {0, 0, 40, 200, 90});
        queue_rect(state(), 100, 390, 330, 470, {0, 0, 250, 120, 10});
        queue_rect(state(), 500, 300, 620, 430, {0, 0, 0, 0, 0});
        flush_triangles(state());
        // After the swap the new back buffer has had no drawing, so the lock has to work from the
        // picture drawn last.
        if (!c.drawn) glide("_grBufferSwap@4", {1});
        const uint32_t reads = drawer().frame.reads;
        lock(1, 1);
        EXPECT_EQ(drawer().frame.reads, reads + 1) << label;
        const std::vector<uint16_t> given(lfb(), lfb() + 307200);
        const std::vector<uint32_t> before = picture(state().back_index);
        const uint64_t s = state().scale, w = state().width;
        lock(0, 1);  // a read lock of the back buffer, in the middle of the write lock
        EXPECT_TRUE(std::equal(given.begin(), given.end(), lfb())) << label;
        // Puts back the words of the first lock. When the check above holds this changes nothing;
        // otherwise the darkening still starts from given, which the later comparison relies on.
        std::copy(given.begin(), given.end(), lfb());
        for (uint64_t y = 400; y < 440; ++y)
            for (uint64_t x = 0; x < 640; ++x) {
                uint16_t& v = lfb()[y * 640 + x];
                // The mask drops bits that slide into the next field: 0xFFFF goes to 0x7BEF and
                // then to 0x39E7.
                for (int k = 0; k < 2; ++k) v = uint16_t((v >> 1) & 0x7BEF);
            }
        unlock(1, 1);
        const std::vector<uint32_t> after = picture(state().back_index);
        uint64_t wrong = 0, darkened = 0;
        for (uint64_t Y = 0; Y < 480 * s; ++Y)
            for (uint64_t X = 0; X < w; ++X) {
                // Finds the 640 x 480 pixel whose block this buffer pixel lies in. A changed word
                // must appear widened to 32 bits; an unchanged one must leave the old colour,
                // which is finer than RGB565.
                const uint64_t i = Y / s * 640 + X / s;
                const bool changed = lfb()[i] != given[i];
                darkened += changed;
                wrong += after[Y * w + X] != (changed ? from_rgb565(lfb()[i]) : before[Y * w + X]);
            }
        EXPECT_EQ(wrong, 0u) << label;
        // Black stays black when halved, so the black rectangle's 120 x 30 pixels inside the band
        // don't count: of 640 * 40 = 25600 pixels 22000 change, above the 19200 asked for.
        EXPECT_GT(darkened, 640 * 30 * s * s) << label;
    }
}

TEST_F(GlideGlTest, ReadLockGivesTheBufferAsRgb565) {
    open_glide();
    glide("_grBufferClear@12", {0x00FF8040, 0, 0});
    lock(0, 1);
    // 0xFF keeps five bits as 31, 0x80 keeps six as 32 and 0x40 keeps five as 8, which makes
    // 0xF800 + 0x400 + 8.
    EXPECT_EQ(lfb()[0], uint16_t(0xFC08));
    EXPECT_EQ(lfb()[479 * 640 + 639], uint16_t(0xFC08));
    EXPECT_EQ(state().gl->frame.reads, 1u);
}

TEST_F(GlideGlTest, OneUploadAndOneDrawPerRunWithCounters) {
    open_glide();
    auto tex = checker_texture(8, 4);
    set_texture(state(), tex, false);
    queue_rect(state(), 0, 0, 100, 100);
    state().textures.render_state.constant_colour = 1;  // a new batch
    queue_rect(state(), 100, 0, 200, 100);
    flush_triangles(state());
    const GlFrameCounters& f = drawer().frame;
    EXPECT_EQ(f.draws, 2u);
    EXPECT_EQ(f.triangles, 4u);
    EXPECT_EQ(f.textures_sent, 1u);
    EXPECT_EQ(f.same_state_draws, 0u);
    // The texture is 64 texels of 4 bytes, 256 in all. The vertices are 4 triangles of 3, so 12,
    // each of 9 floats of 4 bytes, 432 in all.
    EXPECT_EQ(f.bytes_sent, uint64_t(4 * 64 + 4 * 9 * 12));
    glide("_grBufferSwap@4", {1});
    // The swap hands the frame's counters to the state and starts the drawer's own again from 0.
    EXPECT_EQ(state().draws, 2u);
    EXPECT_EQ(state().textures_sent, 1u);
    EXPECT_EQ(drawer().frame.draws, 0u);
    EXPECT_EQ(drawer().textures.size(), 1u);  // still referred to by the texture map
    // The map and the local pointer both keep the decoded texture alive. Only with both gone does
    // the next swap drop the OpenGL texture.
    state().textures.texture_map.clear();
    tex.reset();
    glide("_grBufferSwap@4", {1});
    EXPECT_EQ(drawer().textures.size(), 0u);
}

TEST_F(GlideGlTest, FrontIsShownAsTextureAndReadForShots) {
    open_glide();
    glide("_grBufferClear@12", {0x00204080, 0, 0});
    glide("_grBufferSwap@4", {1});
    GlideFront front;
    ASSERT_TRUE(picture_sources().glide_front(ctx, front));
    EXPECT_EQ(front.texture, drawer().targets[0].texture);
    std::optional<RgbPicture> shot = screen_picture(ctx);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 640u);
    EXPECT_EQ(shot->rgb[0], 0x20);
    EXPECT_EQ(shot->rgb[1], 0x40);
    EXPECT_EQ(shot->rgb[2], 0x80);
    // The swap presented the front buffer in the window.
    std::optional<WindowPicture> shown = read_window_picture(*video_output(ctx.host_state()));
    ASSERT_TRUE(shown);
    ASSERT_GT(shown->width, 0);
    // Row height / 2, column width / 2, at 3 bytes per pixel, worked out from the window's own
    // size, which need not be 640 x 480.
    const uint8_t* middle = shown->rgb.data() + (size_t(shown->height / 2) * size_t(shown->width) + size_t(shown->width / 2)) * 3;
    EXPECT_EQ(middle[0], 0x20);
    EXPECT_EQ(middle[1], 0x40);
    EXPECT_EQ(middle[2], 0x80);
}

TEST_F(GlideGlTest, ReopeningAfterAPresentationLeavesNoStaleTextureOrError) {
    open_glide();
    glide("_grBufferClear@12", {0x00204080, 0, 0});
    glide("_grBufferSwap@4", {1});  // the window shows the front buffer's texture
    VideoState& video = *video_output(ctx.host_state());
    // The window holds just the name of the drawer's texture. Closing the drawer deletes that
    // texture, so the name has to be reset with it or the next presentation would use a dead one.
    ASSERT_EQ(video.gl->current_texture, drawer().targets[0].texture);
    open_glide();
    EXPECT_EQ(video.gl->current_texture, 0u) << "the first drawer's texture was deleted with it";
    // What a screen shot or the question picture does: present what the window holds, then read it.
    ASSERT_TRUE(read_window_picture(video));
    EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
    testing::internal::CaptureStderr();
    std::string out = open_glide();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out, "Glide at 640x480, drawn by the graphics card\n");
}

TEST_F(GlideGlTest, SetUpIgnoresAnErrorLeftByEarlierCalls) {
    const GlFunctions& functions = video_output(ctx.host_state())->gl->functions;
    // OpenGL keeps an error until glGetError fetches it. A set-up that took this one for its own
    // would fall back to the processor and print a reason.
    functions.glEnable(0);  // GL_INVALID_ENUM, left pending
    testing::internal::CaptureStderr();
    std::string out = open_glide();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out, "Glide at 640x480, drawn by the graphics card\n");
    EXPECT_TRUE(state().gl);
}

// Takes the place of glCheckFramebufferStatus in the function table. The value is 0x8CD6, the
// 36054 of the expected message.
GLenum incomplete_framebuffer(GLenum) { return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT; }

TEST_F(GlideGlTest, FailedSetUpFallsBackToTheProcessor) {
    GlFunctions& functions = video_output(ctx.host_state())->gl->functions;
    // The table belongs to the window's video state and not to the drawer under test, so it is
    // copied here and put back as soon as the set-up is over.
    const GlFunctions saved = functions;
    functions.glCheckFramebufferStatus = incomplete_framebuffer;
    testing::internal::CaptureStderr();
    std::string out = open_glide();
    std::string err = testing::internal::GetCapturedStderr();
    functions = saved;
    EXPECT_EQ(out, "Glide at 640x480, drawn by the processor\n");
    EXPECT_EQ(err, "Glide is drawn by the processor: a 640x480 buffer can't be drawn to (status 36054)\n");
    EXPECT_FALSE(state().gl);
    EXPECT_EQ(state().colour_buffers[0].size(), size_t(640 * 480));
}

TEST_F(GlideGlTest, ClearDepthOfZeroIsOne) {
    open_glide();
    // The mask goes before the clear, since grBufferClear touches the depth buffer only while
    // depth writes are on.
    rs().depth_mask = true;
    rs().depth_mode = 2;
    rs().depth_function = 4;  // greater on w: passes where 1/w is less than the stored depth
    // The clear depth of 0 is stored as 1. The rectangle's 0.5 is less than that and passes;
    // against a stored 0 nothing would pass and the pixel would stay black.
    glide("_grBufferClear@12", {0, 0, 0});
    queue_rect(state(), 0, 0, 64, 64, {0, 0, 255, 255, 255, 255, 0.5f});
    flush_triangles(state());
    EXPECT_EQ(picture(0)[10 * 640 + 10], 0xFFFFFFu);
}

TEST_F(GlideGlTest, ReopeningLeaksNoThreadsBlocksOrObjects) {
    ScopedEnv threads{"RECOMP_THREADS", "4"};
    open_glide();
    // A texture is drawn first so that the drawer has an uploaded one whose release can be checked
    // as well.
    set_texture(state(), checker_texture(8, 5), false);
    queue_rect(state(), 0, 0, 10, 10);
    flush_triangles(state());
    const int threads_after_first = thread_count();
    const uint32_t first_lfb = state().lfb_address;
    // Every object of the first drawer.
    const GlDrawer& d = drawer();
    // The names are copied out now, because reopening destroys what d refers to.
    std::vector<GLuint> textures{d.depth_texture, d.lfb_texture}, framebuffers, buffers{d.vertex_buffer},
        programs{d.program, d.present.program, d.read_program}, arrays{d.vertex_array, d.present.vertex_array};
    for (const GlTarget& t : d.targets) {
        textures.push_back(t.texture);
        framebuffers.push_back(t.framebuffer);
    }
    for (const auto& [key, entry] : d.textures) textures.push_back(entry.name);
    // The depth texture, the LFB texture, the one uploaded texture and one for each of four
    // targets.
    ASSERT_EQ(textures.size(), 7u);

    using IsFn = GLboolean (*)(GLuint);
    auto is = [](const char* name) { return reinterpret_cast<IsFn>(sdl_gl_proc(name)); };
    IsFn is_texture = is("glIsTexture"), is_framebuffer = is("glIsFramebuffer"), is_buffer = is("glIsBuffer"),
         is_program = is("glIsProgram"), is_array = is("glIsVertexArray");
    ASSERT_TRUE(is_texture && is_framebuffer && is_buffer && is_program && is_array);
    // Shows that the query recognises living names, so that its false answers after reopening mean
    // something.
    for (GLuint n : textures) EXPECT_TRUE(is_texture(n)) << n;

    for (int i = 0; i < 100; ++i) open_glide();
    EXPECT_EQ(thread_count_after_joins(threads_after_first), threads_after_first);
    EXPECT_EQ(state().lfb_address, first_lfb);  // the earlier block was given back and is reused
    for (GLuint n : textures) EXPECT_FALSE(is_texture(n)) << n;
    for (GLuint n : framebuffers) EXPECT_FALSE(is_framebuffer(n)) << n;
    for (GLuint n : buffers) EXPECT_FALSE(is_buffer(n)) << n;
    for (GLuint n : programs) EXPECT_FALSE(is_program(n)) << n;
    for (GLuint n : arrays) EXPECT_FALSE(is_array(n)) << n;
}

}  // namespace
}  // namespace recomp::test
