// The direction switches and the point geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
// Checks the functions that turn direction codes into angles and paired codes, the one that finds
// the code between two points, and the point geometry, which writes three doubles to guest memory.
// The first group is called directly and compared with tables or listed cases. The geometry tests
// have their own fixture, in which the distance function is a double with a fixed answer, so the
// height quotient can be worked out by hand.
constexpr uint32_t kAngle = 0x46a6e0, kSwitchA = 0x46a930, kSwitchB = 0x46a9a0, kDirection = 0x46a760,
                   kGeometry = 0x46d400, kIntDistance = 0x44ae10;
// The addresses are 8 bytes apart, so the three doubles do not overlap.
constexpr uint32_t kOutX = 0x21000000, kOutY = 0x21000008, kOutZ = 0x21000010;

class Directions : public RulesTest {};

TEST_F(Directions, SwitchesTakeTheirValuesFromTheTables) {
    for (uint32_t d = 0; d < 8; ++d) {
        EXPECT_EQ(call_cdecl(kAngle, {d}), kAngleOfCode[d]) << d;
        EXPECT_EQ(call_cdecl(kSwitchA, {d}), kSwitchAOfCode[d]) << d;
        EXPECT_EQ(call_cdecl(kSwitchB, {d}), kSwitchBOfCode[d]) << d;
    }
    EXPECT_TRUE(report_lines().empty());
}

TEST_F(Directions, CodesPastSevenGiveNoDirection) {
    // The first code past the valid ones, and -1 as an unsigned word, which a signed upper bound
    // alone would let through.
    for (uint32_t d : {8u, 0xffffffffu}) {
        // Without this the count of one report at the end would fail in the second round.
        map_log().calls.clear();
        EXPECT_EQ(call_cdecl(kAngle, {d}), 0u);
        EXPECT_EQ(calls_to(kDebugReportFn),
                  (std::vector<std::vector<uint32_t>>{{0x4bfb5c, 0x4cc5d8, 555, map_data::kRulesSource}}));
        EXPECT_EQ(call_cdecl(kSwitchA, {d}), 0xffu);
        EXPECT_EQ(call_cdecl(kSwitchB, {d}), 0xffu);
        EXPECT_EQ(calls_to(kDebugReportFn).size(), 1u) << "the switches do not report";
    }
}

TEST_F(Directions, DirectionBetweenPointsByAxisAndSlope) {
    // The offsets are the first point minus the second. Codes 0 to 3 lie along the axes and 4 to 7
    // are diagonals; equal points give 0xff.
    struct Case {
        int32_t dx, dy;
        uint32_t code;
    } cases[] = {{0, 0, 0xff}, {0, 3, 2}, {0, -3, 0}, {3, 0, 1}, {-3, 0, 3},
                 {1, 3, 2},  {1, -3, 0}, {-1, 3, 2}, {-1, -3, 0},   // steeper than S
                 {3, 1, 1},  {3, -1, 1}, {-3, 1, 3}, {-3, -1, 3},   // flatter than F
                 {2, 2, 7},  {2, -2, 5}, {-2, 2, 4}, {-2, -2, 6},   // diagonals
                 {1, 2, 7},  {2, 1, 7}};                             // exactly S and exactly F: diagonal
    for (const Case& c : cases) {
        // A base away from 0 keeps the coordinates positive for the negative offsets too: -3 gives
        // 7 and 17.
        uint32_t x2 = 10, y2 = 20;
        EXPECT_EQ(call_cdecl(kDirection, {x2 + static_cast<uint32_t>(c.dx), y2 + static_cast<uint32_t>(c.dy), x2, y2}),
                  c.code)
            << c.dx << ", " << c.dy;
    }
}

struct Geometry {
    double x, y, z;
};

