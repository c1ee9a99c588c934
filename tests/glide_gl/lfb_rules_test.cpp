// The rules of the linear frame buffer's write lock of the back buffer, by the processor and by OpenGL: what
// the lock gives (the picture, blocks of finer colours marked), what its unlock lands (every pixel the game
// changed, as its whole block), the seed of a frame without drawing (the picture shown, the cursor box pasted
// back) and the cursor box saved at every write unlock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glide_gl/glide_gl_fixture.h"
#include "host/glide_gl/glide_lfb.h"

namespace recomp::test {
namespace {

enum class Drawer { processor, opengl };

class GlideLfbRuleTest : public GlideGlTest, public testing::WithParamInterface<Drawer> {
protected:
    void SetUp() override {
        if (GetParam() == Drawer::opengl) {
            GlideGlTest::SetUp();
        } else {
            GlideWindowTest::SetUp();
        }
    }
    void open_at(const char* scale) {
        ScopedEnv at{"RECOMP_SCALE", scale};
        const std::string line = open_glide();
        ASSERT_EQ(bool(state().gl), GetParam() == Drawer::opengl) << line;
    }
    // Colour buffer [index] as 0x00RRGGBB words, width x height from the top row; the back buffer as whatever reads
    // it sees it (a waiting seed copied in).
    std::vector<uint32_t> buffer(uint64_t index) {
        if (state().gl) return picture(index);
        if (index == state().back_index) settle_back_buffer(state());
        return state().colour_buffers[index];
    }
    std::vector<uint32_t> back() { return buffer(state().back_index); }
    std::vector<uint32_t> front() { return buffer(1 - state().back_index); }
    // A rectangle of one colour in guest pixels, which may end inside a pixel: at a scale above 1 it covers the
    // finer pixels whose centres lie in it.
    void fill(float x0, float y0, float x1, float y1, uint32_t rgb) {
        TestVertex v{0, 0, float(rgb >> 16), float((rgb >> 8) & 255), float(rgb & 255)};
        rect(x0, y0, x1, y1, v);
    }
    void swap() { glide("_grBufferSwap@4", {1}); }
    // A clear of `top_left`, with the blocks (10, 10) to (15, 15) and the block (30, 30) of two colours (a 3D
    // picture's finer detail): each block's pixels but its top-left one in `other`.
    void two_colour_blocks(uint32_t top_left, uint32_t other) {
        const float step = 1.0f / float(state().scale);
        glide("_grBufferClear@12", {top_left, 0, 0});
        for (float y = 10.0f; y < 16.0f; y += 1.0f)
            for (float x = 10.0f; x < 16.0f; x += 1.0f) {
                fill(x + step, y, x + 1, y + 1, other);
                fill(x, y + step, x + step, y + 1, other);
            }
        fill(30.0f + step, 30.0f, 31.0f, 31.0f, other);
        fill(30.0f, 30.0f + step, 30.0f + step, 31.0f, other);
    }
    // The panel the game writes over the blocks of two colours: (5, 5) to (16, 16) in LFB value `panel`.
    void write_panel(uint16_t panel) {
        for (uint32_t y = 5; y < 17; ++y)
            for (uint32_t x = 5; x < 17; ++x) at(x, y) = panel;
    }
    uint16_t& at(uint32_t x, uint32_t y) { return lfb()[y * 640 + x]; }
};

// The first LFB pixel that differs from `given`, as "x,y", or "" when none does.
std::string differs_from(const uint16_t* lfb, const std::vector<uint16_t>& given) {
    for (size_t i = 0; i < given.size(); ++i)
        if (lfb[i] != given[i]) return std::to_string(i % 640) + "," + std::to_string(i / 640);
    return "";
}

// The first pixel of block (x, y) of the picture that is not `rgb`, as "X,Y", or "" when the block is all rgb.
std::string other_in_block(const std::vector<uint32_t>& picture, uint64_t scale, uint64_t x, uint64_t y,
                           uint32_t rgb) {
    for (uint64_t r = 0; r < scale; ++r)
        for (uint64_t c = 0; c < scale; ++c) {
            const uint64_t X = x * scale + c, Y = y * scale + r;
            if (picture[Y * 640 * scale + X] != rgb) return std::to_string(X) + "," + std::to_string(Y);
        }
    return "";
}

// The first pixel of block (30, 30) that is not as two_colour_blocks drew it (`top_left` at its top-left pixel,
// `other` elsewhere), as "X,Y", or "" when it is as drawn.
std::string block_30_redrawn(const std::vector<uint32_t>& picture, uint64_t scale, uint32_t top_left,
                             uint32_t other) {
    for (uint64_t r = 0; r < scale; ++r)
        for (uint64_t c = 0; c < scale; ++c) {
            const uint64_t X = 30 * scale + c, Y = 30 * scale + r;
            if (picture[Y * 640 * scale + X] != (r == 0 && c == 0 ? top_left : other))
                return std::to_string(X) + "," + std::to_string(Y);
        }
    return "";
}

// The second pixel of the top row of block (x, x), as other_in_block names it.
std::string at_block(uint64_t scale, uint64_t x) {
    return std::to_string(x * scale + 1) + "," + std::to_string(x * scale);
}

// A 3D picture with blocks of two colours (a model's edge at a finer scale): over a clear of the background, the
// block's pixels but its top-left one in the other colour, at (10, 10) under the panel the game writes and at
// (30, 30) beside it. The lock gives such a block as its top-left pixel's value with the blue a step towards the
// middle, and a block of one colour as that colour; the game writes an opaque panel over (5, 5) to (15, 15),
// in the colour its top-left pixels show or as the values it was given. The panel of the true colour lands,
// each pixel as its whole block: the block at (10, 10) shows the panel's colour only (a write of the value given
// before, the top-left pixel's, would have let the other colour show through, the first such pixel at (21, 20)
// at scale 2). The panel written as given lands nothing: the picture keeps its finer colours. The block the
// panel does not cover keeps them either way. The next lock gives a block left with its finer colours its other
// mark (the green's lowest bit turned as well), since the LFB held the first there.
TEST_P(GlideLfbRuleTest, APanelOverABlockOfTwoColoursLandsWholeAtEveryScale) {
    struct Case {
        const char* scale;
        uint32_t background, other;
        bool as_given;
    };
    const Case cases[] = {{"2", 0x000000, 0xFFFFFF, false}, {"3", 0x000000, 0xFFFFFF, false},
                          {"2", 0xFFFFFF, 0x000000, false}, {"3", 0xFFFFFF, 0x000000, false},
                          {"2", 0x000000, 0xFFFFFF, true},  {"3", 0xFFFFFF, 0x000000, true}};
    for (const Case& c : cases) {
        const std::string label = std::string("scale ") + c.scale + " background " + std::to_string(c.background) +
                                  (c.as_given ? " as given" : "");
        open_at(c.scale);
        const uint64_t s = state().scale;
        const float step = 1.0f / float(s);
        glide("_grBufferClear@12", {c.background, 0, 0});
        for (float x : {10.0f, 30.0f}) {
            fill(x + step, x, x + 1, x + 1, c.other);
            fill(x, x + step, x + step, x + 1, c.other);
        }
        lock(1, 1);
        const uint16_t background = to_rgb565(c.background);
        const uint16_t marked = background == 0 ? 0x0001 : 0xFFFE;
        EXPECT_EQ(at(10, 10), marked) << label;
        EXPECT_EQ(at(30, 30), marked) << label;
        EXPECT_EQ(at(11, 10), background) << label;
        EXPECT_EQ(at(5, 5), background) << label;
        for (uint32_t y = 5; y < 16; ++y)
            for (uint32_t x = 5; x < 16; ++x)
                if (!c.as_given) at(x, y) = background;
        unlock(1, 1);
        const std::vector<uint32_t> after = back();
        const uint32_t landed = from_rgb565(background);
        if (c.as_given) {
            EXPECT_EQ(other_in_block(after, s, 10, 10, c.background), at_block(s, 10)) << label;
        } else {
            for (uint64_t y = 5; y < 16; ++y)
                for (uint64_t x = 5; x < 16; ++x)
                    EXPECT_EQ(other_in_block(after, s, x, y, landed), "") << label << " block " << x << "," << y;
        }
        EXPECT_EQ(other_in_block(after, s, 30, 30, c.background), at_block(s, 30)) << label;
        // A lock now gives the panel as its colour, and the blocks left alone marked still, by the other mark.
        lock(1, 1);
        const uint16_t other_mark = uint16_t(marked ^ 0x0020);
        EXPECT_EQ(at(10, 10), c.as_given ? other_mark : background) << label;
        EXPECT_EQ(at(30, 30), other_mark) << label;
        unlock(1, 1);
    }
}

// The game writes a panel in exactly the value a lock gave for a block of two colours under it (a grey panel over
// a 3D picture whose block's top-left pixel is a step off that grey: 0x738e given for 0x738d over 0x394848; and
// 0x0001 over black and white, 0xfffe over white and black), in one frame and again in each frame after, at
// scales 2 to 4: frames that draw their 3D again before the panel, and frames without drawing, seeded from the
// picture shown with the pointer over the panel; each frame with the panel's lock alone, or followed by a lock
// that writes nothing. The first frame's write of the value given is no change; from the second frame on, the panel
// is whole in the picture shown, every pixel of each of its blocks its colour. A block of two colours beside the
// panel, which the game leaves alone, keeps both colours in every frame.
TEST_P(GlideLfbRuleTest, APanelOfTheValueGivenLandsWholeByTheSecondFrame) {
    struct Case {
        uint32_t top_left, other;
        uint16_t panel;
    };
    const Case cases[] = {{0x000000, 0xFFFFFF, 0x0001}, {0xFFFFFF, 0x000000, 0xFFFE}, {0x707068, 0x394848, 0x738E}};
    for (const char* scale : {"2", "3", "4"})
        for (const Case& c : cases)
            for (int kind = 0; kind < 4; ++kind) {
                const bool drawn = kind < 2, empty_lock_after = kind % 2 == 1;
                const std::string label = std::string("scale ") + scale + " panel " + std::to_string(c.panel) +
                                          (drawn ? " drawn" : " seeded") + (empty_lock_after ? " two locks" : "");
                open_at(scale);
                const uint64_t s = state().scale;
                ctx.host_state().cursor_x = 8;
                ctx.host_state().cursor_y = 8;
                for (int frame = 1; frame <= 4; ++frame) {
                    if (frame == 1 || drawn) two_colour_blocks(c.top_left, c.other);
                    lock(1, 1);
                    if (frame == 1) {
                        ASSERT_EQ(at(10, 10), c.panel) << label;
                    }
                    write_panel(c.panel);
                    unlock(1, 1);
                    if (empty_lock_after) {
                        lock(1, 1);
                        unlock(1, 1);
                    }
                    swap();
                    const std::vector<uint32_t> shown = front();
                    const std::string at_frame = label + " frame " + std::to_string(frame);
                    if (frame >= 2) {
                        for (uint64_t y = 5; y < 17; ++y)
                            for (uint64_t x = 5; x < 17; ++x)
                                ASSERT_EQ(other_in_block(shown, s, x, y, from_rgb565(c.panel)), "")
                                    << at_frame << " block " << x << "," << y;
                    }
                    // The block left alone: its top-left pixel and the others as drawn.
                    ASSERT_EQ(block_30_redrawn(shown, s, c.top_left, c.other), "") << at_frame;
                }
            }
}

// The game's mission frames take the lock twice: once before the engine draws the 3D view and once after. A
// panel in exactly the value the first lock gave over blocks of two colours, written at both locks, with the 3D
// drawn between them in the panel's rows beside it, to its right or to its left (the part of the picture the
// second lock reads again): the first write is no change, the second lands, and the frame shown has the panel
// whole, every pixel of each of its blocks its colour. A block of two colours that the game leaves alone keeps
// both.
TEST_P(GlideLfbRuleTest, APanelWrittenAtBothLocksOfAFrameIsWholeInThatFrame) {
    struct Case {
        uint32_t top_left, other;
        uint16_t panel;
    };
    const Case cases[] = {{0x000000, 0xFFFFFF, 0x0001}, {0xFFFFFF, 0x000000, 0xFFFE}, {0x707068, 0x394848, 0x738E}};
    const float views[][2] = {{40.0f, 60.0f}, {0.0f, 4.0f}};  // the 3D view's columns
    for (const char* scale : {"2", "3"})
        for (const Case& c : cases)
            for (const auto& view : views) {
                const std::string label = std::string("scale ") + scale + " panel " + std::to_string(c.panel) +
                                          " view from " + std::to_string(int(view[0]));
                open_at(scale);
                const uint64_t s = state().scale;
                two_colour_blocks(c.top_left, c.other);
                lock(1, 1);
                write_panel(c.panel);
                unlock(1, 1);
                fill(view[0], 8.0f, view[1], 14.0f, 0x204060);
                lock(1, 1);
                write_panel(c.panel);
                unlock(1, 1);
                swap();
                const std::vector<uint32_t> shown = front();
                for (uint64_t y = 5; y < 17; ++y)
                    for (uint64_t x = 5; x < 17; ++x)
                        ASSERT_EQ(other_in_block(shown, s, x, y, from_rgb565(c.panel)), "")
                            << label << " block " << x << "," << y;
                ASSERT_EQ(block_30_redrawn(shown, s, c.top_left, c.other), "") << label;
            }
}

// How far the promise of the write lock reaches. A block of finer colours is given as the first of its three marks
// (a: its top-left pixel's value with the blue a step towards the middle; b: a with green's lowest bit turned; c:
// a with red's lowest bit turned) that is neither what the LFB held there at the end of the last write lock nor at
// the end of the one before, and a colour the game writes there is no change, and is lost, when it is the mark
// that lock gave. A pixel the game leaves alone, or writes as given, held that lock's mark at its end, so the
// marks go round a, b, c with a period of three locks. Hence: a colour written in one lock only is lost when it
// meets that lock's mark, one of the three at each lock; a colour lost in a lock lands if written again in either
// of the next two locks, but written again exactly three locks later it meets the same mark and is lost again, and
// again every three locks; written in every lock, it is lost in the first at most; and colours that step through
// a, b, c in turn are lost in every lock (no road of the game does that: it draws the same 2D at the same locks of
// every frame, at most two a frame). Frames of one lock over a block of two colours at (30, 30), frames that
// draw their 3D again or frames without drawing seeded from the picture shown, at scales 2 to 4: in each frame the
// game writes the block's LFB pixel in one of the marks or leaves it alone ('.'), and the frame shown has the block
// whole in the colour written ('W') or as the 3D drew it ('L' where the colour written is lost).
TEST_P(GlideLfbRuleTest, AColourLostAtALocksMarkLandsOnlyIfWrittenAgainWithinTwoLocks) {
    struct Colours {
        const char* scale;
        uint32_t top_left, other;
        uint16_t marks[3];  // a, b, c
    };
    const Colours colours[] = {{"2", 0x000000, 0xFFFFFF, {0x0001, 0x0021, 0x0801}},
                               {"3", 0x707068, 0x394848, {0x738E, 0x73AE, 0x7B8E}},
                               {"4", 0xFFFFFF, 0x000000, {0xFFFE, 0xFFDE, 0xF7FE}}};
    struct Case {
        const char* writes;  // per frame: '.', or the mark written
        const char* shown;  // per frame: '.', 'W' or 'L'
    };
    const Case cases[] = {
        {"a", "L"}, {"b", "W"}, {"c", "W"},           // the first lock gives a
        {".a", ".W"}, {".b", ".L"}, {".c", ".W"},     // the second b
        {"..a", "..W"}, {"..b", "..W"}, {"..c", "..L"},  // the third c
        {"aa", "LW"}, {"a.a", "L.W"},                 // again one or two locks later: it lands
        {"a..a", "L..L"}, {"a..a..a", "L..L..L"},     // again three locks later: lost again
        {"aaaa", "LWWW"},                             // in every lock: lost in the first only
        {"abcabcab", "LLLLLLLL"},                     // stepping through the marks: lost in every lock
    };
    for (const Colours& k : colours)
        for (const Case& c : cases)
            for (bool drawn : {true, false}) {
                const std::string label = std::string("scale ") + k.scale + " mark a " + std::to_string(k.marks[0]) +
                                          " writes " + c.writes + (drawn ? " drawn" : " seeded");
                open_at(k.scale);
                const uint64_t s = state().scale;
                for (size_t frame = 0; c.writes[frame] != 0; ++frame) {
                    if (frame == 0 || drawn) two_colour_blocks(k.top_left, k.other);
                    lock(1, 1);
                    const char write = c.writes[frame];
                    const uint16_t colour = write == '.' ? 0 : k.marks[write - 'a'];
                    if (write != '.') at(30, 30) = colour;
                    unlock(1, 1);
                    swap();
                    const std::vector<uint32_t> shown = front();
                    const std::string at_frame = label + " frame " + std::to_string(frame);
                    if (c.shown[frame] == 'W') {
                        ASSERT_EQ(other_in_block(shown, s, 30, 30, from_rgb565(colour)), "") << at_frame;
                    } else {
                        ASSERT_EQ(block_30_redrawn(shown, s, k.top_left, k.other), "") << at_frame;
                    }
                }
            }
}

// Triangles queued, or a clear of the colour, between a write lock and its unlock are drawn before the unlock
// lands the LFB (no road of the game draws inside the lock: its frames leave the lock before the engine draws and
// take it again after). The pixels the game changed from what the lock gave land over what was drawn; a pixel
// it wrote with the value it was given is no change, and shows what was drawn.
TEST_P(GlideLfbRuleTest, TheChangedPixelsOfALockThatSpansAFlushLandOverWhatItDrew) {
    for (const char* scale : {"1", "2"}) {
        for (bool clear : {false, true}) {
            const std::string label = std::string("scale ") + scale + (clear ? " clear" : " triangles");
            open_at(scale);
            const uint64_t s = state().scale;
            glide("_grBufferClear@12", {0x000000, 0, 0});
            lock(1, 1);
            at(100, 100) = 0xF800;  // red: a change
            const uint16_t given = at(200, 100);
            at(200, 100) = given;  // black, as given
            if (clear) {
                glide("_grBufferClear@12", {0x00FF00, 0, 0});
            } else {
                fill(50, 50, 300, 150, 0x00FF00);
            }
            unlock(1, 1);
            const std::vector<uint32_t> after = back();
            EXPECT_EQ(other_in_block(after, s, 100, 100, 0xFF0000), "") << label;
            EXPECT_EQ(other_in_block(after, s, 200, 100, 0x00FF00), "") << label;
            EXPECT_EQ(other_in_block(after, s, 250, 120, 0x00FF00), "") << label;
        }
    }
}

// A frame without drawing starts from the picture shown, with the cursor box saved at the last write unlock
// pasted back over the cursor the game drew: after a frame with drawing (frame 1, a 3D picture with a 2D pixel
// and the game's cursor), and after a frame without drawing (frame 2, which writes a 2D pixel of its own and its
// cursor elsewhere): frame 3 starts from frame 2's picture, frame 2's 2D in it, and with neither cursor. (A
// picture saved after the last frame with drawing and given to every frame without drawing after it would
// start frame 3 from frame 1's picture, and a screen that copies the display at its start would copy that, not
// what is shown.) Each lock gives the seed as the rule gives it.
TEST_P(GlideLfbRuleTest, AFrameWithoutDrawingStartsFromThePictureShownWithoutTheCursor) {
    for (const char* scale : {"1", "2"}) {
        const std::string label = std::string("scale ") + scale;
        open_at(scale);
        const uint64_t s = state().scale;
        HostState& host = ctx.host_state();
        auto cursor = [&](uint32_t x, uint32_t y) {
            host.cursor_x = x;
            host.cursor_y = y;
            for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c) at(x + c, y + r) = 0xFFFF;
        };
        glide("_grBufferClear@12", {0x204060, 0, 0});  // frame 1: 3D
        fill(0, 0, 640.0f - 0.5f, 300.5f, 0x806040);
        lock(1, 1);
        at(400, 400) = 0x001F;
        cursor(100, 100);
        unlock(1, 1);
        const std::vector<uint32_t> frame1 = back();
        swap();
        lock(1, 1);  // frame 2: no drawing
        std::vector<uint32_t> seeded = back();
        EXPECT_EQ(differs_from(lfb(), given_of(seeded, s, last_written, before_written)), "") << label;
        EXPECT_EQ(seeded[100 * s * 640 * s + 100 * s], 0x806040u) << label;  // under frame 1's cursor
        EXPECT_EQ(seeded[400 * s * 640 * s + 400 * s], 0x0000FFu) << label;
        EXPECT_EQ(seeded[250 * s * 640 * s + 639 * s + 1], frame1[250 * s * 640 * s + 639 * s + 1]) << label;
        at(500, 200) = 0x07E0;
        cursor(300, 350);
        unlock(1, 1);
        swap();
        lock(1, 1);  // frame 3: no drawing
        seeded = back();
        EXPECT_EQ(differs_from(lfb(), given_of(seeded, s, last_written, before_written)), "") << label;
        EXPECT_EQ(seeded[200 * s * 640 * s + 500 * s], 0x00FF00u) << label;  // frame 2's 2D
        EXPECT_EQ(seeded[350 * s * 640 * s + 300 * s], 0x204060u) << label;  // under frame 2's cursor
        EXPECT_EQ(seeded[100 * s * 640 * s + 100 * s], 0x806040u) << label;
        EXPECT_EQ(seeded[400 * s * 640 * s + 400 * s], 0x0000FFu) << label;
        unlock(1, 1);
    }
}

// A screen that draws only a panel over the last 3D picture, frame after frame without drawing, while the
// pointer moves: the game draws its cursor into each frame, and each frame starts from the one before with the
// cursor box pasted back, so the picture shown has the 3D picture, the panel and one cursor, where the pointer
// is, and no trail of the cursors before. Each frame's first lock ends with nothing written, after the pointer
// moved: the seed keeps the box it was made with, not the one saved at that unlock.
TEST_P(GlideLfbRuleTest, FramesWithoutDrawingWithThePointerMovingLeaveNoCursorTrail) {
    for (const char* scale : {"1", "3"}) {
        const std::string label = std::string("scale ") + scale;
        open_at(scale);
        const uint64_t s = state().scale, w = 640 * s;
        HostState& host = ctx.host_state();
        glide("_grBufferClear@12", {0x000000, 0, 0});
        TestVertex a{0, 0, 255, 0, 0}, b{640, 0, 0, 255, 0}, d{0, 480, 0, 0, 255};
        triangle(a, b, d);
        triangle(b, {640, 480, 255, 255, 255}, d);
        lock(1, 1);
        unlock(1, 1);
        const std::vector<uint32_t> scene = back();
        swap();
        for (uint32_t frame = 0; frame < 12; ++frame) {
            lock(1, 1);
            host.cursor_x = 40 + 45 * frame;
            host.cursor_y = 60 + 30 * frame;
            unlock(1, 1);
            lock(1, 1);
            for (uint32_t y = 400; y < 460; ++y)
                for (uint32_t x = 20; x < 200; ++x) at(x, y) = 0x39E7;
            for (uint32_t r = 0; r < 12; ++r)
                for (uint32_t c = 0; c < 8; ++c) at(host.cursor_x + c, host.cursor_y + r) = 0xFFFF;
            unlock(1, 1);
            swap();
        }
        const std::vector<uint32_t> shown = front();
        uint64_t wrong = 0;
        std::string first;
        for (uint64_t Y = 0; Y < 480 * s; ++Y)
            for (uint64_t X = 0; X < w; ++X) {
                const uint64_t x = X / s, y = Y / s;
                const bool panel = x >= 20 && x < 200 && y >= 400 && y < 460;
                const bool pointer = x >= host.cursor_x && x < host.cursor_x + 8 && y >= host.cursor_y &&
                                     y < host.cursor_y + 12;
                const uint32_t expected = panel ? from_rgb565(0x39E7) : pointer ? 0xFFFFFFu : scene[Y * w + X];
                if (shown[Y * w + X] == expected) continue;
                if (wrong++ == 0) first = std::to_string(X) + "," + std::to_string(Y);
            }
        EXPECT_EQ(wrong, 0u) << label << ": the first at " << first;
    }
}

// A write lock of a frame without drawing, after a frame whose locks gave the picture, gives the seed without
// reading the buffers (for OpenGL, no read-back), and the same as the rule gives of it; so does a second lock
// after an unlock with nothing drawn between. A frame with drawing reads the back buffer at its first lock after
// the drawing.
TEST_P(GlideLfbRuleTest, ALockGivesWhatTheLocksGaveWithoutReadingUntilSomethingDraws) {
    open_at("2");
    ctx.host_state().cursor_x = 320;
    ctx.host_state().cursor_y = 200;
    glide("_grBufferClear@12", {0x112233, 0, 0});
    TestVertex a{0, 0, 255, 0, 0}, b{640, 0, 0, 255, 0}, d{0, 480, 0, 0, 255};
    triangle(a, b, d);
    auto reads = [&] { return state().gl ? drawer().frame.reads : 0u; };
    lock(1, 1);
    at(320, 200) = 0xFFFF;
    unlock(1, 1);
    swap();
    const uint32_t before = reads();
    for (int lock_number = 0; lock_number < 2; ++lock_number) {
        lock(1, 1);
        EXPECT_EQ(reads(), before);
        EXPECT_EQ(differs_from(lfb(), given_of(back(), 2, last_written, before_written)), "") << lock_number;
        at(10 + 3 * lock_number, 20) = 0x7BEF;
        unlock(1, 1);
    }
    triangle(a, b, d);
    lock(1, 1);
    if (state().gl) {
        EXPECT_EQ(reads(), before + 1);
    }
    EXPECT_EQ(differs_from(lfb(), given_of(back(), 2, last_written, before_written)), "");
    unlock(1, 1);
}

// Triangles drawn between two write locks of a frame are in what the second lock gives, by the lock's rule, at
// every scale, and so are the LFB pixels the first lock's unlock landed: each shape of the table alone (small
// ones with edges inside blocks, one reaching past the screen's edges, one cut by a clip window, a culled one,
// one of a colour within RGB565 of the picture under it).
TEST_P(GlideLfbRuleTest, TrianglesDrawnBetweenTwoLocksAreInWhatTheSecondGives) {
    struct Shape {
        const char* name;
        float x0, y0, x1, y1;
        uint32_t rgb;
        LfbRect clip = {0, 0, 640, 480};
        bool culled = false;
    };
    const Shape shapes[] = {
        {"inside blocks", 10.4f, 10.4f, 11.6f, 12.2f, 0xFFFFFF},
        {"less than a pixel", 100.1f, 100.1f, 100.5f, 100.5f, 0x00FF00},
        {"past the bottom left", -20.0f, 470.3f, 30.2f, 500.0f, 0x0000FF},
        {"past the top right", 630.3f, -5.0f, 700.0f, 3.7f, 0xFF00FF},
        {"within RGB565", 300.0f, 150.0f, 301.5f, 151.5f, 0x102031},
        {"clipped", 350.5f, 250.5f, 450.5f, 350.5f, 0xFFFF00, {400, 300, 420, 310}},
        {"culled", 500.0f, 400.0f, 520.5f, 420.5f, 0xFFFFFF, {0, 0, 640, 480}, true},
    };
    for (const char* scale : {"1", "2", "3"}) {
        for (const Shape& shape : shapes) {
            const std::string label = std::string("scale ") + scale + ", " + shape.name;
            open_at(scale);
            const uint64_t s = state().scale;
            glide("_grBufferClear@12", {0x102030, 0, 0});
            lock(1, 1);
            for (uint32_t x = 0; x < 640; x += 3) at(x, 200) = 0xF800;
            unlock(1, 1);
            rs().clip_min_x = shape.clip.x0, rs().clip_min_y = shape.clip.y0;
            rs().clip_max_x = shape.clip.x1, rs().clip_max_y = shape.clip.y1;
            rs().cull_mode = shape.culled ? 2 : 0;  // the rectangle's triangles turn the positive way
            fill(shape.x0, shape.y0, shape.x1, shape.y1, shape.rgb);
            lock(1, 1);
            EXPECT_EQ(differs_from(lfb(), given_of(back(), s, last_written, before_written)), "") << label;
            unlock(1, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drawers, GlideLfbRuleTest, testing::Values(Drawer::processor, Drawer::opengl),
                         [](const testing::TestParamInfo<Drawer>& param_info) {
                             return std::string(param_info.param == Drawer::processor ? "ByTheProcessor" : "ByOpenGl");
                         });

}  // namespace
}  // namespace recomp::test
