// The software build's polygon set-ups: which set an edge feeds, the pixel coverage, the carried attributes and
// the perspective segments.
#include <cmath>

#include "pyrvane/rasterizer/rasterizer_addresses.h"
#include "soft_geometry/soft_geometry_test.h"

namespace recomp::test {
namespace {

namespace soft = ::pyrvane::at;

class EdgeSetup : public SoftGeometryTest {
protected:
    EdgeSetup() { run(soft::build_reciprocal_tables, {}); }

    // Corners at (x, y) with 1/depth w and attributes a, b.
    uint32_t polygon(std::initializer_list<std::array<float, 5>> corners) {
        std::vector<uint32_t> pointers;
        for (const auto& c : corners) {
            Corner k;
            k.screen_x = c[0];
            k.screen_y = c[1];
            k.inv_depth = c[2];
            k.a = c[3];
            k.b = c[4];
            pointers.push_back(put_corner(k));
        }
        count_ = static_cast<uint32_t>(pointers.size());
        return put_list(pointers);
    }
    void setup(uint32_t routine, uint32_t list) { run(routine, {.eax = count_, .esi = list}); }
    int32_t column(uint32_t column, uint32_t line) { return read_i32(ctx, soft::edge_table + column + 4 * line); }
    int32_t left_x(uint32_t line) { return column(soft::edge_left_x, line); }
    int32_t right_x(uint32_t line) { return column(soft::edge_right_set, line); }
    int32_t first_line() { return read_i32(ctx, soft::edge_first_line); }
    int32_t end_line() { return read_i32(ctx, soft::edge_end_line); }

    uint32_t count_ = 0;
};

TEST_P(EdgeSetup, DownEdgesFeedTheRightSetAndUpEdgesTheLeft) {
    uint32_t list = polygon({{10, 10, 0.01f, 0, 0}, {20, 20, 0.01f, 0, 0}, {10, 20, 0.01f, 0, 0}});
    uint32_t first = word(list);
    setup(soft::span_setup_flat, list);
    EXPECT_EQ(word(list + 12), first) << "the closing copy";
    EXPECT_EQ(first_line(), 10);
    EXPECT_EQ(end_line(), 20);
    for (uint32_t line = 10; line < 20; ++line) {
        EXPECT_EQ(left_x(line), 10) << line;
        EXPECT_EQ(right_x(line), static_cast<int32_t>(line)) << "the boundary at " << line << ".5";
        EXPECT_EQ(read_f32(ctx, soft::edge_table + soft::edge_left_depth + 4 * line), 0.01f);
        EXPECT_EQ(read_f32(ctx, soft::edge_table + soft::edge_right_set + soft::edge_left_depth + 4 * line), 0.01f);
    }
    EXPECT_EQ(corner(first).screen_x, 10.0f * 65536) << "x comes back scaled";

    // The other order swaps the sets: no line encloses a pixel.
    setup(soft::span_setup_flat, polygon({{10, 20, 0.01f, 0, 0}, {20, 20, 0.01f, 0, 0}, {10, 10, 0.01f, 0, 0}}));
    for (uint32_t line = 10; line < 20; ++line) EXPECT_LT(right_x(line), left_x(line)) << line;
}

TEST_P(EdgeSetup, APixelIsCoveredWhenItsCentreLiesInsideTheBoundaries) {
    struct Case {
        float left, right;
        int32_t left_x, right_x;
    } cases[] = {{5.5f, 5.5f, 6, 5}, {5.4f, 5.6f, 5, 5}, {5.6f, 5.9f, 6, 5}, {0.0f, 640.0f, 0, 639}};
    for (const Case& c : cases) {
        setup(soft::span_setup_flat,
              polygon({{c.left, 0, 1, 0, 0}, {c.right, 0, 1, 0, 0}, {c.right, 4, 1, 0, 0}, {c.left, 4, 1, 0, 0}}));
        EXPECT_EQ(first_line(), 0);
        EXPECT_EQ(end_line(), 4);
        for (uint32_t line = 0; line < 4; ++line) {
            EXPECT_EQ(left_x(line), c.left_x) << c.left;
            EXPECT_EQ(right_x(line), c.right_x) << c.right;
        }
    }
}

TEST_P(EdgeSetup, APolygonWithinOneLineBandWritesNoLine) {
    put32(soft::edge_table + 4 * 3, 0x11111111);
    setup(soft::span_setup_flat, polygon({{1, 3.6f, 1, 0, 0}, {9, 3.7f, 1, 0, 0}, {5, 4.4f, 1, 0, 0}}));
    EXPECT_EQ(first_line(), 4);
    EXPECT_EQ(end_line(), 4);
    EXPECT_EQ(word(soft::edge_table + 4 * 3), 0x11111111u);
}

TEST_P(EdgeSetup, LinearAttributesStepFromTheFirstSampledLine) {
    // u from 0 to 128 (one texel: 65536 after scaling) down the right edge, v 256; the shade 0 to 10 steps.
    uint32_t list = polygon({{10, 10, 0.01f, 0, 256}, {20, 20, 0.01f, 128, 256}, {10, 20, 0.01f, 0, 256}});
    setup(soft::span_setup_affine, list);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(column(soft::edge_right_set + soft::edge_left_u, 10 + i), 3276 + 6553 * static_cast<int32_t>(i)) << i;
        EXPECT_EQ(column(soft::edge_right_set + soft::edge_left_v, 10 + i), 131072) << i;
    }
    EXPECT_EQ(corner(word(list + 4)).a, 128.0f * 512);

