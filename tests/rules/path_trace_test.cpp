// The path trace back through the marked range, and the diagonal step check.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

TEST_F(PathTrace, TheWalkEndsAfter300StepsWithoutItsCleanUp) {
    // A winding way on a 15 x 41 map: the odd columns are walls (3200 high, closed to diagonal steps beside them)
    // open at alternate ends, and the even columns are walked north and south in turn. A step north may keep the
    // points (north is the higher direction of a tie with the way back); every other step gains one.
    constexpr uint32_t kCols = 15, kRows = 41;
    std::vector<std::pair<uint32_t, uint32_t>> way;
    for (uint32_t col = 0; col < kCols; col += 2) {
        bool north = (col / 2) % 2 == 0;
        for (uint32_t i = 0; i < kRows; ++i) way.push_back({col, north ? kRows - 1 - i : i});
        if (col + 1 < kCols) way.push_back({col + 1, north ? 0 : kRows - 1});
    }
    ASSERT_GT(way.size(), 302u);
    struct Case {
        uint32_t unit_at, result, steps;  // the unit's place on the way
    } cases[] = {{299, 1, 299}, {300, 0, 300}, {301, 0, 300}};
    for (const Case& c : cases) {
        make_flat_map(kCols, kRows);
        for (uint32_t x = 1; x < kCols; x += 2) {
            for (uint32_t y = 0; y < kRows; ++y) {
                set_height(x, y, 3200);
                set_byte(x, y, 16, 1);
            }
        }
        uint8_t points = 1;
        for (uint32_t i = 0; i <= c.unit_at; ++i) {
            auto [x, y] = way[i];
            bool north_step = i > 0 && x == way[i - 1].first && y + 1 == way[i - 1].second;
            if (i > 0 && !north_step) ++points;
            if (x % 2 == 1) {  // a wall's opening
                set_height(x, y, 0);
                set_byte(x, y, 16, 0);
            }
            range(x, y, points);
        }
        range(1, 20, 5);  // a marked cell inside a wall, off the way
        auto [sx, sy] = way[0];
        auto [tx, ty] = way[c.unit_at];
        EXPECT_EQ(trace(tx, ty, sx, sy), c.result) << c.unit_at;
        EXPECT_EQ(read32(ctx, kSteps), c.steps) << c.unit_at;
        EXPECT_TRUE(report_lines().empty()) << c.unit_at;
        for (uint32_t i = 0; i <= c.steps; ++i)
            EXPECT_EQ(byte(way[i].first, way[i].second, 0), 100) << c.unit_at << ": step " << i;
        if (c.result == 1) {
            EXPECT_EQ(byte(1, 20, 0), 1) << "cleaned up";
            EXPECT_EQ(byte(1, 20, 12), 0);
        } else {
            EXPECT_EQ(byte(1, 20, 0), 10) << c.unit_at << ": the range's marks stay";
            EXPECT_EQ(byte(1, 20, 12), 5);
        }
        if (c.unit_at > c.steps) {
            EXPECT_EQ(byte(tx, ty, 0), 10) << "the unit's cell is not reached";
        }
    }
}

TEST_F(PathTrace, AWalkBetweenTwoCellsOfEqualPointsSpendsTheBudget) {
    // The unit's cell has fewer points than the two cells below it, which take each other as the best step.
    make_flat_map(1, 3);
    range(0, 0, 0);
    range(0, 1, 3);
    range(0, 2, 3);
    EXPECT_EQ(trace(0, 0, 0, 2), 0u);
    EXPECT_EQ(read32(ctx, kSteps), 300u);
    EXPECT_TRUE(report_lines().empty());
    EXPECT_EQ(byte(0, 0, 0), 10) << "no clean-up";
    EXPECT_EQ(byte(0, 1, 0), 100);
    EXPECT_EQ(byte(0, 2, 0), 100);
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
