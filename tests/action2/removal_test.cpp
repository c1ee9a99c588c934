// Removal of the entities next to a cell.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the event that removes the entities on the cells around a given one. It shows effects and
// a camera flight when it finds some, and then removes them one by one. Byte 22 of an entity tells
// the outcome: 0 means removed.
constexpr uint32_t kEventV = 0x4131c0;

class Removal : public PresenterTest {
protected:
    Removal() { presenter_neighbours(); }
    uint32_t remove(uint32_t x = 3, uint32_t y = 3) { return call_cdecl(kEventV, {x, y}); }
};

// The height limit is inclusive and works both ways, above and below the cell.
TEST_F(Removal, ANeighbour6400AboveCounts6401Not) {
    for (auto [height, taken] : {std::pair{6400, true}, {-6400, true}, {6401, false}, {-6401, false}}) {
        calls().clear();
        uint32_t e = place_entity(4, 4, 3, 0, 1);
        write32(ctx, cell(4, 3) + 1, static_cast<uint32_t>(height));
        ASSERT_EQ(remove(), 1u);
        EXPECT_EQ(read8(ctx, e + 22) == 0, taken) << height;
        EXPECT_EQ(count("progress_op_j"), taken ? 1u : 0u);
        // Clears the occupant so that the next height starts with an empty neighbour.
        write16(ctx, cell(4, 3) + 7, 0xFFFF);
    }
}

// Effects and progress go by neighbouring cell, so id 4 on two cells counts twice. The removal
// goes by entity: the first one clears byte 22, and the second cell is then passed over.
TEST_F(Removal, AnEntityOnTwoNeighboursIsCountedTwiceAndRemovedOnce) {
    uint32_t e = place_entity(4, 2, 2, 0, 1);
    write16(ctx, cell(3, 2) + 7, 4);
    ASSERT_EQ(remove(), 1u);
    EXPECT_EQ(count("spawn_effect_e"), 2u);
    EXPECT_EQ(count("progress_op_j"), 2u);
    EXPECT_EQ(count("entity_remove_at_cell"), 1u);
    EXPECT_EQ(read8(ctx, e + 22), 0);
    EXPECT_EQ(calls_named("spawn_effect_e")[0].args, (std::vector<uint32_t>{2, 2, 20}));
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 9600, 9600, 0}));
    EXPECT_EQ(frames(), 10u + 1u);
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(count("sample_free"), 1u);
}

// The sample is loaded before the search, so it is loaded and freed even when nothing is found and
// nothing plays.
TEST_F(Removal, TheCellsOwnEntityIsLeftAndNobodyNearShowsNothing) {
    uint32_t own = place_entity(4, 3, 3, 0, 1);
    ASSERT_EQ(remove(), 1u);
    EXPECT_EQ(read8(ctx, own + 22), 10);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(count("sample_load"), 1u);
    EXPECT_EQ(count("sample_free"), 1u);
}

TEST_F(Removal, AFailedRemovalStopsWithTheLaterOnesLeft) {
    uint32_t first = place_entity(4, 3, 2, 0, 1);  // direction 0
    uint32_t second = place_entity(5, 4, 4, 0, 1);  // direction 3
    // With the effect gone, nothing clears byte 22 of the first entity, and the second keeps its
    // 10 because the loop ends at the failure.
    plan(0x4779c0).effect = nullptr;
    plan(0x4779c0).result = 0;
    EXPECT_EQ(remove(), 0u);
    EXPECT_EQ(calls_named("report").back().args[1], 8935u);
    EXPECT_EQ(read8(ctx, first + 22), 10);
    EXPECT_EQ(read8(ctx, second + 22), 10);
    EXPECT_EQ(count("sample_free"), 0u);
    EXPECT_EQ(call_cdecl(kEventV, {30, 3}), 0u);
    EXPECT_EQ(calls_named("report").back().args[1], 8762u);
}

}  // namespace
}  // namespace recomp::test
