// Polygon clipping in both builds: the depth clip against the near and far planes, the screen-edge clip against
// the viewport, their cuts, and the bounds of their pools and lists.
#include <cmath>
#include <cstring>

#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

class Clipping : public SoftGeometryTest {
protected:
    struct Layout {
        const char* name;
        BuildAddress depth_clip, screen_clip;
    };
    static constexpr Layout kLayouts[] = {
        {"flat", at::clip_depth_flat, at::clip_screen_flat},
        {"shaded", at::clip_depth_shaded, at::clip_screen_shaded},
        {"textured", at::clip_depth_textured, at::clip_screen_textured},
    };

    // A corner at camera-space (x, depth, z), projected as the engine projects model vertices.
    Corner at_camera(float x, float depth, float z, float u = 0, float v = 0) {
        Corner c;
        c.cam_x = x;
        c.cam_depth = depth;
        c.cam_z = z;
        c.inv_depth = 1.0f / depth;
        c.screen_x = static_cast<float>(320.0 + x * (256.0 * c.inv_depth));
        c.screen_y = static_cast<float>(240.0 - z * (256.0 * c.inv_depth));
        c.a = u;
        c.b = v;
        return c;
    }
    // A corner on the screen at depth 1000.
    Corner on_screen(float x, float y, float u = 0, float v = 0) {
        Corner c;
        c.screen_x = x;
        c.screen_y = y;
        c.cam_depth = 1000.0f;
        c.inv_depth = 0.001f;
        c.a = u;
        c.b = v;
        return c;
    }
    uint32_t depth_pool() { return at::depth_clip_pool[build()]; }
    uint32_t screen_pool() { return at::screen_clip_pool[build()]; }
};

TEST_P(Clipping, APolygonInsideEverythingComesBackWithItsOwnPointers) {
    for (const Layout& layout : kLayouts) {
        std::vector<uint32_t> corners = {put_corner(at_camera(-100, 500, 50, 1, 2)), put_corner(at_camera(100, 500, 50)),
                                         put_corner(at_camera(100, 600, -50)), put_corner(at_camera(-100, 256, -50))};
        uint32_t in = put_list(corners);
        Registers out = run(layout.depth_clip[build()], {.eax = 4, .esi = in});
        EXPECT_EQ(out.eax, 4u) << layout.name;
        EXPECT_EQ(out.esi, at::depth_clip_list[build()]);
        EXPECT_EQ(out.edi, out.esi + 16);
        EXPECT_FALSE(ctx.zf);
        EXPECT_EQ(list(out.esi, 4), corners);
        EXPECT_EQ(word(in + 16), corners[0]) << "the closing copy";
        EXPECT_EQ(word(in + 20), 0xA5A5A5A5u);
        EXPECT_EQ(word(at::depth_clip_next[build()]), depth_pool()) << "nothing taken from the pool";

        out = run(layout.screen_clip[build()], {.eax = 4, .esi = in});
        EXPECT_EQ(out.eax, 4u) << layout.name;
        EXPECT_EQ(out.esi, at::screen_clip_lists[build()] + 4 * 5) << "behind the first pass and its closing slot";
        EXPECT_EQ(out.edi, out.esi + 16);
        EXPECT_EQ(list(out.esi, 4), corners);
        EXPECT_EQ(word(at::screen_clip_next[build()]), screen_pool());
    }
}

