// grSstWinOpen, clears, swaps and the linear frame buffer with the processor drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "glide_gl/glide_gl_fixture.h"
#include "host/glide_gl/glide_lfb.h"
#include "host/glide_gl/glide_window.h"

namespace recomp::test {
namespace {

TEST(GlideScale, FromTheEnvironmentText) {
    struct Case {
        const char* text;
        uint64_t scale;
    };
    const Case cases[] = {{nullptr, 3}, {"", 3}, {"x", 3}, {"0", 1}, {"1", 1}, {"+2", 2},
                          {"6", 6},     {"9", 6}, {"99999999999999999999", 6}, {"-1", 3}, {"2x", 3}};
    for (const Case& c : cases) EXPECT_EQ(parse_glide_scale(c.text), c.scale) << (c.text ? c.text : "unset");
}

class GlideProcessorWindowTest : public GlideWindowTest {};

TEST_F(GlideProcessorWindowTest, OpenWithoutOutputDrawsByProcessor) {
    ScopedEnv scale{"RECOMP_SCALE", "9"};
    EXPECT_EQ(open_glide(), "Glide at 3840x2880, drawn by the processor\n");
    EXPECT_EQ(state().colour_buffers[0].size(), size_t(3840) * 2880);
    EXPECT_EQ(state().depth_buffer.size(), size_t(3840) * 2880);
    EXPECT_FALSE(state().gl);
    EXPECT_NE(state().lfb_address, 0u);
}

// A clear is done by the next flush of the queue (every service that reads or shows the buffers flushes first).
TEST_F(GlideProcessorWindowTest, ClearFillsBackBufferAndDepth) {
    open_glide();
    rs().depth_mask = true;
    glide("_grBufferClear@12", {0xAA123456, 0, 0xFFFF});
    flush();
    EXPECT_EQ(pixel(5, 5), 0x123456u);
    EXPECT_TRUE(std::isinf(state().depth_buffer[7]));
    EXPECT_TRUE(state().drawn);
    glide("_grBufferClear@12", {0, 0, 0x1234});
    flush();
    EXPECT_EQ(state().depth_buffer[7], float(0x1234));
    rs().colour_mask = false;
    glide("_grBufferClear@12", {0x00FFFFFF, 0, 0x10});
    flush();
    EXPECT_EQ(pixel(5, 5), 0u);
    EXPECT_EQ(state().depth_buffer[7], float(0x10));
}

// A clear that waits is done before a read lock reads the back buffer, before a swap shows it, and before a
// later clear (whose own colour or depth it keeps where that one leaves them alone).
TEST_F(GlideProcessorWindowTest, AWaitingClearIsDoneBeforeTheBuffersAreRead) {
    open_glide();
    rs().depth_mask = true;
    glide("_grBufferClear@12", {0x00FF8040, 0, 0x20});
    lock(0, 1);
    EXPECT_EQ(lfb()[0], uint16_t(0xFC08));
    glide("_grBufferClear@12", {0x00102030, 0, 0x30});
    rs().depth_mask = false;
    glide("_grBufferClear@12", {0x00405060, 0, 0x40});
    glide("_grBufferSwap@4", {1});
    EXPECT_EQ(state().colour_buffers[0][0], 0x00405060u);
    EXPECT_EQ(state().depth_buffer[0], float(0x30));
}

TEST_F(GlideProcessorWindowTest, SwapExchangesBuffersAndCountsPictures) {
    open_glide();
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});
    glide("_grBufferSwap@4", {1});
    EXPECT_EQ(state().back_index, 1u);
    EXPECT_EQ(state().frames, 1u);
    EXPECT_EQ(state().picture_changes, 1u);
    EXPECT_FALSE(state().drawn);
    EXPECT_EQ(state().colour_buffers[0][0], 0xFF0000u);
}

TEST_F(GlideProcessorWindowTest, LockWhileClosedStops) {
    EXPECT_FAILURE(lock(1, 1), "Glide isn't open");
    EXPECT_FAILURE(unlock(1, 1), "Glide isn't open");
    EXPECT_EQ(glide("_grLfbUnlock@8", {0, 1}), 1u);  // a read unlock does nothing
}

