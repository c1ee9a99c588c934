// The direction to the nearest target over a 10 x 10 map: the three modes, the mark rule, the early ends.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kNearest = 0x47a8e0, kFixedPointAt = 0x46a760, kCheckCAt = 0x43b1f0;
constexpr uint32_t kMapCellsPtr = 0x4feb6c, kMapCellTotal = 0x4feb70;

struct Aim {
    uint32_t check_c = 0;
    std::vector<std::vector<uint32_t>> asked;
};
Aim& aim(CpuContext& ctx) { return ctx.host_state().group<Aim>(); }
// The double answers the offset of the second cell from the first, dx + 10 dy, so a test reads which cell was
// chosen and from where it was aimed at (from the reference at (0, 0): the target's x + 10 y).
void fixed_point(CpuContext& ctx) {
    aim(ctx).asked.push_back({arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3)});
    return_cdecl(ctx, arg(ctx, 2) - arg(ctx, 0) + 10 * (arg(ctx, 3) - arg(ctx, 1)));
}
void check_c(CpuContext& ctx) { return_cdecl(ctx, aim(ctx).check_c); }

class NearestTarget : public EntityTest {
protected:
    NearestTarget() {
        register_function(kFixedPointAt, fixed_point);
        register_function(kCheckCAt, check_c);
        put32(kMapCellsPtr, kMapCells);
        put32(kMapCellTotal, kMapWidth * kMapWidth);
        for (uint32_t y = 0; y < kMapWidth; ++y)
            for (uint32_t x = 0; x < kMapWidth; ++x) {
                write8(ctx, map_cell(x, y) + 9, static_cast<uint8_t>(x));
                write8(ctx, map_cell(x, y) + 10, static_cast<uint8_t>(y));
            }
        open_table();
        put_entity(0, 1, 0, 0, 0);  // the reference entity at (0, 0)
    }
    uint32_t target(uint32_t id, uint8_t x, uint8_t y, uint8_t mark, uint8_t side = 1, uint8_t visibility = 0) {
        uint32_t e = put_entity(id, 1, side, x, y);
        write8(ctx, map_cell(x, y), mark);
        set(e, 79, visibility);
        return e;
    }
    uint32_t nearest(uint32_t mode) { return call_cdecl(kNearest, {0, 0, mode}); }
};

TEST_F(NearestTarget, LowerMarksAreNeverTakenHigherOnlyWhenNearer) {
    target(1, 3, 0, 31);  // distance 3
    target(2, 6, 0, 34);  // distance 6: higher mark but farther
    EXPECT_EQ(nearest(0), 3u);
    target(3, 0, 2, 31);  // distance 2, same mark: taken
    EXPECT_EQ(nearest(0), 20u);
    target(4, 1, 1, 30);  // distance 1 but a lower mark
    EXPECT_EQ(nearest(0), 20u);
    ASSERT_FALSE(aim(ctx).asked.empty());
    EXPECT_EQ(aim(ctx).asked.back(), (std::vector<uint32_t>{0, 0, 0, 2}));
}

TEST_F(NearestTarget, MarkedCellWithNobodyEndsTheScan) {
    target(1, 3, 0, 31);
    write8(ctx, map_cell(5, 5), 30);
    EXPECT_EQ(nearest(0), 255u);
    write8(ctx, map_cell(5, 5), 35);
    EXPECT_EQ(nearest(0), 3u);
}

TEST_F(NearestTarget, SeenEnemiesOrAnyEnemies) {
    target(1, 5, 0, 0, 1, 3);
    target(2, 0, 4, 0, 2, 1);
    target(3, 1, 0, 0, 0, 0);  // own side
    EXPECT_EQ(nearest(1), 255u);
    EXPECT_EQ(nearest(2), 40u);
    target(4, 0, 6, 0, 3, 0);
    EXPECT_EQ(nearest(1), 60u);
    aim(ctx).check_c = 1;
    EXPECT_EQ(nearest(2), 255u) << "the four sides as one";
    target(5, 7, 7, 0, 0xff, 3);
    EXPECT_EQ(nearest(2), 77u) << "a neutral entity stays a target";
    EXPECT_EQ(nearest(0x102), 77u) << "the mode's low byte";
}

TEST_F(NearestTarget, UntargetableKindsArePassedOver) {
    target(1, 1, 0, 0);
    target(2, 3, 0, 0);
    write8(ctx, type_record(2) + 121, 2);
    set(entity(1), 76, 2);
    EXPECT_EQ(nearest(2), 3u);
}

// A reference of 2 x 2 cells anchored at (4, 1), asked from its cell (5, 2): the distances are taken from the asked
// cell, the direction from the anchor. From (5, 2) the target at (8, 2) lies 3 away and the one at (1, 1) 4; from
// the anchor it would be the other way round.
TEST_F(NearestTarget, DistancesFromTheAskedCellAndTheDirectionFromTheAnchor) {
    put_entity(6, 1, 0, 4, 1);
    for (auto [x, y] : {std::pair{5, 1}, {4, 2}, {5, 2}}) write16(ctx, map_cell(x, y) + 7, 6);
    target(1, 1, 1, 31);
    target(2, 8, 2, 31);
    for (uint32_t mode : {0u, 1u, 2u}) {
        aim(ctx).asked.clear();
        EXPECT_EQ(call_cdecl(kNearest, {5, 2, mode}), (8u - 4u) + 10u * (2u - 1u)) << mode;
        EXPECT_EQ(aim(ctx).asked, (std::vector<std::vector<uint32_t>>{{4, 1, 8, 2}})) << mode;
    }
    EXPECT_EQ(call_cdecl(kNearest, {2, 5, 2}), 255u) << "nobody stands on (2, 5)";
}

TEST_F(NearestTarget, FailuresAndAnUnknownMode) {
    EXPECT_EQ(nearest(5), 0u);
    EXPECT_EQ(call_cdecl(kNearest, {0, 30, 0}), 255u);
    EXPECT_EQ(call_cdecl(kNearest, {4, 4, 0}), 255u);
    write16(ctx, map_cell(9, 9) + 7, 150);  // an id whose record is free
    EXPECT_EQ(nearest(1), 255u);
    EXPECT_EQ(nearest(2), 255u);
    write8(ctx, map_cell(9, 9), 32);
    EXPECT_EQ(nearest(0), 255u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{5320, 5182, 516, 5190, 528, 5241, 528, 5292, 528, 5356}));
    put32(kMapCellTotal, 0);
    EXPECT_EQ(nearest(5), 255u) << "no cells: no target";
}

}  // namespace
}  // namespace recomp::test
