// The falling object.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks the presenter that drops a new table B record from height 32000 onto a cell's placed
// object. Control passes a gate on the record count, the cell lookup and the cell rule before a
// sample is loaded and the record added; then come the camera, the fall and the update of object
// and cell. The tests follow the record through the address stored at kLastAdded.
constexpr uint32_t kFall = 0x414550, kTableBCount = 0x4fa7b4, kLastAdded = 0x4fa810, kModelName = 0x20002000;

// The object falls on cell (5, 2), whose placed object stands at (16000, 6400, 0). An entity stands on (2, 5), so
// that the cell rule refuses the cell's coordinates taken the wrong way round.
class FallingObject : public EventPresenterTest {
protected:
    FallingObject() {
        enterable_cells();
        // Adds a real record at the requested position, taken from arguments 1 to 3 because
        // argument 0 is the model name, and stores its address where the tests look for it.
        plan(0x404e30).effect = [this](CpuContext& c) {
            uint32_t r = add_table_b(arg_i32(c, 1), arg_i32(c, 2), arg_i32(c, 3));
            write32(c, kLastAdded, r);
            return 1u;
        };
        put_text(kModelName, "model");
        put32(kTableBCount, 12);
        place_entity(7, 2, 5, 0, 0);
    }
    uint32_t fall(uint32_t x, uint32_t y, int32_t height = 800) {
        // The kind 0x105 has a high byte on purpose: only its low byte, 5, reaches the record and
        // the cell.
        return call_cdecl(kFall, {x, y, 0x105, kModelName, static_cast<uint32_t>(height)});
    }
    static constexpr int32_t kX = 16000, kY = 6400;
};

TEST_F(FallingObject, TheGateCountsTableBRecords) {
    // 140 records still let the object fall and 141 do not. The closed gate answers 1, not a
    // failure, and comes before the cell is even looked up.
    put32(kTableBCount, 141);
    EXPECT_EQ(fall(5, 2), 1u);
    EXPECT_TRUE(calls_named("map_cell_at").empty());
    EXPECT_EQ(count("sample_load"), 0u);
    put32(kTableBCount, 140);
    EXPECT_EQ(fall(5, 2), 1u);
    EXPECT_EQ(count("table_b_add"), 1u);
}

// The cell rule is asked for (column, row) with no entity id: a cell it refuses shows nothing.
TEST_F(FallingObject, ACellTheRuleRefusesShowsNothing) {
    struct Case {
        uint32_t x, y;
        bool shown;
    } cases[] = {{5, 2, true}, {2, 5, false}};
    for (const Case& c : cases) {
        calls().clear();
        EXPECT_EQ(fall(c.x, c.y), 1u) << c.x << "," << c.y;
        EXPECT_EQ(calls_named("entity_rule_d").at(0).args, (std::vector<uint32_t>{c.x, c.y, 0xFFFF}));
        EXPECT_EQ(count("sample_load"), c.shown ? 1u : 0u) << c.x << "," << c.y;
        // A refusal still answers 1 but runs no frames. The 13 frames of a shown fall are ten of
        // falling and three of standing.
        EXPECT_EQ(frames(), c.shown ? 13u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(FallingObject, TheRecordFallsWithGrowingStepsThenStandsOnTheObject) {
    std::vector<int32_t> zs;
    on_frame = [&](uint32_t) { zs.push_back(read_i32(ctx, read32(ctx, kLastAdded) + 24)); };
    EXPECT_EQ(fall(5, 2), 1u);
    // The first step is 1600 and each later one is 480 longer: 32000 - 1600 = 30400, then - 2080 =
    // 28320. The tenth step overshoots to -5600, after which the record is set on the object's
    // height, 0, for the last three frames.
    EXPECT_EQ(zs, (std::vector<int32_t>{30400, 28320, 25760, 22720, 19200, 15200, 10720, 5760, 320, -5600, 0, 0, 0}));
    uint32_t r = read32(ctx, kLastAdded);
    EXPECT_EQ(read_i32(ctx, r + 24), 0);                    // the old height of the object
    // Objects are numbered row * 8 + column, so cell (5, 2) has object 21.
    EXPECT_EQ(read_i32(ctx, object(2 * 8 + 5) + 24), 800);  // the object takes the new one
    EXPECT_EQ(read_i32(ctx, cell(5, 2) + 1), 800);
    EXPECT_EQ(read8(ctx, cell(5, 2) + 13), 2u);
    EXPECT_EQ(read8(ctx, cell(5, 2) + 11), 5u);
    EXPECT_EQ(calls_named("table_b_add").at(0).args,
              (std::vector<uint32_t>{kModelName, uint32_t(kX), uint32_t(kY), 32000u, 0u, 0u, 5u}));
    EXPECT_EQ(calls_named("spawn_effect_c").at(0).args, (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1378");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 70u);
    EXPECT_EQ(calls_named("sample_play").at(0).args[1], 0u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(FallingObject, AnObjectAtTheSkyTakesTheRecordAtOnce) {
    // The object is already at the starting height, so there is no falling and just the three
    // standing frames remain.
    write32(ctx, object(2 * 8 + 5) + 24, 32000);
    EXPECT_EQ(fall(5, 2), 1u);
    EXPECT_EQ(frames(), 3u);
    EXPECT_EQ(read_i32(ctx, read32(ctx, kLastAdded) + 24), 32000);
}

// The camera glides, its target raised by 4800, when either distance passes 14400.
TEST_F(FallingObject, TheCameraGlidesWhenEitherDistancePassesTheLimit) {
    struct Case {
        int32_t tx, ty;
        bool moves;
    };
    for (Case c : {Case{kX + 14400, kY - 14400, false}, Case{kX + 14401, kY, true}, Case{kX, kY - 14401, true},
                   Case{kX - 14401, kY + 14400, true}, Case{kX - 14400, kY + 14401, true}}) {
        calls().clear();
        // The fall before this one left the object at 800. Without the reset the glide's target
        // would not be 4800.
        write32(ctx, object(2 * 8 + 5) + 24, 0);
        camera = {1, 2, 3, c.tx, c.ty, 0};
        EXPECT_EQ(fall(5, 2), 1u);
        ASSERT_EQ(count("camera_move_to"), c.moves ? 1u : 0u) << c.tx << "," << c.ty;
        if (c.moves) {
            EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{1, 2, 3, kX, kY, 4800}));
        }
    }
}

TEST_F(FallingObject, FailuresAnswerZeroAndReleaseTheSample) {
    EXPECT_EQ(fall(9, 3), 0u);  // off the map
    EXPECT_EQ(count("sample_load"), 0u);
    write16(ctx, cell(6, 1) + 5, 0xFFFF);
    EXPECT_EQ(fall(6, 1), 0u) << "no placed object";
    EXPECT_EQ(count("sample_load"), 0u);
    // The record cannot be added, which happens after the load, so here the sample has to be
    // released; byte 13 of the cell must stay 0.
    plan(0x404e30).effect = nullptr;
    plan(0x404e30).result = 0;
    EXPECT_EQ(fall(5, 2), 0u);
    EXPECT_EQ(count("sample_load"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(read8(ctx, cell(5, 2) + 13), 0u);
}

}  // namespace
}  // namespace recomp::test