// A write lock of the back buffer gives the game the picture it draws over, and its unlock lands the pixels the game
// changed, each as a block of scale x scale, whatever their value: the key too. A block of one colour is given as
// that colour, and a pixel written with the value it was given is no change: its block keeps the colour the buffer
// has, finer than the LFB's. A block of finer colours than the LFB holds is given marked (the blue a step towards
// the middle), so that a write of the colour it shows lands as the whole block.
TEST_F(GlideProcessorWindowTest, WriteBackConvertsAndLandsThePixelsTheGameChanged) {
    ScopedEnv scale{"RECOMP_SCALE", "3"};
    ScopedEnv threads{"RECOMP_THREADS", "4"};
    open_glide();
    glide("_grBufferClear@12", {0x00102030, 0, 0});
    flush();
    state().colour_buffers[state().back_index][31 * 1920 + 91] = 0x00ABCDEF;  // in the block of (30, 10)
    lock(1, 1);
    EXPECT_EQ(read32(ctx, 0x2004), state().lfb_address);
    EXPECT_EQ(read32(ctx, 0x2008), 1280u);
    for (uint32_t i = 0; i < 307200; ++i) {
        if (i == 10 * 640 + 30) continue;
        ASSERT_EQ(lfb()[i], 0x1106) << i;  // 0x102030 in RGB565
    }
    EXPECT_EQ(lfb()[10 * 640 + 30], 0x1107);  // marked
    lfb()[10 * 640 + 20] = 0xF81E;
    lfb()[479 * 640 + 639] = 0xFFFF;
    lfb()[200 * 640 + 300] = kLfbKey;
    lfb()[10 * 640 + 40] = 0x1106;  // as given
    lfb()[10 * 640 + 30] = 0x1106;  // the colour the marked block shows
    unlock(1, 1);
    for (uint64_t dy = 0; dy < 3; ++dy) {
        for (uint64_t dx = 0; dx < 3; ++dx) {
            EXPECT_EQ(pixel(60 + dx, 30 + dy), 0x00FF00F6u);
            EXPECT_EQ(pixel(1917 + dx, 1437 + dy), 0x00FFFFFFu);
            EXPECT_EQ(pixel(900 + dx, 600 + dy), 0x00FF00FFu);
            EXPECT_EQ(pixel(90 + dx, 30 + dy), 0x102031u);  // the colour of 0x1106 written back
        }
    }
    EXPECT_EQ(pixel(63, 30), 0x102030u);
    EXPECT_EQ(pixel(59, 30), 0x102030u);
    EXPECT_EQ(pixel(60, 33), 0x102030u);
    EXPECT_EQ(pixel(0, 0), 0x102030u);
    EXPECT_EQ(pixel(120, 30), 0x102030u);  // not 0x102031: no change
}

// RGB565 halved, as the game darkens a pixel it reads.
uint16_t halved(uint16_t v) { return uint16_t((v >> 1) & 0x7BEF); }