TEST_P(Clipping, ATriangleWithOneCornerBeforeTheNearPlaneBecomesAQuadrilateral) {
    uint32_t a = put_corner(at_camera(100, 512, 50, 10, 20));
    uint32_t b = put_corner(at_camera(0, 0, 0, 30, 60));
    uint32_t c = put_corner(at_camera(-100, 512, 50, 50, 20));
    Registers out = run(at::clip_depth_textured[build()], {.eax = 3, .esi = put_list({a, b, c})});
    ASSERT_EQ(out.eax, 4u);
    uint32_t pool = depth_pool();
    EXPECT_EQ(list(out.esi, 4), (std::vector<uint32_t>{a, pool, pool + 36, c}));
    // t = (256 - 512) / (0 - 512) = 0.5 on both cuts.
    struct Expected {
        uint32_t cut;
        float screen_x, screen_y, u, v;
    } expected[] = {{pool, 320 + 50, 240 - 25, 20, 40}, {pool + 36, 320 - 50, 240 - 25, 40, 40}};
    for (const Expected& e : expected) {
        Corner cut = corner(e.cut);
        EXPECT_EQ(bits(cut.cam_depth), bits(kSoftNearDepth));
        EXPECT_EQ(bits(cut.inv_depth), bits(1.0f / kSoftNearDepth));
        EXPECT_EQ(cut.screen_x, e.screen_x);
        EXPECT_EQ(cut.screen_y, e.screen_y);
        EXPECT_EQ(cut.a, e.u);
        EXPECT_EQ(cut.b, e.v);
    }
    EXPECT_EQ(word(at::depth_clip_next[build()]), pool + 72);
}

TEST_P(Clipping, AFarCutProjectsWithTheNearOverFarFactor) {
    uint32_t a = put_corner(at_camera(1000, 1000, 0, 0));
    Corner far_corner = at_camera(3e9f, 3e9f, -3e9f, 0);
    uint32_t b = put_corner(far_corner);
    Registers out = run(at::clip_depth_shaded[build()], {.eax = 2, .esi = put_list({a, b})});
    ASSERT_EQ(out.eax, 3u) << "a, the far cut, then the cut of the closing edge";
    Corner cut = corner(read32(ctx, out.esi + 4));
    double t = (2147483648.0 - 1000.0) / (3e9 - 1000.0);
    double k = static_cast<double>(kSoftNearDepth / kSoftFarDepth);
    EXPECT_EQ(bits(cut.cam_depth), bits(kSoftFarDepth));
    EXPECT_EQ(bits(cut.inv_depth), bits(1.0f / kSoftFarDepth));
    EXPECT_EQ(cut.screen_x, static_cast<float>(320.0 + ((3e9 - 1000.0) * t + 1000.0) * k));
    EXPECT_EQ(cut.screen_y, static_cast<float>(240.0 + ((0.0 - -3e9) * t - 0.0) * k));
}

TEST_P(Clipping, ACutsOrderFollowsTheEdgesDirection) {
    // Depth: before the near plane -> beyond the far plane gives the near cut first, and back the far cut first.
    uint32_t before = put_corner(at_camera(0, 10, 0)), beyond = put_corner(at_camera(0, 3e9f, 0));
    Registers out = run(at::clip_depth_flat[build()], {.eax = 2, .esi = put_list({before, beyond})});
    ASSERT_EQ(out.eax, 4u);
    std::vector<float> depths;
    for (uint32_t p : list(out.esi, 4)) depths.push_back(corner(p).cam_depth);
    EXPECT_EQ(depths, (std::vector<float>{kSoftNearDepth, kSoftFarDepth, kSoftFarDepth, kSoftNearDepth}));

    // Screen: left -> right gives the left cut first; right -> middle -> left the right cut first.
    struct Case {
        float from, to;
        std::vector<float> xs;
    } cases[] = {{-100, 740, {0, 640, 640, 320, 0}}, {740, -100, {640, 0, 0, 320, 640}}};
    for (const Case& c : cases) {
        uint32_t first = put_corner(on_screen(c.from, 100)), second = put_corner(on_screen(c.to, 100));
        uint32_t middle = put_corner(on_screen(320, 300));
        out = run(at::clip_screen_flat[build()], {.eax = 3, .esi = put_list({first, second, middle})});
        ASSERT_EQ(out.eax, 5u);
        std::vector<float> xs;
        for (uint32_t p : list(out.esi, 5)) xs.push_back(corner(p).screen_x);
        EXPECT_EQ(xs, c.xs) << c.from;
    }
}

