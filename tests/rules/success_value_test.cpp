// The success value of an action entry against an entity, and the cell targeting.
#include <gtest/gtest.h>

#include <tuple>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

// The first two addresses are the functions under test; the other two are answered by doubles
// registered in the fixture.
constexpr uint32_t kSuccessValue = 0x46a270, kTargetable = 0x46a4e0, kDef67Value = 0x4752e0,
                   kCodeViaTable = 0x47b600;
constexpr uint32_t kValue = 0x21000000, kDistance = 0x21000004;
constexpr uint32_t kEntry = 3;

// Answers of the two doubles, kept at namespace scope because the registered lambdas capture
// nothing. The constructor sets both again so that no test inherits the values of another.
uint32_t hit_value = 91;
uint32_t code_table_answer = 0;

class SuccessValue : public RulesTest {
protected:
    SuccessValue() {
        make_flat_map(12, 12);
        hit_value = 91;
        code_table_answer = 0;
        register_function(kDef67Value, [](CpuContext& c) { return_cdecl(c, hit_value); });
        register_function(kCodeViaTable, [](CpuContext& c) { return_cdecl(c, code_table_answer); });
        set_reach(0, 10);
    }
    uint32_t entry_record() const { return 0x51b2c0 + 67 * kEntry; }
    // The reach is inclusive at both ends: a distance equal to the greatest reach still counts.
    void set_reach(uint8_t least, uint8_t greatest) {
        write8(ctx, entry_record() + 46, least);
        write8(ctx, entry_record() + 47, greatest);
    }
    // {result, value, distance}
    std::tuple<uint32_t, int32_t, int32_t> rate(uint32_t actor, uint32_t target, uint32_t with_line) {
        // Both outputs start at 0x77, a number no test expects, so a call that leaves one of them
        // unwritten fails the comparison.
        put32(kValue, 0x77);
        put32(kDistance, 0x77);
        uint32_t r = call_cdecl(kSuccessValue, {actor, target, kEntry, 0, with_line, kValue, kDistance});
        return {r, read_i32(ctx, kValue), read_i32(ctx, kDistance)};
    }
    using Rating = std::tuple<uint32_t, int32_t, int32_t>;
};

// The value is 100 less distance times step, where the step is (101 - hit value) divided by the
// greatest reach in whole numbers. With reach 10, a hit value of 91 gives 100 - 6 * 1 = 94, and 95
// gives 6 / 10 = 0 and so the full 100.
TEST_F(SuccessValue, FallsWithDistanceByTheHitValue) {
    uint32_t actor = place_unit(0, 0, 0, 0, 1, 0);
    uint32_t target = place_unit(1, 6, 0, 1, 1, 0);
    EXPECT_EQ(rate(actor, target, 0), Rating(1, 94, 6)) << "step (101 - 91) / 10 = 1";
    hit_value = 95;
    EXPECT_EQ(rate(actor, target, 0), Rating(1, 100, 6)) << "step 0";
    hit_value = 0;
    // The divisor follows the reach: 101 / 2 = 50, so distance 2 brings the value down to 0. The
    // result is still 1, so it cannot be read as a sign that the value is above 0.
    set_reach(0, 2);
    write8(ctx, target + 66, 2);
    EXPECT_EQ(rate(actor, target, 0), Rating(1, 0, 2)) << "step 50";
    set_reach(3, 10);
    EXPECT_EQ(rate(actor, target, 0), Rating(0, 0, 2)) << "below the least reach";
}

// Each of the two units has size byte 1 and takes one cell off the distance, so neighbours give 1
// - 1 - 1 = -1. That is below the least reach of 0, hence the result 0.
TEST_F(SuccessValue, WideEntitiesShortenTheDistance) {
    write8(ctx, type_record(2) + 123, 1);
    uint32_t actor = place_unit(0, 3, 3, 0, 2, 0);
    uint32_t target = place_unit(1, 4, 3, 1, 2, 0);
    EXPECT_EQ(rate(actor, target, 0), Rating(0, 0, -1));
}