// The game darkens a band of the screen under a write lock of the back buffer: it reads each pixel of the band
// and writes it back halved, twice. Over a frame drawn in 3D (shaded, over a clear of the key's colour) and over
// the picture a frame without drawing is seeded with (the front picture with the cursor box pasted back), the
// LFB holds the back buffer as a write lock gives it once the seed is in, the band comes out as the picture
// under it darkened, and every other pixel, and each pixel whose darkened value is the one it was given, stays
// as it was, to the pixel of the finer buffer. (A lock that gave the game a buffer of the not-written key would
// darken the key into a magenta band.)
TEST_F(GlideProcessorWindowTest, ABandDarkenedUnderAWriteLockIsThePictureUnderItDarkened) {
    struct Case {
        const char* scale;
        const char* threads;
        bool drawn;  // the frame drew 3D before the lock; else it is seeded
    };
    const Case cases[] = {{"1", "1", true}, {"4", "3", true}, {"1", "3", false}, {"4", "1", false}};
    for (const Case& c : cases) {
        const std::string label = std::string("scale ") + c.scale + (c.drawn ? " drawn" : " seeded");
        ScopedEnv scale{"RECOMP_SCALE", c.scale};
        ScopedEnv threads{"RECOMP_THREADS", c.threads};
        open_glide();
        ctx.host_state().cursor_x = 100;
        ctx.host_state().cursor_y = 420;  // the cursor box reaches into the band
        glide("_grBufferClear@12", {0x00FF00FF, 0, 0});
        TestVertex a{0, 0}, b{640, 0}, d{0, 400};
        a.g = a.b = 0, b.r = 0, b.b = 40, d.r = 30, d.g = 60;
        triangle(a, b, d);
        rect(300, 380, 620, 470, {0, 0, 200, 100, 50});
        if (!c.drawn) {
            // Frame 1 writes a pixel under the cursor after its cursor box is saved: the seed has the box's.
            lock(1, 1);
            lfb()[430 * 640 + 110] = 0xFFFF;
            unlock(1, 1);
            glide("_grBufferSwap@4", {1});
        }
        lock(1, 1);
        const std::vector<uint16_t> given(lfb(), lfb() + 307200);
        settle_back_buffer(state());
        const std::vector<uint32_t> before = state().colour_buffers[state().back_index];
        const uint64_t s = state().scale, w = state().width;
        const std::vector<uint16_t> expected = given_of(before, s, last_written, before_written);
        for (uint64_t i = 0; i < 307200; ++i) ASSERT_EQ(given[i], expected[i]) << label << " at " << i;
        if (!c.drawn) {
            EXPECT_NE(given[430 * 640 + 110], 0xFFFF) << label;
        }
        for (uint64_t y = 400; y < 440; ++y)
            for (uint64_t x = 0; x < 640; ++x) lfb()[y * 640 + x] = halved(halved(lfb()[y * 640 + x]));
        unlock(1, 1);
        const std::vector<uint32_t>& after = state().colour_buffers[state().back_index];
        uint64_t wrong = 0, darkened = 0;
        for (uint64_t Y = 0; Y < 480 * s; ++Y)
            for (uint64_t X = 0; X < w; ++X) {
                const uint64_t i = Y / s * 640 + X / s;
                const bool changed = lfb()[i] != given[i];
                darkened += changed;
                wrong += after[Y * w + X] != (changed ? from_rgb565(lfb()[i]) : before[Y * w + X]);
            }
        EXPECT_EQ(wrong, 0u) << label;
        EXPECT_GT(darkened, 640 * 30 * s * s) << label;
    }
}

// A write lock of the back buffer after another one's unlock gives the back buffer as it is then, by the lock's
// rule: with the pixels that unlock landed, and with what was drawn, cleared or swapped in between.
TEST_F(GlideProcessorWindowTest, EachWriteLockGivesTheBackBufferAsItIsThen) {
    enum Between { kNothing, kTriangles, kColourClear, kDepthClear, kSwap };
    for (Between between : {kNothing, kTriangles, kColourClear, kDepthClear, kSwap}) {
        ScopedEnv scale{"RECOMP_SCALE", "2"};
        ScopedEnv threads{"RECOMP_THREADS", "3"};
        open_glide();
        glide("_grBufferClear@12", {0x00102030, 0, 0});
        TestVertex a{0, 0}, b{640, 0}, d{0, 480};
        a.g = 0, b.b = 0, d.r = 10;
        triangle(a, b, d);
        lock(1, 1);
        for (uint32_t i = 0; i < 307200; i += 7) lfb()[i] = uint16_t(i * 2654435761u >> 16);
        unlock(1, 1);
        switch (between) {
            case kNothing: break;
            case kTriangles: triangle(d, b, {640, 480}); break;
            case kColourClear: glide("_grBufferClear@12", {0x00405060, 0, 0}); break;
            case kDepthClear:
                rs().colour_mask = false;
                rs().depth_mask = true;
                glide("_grBufferClear@12", {0, 0, 0x40});
                rs().colour_mask = true;
                break;
            case kSwap: glide("_grBufferSwap@4", {1}); break;
        }
        lock(1, 1);
        settle_back_buffer(state());
        const std::vector<uint16_t> expected =
            given_of(state().colour_buffers[state().back_index], 2, last_written, before_written);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lfb())) << "step " << int(between);
    }
}