class PointGeometry : public RulesTest {
protected:
    Geometry run(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, uint32_t shrink) {
        // The outputs start at 99, so one that the function fails to write cannot pass for a
        // result.
        for (uint32_t a : {kOutX, kOutY, kOutZ}) write_f64(ctx, a, 99.0);
        call_cdecl(kGeometry, {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(z1),
                               static_cast<uint32_t>(x2), static_cast<uint32_t>(y2), static_cast<uint32_t>(z2), kOutX,
                               kOutY, kOutZ, shrink});
        return {read_f64(ctx, kOutX), read_f64(ctx, kOutY), read_f64(ctx, kOutZ)};
    }
    std::vector<std::vector<uint32_t>> distances;
    PointGeometry() {
        // Logs the two points it is given and always answers 4, the divisor behind the expected
        // heights.
        register_function(kIntDistance, [](CpuContext& c) {
            map_log().calls.push_back({kIntDistance, {arg(c, 0), arg(c, 1), arg(c, 2), arg(c, 3)}});
            return_cdecl(c, 4);
        });
    }
};

TEST_F(PointGeometry, StepPairHasItsLargerPartAtOne) {
    struct Case {
        int32_t x1, y1, x2, y2;
        double ox, oy;
    } cases[] = {{0, 0, 8, 4, 1.0, 0.5},   {8, 4, 0, 0, -1.0, -0.5}, {0, 0, 2, 8, 0.25, 1.0},
                 {0, 8, 2, 0, 0.25, -1.0}, {5, 0, 5, 8, 0.0, 1.0},   {0, 5, 8, 5, 1.0, 0.0}};
    // Both differences are divided by the larger one in size and keep their sign: from (0, 8) to
    // (2, 0) they are 2 and -8, giving 0.25 and -1.
    for (const Case& c : cases) {
        Geometry g = run(c.x1, c.y1, 0, c.x2, c.y2, 0, 0);
        EXPECT_DOUBLE_EQ(g.x, c.ox) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_DOUBLE_EQ(g.y, c.oy) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST_F(PointGeometry, EqualHeightsWritePositiveZeroWithoutADistance) {
    Geometry g = run(0, 0, 700, 8, 4, 700, 1);
    uint64_t bits;
    // The bits are compared because -0.0 equals 0.0 as a double and would go unnoticed.
    std::memcpy(&bits, &g.z, 8);
    EXPECT_EQ(bits, 0u);
    EXPECT_TRUE(calls_to(kIntDistance).empty());
}

TEST_F(PointGeometry, HeightChangePerDistanceWithAndWithoutShrink) {
    // Without shrink the height change is (10 - 0) / 4 = 2.5, and the distance gets the
    // coordinates unchanged.
    Geometry g = run(0, 0, 0, 8, 4, 10, 0);
    EXPECT_DOUBLE_EQ(g.z, 2.5);
    EXPECT_EQ(calls_to(kIntDistance), (std::vector<std::vector<uint32_t>>{{0, 0, 8, 4}}));
    map_log().calls.clear();
    // Shrunk by an arithmetic shift: -1..-7 become -1, 1..7 become 0; the step pair keeps the full values.
    g = run(-7, 7, -1, -1, 1, 7, 1);
    // A division rounding towards zero would turn -7 into 0; the shift rounds down to -1. The
    // heights -1 and 7 shrink likewise to -1 and 0.
    EXPECT_EQ(calls_to(kIntDistance), (std::vector<std::vector<uint32_t>>{{0xffffffff, 0, 0xffffffff, 0}}));
    EXPECT_DOUBLE_EQ(g.z, 0.25) << "(0 - (-1)) / 4";
    // From the full values the differences are 6 and -6, hence 1 and -1; the shrunk points would
    // coincide and leave 0 / 0.
    EXPECT_DOUBLE_EQ(g.x, 1.0);
    EXPECT_DOUBLE_EQ(g.y, -1.0);
}

TEST_F(PointGeometry, EqualPointsDivideAsIeeeDoubles) {
    // Distance 0 makes the height quotient 5 / 0, an infinity, while the step pair becomes 0 / 0,
    // which is NaN. Neither may be caught and replaced by a number.
    register_function(kIntDistance, [](CpuContext& c) { return_cdecl(c, 0); });
    Geometry g = run(3, 3, 0, 3, 3, 5, 0);
    EXPECT_TRUE(std::isnan(g.x));
    EXPECT_TRUE(std::isnan(g.y));
    EXPECT_TRUE(std::isinf(g.z));
}

}  // namespace
}  // namespace recomp::test
