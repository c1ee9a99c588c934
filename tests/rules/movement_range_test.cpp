// The movement range: the wave-by-wave spread with its costs, heights, occupants and list limit, and the status
// range.
#include <gtest/gtest.h>

#include <string>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kScan = 0x430a40, kStatusRange = 0x430ee0;
constexpr uint32_t kWork = 0x21000000;

class MovementRange : public RulesTest {
protected:
    MovementRange() {
        make_map(9, 9);
        set_terrain_cost(0, 0xff);  // walls unless a test opens them
        put32(kWork, 0x55);
    }
    uint32_t scan(uint32_t unit, uint32_t pass_friendly = 0) { return call_cdecl(kScan, {unit, pass_friendly, kWork, 0}); }
};

TEST_F(MovementRange, PaysTheTerrainCostAndEntersOnlyWithPointsToSpare) {
    set_terrain_cost(2, 2);
    set_terrain_cost(3, 5);
    set_byte(5, 4, 13, 2);
    set_byte(3, 4, 13, 3);
    uint32_t unit = place_unit(0, 4, 4, 0, 1, 5);
    EXPECT_EQ(scan(unit), 1u);
    EXPECT_EQ(byte(4, 4, 0), 10);
    EXPECT_EQ(byte(4, 4, 12), 5);
    EXPECT_EQ(byte(5, 4, 0), 10);
    EXPECT_EQ(byte(5, 4, 12), 2) << "5 - 2 - 1";
    EXPECT_EQ(byte(3, 4, 0), 1) << "cost 5 is not below 5 points";
    EXPECT_EQ(byte(3, 4, 12), 0);
    EXPECT_TRUE(report_lines().empty());
}

TEST_F(MovementRange, AHeightStepOf3200Blocks) {
    struct Case {
        int32_t step;
        bool entered;
    } cases[] = {{3199, true}, {3200, false}, {-3199, true}, {-3200, false}};
    set_terrain_cost(1, 0);
    for (const Case& c : cases) {
        make_map(9, 9);
        fill_terrain(0);
        set_byte(4, 4, 13, 1);
        set_byte(5, 4, 13, 1);
        set_height(4, 4, 10000);
        set_height(5, 4, 10000 + c.step);
        uint32_t unit = place_unit(0, 4, 4, 0, 1, 3);
        EXPECT_EQ(scan(unit), 1u);
        EXPECT_EQ(byte(5, 4, 0), c.entered ? 10 : 1) << c.step;
        EXPECT_EQ(byte(5, 4, 12), c.entered ? 2 : 0) << c.step;
    }
}

TEST_F(MovementRange, WaterToWaterPaysCostPlusMaximumLessOne) {
    set_terrain_cost(8, 0xff);
    rules_log().max_points = 20;
    set_byte(4, 4, 13, 8);
    set_byte(4, 5, 13, 8);
    set_height(4, 5, 9000);  // no height test between water cells
    uint32_t unit = place_unit(0, 4, 4, 0, 1, 30);
    EXPECT_EQ(scan(unit), 1u);
    EXPECT_EQ(byte(4, 5, 0), 10);
    EXPECT_EQ(byte(4, 5, 12), 30 - 18 - 1) << "(0xff + 20 - 1) mod 256 = 18";
}

TEST_F(MovementRange, SpreadsOrthogonallyWaveByWaveOnAnOpenMap) {
    set_terrain_cost(0, 0);
    uint32_t unit = place_unit(0, 4, 4, 0, 1, 3);
    EXPECT_EQ(scan(unit), 1u);
    EXPECT_EQ(byte(4, 3, 12), 2);
    EXPECT_EQ(byte(5, 5, 12), 1) << "a diagonal cell is reached in two steps";
    EXPECT_EQ(byte(4, 1, 12), 0);
    EXPECT_EQ(byte(4, 1, 0), 10) << "entered with nothing left";
    EXPECT_EQ(byte(4, 0, 0), 1) << "three waves for three points";
    EXPECT_EQ(read32(ctx, kWork), 0u);
}

TEST_F(MovementRange, OccupantsBlockByTheirSide) {
    set_terrain_cost(0, 0);
    struct Case {
        uint8_t side;
        uint8_t state79;
        uint32_t pass_friendly;
        bool entered;
    } cases[] = {{0, 0, 0, false}, {0, 0, 1, true}, {1, 0, 1, false}, {1, 3, 0, true}};
    for (const Case& c : cases) {
        make_map(9, 9);
        uint32_t unit = place_unit(0, 4, 4, 0, 1, 2);
        uint32_t other = place_unit(1, 5, 4, c.side, 1, 2);
        write8(ctx, other + 79, c.state79);
        EXPECT_EQ(scan(unit, c.pass_friendly), 1u);
        EXPECT_EQ(byte(5, 4, 0), c.entered ? 10 : 1) << int(c.side) << " " << int(c.state79);
    }
}