TEST_P(Clipping, NothingLeftGivesCountZeroAndTheZeroFlag) {
    struct Case {
        const char* name;
        bool depth;
        std::vector<Corner> corners;
        uint32_t esi_slot;  // where esi ends, in slots from the start of the list area
    } cases[] = {
        {"before the near plane", true, {at_camera(0, 10, 0), at_camera(5, 255.9f, 0), at_camera(0, -4, 5)}, 0},
        {"beyond the far plane", true, {at_camera(0, 3e9f, 0), at_camera(5, 4e9f, 0), at_camera(0, 5e9f, 5)}, 0},
        {"left of the viewport", false, {on_screen(-1, 0), on_screen(-0.0f, 100), on_screen(-50, 50)}, 0},
        // The first pass keeps three corners: the final list starts behind them and their closing slot.
        {"below the viewport", false, {on_screen(0, 481), on_screen(640, 500), on_screen(50, 1e6f)}, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> corners;
        for (const Corner& k : c.corners) corners.push_back(put_corner(k));
        uint32_t routine = c.depth ? at::clip_depth_flat[build()] : at::clip_screen_flat[build()];
        ctx.zf = 0;
        ctx.sf = 1;
        Registers out = run(routine, {.eax = 3, .esi = put_list(corners)});
        EXPECT_EQ(out.eax, 0u) << c.name;
        EXPECT_TRUE(ctx.zf) << c.name;
        EXPECT_FALSE(ctx.sf || ctx.cf || ctx.of) << c.name;
        EXPECT_EQ(out.esi, (c.depth ? at::depth_clip_list[build()] : at::screen_clip_lists[build()]) + 4 * c.esi_slot)
            << c.name;
        EXPECT_EQ(out.edi, out.esi) << c.name;
    }
}

TEST_P(Clipping, CornersOnAnEdgeStayAndMinusZeroIsOutside) {
    // x = +0.0 and x = 640 are inside; the edge from +0.0 to an outside corner cuts at t = 0, doubling the corner.
    uint32_t zero = put_corner(on_screen(0.0f, 100)), left = put_corner(on_screen(-10, 200));
    uint32_t middle = put_corner(on_screen(320, 300)), right = put_corner(on_screen(640, 100));
    Registers out = run(at::clip_screen_flat[build()], {.eax = 4, .esi = put_list({zero, left, middle, right})});
    ASSERT_EQ(out.eax, 5u);
    std::vector<uint32_t> got = list(out.esi, 5);
    EXPECT_EQ(got[0], zero);
    EXPECT_EQ(bits(corner(got[1]).screen_x), 0u);
    EXPECT_EQ(corner(got[1]).screen_y, 100.0f) << "the cut at t = 0";
    EXPECT_EQ(got[3], middle);
    EXPECT_EQ(got[4], right);

    // A corner at -0.0 is outside: the two cuts of its edges replace it.
    uint32_t minus_zero = put_corner(on_screen(-0.0f, 200));
    out = run(at::clip_screen_flat[build()], {.eax = 3, .esi = put_list({right, minus_zero, middle})});
    ASSERT_EQ(out.eax, 4u);
    got = list(out.esi, 4);
    EXPECT_EQ(got[0], right);
    EXPECT_EQ(got[3], middle);
    for (uint32_t cut : {got[1], got[2]}) {
        EXPECT_NE(cut, minus_zero);
        EXPECT_EQ(bits(corner(cut).screen_x), 0u);
        EXPECT_EQ(corner(cut).screen_y, 200.0f);
    }
}

TEST_P(Clipping, AScreenCutTakesDepthAndAttributesPerspectiveCorrect) {
    Corner a = on_screen(-100, 0, 0, 100);
    a.cam_depth = 100;
    a.inv_depth = 0.01f;
    Corner b = on_screen(300, 400, 1000, 300);
    b.cam_depth = 400;
    b.inv_depth = 0.0025f;
    uint32_t pa = put_corner(a), pb = put_corner(b);
    uint32_t cursor = at::screen_clip_lists[build()] + 8;
    write32(ctx, at::screen_clip_next[build()], screen_pool() + 36);
    Registers out = run(at::intersect_screen_x_textured[build()],
                        {.eax = at::screen_edge_min[build()], .ebx = 11, .ecx = pa, .edx = pb, .esi = 22, .edi = cursor});
    EXPECT_EQ(out.edi, cursor + 4);
    EXPECT_EQ(out.eax, at::screen_edge_min[build()]);
    EXPECT_EQ(out.ebx + out.esi, 33u);
    EXPECT_EQ(word(cursor), screen_pool() + 36);
    EXPECT_EQ(word(at::screen_clip_next[build()]), screen_pool() + 72);
    Corner n = corner(screen_pool() + 36);
    double t = 100.0 / 400.0;
    double s = (100.0 * 100.0) / (300.0 * 400.0 + 100.0 * 100.0);
    EXPECT_EQ(bits(n.screen_x), 0u);
    EXPECT_EQ(n.screen_y, static_cast<float>(400.0 * t));
    EXPECT_EQ(n.inv_depth, static_cast<float>((0.0025 - static_cast<double>(0.01f)) * t + static_cast<double>(0.01f)));
    EXPECT_EQ(n.cam_depth, static_cast<float>(300.0 * s + 100.0));
    EXPECT_EQ(n.a, static_cast<float>(1000.0 * s));
    EXPECT_EQ(n.b, static_cast<float>(200.0 * s + 100.0));

    // The horizontal cut is the same with x and y exchanged.
    std::swap(a.screen_x, a.screen_y);
    std::swap(b.screen_x, b.screen_y);
    write_corner(pa, a);
    write_corner(pb, b);
    out = run(at::intersect_screen_y_textured[build()], {.eax = at::screen_edge_min[build()], .ecx = pa, .edx = pb, .edi = cursor});
    Corner m = corner(read32(ctx, cursor));
    EXPECT_EQ(bits(m.screen_y), 0u);
    EXPECT_EQ(m.screen_x, n.screen_y);
    EXPECT_EQ(m.inv_depth, n.inv_depth);
    EXPECT_EQ(m.cam_depth, n.cam_depth);
    EXPECT_EQ(m.a, n.a);
    EXPECT_EQ(m.b, n.b);
}

TEST_P(Clipping, BothClipsTogether) {
    // Depth first, then the screen edges on its list: the closing copy lands in depth_clip_list.
    uint32_t a = put_corner(at_camera(-2000, 1000, 0, 0, 0)), b = put_corner(at_camera(0, 100, 0, 8, 8));
    uint32_t c = put_corner(at_camera(0, 1000, 100, 16, 0));
    Registers depth = run(at::clip_depth_textured[build()], {.eax = 3, .esi = put_list({a, b, c})});
    ASSERT_EQ(depth.eax, 4u);
    uint32_t mark = depth.esi + 16;
    Registers screen = run(at::clip_screen_textured[build()], {.eax = depth.eax, .esi = depth.esi});
    EXPECT_EQ(word(mark), a) << "the closing copy after the depth clip's last corner";
    ASSERT_GT(screen.eax, 0u);
    for (uint32_t p : list(screen.esi, screen.eax)) {
        Corner k = corner(p);
        EXPECT_GE(k.screen_x, 0.0f);
        EXPECT_LE(k.screen_x, 640.0f);
        EXPECT_GE(k.screen_y, 0.0f);
        EXPECT_LE(k.screen_y, 480.0f);
    }
}

TEST_P(Clipping, APolygonTooBigForTheBuffersIsDroppedWithinThem) {
    // 14 corners alternating left and right of the viewport: 28 cuts, more than the pool's 12 corners.
    std::vector<uint32_t> zigzag;
    for (int i = 0; i < 14; ++i) zigzag.push_back(put_corner(on_screen(i % 2 ? 700.0f : -10.0f, 10.0f * i)));
    uint32_t after_pool = screen_pool() + 12 * 36;  // the first word of screen_clip_lists
    Registers out = run(at::clip_screen_shaded[build()], {.eax = 14, .esi = put_list(zigzag)});
    EXPECT_EQ(out.eax, 0u);
    EXPECT_TRUE(ctx.zf);
    EXPECT_EQ(word(at::screen_clip_next[build()]), after_pool);
    // The list's first slots hold the cuts' pointers, not corner words of a thirteenth cut.
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(word(after_pool + 4 * i), screen_pool() + 36 * i) << i;

    // 150 corners inside the viewport: more than the lists' slots.
    std::vector<uint32_t> many(150, put_corner(on_screen(10, 10)));
    uint32_t past_lists = at::screen_clip_lists[build()] + 144 * 4;
    put32(past_lists, 0x5A5A5A5A);
    out = run(at::clip_screen_flat[build()], {.eax = 150, .esi = put_list(many)});
    EXPECT_EQ(out.eax, 0u);
    EXPECT_EQ(out.esi, at::screen_clip_lists[build()]);
    EXPECT_EQ(word(past_lists), 0x5A5A5A5Au);

    // 72 corners inside both planes: the depth list keeps its last slot for the closing copy.
    std::vector<uint32_t> deep(72, put_corner(at_camera(0, 500, 0)));
    uint32_t past_depth_list = at::depth_clip_list[build()] + 72 * 4;  // the screen pool's next-free pointer
    put32(past_depth_list, 0x5A5A5A5A);
    out = run(at::clip_depth_flat[build()], {.eax = 72, .esi = put_list(deep)});
    EXPECT_EQ(out.eax, 0u);
    EXPECT_EQ(word(past_depth_list), 0x5A5A5A5Au);
    out = run(at::clip_depth_flat[build()], {.eax = 71, .esi = put_list(deep)});
    EXPECT_EQ(out.eax, 71u);
}

// Each clip makes its cuts with the cut routines of its layout, entered through the function table: a triangle
// with a corner before the near plane takes two depth cuts, one with a corner left of the viewport and one above
// it two cuts on the vertical edges and two on the horizontal ones.
TEST_P(Clipping, EachClipCallsTheCutRoutinesOfItsLayout) {
    const BuildAddress cuts[3][3] = {
        {at::intersect_depth_flat, at::intersect_screen_x_flat, at::intersect_screen_y_flat},
        {at::intersect_depth_shaded, at::intersect_screen_x_shaded, at::intersect_screen_y_shaded},
        {at::intersect_depth_textured, at::intersect_screen_x_textured, at::intersect_screen_y_textured}};
    for (uint32_t k = 0; k < 3; ++k) {
        const Layout& layout = kLayouts[k];
        ctx.function_call_counts.clear();
        ctx.in_place_counts.clear();
        ctx.trace_calls = true;
        uint32_t in = put_list({put_corner(at_camera(100, 512, 50)), put_corner(at_camera(0, 0, 0)),
                                put_corner(at_camera(-100, 512, 50))});
        EXPECT_EQ(run(layout.depth_clip[build()], {.eax = 3, .esi = in}).eax, 4u) << layout.name;
        in = put_list({put_corner(on_screen(-50, 100)), put_corner(on_screen(300, -40)), put_corner(on_screen(320, 300))});
        EXPECT_EQ(run(layout.screen_clip[build()], {.eax = 3, .esi = in}).eax, 5u) << layout.name;
        ctx.trace_calls = false;
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_EQ(ctx.function_call_counts[cuts[k][c][build()]], 2u) << layout.name << " cut " << c;
        EXPECT_EQ(ctx.function_call_counts.size(), 5u) << layout.name << ": the two clips and their layout's cuts";
        EXPECT_TRUE(ctx.in_place_counts.empty()) << layout.name;
    }
}

RECOMP_BOTH_BUILDS(Clipping);

}  // namespace
}  // namespace recomp::test