    setup(soft::span_setup_shaded, polygon({{10, 10, 0.01f, 0, 0}, {20, 20, 0.01f, 2560, 0}, {10, 20, 0.01f, 0, 0}}));
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(column(soft::edge_right_set + soft::edge_left_shade, 10 + i), 32768 + 65536 * static_cast<int32_t>(i)) << i;
}

TEST_P(EdgeSetup, PerspectiveSegmentsFollowTheEdgesSlope) {
    // Right edge over 10 lines, half a pixel per line: segments of 4 lines. Equal depths make the fraction linear.
    double h = 10.0;
    uint32_t list = polygon({{10, 10, 0.01f, 0, 0}, {15, 20, 0.01f, 1280, 0}, {10, 20, 0.01f, 0, 0}});
    setup(soft::span_setup_perspective, list);
    EXPECT_EQ(read8(ctx, soft::perspective_exact), 0u);
    double du_total = 1280.0 * 512;
    auto f = [&](double y) { return y / h; };
    int32_t u = static_cast<int32_t>(f(0.5) * du_total);
    std::vector<int32_t> expected;
    double ends[] = {4.5, 8.5, 12.5};
    double from = 0.5;
    for (int segment = 0; segment < 3; ++segment) {
        int32_t du = static_cast<int32_t>((f(ends[segment]) - f(from)) * du_total);
        for (int i = 0; i < 4 && expected.size() < 10; ++i) {
            expected.push_back(u);
            u += du >> 2;
        }
        from = ends[segment];
    }
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(column(soft::edge_right_set + soft::edge_left_u, 10 + i), expected[i]) << i;

    // A 3-line edge with a nominal length of 4 steps by a quarter of the change over its 3 lines.
    setup(soft::span_setup_perspective, polygon({{10, 10, 0.01f, 0, 0}, {11, 13, 0.01f, 300, 0}, {10, 13, 0.01f, 0, 0}}));
    int32_t u0 = static_cast<int32_t>(0.5 / 3 * 300 * 512);
    int32_t du = static_cast<int32_t>((3.5 / 3 - 0.5 / 3) * 300 * 512);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(column(soft::edge_right_set + soft::edge_left_u, 10 + static_cast<uint32_t>(i)), u0 + i * (du >> 2)) << i;

    // A wide depth range makes every segment one line.
    setup(soft::span_setup_perspective, polygon({{10, 10, 0.01f, 0, 0}, {15, 20, 0.001f, 1280, 0}, {10, 20, 0.01f, 0, 0}}));
    EXPECT_EQ(read8(ctx, soft::perspective_exact), 1u);
}

TEST_P(EdgeSetup, DepthStepsLineByLineInSinglePrecision) {
    // A right edge from y 0 down to y `height`: every line's 1/depth is the last one plus the step, summed in double
    // precision and stored in single precision, across changes of binary magnitude and with steps of exactly half
    // a unit in the last place (rounded to even).
    struct Case {
        float top_w, bottom_w, height;
    } cases[] = {{0.002f, 0.002f, 700},          {0.0009f, 0.0021f, 700},           {0.0021f, 0.0009f, 700},
                 {1.0f, 1.0f + 0x1p-15f, 512},   {1.0f, 1.0f + 3 * 0x1p-15f, 512},  {1.0f, 1.0f - 0x1p-15f, 512},
                 {1e-30f, 3e-38f, 600},          {0.5f, 0.49999f, 767}};
    for (const Case& c : cases) {
        setup(soft::span_setup_flat,
              polygon({{10, 0, c.top_w, 0, 0}, {20, c.height, c.bottom_w, 0, 0}, {0, c.height, c.bottom_w, 0, 0}}));
        double r = 1.0 / c.height, step = (static_cast<double>(c.bottom_w) - c.top_w) * r;
        float w = static_cast<float>(c.top_w + 0.5 * r * (static_cast<double>(c.bottom_w) - c.top_w));
        for (uint32_t line = 0; line < static_cast<uint32_t>(c.height); ++line) {
            ASSERT_EQ(word(soft::edge_table + soft::edge_right_set + soft::edge_left_depth + 4 * line), bits(w))
                << c.top_w << " to " << c.bottom_w << ", line " << line;
            w = static_cast<float>(static_cast<double>(w) + step);
        }
    }
}

TEST_P(EdgeSetup, LinesOutsideTheTableAreNeverWritten) {
    uint32_t after = soft::edge_table + 13 * 0xc00;
    put32(after, 0x5A5A5A5A);
    put32(soft::edge_first_line, 0);
    for (uint32_t routine : {soft::span_setup_flat, soft::span_setup_shaded, soft::span_setup_affine, soft::span_setup_perspective}) {
        setup(routine, polygon({{10, -50000, 0.01f, 0, 0}, {20, 50000, 0.01f, 10, 10}, {10, 50000, 0.01f, 0, 0}}));
        EXPECT_EQ(word(after), 0x5A5A5A5Au);
        EXPECT_EQ(word(soft::edge_end_line), 50000u);
        EXPECT_EQ(read_i32(ctx, soft::edge_first_line), -49999) << "cut toward zero";
    }
}

INSTANTIATE_TEST_SUITE_P(SoftwareBuild, EdgeSetup, ::testing::Values(EngineBuild::software), engine_build_test_name);

}  // namespace
}  // namespace recomp::test