// What the range shows of the cell beside the unit: a model of state 1 always bars it, one of state 2 bars a
// unit of a side (a side-less unit passes), and a unit of size 1 enters only where the 3 x 3 block around the
// cell is open (the entity table's own footprint rule over the map; the unit's own cell counts as open).
TEST_F(MovementRange, ModelStatesAndTheLargeUnitsFootprintDecideTheEntry) {
    enum Blocker { kOpen, kOtherTerrain, kOtherUnit };
    struct Case {
        uint8_t size, side, state;
        Blocker footprint;
        bool entered;
    } cases[] = {
        {0, 0, 0, kOpen, true},           {0, 0, 1, kOpen, false},         {0, 0, 2, kOpen, false},
        {0, 0xff, 0, kOpen, true},        {0, 0xff, 1, kOpen, false},      {0, 0xff, 2, kOpen, true},
        {1, 0, 0, kOpen, true},           {1, 0, 1, kOpen, false},         {1, 0, 2, kOpen, false},
        {1, 0xff, 2, kOpen, true},        {1, 0xff, 1, kOpen, false},
        {0, 0, 0, kOtherTerrain, true},   {1, 0, 0, kOtherTerrain, false},
        {0, 0, 0, kOtherUnit, true},      {1, 0, 0, kOtherUnit, false},    {1, 0xff, 2, kOtherUnit, false},
    };
    for (const Case& c : cases) {
        make_flat_map(9, 9);
        set_terrain_cost(0, 0);
        set_terrain_cost(2, 0);
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = 0; x < 9; ++x) set_byte(x, y, 16, 0);
        write8(ctx, type_record(1) + 123, c.size);
        uint32_t unit = place_unit(0, 4, 4, c.side, 1, 2);
        set_byte(5, 4, 16, c.state);
        // Corners of the block around (5, 4), out of the unit's first step.
        if (c.footprint == kOtherTerrain) set_byte(6, 5, 13, 2);
        if (c.footprint == kOtherUnit) place_unit(1, 6, 3, c.side, 1, 2);
        EXPECT_EQ(scan(unit), 1u);
        std::string label = "size " + std::to_string(c.size) + " side " + std::to_string(c.side) + " state " +
                            std::to_string(c.state) + " footprint " + std::to_string(c.footprint);
        EXPECT_EQ(byte(5, 4, 0), c.entered ? 10 : 1) << label;
        EXPECT_EQ(byte(5, 4, 12), c.entered ? 1 : 0) << label << ": 2 points less the cost 0, less 1";
        EXPECT_TRUE(report_lines().empty()) << label;
    }
}

TEST_F(MovementRange, SkippedClassesTouchNothing) {
    set_terrain_cost(0, 0);
    for (uint8_t type_class : {1, 14}) {
        write8(ctx, type_record(7) + 7, type_class);
        uint32_t unit = place_unit(0, 4, 4, 0, 7, 3);
        EXPECT_EQ(scan(unit), 1u);
        EXPECT_EQ(byte(4, 4, 0), 1);
        EXPECT_EQ(read32(ctx, kWork), 0x55u);
    }
}

TEST_F(MovementRange, AnUnresolvedOccupantIsReported) {
    set_terrain_cost(0, 0);
    uint32_t unit = place_unit(0, 4, 4, 0, 1, 2);
    write16(ctx, cell(5, 4) + 7, 150);  // no entity 150 in use
    EXPECT_EQ(scan(unit, 1), 0u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{3366});
}

// A cell lookup that forgets the cell's points: every cell stays enterable, so the waves grow fourfold.
void forgetful_cell_at(CpuContext& ctx) {
    uint32_t x = arg(ctx, 0) & 0xff, y = arg(ctx, 1) & 0xff;
    uint32_t c = read32(ctx, 0x4feb6c) + 23 * (y * read32(ctx, 0x4feb78) + x);
    map_log().calls.push_back({0x42f730, {x, y}});
    write8(ctx, c + 12, 0);
    return_cdecl(ctx, c);
}

TEST_F(MovementRange, TheEntryPastTwoThousandInAWaveEndsTheScan) {
    set_terrain_cost(0, 0);
    make_map(42, 42);
    register_function(0x42f730, forgetful_cell_at);
    uint32_t unit = place_unit(0, 20, 20, 0, 1, 200);
    EXPECT_EQ(scan(unit), 0u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{3551});
    // Waves of 4, 16, 64, 256 and 1024 entries; the sixth stops at its 2001st, found by its 501st entry spread
    // from: one lookup per entry spread from and one per orthogonal neighbour, the start cell's once.
    uint32_t lookups = 1 + (1 + 4 + 16 + 64 + 256) * 5 + 501 + 2001;
    EXPECT_EQ(calls_to(0x42f730).size(), lookups);
}

TEST_F(MovementRange, StatusPartMarksFreePlainCellsWithinTheDistance) {
    set_terrain_cost(0, 0);
    make_map(12, 1);
    uint32_t unit = place_unit(0, 0, 0, 0, 1, 1);
    write8(ctx, unit + 40, 1);
    rules_log().status_code = 5;
    set_byte(7, 0, 11, 85);  // an object cell
    set_byte(3, 0, 13, 2);   // a terrain of another kind
    EXPECT_EQ(scan(unit), 1u);
    std::vector<int> marks;
    for (uint32_t x = 0; x < 12; ++x) marks.push_back(byte(x, 0, 0));
    EXPECT_EQ(marks, (std::vector<int>{10, 10, 60, 1, 60, 60, 1, 1, 1, 1, 1, 1}));
    rules_log().status_code = 0;
    EXPECT_EQ(call_cdecl(kStatusRange, {unit, 0}), 0u);
}

}  // namespace
}  // namespace recomp::test