TEST_F(GlideProcessorWindowTest, ReadLockGivesTopLeftPixelOfEachBlock) {
    ScopedEnv scale{"RECOMP_SCALE", "2"};
    open_glide();
    glide("_grBufferClear@12", {0x00FF8040, 0, 0});
    flush();
    state().colour_buffers[0][2 * 1280 * 5 + 2 * 7] = 0x00FFFFFF;
    state().colour_buffers[0][2 * 1280 * 5 + 2 * 7 + 1] = 0;  // not the block's top-left pixel
    lock(0, 2);  // the aux buffer reads the back buffer
    EXPECT_EQ(lfb()[0], uint16_t(0xFC08));
    EXPECT_EQ(lfb()[5 * 640 + 7], uint16_t(0xFFFF));
    EXPECT_EQ(lfb()[5 * 640 + 8], uint16_t(0xFC08));
}

TEST_F(GlideProcessorWindowTest, FrontWriteRoundTripsAndCountsAPictureChange) {
    open_glide();
    state().colour_buffers[1][100] = 0x00F8FCF8;
    lock(1, 0);  // front buffer write: pre-filled with the front picture
    EXPECT_EQ(lfb()[100], uint16_t(0xFFFF));
    lfb()[101] = 0x001F;
    unlock(1, 0);
    EXPECT_EQ(state().picture_changes, 1u);
    EXPECT_EQ(state().colour_buffers[1][100], 0x00FFFFFFu);
    EXPECT_EQ(state().colour_buffers[1][101], 0x000000FFu);
}

TEST_F(GlideProcessorWindowTest, TwoDimensionalFrameIsSeededOnceWithTheFrontPictureAndCursorBox) {
    open_glide();
    ctx.host_state().cursor_x = 0;
    ctx.host_state().cursor_y = 0;
    // Frame 1 draws: its back buffer gets a red clear, then the LFB writes a blue pixel under the cursor.
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});
    lock(1, 1);
    lfb()[0] = 0x001F;
    unlock(1, 1);
    EXPECT_EQ(state().cursor_box.width, 32u);
    EXPECT_EQ(state().cursor_box.pixels.size(), size_t(32 * 48));
    EXPECT_EQ(state().cursor_box.pixels[0], 0xFF0000u);  // saved before the LFB landed
    glide("_grBufferSwap@4", {1});
    // Frame 2 draws nothing: the first back-buffer write lock seeds it with the front picture, the cursor
    // box pasted back.
    lock(1, 1);
    EXPECT_TRUE(state().back_prepared);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
    state().colour_buffers[state().back_index][5] = 0x123456;
    lock(1, 1);  // a second lock does not seed again
    EXPECT_EQ(pixel(5, 0), 0x123456u);
}

// Every 2D-only frame starts from the picture of the frame before, the one shown: frame 3 from frame 2's own 2D
// (not from the picture frame 2 started from, a picture saved after the last frame with drawing: a screen that
// copies the display at its start would then copy the last 3D picture, or black, and not the screen shown), and
// frame 5, after the drawn frame 4, from frame 4's picture. On two threads the copies are spread over the pool.
TEST_F(GlideProcessorWindowTest, EachTwoDimensionalFrameStartsFromThePictureOfTheFrameBefore) {
    ScopedEnv two_threads{"RECOMP_THREADS", "2"};
    open_glide();
    ctx.host_state().cursor_x = 600;
    ctx.host_state().cursor_y = 440;
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});  // frame 1 draws red
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 2: seeded red, a green pixel of its own
    EXPECT_EQ(pixel(50, 50), 0xFF0000u);
    EXPECT_EQ(pixel(639, 479), 0xFF0000u);
    lfb()[50 * 640 + 50] = 0x07E0;
    unlock(1, 1);
    EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 3: frame 2's picture
    EXPECT_EQ(lfb()[50 * 640 + 50], 0x07E0);
    EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(51, 50), 0xFF0000u);
    lfb()[60 * 640 + 60] = 0x001F;
    unlock(1, 1);
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 4: frame 3's picture, then it draws blue
    EXPECT_EQ(pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(60, 60), 0x0000FFu);
    unlock(1, 1);
    glide("_grBufferClear@12", {0x000000FF, 0, 0});
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 5: seeded from frame 4's picture
    EXPECT_EQ(pixel(50, 50), 0x0000FFu);
    EXPECT_EQ(pixel(639, 479), 0x0000FFu);
}

