// The sweep presenters and the toggle line.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Drives four event routines on a small map and checks which entities die, which lines are drawn
// and where the camera goes. Event Y flips a cell's kind and sweeps both ways along the matching
// axis, event Z sweeps one way, event X toggles a cell between two kinds and shoots along a line,
// and event W calls event Y for the cells in a range of kinds. Cells hold the kind at byte 11, the
// terrain at byte 13 and the entity number at bytes 7 and 8.
constexpr uint32_t kEventW = 0x413500, kEventX = 0x413560, kEventY = 0x413a40, kEventZ = 0x414000;

class Sweeps : public PresenterTest {
protected:
    Sweeps() {
        presenter_neighbours();
        record = add_table_b(0, 0, 0);
    }
    // Byte 22 of an entity drops to 0 when it is removed.
    bool alive(uint32_t e) const { return read8(ctx, e + 22) != 0; }
    // Each line is the start cell, the end cell and the number of cells counted, as in 0, 0, 6, 0,
    // 6 for a sweep of six cells along x.
    std::vector<std::vector<uint32_t>> lines() const {
        std::vector<std::vector<uint32_t>> out;
        for (const ActionCall& c : calls_named("spawn_effect_f")) out.push_back(c.args);
        return out;
    }
    uint32_t record = 0;
};

TEST_F(Sweeps, ASweepHitsOnTheSixthCellNotTheSeventh) {
    write8(ctx, cell(0, 0) + 11, 0);  // flips to 1: the x axis
    uint32_t sixth = place_entity(4, 6, 0, 0, 1);
    ASSERT_EQ(call_cdecl(kEventY, {0, 0}), 1u);
    EXPECT_FALSE(alive(sixth));
    EXPECT_EQ(lines(), (std::vector<std::vector<uint32_t>>{{0, 0, 6, 0, 6}})) << "the backward walk leaves the map at once";
    EXPECT_EQ(read8(ctx, cell(0, 0) + 11), 1);
    EXPECT_EQ(static_cast<int16_t>(read16(ctx, record + 42)), 1024);
    EXPECT_EQ(frames(), 14u + 1u);
    // The number of the removed entity is taken out of its cell and the kind set back to 0, so
    // that the second sweep flips to the x axis again and has a free way to cell 6.
    write16(ctx, cell(6, 0) + 7, 0xFFFF);
    write8(ctx, cell(0, 0) + 11, 0);
    uint32_t seventh = place_entity(5, 7, 0, 0, 1);
    calls().clear();
    ASSERT_EQ(call_cdecl(kEventY, {0, 0}), 1u);
    EXPECT_TRUE(alive(seventh));
    EXPECT_EQ(lines(), (std::vector<std::vector<uint32_t>>{{0, 0, 6, 0, 6}}));
}

TEST_F(Sweeps, TerrainTwoStopsUncountedAndTheLineEndsOnIt) {
    write8(ctx, cell(3, 3) + 11, 1);  // flips to 0: the y axis
    write8(ctx, cell(3, 5) + 13, 2);
    uint32_t behind = place_entity(4, 3, 6, 0, 1);
    uint32_t near = place_entity(5, 3, 1, 0, 1);
    uint32_t far = place_entity(6, 3, 0, 0, 1);
    ASSERT_EQ(call_cdecl(kEventY, {3, 3}), 1u);
    // Upwards the walk counts cell (3,4) and stops on the terrain at (3,5), so the count is 1
    // though the line ends two cells away. Downwards it counts (3,2) and (3,1), where it hits.
    EXPECT_EQ(lines(), (std::vector<std::vector<uint32_t>>{{3, 3, 3, 5, 1}, {3, 3, 3, 1, 2}}));
    EXPECT_TRUE(alive(behind));
    EXPECT_FALSE(alive(near)) << "only the nearer of two in a row";
    EXPECT_TRUE(alive(far));
    EXPECT_EQ(calls_named("table_a_set_active")[0].args, (std::vector<uint32_t>{6, 5}));
}

