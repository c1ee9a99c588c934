// The entity flight between two cells and the cell lift.
#include <gtest/gtest.h>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEventS = 0x411fb0, kEventT = 0x4125d0;

class FlightLift : public PresenterTest {
protected:
    FlightLift() {
        presenter_neighbours();
        set_type(3, 0, 0, 0, 10);
        e = place_entity(4, 2, 3, 3, 1);
    }
    std::vector<uint32_t> lines() const {
        std::vector<uint32_t> out;
        for (const ActionCall& c : calls_named("report")) out.push_back(c.args[1]);
        return out;
    }
    uint32_t e = 0;
};

TEST_F(FlightLift, AFlightSevenUnitsBackStepsByMinusOneAndEndsSixBack) {
    int32_t ax = 9600;
    write32(ctx, object(3 * 8 + 2) + 16, static_cast<uint32_t>(ax - 7));
    write32(ctx, object(3 * 8 + 2) + 20, 9600);
    write32(ctx, cell(2, 3) + 1, 6400);
    ASSERT_EQ(call_cdecl(kEventS, {3, 3, 2, 3}), 1u);
    int32_t z0 = 6400 - 1600 - 3200;
    EXPECT_EQ(count("camera_set"), 14u);
    EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{11, 22, 33, ax, 9600, z0}));
    EXPECT_EQ(six("camera_set", 7)[5], z0 + 7 * 1120);
    int32_t top = z0 + 8 * 1120, sz = (top - kModel[2]) / 5;
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(six("camera_set", size_t(8 + i)), (std::array<int32_t, 6>{11, 22, 33, ax - i, 9600, top - i * sz}));
    std::vector<ActionCall> placed = calls_named("table_a_apply_position");
    ASSERT_EQ(placed.size(), 1u + 8u + 6u + 1u);
    EXPECT_EQ(placed[14].args, (std::vector<uint32_t>{5, uint32_t(ax - 6), 9600, uint32_t(top + 160 - 6 * sz)}));
    EXPECT_EQ(placed[15].args, (std::vector<uint32_t>{5, uint32_t(kModel[0]), uint32_t(kModel[1]), uint32_t(kModel[2] + 160)}));
    EXPECT_EQ(calls_named("entity_turn_to_direction")[0].args, (std::vector<uint32_t>{2, 3, 0, 1})) << "255 turns to 0";
    EXPECT_EQ(calls_named("table_b_add")[0].text, action2_data::kFlightStartModelText);
    EXPECT_EQ(calls_named("spawn_event_effect_k29")[0].args, (std::vector<uint32_t>{3, 3, uint32_t(kModel[2] + 1600)}));
    EXPECT_EQ(calls_named("sample_play").size(), 2u) << "an odd table A id plays both";
    EXPECT_EQ(frames(), 4u + 14u + 1u);
}

TEST_F(FlightLift, AnEvenTableAIdPlaysOnlyTheSecondSampleButFreesBoth) {
    write8(ctx, e + 75, 8);
    ASSERT_EQ(call_cdecl(kEventS, {3, 3, 2, 3}), 1u);
    EXPECT_EQ(count("sample_load"), 2u);
    EXPECT_EQ(count("sample_play"), 1u);
    EXPECT_EQ(count("sample_free"), 2u);
    EXPECT_EQ(frames(), 14u + 1u);
}

TEST_F(FlightLift, FlightFailuresReportTheirLines) {
    EXPECT_EQ(call_cdecl(kEventS, {3, 30, 2, 3}), 0u);
    EXPECT_EQ(call_cdecl(kEventS, {3, 3, 2, 4}), 0u);
    plan(0x4050a0).result = 0;
    EXPECT_EQ(call_cdecl(kEventS, {3, 3, 2, 3}), 0u);
    EXPECT_EQ(lines(), (std::vector<uint32_t>{7632, 7656, 7710}));
}

TEST_F(FlightLift, LiftModeZeroForFourFramesRaisesEverythingByACell) {
    uint32_t record = add_table_b(6400, 9600, 100);
    write8(ctx, cell(2, 3) + 16, 0);
    write8(ctx, cell(2, 3) + 15, 3);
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
    ASSERT_EQ(call_cdecl(kEventT, {2, 3, 1, 2}), 1u);
    EXPECT_EQ(read_i32(ctx, record + 24), -2600) << "mode 1 lowers";
}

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
