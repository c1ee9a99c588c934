// The path trace back through the marked range, and the diagonal step check.
#include <gtest/gtest.h>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kTrace = 0x4305e0, kCheck = 0x4303e0;
constexpr uint32_t kOthers = 0x21000000, kSteps = 0x21000004;

class PathTrace : public RulesTest {
protected:
    PathTrace() { make_map(7, 7); }
    uint32_t trace(uint32_t tx, uint32_t ty, uint32_t sx, uint32_t sy) {
        put32(kOthers, 77);
        put32(kSteps, 77);
        return call_cdecl(kTrace, {tx, ty, sx, sy, kOthers, kSteps});
    }
    void range(uint32_t x, uint32_t y, uint8_t left) {
        set_byte(x, y, 0, 10);
        set_byte(x, y, 12, left);
    }
};

TEST_F(PathTrace, DestinationOnTheUnitMarksOnlyItself) {
    range(3, 3, 5);
    range(3, 4, 4);
    range(2, 3, 4);
    EXPECT_EQ(trace(3, 3, 3, 3), 1u);
    EXPECT_EQ(read32(ctx, kSteps), 0u);
    EXPECT_EQ(read32(ctx, kOthers), 0u);
    for (uint32_t y = 0; y < 7; ++y) {
        for (uint32_t x = 0; x < 7; ++x) {
            bool path = x == 3 && y == 3;
            EXPECT_EQ(byte(x, y, 0), path ? 100 : 1);
            EXPECT_EQ(byte(x, y, 12), path ? 5 : 0);
        }
    }
}

TEST_F(PathTrace, ClimbsToTheMostPointsAndPrefersOrthogonalSteps) {
    // Unit at (3, 3) with 4; destination (5, 5) with 0. From (5, 5): (4, 5) and the diagonal (4, 4) both hold
    // 2: the orthogonal one wins. From (4, 5): (3, 5) and (4, 4) both hold 2 (directions 0 and 3): the higher
    // direction, 3, wins. From (4, 4) the diagonal to (3, 3) has a unit beside it, so the walk goes by (4, 3).
    range(3, 3, 4);
    range(4, 3, 3);
    range(3, 4, 2);
    range(4, 4, 2);
    range(4, 5, 2);
    range(3, 5, 2);
    range(5, 5, 0);
    range(5, 4, 1);
    place_unit(9, 4, 3, 1, 1, 0);  // another unit on the path
    EXPECT_EQ(trace(3, 3, 5, 5), 1u);
    std::vector<std::pair<int, int>> path;
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            if (byte(x, y, 0) == 100) path.push_back({static_cast<int>(x), static_cast<int>(y)});
    EXPECT_EQ(path, (std::vector<std::pair<int, int>>{{3, 3}, {4, 3}, {4, 4}, {4, 5}, {5, 5}}));
    EXPECT_EQ(read32(ctx, kSteps), 4u);
    EXPECT_EQ(read32(ctx, kOthers), 1u) << "the unit on (4, 3)";
    EXPECT_EQ(byte(3, 5, 0), 1);
    EXPECT_EQ(byte(3, 5, 12), 0);
}

TEST_F(PathTrace, CountsStepsOntoOtherUnitsAndRefusesSteepOrOutOfRange) {
    range(0, 0, 3);
    range(1, 0, 2);
    range(2, 0, 1);
    place_unit(4, 1, 0, 1, 1, 0);
    EXPECT_EQ(trace(0, 0, 2, 0), 1u);
    EXPECT_EQ(read32(ctx, kSteps), 2u);
    EXPECT_EQ(read32(ctx, kOthers), 1u);

    make_map(7, 7);
    range(0, 0, 3);
    range(1, 0, 2);
    set_height(1, 0, 3200);
    EXPECT_EQ(trace(0, 0, 1, 0), 0u) << "too steep";
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{2976});
}

TEST_F(PathTrace, DiagonalCheckTestsBothSideCells) {
    struct Case {
        uint32_t d, x, y;
        uint32_t result;
    } cases[] = {{3, 3, 3, 0}, {8, 3, 3, 0}, {4, 3, 3, 1}, {5, 3, 3, 1}, {6, 3, 3, 1}, {7, 3, 3, 1},
                 {5, 0, 0, 1} /* both side cells off the map */};
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(kCheck, {c.d, c.x, c.y, 0xffff}), c.result) << c.d;
    place_unit(2, 3, 4, 0, 1, 0);  // south of (3, 3): a side cell of 4 and 7 only
    std::vector<uint32_t> results;
    for (uint32_t d = 4; d < 8; ++d) results.push_back(call_cdecl(kCheck, {d, 3, 3, 0xffff}));
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 1, 1, 0}));
    EXPECT_EQ(call_cdecl(kCheck, {4, 3, 3, 2}), 1u) << "the cell held by the id itself";
}

}  // namespace
}  // namespace recomp::test
