// The entity flight between two cells and the cell lift.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

// Checks two animations: event S, which carries an entity from a start cell to its own, and event
// T, which lifts or lowers all that stands on a cell. Both run frame by frame, so the recorded
// camera and placement calls give the path, and the count of frames gives its length. Lengths and
// steps are integers, and their rounding is part of what is checked.
constexpr uint32_t kEventS = 0x411fb0, kEventT = 0x4125d0;

class FlightLift : public PresenterTest {
protected:
    FlightLift() {
        presenter_neighbours();
        set_type(3, 0, 0, 0, 10);
        e = place_entity(4, 2, 3, 3, 1);
    }
    // The second argument of a report is its line number, which tells apart failures that all
    // return 0.
    std::vector<uint32_t> lines() const {
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("report")) out.push_back(c.args[1]);
        return out;
    }
    uint32_t e = 0;
};

// The flight starts on cell A (4, 1), whose object stands at (12800, 3200), toward the entity on cell B (2, 3).
TEST_F(FlightLift, AFlightSevenUnitsBackStepsByMinusOneAndEndsSixBack) {
    int32_t ax = 12800, ay = 3200;
    // Objects are stored row by row, 8 to a row, so cell (2, 3) is entry 26; offsets 16 and 20
    // hold its x and y.
    write32(ctx, object(3 * 8 + 2) + 16, static_cast<uint32_t>(ax - 7));
    write32(ctx, object(3 * 8 + 2) + 20, static_cast<uint32_t>(ay));
    write32(ctx, cell(2, 3) + 1, 6400);
    ASSERT_EQ(call_cdecl(kEventS, {4, 1, 2, 3}), 1u);
    int32_t z0 = 6400 - 1600 - 3200;
    EXPECT_EQ(count("camera_set"), 14u);
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{11, 22, 33, ax, ay, z0}));
    EXPECT_EQ(six("camera_set", 7)[5], z0 + 7 * 1120);
    // The descent is split into fifths, yet six steps are taken.
    int32_t top = z0 + 8 * 1120, sz = (top - kModel[2]) / 5;
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(six("camera_set", size_t(8 + i)), (std::array<int32_t, 6>{11, 22, 33, ax - i, ay, top - i * sz}));
    // One placement at the start, 8 for the rise, 6 for the crossing and one at the end. Each
    // crossing frame sets the camera before the step and places the model after it, so the last
    // camera is at 5 steps and placed[14] at 6. The final placement puts the model back on its
    // exact position, whatever the rounding left over.
    std::vector<ActionCall> placed = calls_named("table_a_apply_position");
    ASSERT_EQ(placed.size(), 1u + 8u + 6u + 1u);
    EXPECT_EQ(placed[0].args, (std::vector<uint32_t>{5, uint32_t(ax), uint32_t(ay), uint32_t(z0 + 160)}));
    EXPECT_EQ(placed[14].args,
              (std::vector<uint32_t>{5, uint32_t(ax - 6), uint32_t(ay), uint32_t(top + 160 - 6 * sz)}));
    EXPECT_EQ(placed[15].args, (std::vector<uint32_t>{5, uint32_t(kModel[0]), uint32_t(kModel[1]), uint32_t(kModel[2] + 160)}));
    EXPECT_EQ(calls_named("entity_turn_to_direction")[0].args, (std::vector<uint32_t>{2, 3, 5, 1}));
    EXPECT_EQ(calls_named("table_b_add")[0].text, action2_data::kFlightStartModelText);
    EXPECT_EQ(calls_named("table_b_add")[0].args[1], uint32_t(ax));
    EXPECT_EQ(calls_named("table_b_add")[0].args[2], uint32_t(ay));
    EXPECT_EQ(calls_named("spawn_event_effect_k29")[0].args, (std::vector<uint32_t>{4, 1, uint32_t(kModel[2] + 1600)}));
    EXPECT_EQ(calls_named("spawn_effect_c")[0].args, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(calls_named("sample_play").size(), 2u) << "an odd table A id plays both";
    EXPECT_EQ(frames(), 4u + 14u + 1u);
}

// The entity turns to the direction of the start cell A seen from its cell B (2, 3), with dx = A.x - B.x and
// dy = A.y - B.y; a flight that starts on the entity's own cell has no direction and turns to 0.
TEST_F(FlightLift, TheEntityTurnsToTheDirectionOfItsStart) {
    struct Case {
        uint32_t x0, y0, direction;
    } cases[] = {
        {5, 3, 1},  // dx above, dy equal
        {2, 6, 2},  // dx equal, dy above
        {4, 0, 5},  // dx above, dy below, |dy| / |dx| = 1.5
        {0, 4, 4},  // dx below, dy above, ratio 0.5 is not flat
        {6, 2, 1},  // dx above, dy below, ratio 0.25 is flat
        {2, 3, 0},  // no direction
    };
    for (const Case& c : cases) {
        // Clearing per case keeps index 0 on the current flight.
        calls().clear();
        ASSERT_EQ(call_cdecl(kEventS, {c.x0, c.y0, 2, 3}), 1u) << c.x0 << "," << c.y0;
        EXPECT_EQ(calls_named("entity_turn_to_direction").at(0).args, (std::vector<uint32_t>{2, 3, c.direction, 1}))
            << c.x0 << "," << c.y0;
    }
}