// A clear of the depth buffer alone keeps waiting through the linear frame buffer's locks (which reach the
// colour buffers only) for the flush that draws the frame's triangles; its colour part, where there is one, is
// done before the lock. The buffers come out as when the clear is done first.
TEST_F(GlideProcessorWindowTest, ADepthClearWaitsThroughTheFrameBufferLocks) {
    for (bool colour : {false, true}) {
        std::vector<uint32_t> pictures[2];
        std::vector<float> depths[2];
        for (int run = 0; run < 2; ++run) {
            open_glide();
            // Both buffers: a lock after a clear of the depth alone seeds the back buffer from the front one.
            for (std::vector<uint32_t>& buffer : state().colour_buffers) buffer.assign(buffer.size(), 0x00ABCDEFu);
            rs().depth_mask = true;
            rs().colour_mask = colour;
            glide("_grBufferClear@12", {0x00405060, 0, 0x20});
            if (run == 1) flush();  // the clear done at once
            lock(1, 1);
            EXPECT_EQ(pixel(3, 3), colour ? 0x00405060u : 0x00ABCDEFu);
            lfb()[3 * 640 + 3] = 0x001F;
            unlock(1, 1);
            EXPECT_EQ(state().pending_clear.depth, run == 0);
            EXPECT_FALSE(state().pending_clear.colour);
            rs().colour_mask = true;
            rs().depth_mode = 3;
            rs().depth_function = 1;
            TestVertex a{0, 0}, b{200, 0}, c{0, 100};
            a.oow = b.oow = c.oow = 1.0f / 16.0f;  // w of 16 passes the cleared 32
            triangle(a, b, c);
            flush();
            EXPECT_FALSE(state().pending_clear.depth);
            pictures[run] = state().colour_buffers[state().back_index];
            depths[run] = state().depth_buffer;
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "colour " << colour;
        EXPECT_TRUE(depths[0] == depths[1]) << "colour " << colour;
        EXPECT_EQ(depths[0][2 * 640 + 2], 16.0f);
        EXPECT_EQ(depths[0][400 * 640 + 600], 32.0f);
    }
}

// The seed is the front buffer as it is at the frame's first write lock of the back buffer, with the cursor box
// pasted back: a write of the front buffer before that lock is in the frame's picture; one after it is not, nor in
// the next frame's, which starts from this frame's picture.
TEST_F(GlideProcessorWindowTest, TheSeedIsTheFrontAsItIsAtTheFramesFirstWriteLock) {
    open_glide();
    ctx.host_state().cursor_x = 0;
    ctx.host_state().cursor_y = 0;
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});  // frame 1: red, a blue pixel under the cursor
    lock(1, 1);
    lfb()[0] = 0x001F;
    unlock(1, 1);
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 2: seeded, then draws 3D
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    unlock(1, 1);
    rs().colour_combine = {1, 0, 1, 0, false};
    rs().constant_colour = 0x00FFFFFFu;
    rect(100, 100, 110, 110);
    glide("_grBufferSwap@4", {1});
    // Frame 3 draws nothing; the front buffer gets a yellow pixel before the seed and a green one after it.
    lock(1, 0);
    lfb()[60 * 640 + 60] = 0xFFE0;
    unlock(1, 0);
    lock(1, 1);
    EXPECT_EQ(pixel(105, 105), 0xFFFFFFu);
    EXPECT_EQ(pixel(60, 60), 0xFFFF00u);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);  // frame 2's 2D went under the cursor box of frame 1
    unlock(1, 1);
    lock(1, 0);
    lfb()[40 * 640 + 40] = 0x07E0;
    unlock(1, 0);
    EXPECT_EQ(state().colour_buffers[1 - state().back_index][40 * 640 + 40], 0x00FF00u);
    EXPECT_EQ(pixel(40, 40), 0xFF0000u);
    lock(1, 1);
    unlock(1, 1);
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 4: frame 3's picture, without the green pixel
    EXPECT_EQ(pixel(40, 40), 0xFF0000u);
    EXPECT_EQ(pixel(60, 60), 0xFFFF00u);
    EXPECT_EQ(pixel(105, 105), 0xFFFFFFu);
    unlock(1, 1);
    glide("_grBufferSwap@4", {1});
    lock(1, 1);  // frame 5 too
    EXPECT_EQ(pixel(40, 40), 0xFF0000u);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
}