TEST_F(Sweeps, AWalkOfNoCellsDrawsNoLine) {
    write8(ctx, cell(3, 3) + 11, 0);
    // Both neighbours along x are closed, so each walk of event Y ends with a count of 0. Event Z
    // in direction 3 runs along x too and meets the same terrain.
    write8(ctx, cell(4, 3) + 13, 2);
    write8(ctx, cell(2, 3) + 13, 2);
    ASSERT_EQ(call_cdecl(kEventY, {3, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_f"), 0u);
    EXPECT_EQ(call_cdecl(kEventZ, {3, 3, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_f"), 0u);
}

TEST_F(Sweeps, TheOneWaySweepByDirection) {
    uint32_t e = place_entity(4, 3, 7, 0, 1);
    ASSERT_EQ(call_cdecl(kEventZ, {3, 2, 0}), 1u);
    EXPECT_FALSE(alive(e));
    EXPECT_EQ(lines(), (std::vector<std::vector<uint32_t>>{{3, 2, 3, 7, 5}}));
    // A cell is 3200 units wide, so 9600 and 6400 are cell (3,2): the camera goes to the start of
    // the sweep, not to the entity hit at (3,7).
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 32000, 9600, 6400, 0}));
    EXPECT_EQ(count("table_b_find_near"), 0u);
    uint32_t own = place_entity(5, 3, 2, 0, 1);
    calls().clear();
    ASSERT_EQ(call_cdecl(kEventZ, {3, 2, 7}), 1u);
    EXPECT_FALSE(alive(own)) << "a direction above 3 looks at the start cell";
}

TEST_F(Sweeps, EventWPresentsTheCellsOfItsKindRange) {
    write8(ctx, cell(1, 0) + 11, 5);
    write8(ctx, cell(2, 0) + 11, 6);
    write8(ctx, cell(3, 0) + 11, 8);
    stand_in<kEventY>("present_event_y", 2);
    // Only the low byte of the first kind counts: 0x105 is taken as 5, and the range 5 to 6
    // includes both ends. Kind 8 stays out.
    EXPECT_EQ(call_cdecl(kEventW, {0x105, 6}), 1u);
    std::vector<std::vector<uint32_t>> presented;
    for (const ActionCall& c : calls_named("present_event_y")) presented.push_back(c.args);
    EXPECT_EQ(presented, (std::vector<std::vector<uint32_t>>{{1, 0}, {2, 0}}));
    calls().clear();
    // A range whose first kind is above its last matches no cell.
    EXPECT_EQ(call_cdecl(kEventW, {6, 5}), 1u);
    EXPECT_EQ(count("present_event_y"), 0u);
}

TEST_F(Sweeps, AToggleTwiceFirstSwitchesThenShoots) {
    write8(ctx, cell(3, 3) + 11, 7);
    uint32_t a = place_entity(4, 3, 4, 0, 1), b = place_entity(5, 3, 6, 0, 1);
    // The cell holds the first kind, 7, so this call just changes it to 9 and turns the record; no
    // frame runs and nobody is hit.
    ASSERT_EQ(call_cdecl(kEventX, {3, 3, 0, 7, 9}), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 9);
    EXPECT_EQ(read16(ctx, record + 42), 2048);
    EXPECT_EQ(frames(), 0u);
    EXPECT_TRUE(alive(a));
    // Now the cell holds 9, so it returns to 7 and the line is shot. The 0x107 again counts as 7.
    ASSERT_EQ(call_cdecl(kEventX, {3, 3, 0, 0x107, 9}), 1u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 7);
    EXPECT_EQ(read16(ctx, record + 42), 0);
    EXPECT_FALSE(alive(a));
    // Unlike the sweeps of event Y, the line does not stop at the first entity: it passes the one
    // at y 4 and takes the one at y 6 as well.
    EXPECT_FALSE(alive(b));
    EXPECT_EQ(calls_named("spawn_event_effect_k1_k0")[0].args, (std::vector<uint32_t>{3, 3, 0, 4}));
    // The line covers y 4 to 7, four cells. The camera target is 3 * 3200 and 6 * 3200, the cell
    // of the last entity hit.
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 9600, 19200, 0})) << "the second of two";
    EXPECT_EQ(calls_named("spawn_effect_i")[0].args, (std::vector<uint32_t>{6400, 9600, 320, 0}));
}