TEST_F(FlightLift, AnEvenTableAIdPlaysOnlyTheSecondSampleButFreesBoth) {
    // Byte 75 of the entity holds its table A id, 5 by default. An even id skips the first sound
    // along with the 4 frames that go with it, so 15 frames remain of 19.
    write8(ctx, e + 75, 8);
    ASSERT_EQ(call_cdecl(kEventS, {4, 1, 2, 3}), 1u);
    EXPECT_EQ(count("sample_load"), 2u);
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(count("sample_free"), 2u);
    EXPECT_EQ(frames(), 14u + 1u);
}

TEST_F(FlightLift, FlightFailuresReportTheirLines) {
    EXPECT_EQ(call_cdecl(kEventS, {4, 30, 2, 3}), 0u);
    EXPECT_EQ(call_cdecl(kEventS, {4, 1, 3, 2}), 0u) << "nobody stands on (3, 2)";
    // Planned last because it stays in force: the two earlier calls must fail on the cell and on
    // the missing entity, not here.
    plan(0x4050a0).result = 0;
    EXPECT_EQ(call_cdecl(kEventS, {4, 1, 2, 3}), 0u);
    EXPECT_EQ(lines(), (std::vector<uint32_t>{7632, 7656, 7710}));
}

// Each frame adds 800, so 4 frames make exactly one cell of 3200. The record, the object, the
// cell's height and the table E entry must all move by the same amount, or things on the cell
// would drift apart.
TEST_F(FlightLift, LiftModeZeroForFourFramesRaisesEverythingByACell) {
    uint32_t record = add_table_b(6400, 9600, 100);
    write8(ctx, cell(2, 3) + 16, 0);
    write8(ctx, cell(2, 3) + 15, 3);
    // Entries of this table are 66 bytes long; the 3 in byte 15 of the cell picks the entry.
    uint32_t table_e = 0x28000000 + 66 * 3;
    write32(ctx, table_e + 24, 50);
    write32(ctx, cell(2, 3) + 1, 1000);
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 0, 4}), 1u);
    EXPECT_EQ(read_i32(ctx, record + 24), 100 + 3200);
    EXPECT_EQ(read_i32(ctx, object(3 * 8 + 2) + 24), 3200);
    EXPECT_EQ(read_i32(ctx, cell(2, 3) + 1), 1000 + 3200);
    EXPECT_EQ(read_i32(ctx, table_e + 24), 50 + 3200);
    EXPECT_EQ(calls_named("table_a_apply_position")[0].args[3], uint32_t(kModel[2] + 800));
    EXPECT_EQ(frames(), 4u);
    EXPECT_EQ(six("camera_set", 3), (std::array<int32_t, 6>{11, 22, 33, 6400, 9600, 3300}));
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, 6400, 9600, 100}));
    EXPECT_EQ(calls_named("sample_play")[0].args[1], 1u);
    EXPECT_EQ(calls_named("entity_rule_b")[0].args[0], 1u);
    EXPECT_EQ(count("sample_free"), 2u);
}

TEST_F(FlightLift, LiftModeTwoRunsTheFramesWithoutMoving) {
    uint32_t record = add_table_b(6400, 9600, 100);
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 2, 3}), 1u);
    EXPECT_EQ(read_i32(ctx, record + 24), 100);
    EXPECT_EQ(frames(), 3u);
    calls().clear();
    write32(ctx, record + 24, -1000);
    // The step stays 800 whatever the number of frames: 2 frames lower the record by 1600, from
    // -1000 to -2600.
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 1, 2}), 1u);
    EXPECT_EQ(read_i32(ctx, record + 24), -2600) << "mode 1 lowers";
}

// Without a record the frames and the camera flight fall away, but the closing sound and the
// entity rule remain. The rule depends only on the occupant word, as the second half shows by
// putting id 4 back.
TEST_F(FlightLift, LiftWithoutARecordStillSoundsTheEndAndRunsTheRule) {
    write16(ctx, cell(2, 3) + 7, 0xFFFF);
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 0, 4}), 1u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(count("camera_move_to"), 0u);
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(count("entity_rule_b"), 0u) << "no entity on the cell";
    write16(ctx, cell(2, 3) + 7, 4);
    calls().clear();
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 0, 4}), 1u);
    EXPECT_EQ(count("entity_rule_b"), 1u);
}

}  // namespace
}  // namespace recomp::test