// The seed of a frame without drawing waits for what needs it: the flush that draws over it (which copies it
// where its triangles leave it showing or blend with it), a write of the LFB onto the back buffer, a read of the back buffer, a write of the
// front buffer it is made of, the swap that shows it; a clear of the colour drops it. Each case runs twice, the
// seed copied at the lock (as a read of the back buffer would have it) and left waiting: both buffers, the
// depth and what the LFB held after the case's own step come out the same. Frame 3 is seeded again, from frame
// 2's picture.
TEST_F(GlideProcessorWindowTest, AWaitingSeedGivesThePixelsOfTheSeedCopiedAtTheLock) {
    enum Step { kFewTriangles, kManyTriangles, kLfbPixel, kFrontWritten, kBackRead, kColourClear, kNothing };
    struct Case {
        const char* scale;
        const char* threads;
        Step step;
    };
    const Case cases[] = {{"1", "1", kFewTriangles}, {"2", "3", kFewTriangles}, {"1", "4", kManyTriangles},
                          {"2", "1", kManyTriangles}, {"1", "3", kLfbPixel},     {"2", "1", kFrontWritten},
                          {"1", "1", kBackRead},      {"2", "3", kColourClear},  {"1", "1", kNothing},
                          {"2", "3", kNothing}};
    for (const Case& c : cases) {
        ScopedEnv scale{"RECOMP_SCALE", c.scale};
        ScopedEnv threads{"RECOMP_THREADS", c.threads};
        std::vector<uint32_t> buffers[2][2];
        std::vector<float> depths[2];
        std::vector<uint16_t> lfbs[2];
        for (int run = 0; run < 2; ++run) {
            open_glide();
            ctx.host_state().cursor_x = 30;
            ctx.host_state().cursor_y = 20;
            auto triangles = [&](int count, bool blended) {
                rs().blend_source = blended ? 1 : 4;
                rs().blend_dest = blended ? 5 : 0;
                for (int i = 0; i < count; ++i) {
                    TestVertex a{float(37 * i % 600), float(23 * i % 440)}, b = a, d = a;
                    b.x += 60;
                    d.y += 45;
                    a.r = float(11 * i % 256), b.g = 40, d.b = 200, a.a = b.a = d.a = 128;
                    triangle(a, b, d);
                }
            };
            auto seeding_lock = [&] {
                lock(1, 1);
                if (run == 0) settle_back_buffer(state());
            };
            // Frame 1 draws a shaded picture, and the LFB a pixel under the cursor.
            glide("_grBufferClear@12", {0x00FF0000, 0, 0});
            triangles(6, false);
            lock(1, 1);
            lfb()[20 * 640 + 30] = 0x07E0;
            unlock(1, 1);
            glide("_grBufferSwap@4", {1});
            // Frame 2: seeded from frame 1's picture with the cursor box pasted back; an unlock without a pixel
            // written, a clear of the depth alone; then the case's step; a second lock and unlock.
            seeding_lock();
            unlock(1, 1);
            rs().colour_mask = false;
            rs().depth_mask = true;
            glide("_grBufferClear@12", {0, 0, 0x40});
            rs().colour_mask = true;
            switch (c.step) {
                case kFewTriangles:  // over the seed, then blending with what they left
                    triangles(5, false);
                    triangles(3, true);
                    break;
                case kManyTriangles: triangles(70, false); break;
                case kLfbPixel:
                    lock(1, 1);
                    lfb()[100 * 640 + 200] = 0x001F;
                    unlock(1, 1);
                    break;
                case kFrontWritten:
                    lock(1, 0);
                    lfb()[10 * 640 + 10] = 0xFFFF;
                    unlock(1, 0);
                    break;
                case kBackRead: lock(0, 1); break;
                case kColourClear:  // done at the lock (the depth's waits on), drawn over later
                    glide("_grBufferClear@12", {0x00123456, 0, 0});
                    lock(1, 1);
                    unlock(1, 1);
                    triangles(3, true);
                    break;
                case kNothing: break;
            }
            lfbs[run].assign(lfb(), lfb() + 307200);
            lock(1, 1);
            unlock(1, 1);
            glide("_grBufferSwap@4", {1});
            // Frame 3: seeded again, then drawn over.
            seeding_lock();
            unlock(1, 1);
            triangles(4, true);
            lock(1, 1);
            unlock(1, 1);
            glide("_grBufferSwap@4", {1});
            for (int b = 0; b < 2; ++b) buffers[run][b] = state().colour_buffers[b];
            depths[run] = state().depth_buffer;
        }
        const std::string label = std::string("scale ") + c.scale + " threads " + c.threads + " step " +
                                  std::to_string(int(c.step));
        EXPECT_TRUE(buffers[0][0] == buffers[1][0]) << label;
        EXPECT_TRUE(buffers[0][1] == buffers[1][1]) << label;
        EXPECT_EQ(std::memcmp(depths[0].data(), depths[1].data(), depths[0].size() * 4), 0) << label;
        EXPECT_TRUE(lfbs[0] == lfbs[1]) << label;
    }
}