TEST_F(SuccessValue, ASteepNeighbourCountsItsHeightInCells) {
    uint32_t actor = place_unit(0, 3, 3, 0, 1, 0);
    uint32_t target = place_unit(1, 4, 3, 1, 1, 0);
    set_height(4, 3, 4800);
    EXPECT_EQ(std::get<2>(rate(actor, target, 0)), 3);
    set_height(4, 3, -4800);
    EXPECT_EQ(std::get<2>(rate(actor, target, 0)), 3) << "both ways";
    // Moving the column in the record alone is enough, since the distance comes from the record
    // and not from the cell that links to it.
    write8(ctx, target + 66, 5);
    set_height(5, 3, 4800);
    EXPECT_EQ(std::get<2>(rate(actor, target, 0)), 2) << "only neighbours";
}

TEST_F(SuccessValue, TheLineCodeLowersTheValue) {
    uint32_t actor = place_unit(0, 0, 0, 0, 1, 0);
    uint32_t target = place_unit(1, 6, 0, 1, 1, 0);
    EXPECT_EQ(rate(actor, target, 1), Rating(1, 94, 6)) << "a clear line";
    // A blocked line lowers the value to 0 but leaves result and distance as they were.
    set_height(3, 0, 3000);
    EXPECT_EQ(rate(actor, target, 1), Rating(1, 0, 6)) << "a height in the way";
    code_table_answer = 1;
    EXPECT_EQ(rate(actor, target, 1), Rating(1, 94, 6)) << "the lifted line passes above";
}

// The second position is (0, 4), so the distance is 4 instead of 6 and the value 100 - 4 * 1 = 96.
TEST_F(SuccessValue, KindSixMeasuresToTheSecondPosition) {
    write8(ctx, entry_record() + 59, 6);
    uint32_t actor = place_unit(0, 0, 0, 0, 1, 0);
    uint32_t target = place_unit(1, 6, 0, 1, 1, 0);
    write8(ctx, target + 81, 0);
    write8(ctx, target + 82, 4);
    EXPECT_EQ(rate(actor, target, 0), Rating(1, 96, 4));
}

// One wide unit makes the distance 1 - 1 = 0, which would fit a reach of 0 to 0; the entry is
// refused all the same.
TEST_F(SuccessValue, AnEntryWithoutReachReachesNothing) {
    set_reach(0, 0);
    write8(ctx, type_record(2) + 123, 1);
    uint32_t actor = place_unit(0, 3, 3, 0, 2, 0);
    uint32_t target = place_unit(1, 4, 3, 1, 1, 0);
    EXPECT_EQ(rate(actor, target, 0), Rating(0, 0, 0));
}

TEST_F(SuccessValue, CellTargetingByReachHeightAndLine) {
    struct Case {
        int32_t actor_height, cell_height;
        uint8_t greatest;
        uint32_t result;
    } cases[] = {{0, 4800, 7, 1}, {0, 4800, 6, 0},  // from below distance 5 counts 7
                 {4800, 0, 5, 1}, {4800, 0, 4, 0}}; // from above it stays 5
    for (const Case& c : cases) {
        make_flat_map(12, 12);
        set_reach(0, c.greatest);
        uint32_t actor = place_unit(0, 0, 0, 0, 1, 0);
        set_height(0, 0, c.actor_height);
        set_height(5, 0, c.cell_height);
        // The ground between stays well under the line, so that reach alone decides each case.
        // Going up it is sunk to -9000; going down 0 is already low enough.
        for (uint32_t x = 1; x < 5; ++x) set_height(x, 0, c.actor_height > c.cell_height ? 0 : -9000);
        EXPECT_EQ(call_cdecl(kTargetable, {actor, cell(5, 0), kEntry}), c.result)
            << c.actor_height << " " << int(c.greatest);
    }
}

TEST_F(SuccessValue, CellsOfSomeTypesAreNeverTargets) {
    uint32_t actor = place_unit(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(call_cdecl(kTargetable, {actor, cell(3, 0), kEntry}), 1u) << "an empty cell in reach";
    for (uint8_t type : {61, 35}) {
        place_unit(1, 3, 0, 1, type, 0);
        EXPECT_EQ(call_cdecl(kTargetable, {actor, cell(3, 0), kEntry}), 0u) << int(type);
    }
    set_height(2, 0, 9000);
    // The link is emptied first, because the unit of type 35 would by itself give 0 and hide what
    // the height does.
    write16(ctx, cell(3, 0) + 7, 0xffff);
    EXPECT_EQ(call_cdecl(kTargetable, {actor, cell(3, 0), kEntry}), 0u) << "blocked line";
}

}  // namespace
}  // namespace recomp::test