TEST_F(Sweeps, ALineBesideTerrainTwoPassesNoCell) {
    write8(ctx, cell(3, 4) + 13, 2);
    uint32_t behind = place_entity(4, 3, 5, 0, 1);
    // The cell was not given kind 7 beforehand, so the first call already shoots.
    ASSERT_EQ(call_cdecl(kEventX, {3, 3, 0, 7, 9}), 1u);
    EXPECT_EQ(calls_named("spawn_event_effect_k1_k0")[0].args[3], 0u);
    EXPECT_TRUE(alive(behind));
    // With no one hit, the camera goes to the start cell, 3 * 3200 on both axes.
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 9600, 9600, 0}));
}

TEST_F(Sweeps, ADirectionAbove3IsNoLine) {
    uint32_t own = place_entity(4, 3, 3, 0, 1);
    ASSERT_EQ(call_cdecl(kEventX, {3, 3, 4, 7, 9}), 1u);
    EXPECT_EQ(calls_named("spawn_event_effect_k1_k0")[0].args, (std::vector<uint32_t>{3, 3, 4, 0}));
    // Event Z with such a direction hits the entity on the start cell; event X leaves it alone.
    EXPECT_TRUE(alive(own));
    EXPECT_EQ(frames(), 1u);
}

TEST_F(Sweeps, TheHitListHoldsForty) {
    // A row of 60 cells on y 0 with 45 entities on it.
    constexpr uint32_t kRow = 0x29000000;
    // Replaces the cell lookup with a row of 60 cells of 23 bytes each. Coordinates are cut to a
    // byte, and anything off the row gets 0, which ends the walk.
    plan(0x42f730).effect = [](CpuContext& c) {
        uint32_t x = arg(c, 0) & 0xFF, y = arg(c, 1) & 0xFF;
        return y == 0 && x < 60 ? kRow + 23 * x : 0u;
    };
    for (uint32_t x = 0; x < 60; ++x) {
        fill_guest(ctx, kRow + 23 * x, 0, 23);
        write8(ctx, kRow + 23 * x + 9, static_cast<uint8_t>(x));
        write16(ctx, kRow + 23 * x + 5, 0);
        // Entities 101 to 145 stand on x 1 to 45; 0xFFFF marks a cell without one.
        write16(ctx, kRow + 23 * x + 7, x >= 1 && x <= 45 ? static_cast<uint16_t>(100 + x) : 0xFFFF);
        if (x >= 1 && x <= 45) {
            fill_guest(ctx, entity(100 + x), 0, 91);
            write8(ctx, entity(100 + x) + 22, 5);
            write8(ctx, entity(100 + x) + 66, static_cast<uint8_t>(x));
        }
    }
    // Removal finds its entity by the x it is given, which is enough because everyone stands on y
    // 0.
    plan(0x4779c0).effect = [this](CpuContext& c) {
        write8(c, entity(100 + (arg(c, 0) & 0xFF)) + 22, 0);
        return 1u;
    };
    ASSERT_EQ(call_cdecl(kEventX, {0, 0, 3, 7, 9}), 1u);
    // The walk still passes all cells from x 1 to 59; just the list of hits is limited. It takes x
    // 1 to 40, so entity 141 is the first one left alive.
    EXPECT_EQ(calls_named("spawn_event_effect_k1_k0")[0].args[3], 59u);
    EXPECT_EQ(count("entity_remove_at_cell"), 40u);
    EXPECT_TRUE(alive(entity(141))) << "past the list's room";
}

}  // namespace
}  // namespace recomp::test
