// The block slide.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Slides the three by three block of cells around a centre by a direction and a distance, and
// checks both halves of the work: the visible slide of the records, with ten frames for each cell
// of distance and twenty more, and the move of the map bytes and occupants. Direction 3 is +x and
// direction 0 is -y. The small helpers read the same cells that the routine rewrites.
constexpr uint32_t kEventU = 0x412a00;

class BlockSlide : public PresenterTest {
protected:
    BlockSlide() {
        presenter_neighbours();
        record = add_table_b(3200 * 2, 3200 * 2, 0);
        // The block around (2, 2): byte +13 tells each cell apart, one table E object on (1, 1).
        for (uint32_t x = 1; x <= 3; ++x)
            for (uint32_t y = 1; y <= 3; ++y) write8(ctx, cell(x, y) + 13, static_cast<uint8_t>(10 * x + y));
        // Offset 16 is 0xFF in a cell without a table E object. Offset 15 gives the index, 2,
        // hence the 66 * 2 in the first test.
        write8(ctx, cell(1, 1) + 16, 0);
        write8(ctx, cell(1, 1) + 15, 2);
        a = place_entity(4, 2, 2, 0, 1);
        b = place_entity(5, 3, 1, 0, 1);
    }
    uint32_t slide(uint32_t direction, int32_t distance, uint32_t x = 2, uint32_t y = 2) {
        return call_cdecl(kEventU, {x, y, direction, static_cast<uint32_t>(distance)});
    }
    uint32_t terrain(uint32_t x, uint32_t y) const { return read8(ctx, cell(x, y) + 13); }
    uint32_t occupant(uint32_t x, uint32_t y) const { return read16(ctx, cell(x, y) + 7); }
    uint32_t record = 0, a = 0, b = 0;
};

TEST_F(BlockSlide, AThreeCellSlideMovesEverythingAndShiftsTheMap) {
    // Entity 4 is the selected one and goes from x 2 to x 5, so the word at 0x5162fc must end at
    // 5.
    write16(ctx, 0x5162f8, 4);
    ASSERT_EQ(slide(3, 3), 1u);
    EXPECT_EQ(read_i32(ctx, record + 16), 6400 + 9600);
    EXPECT_EQ(read_i32(ctx, 0x28000000 + 66 * 2 + 16), 9600) << "the table E object slides along";
    EXPECT_EQ(frames(), 30u + 20u);
    EXPECT_EQ(count("spawn_event_effect_k10a"), 30u);
    EXPECT_EQ(occupant(5, 2), 4u);
    EXPECT_EQ(occupant(6, 1), 5u);
    EXPECT_EQ(occupant(2, 2), 0xFFFFu);
    EXPECT_EQ(terrain(4, 1), 11u);
    EXPECT_EQ(terrain(6, 3), 33u);
    EXPECT_EQ(terrain(1, 1), 4u) << "the source is cleared";
    EXPECT_EQ(read8(ctx, cell(4, 1) + 16), 0);
    EXPECT_EQ(read8(ctx, cell(1, 1) + 16), 0xFF);
    EXPECT_EQ(read32(ctx, 0x5162fc), 5u) << "the selection follows its entity";
    EXPECT_EQ(calls_named("entity_rule_b")[0].args[0], 1u);
}

TEST_F(BlockSlide, DirectionFourOrMoreLeavesTheRecordAndTheCellsInPlace) {
    for (uint32_t direction : {4u, 0xFFFFFFFFu}) {
        calls().clear();
        ASSERT_EQ(slide(direction, 1), 1u);
        EXPECT_EQ(read_i32(ctx, record + 16), 6400);
        EXPECT_EQ(frames(), 10u + 20u) << "the frames still run";
        EXPECT_EQ(count("spawn_event_effect_k10a"), 10u);
        EXPECT_EQ(terrain(1, 1), 11u);
        EXPECT_EQ(occupant(2, 2), 4u) << "every entity keeps its cell";
        EXPECT_EQ(occupant(3, 1), 5u);
    }
}

TEST_F(BlockSlide, ACentreOnTheEdgeGivesZeroBeforeAnything) {
    EXPECT_EQ(slide(3, 3, 0, 2), 0u);
    EXPECT_EQ(calls_named("report")[0].args[1], 8308u);
    EXPECT_EQ(count("sample_play"), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(read_i32(ctx, record + 16), 6400);
}

TEST_F(BlockSlide, AShortShiftMovesTheBytesAsAWholeAndKeepsEveryEntityMarked) {
    // Sources in columns 1 to 3 and destinations in 2 to 4 overlap, so copying cell by cell in
    // place could overwrite a source not read yet. Column 1 receives nothing and is cleared, and
    // (2, 2) loses its mark while the new marks survive.
    ASSERT_EQ(slide(3, 1), 1u);
    for (uint32_t x = 1; x <= 3; ++x)
        for (uint32_t y = 1; y <= 3; ++y) EXPECT_EQ(terrain(x + 1, y), 10 * x + y) << x << "," << y;
    EXPECT_EQ(terrain(1, 2), 4u);
    EXPECT_EQ(occupant(3, 2), 4u);
    EXPECT_EQ(occupant(4, 1), 5u);
    EXPECT_EQ(occupant(2, 2), 0xFFFFu);
}

TEST_F(BlockSlide, ARefusedMoveKeepsTheEntitysMark) {
    // Entity 6 is outside the block and does not move, so (3, 0) stays taken.
    place_entity(6, 3, 0, 0, 2);  // stands where entity 5 would go
    ASSERT_EQ(slide(0, 1), 1u);
    EXPECT_EQ(occupant(3, 0), 6u);
    EXPECT_EQ(occupant(3, 1), 5u) << "entity 5 stays and keeps its cell";
    EXPECT_EQ(occupant(2, 1), 4u);
}

TEST_F(BlockSlide, DestinationsOffTheMapAreSkipped) {
    place_entity(6, 2, 0, 0, 2);
    ASSERT_EQ(slide(0, 3), 1u);
    std::vector<uint32_t> lines;
    for (const ActionCall& c : calls_named("report")) lines.push_back(c.args[1]);
    // Moving by -3 sends row 1 to -2 and row 2 to -1: two rows of three cells make the six
    // reports, and the slide still returns 1.
    EXPECT_EQ(lines, std::vector<uint32_t>(6, 8648u)) << "rows 1 and 2 go off the map, row 3 to row 0";
    EXPECT_EQ(terrain(1, 1), 11u) << "a source whose destination is off the map stays as it is";
    EXPECT_EQ(occupant(2, 2), 4u);
}

}  // namespace
}  // namespace recomp::test