// A write lock that ends with no pixel written changes no pixel and leaves the seed waiting, for the flush that
// draws over it; a pixel written copies the seed first and lands on it.
TEST_F(GlideProcessorWindowTest, AnUnlockWithNoPixelWrittenLeavesTheSeedWaiting) {
    open_glide();
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});
    glide("_grBufferSwap@4", {1});
    lock(1, 1);
    EXPECT_TRUE(state().seed_waiting);
    unlock(1, 1);
    EXPECT_TRUE(state().seed_waiting);
    lock(1, 1);
    lfb()[307199] = 0x001F;
    unlock(1, 1);
    EXPECT_FALSE(state().seed_waiting);
    EXPECT_EQ(state().colour_buffers[state().back_index][307199], 0x0000FFu);
    EXPECT_EQ(state().colour_buffers[state().back_index][307198], 0xFF0000u);
}

TEST(GlideLfb, WrittenWhenAnyPixelIsNotTheKey) {
    std::vector<uint16_t> lfb(307200);
    for (size_t i = 0; i < lfb.size(); ++i) lfb[i] = uint16_t(i * 7919);
    lfb_fill_key(lfb.data());
    EXPECT_EQ(std::count(lfb.begin(), lfb.end(), kLfbKey), 307200);
    EXPECT_FALSE(lfb_written(lfb.data()));
    for (size_t at : {size_t(0), size_t(3), size_t(31), size_t(32), size_t(127), size_t(128), size_t(153611),
                      size_t(307072), size_t(307199)}) {
        for (uint16_t value : {uint16_t(0), uint16_t(0xF81E), uint16_t(0x781F)}) {
            lfb[at] = value;
            EXPECT_TRUE(lfb_written(lfb.data())) << at << " " << value;
            lfb[at] = kLfbKey;
        }
    }
    EXPECT_FALSE(lfb_written(lfb.data()));
}

TEST_F(GlideProcessorWindowTest, TraceLinesOfLockAndUnlock) {
    open_glide();
    ctx.import_trace_filter = "lfb";
    testing::internal::CaptureStdout();
    lock(1, 1);  // the picture given is black
    lfb()[3 * 640 + 4] = 0x001F;
    lfb()[9 * 640 + 2] = kLfbKey;
    lfb()[5 * 640 + 1] = 0;  // as given
    unlock(1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "lfb lock kind 1 buffer 1 mode 0 origin 0 frame 0 3d false queued false\n"
              "lfb unlock buffer 1: 2 pixels written, x 2-4, y 3-9\n");
}

TEST_F(GlideProcessorWindowTest, ReopeningReleasesThreadsAndBlocks) {
    ScopedEnv threads{"RECOMP_THREADS", "4"};
    open_glide();
    const int threads_after_first = thread_count();
    const uint32_t first_lfb = state().lfb_address;
    for (int i = 0; i < 100; ++i) open_glide();
    EXPECT_EQ(thread_count_after_joins(threads_after_first), threads_after_first);
    EXPECT_EQ(state().lfb_address, first_lfb);  // the earlier block was given back and is reused
    EXPECT_EQ(state().pool.workers, 3u);
}

TEST(GlideCursorBox, ClippedAtTheEdges) {
    GlideState glide;
    glide.scale = 2;
    glide.width = 1280;
    glide.height = 960;
    ScaledBox a = cursor_box_at(0, 0, glide);
    EXPECT_EQ(a.x0, 0);
    EXPECT_EQ(a.y0, 0);
    EXPECT_EQ(a.w, 64);
    EXPECT_EQ(a.h, 96);
    ScaledBox b = cursor_box_at(639, 479, glide);
    EXPECT_EQ(b.x0, 1246);
    EXPECT_EQ(b.y0, 926);
    EXPECT_EQ(b.w, 34);
    EXPECT_EQ(b.h, 34);
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

TEST(GlideJobPool, DroppingThePoolJoinsItsWorkers) {
    const int before = thread_count();
    {
        JobPool pool = job_pool_new(5);
        EXPECT_EQ(thread_count(), before + 4);
        std::atomic<int> calls{0};
        job_pool_run(pool, &calls, [](void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); });
        EXPECT_EQ(calls.load(), 5);
        JobPool copy = pool;  // copies share the workers
    }
    EXPECT_EQ(thread_count_after_joins(before), before);
}

}  // namespace
}  // namespace recomp::test

namespace recomp::test {
namespace {

class GlideRendererWindowTest : public GlideWindowTest {};

TEST_F(GlideRendererWindowTest, RendererOutputGetsAGlideSizedTextureAndShowsTheFront) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    void* lib = sdl_library();
    if (!lib) GTEST_SKIP() << "no SDL3 library";
    if (std::string why = hold_display(); !why.empty()) FAIL() << why;
    ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
    ScopedEnv choice{"RECOMP_GLIDE", "cpu"};
    ScopedEnv scale{"RECOMP_SCALE", "2"};
    ScopedEnv driver{"SDL_RENDER_DRIVER", "software"};
    testing::internal::CaptureStdout();
    VideoOpening opening = open_video_output("Glide renderer test", {});
    const std::string out = testing::internal::GetCapturedStdout();
    video_output(ctx.host_state()) = std::move(opening.video);
    VideoState* video = video_output(ctx.host_state()).get();
    // On a display that is there, SDL's software renderer always serves: a window that does not open is a fault.
    if (!video) FAIL() << "no window on " << std::getenv("DISPLAY") << ": " << opening.line << "\n" << out;
    ASSERT_FALSE(video->gl) << "the processor draws without OpenGL";
    ASSERT_NE(video->renderer, nullptr);
    EXPECT_EQ(open_glide(), "Glide at 1280x960, drawn by the processor\n");
    ASSERT_NE(video->texture, nullptr);
    EXPECT_EQ(video->texture->w, 1280);
    EXPECT_EQ(video->texture->h, 960);
    EXPECT_EQ(video->texture->format, SDL_PIXELFORMAT_XRGB8888);
    glide("_grBufferClear@12", {0x00FF0000, 0, 0});
    glide("_grBufferSwap@4", {1});
    EXPECT_EQ(video->last_source, 1);
    EXPECT_EQ(video->last_count, 1u);
    ctx.host_state().group<GlideGroup>().state.reset();
    close_video(video_output(ctx.host_state()));
}

}  // namespace
}  // namespace recomp::test
