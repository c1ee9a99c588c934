// The falling object.
#include <gtest/gtest.h>

#include "support/event_presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kFall = 0x414550, kTableBCount = 0x4fa7b4, kLastAdded = 0x4fa810, kModelName = 0x20002000;

class FallingObject : public EventPresenterTest {
protected:
    FallingObject() {
        stand_in<0x479c60>("entity_rule_d", 3);
        plan(0x404e30).effect = [this](CpuContext& c) {
            uint32_t r = add_table_b(arg_i32(c, 1), arg_i32(c, 2), arg_i32(c, 3));
            write32(c, kLastAdded, r);
            return 1u;
        };
        put_text(kModelName, "model");
        put32(kTableBCount, 12);
    }
    uint32_t fall(uint32_t x, uint32_t y, int32_t height = 800) {
        return call_cdecl(kFall, {x, y, 0x105, kModelName, static_cast<uint32_t>(height)});
    }
};

TEST_F(FallingObject, TheGateCountsTableBRecords) {
    put32(kTableBCount, 141);
    EXPECT_EQ(fall(3, 3), 1u);
    EXPECT_TRUE(calls_named("map_cell_at").empty());
    EXPECT_EQ(count("sample_load"), 0u);
    put32(kTableBCount, 140);
    EXPECT_EQ(fall(3, 3), 1u);
    EXPECT_EQ(count("table_b_add"), 1u);
}

TEST_F(FallingObject, ACellTheRuleRefusesShowsNothing) {
    plan(0x479c60).result = 0;
    EXPECT_EQ(fall(3, 3), 1u);
    EXPECT_EQ(count("sample_load"), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(calls_named("entity_rule_d").at(0).args, (std::vector<uint32_t>{3, 3, 0xFFFF}));
}

TEST_F(FallingObject, TheRecordFallsWithGrowingStepsThenStandsOnTheObject) {
    std::vector<int32_t> zs;
    on_frame = [&](uint32_t) { zs.push_back(read_i32(ctx, read32(ctx, kLastAdded) + 24)); };
    EXPECT_EQ(fall(3, 3), 1u);
    EXPECT_EQ(zs, (std::vector<int32_t>{30400, 28320, 25760, 22720, 19200, 15200, 10720, 5760, 320, -5600, 0, 0, 0}));
    uint32_t r = read32(ctx, kLastAdded);
    EXPECT_EQ(read_i32(ctx, r + 24), 0);               // the old height of the object
    EXPECT_EQ(read_i32(ctx, object(3 * 8 + 3) + 24), 800);  // the object takes the new one
    EXPECT_EQ(read_i32(ctx, cell(3, 3) + 1), 800);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 13), 2u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 11), 5u);
    EXPECT_EQ(calls_named("table_b_add").at(0).args, (std::vector<uint32_t>{kModelName, 9600u, 9600u, 32000u, 0u, 0u, 5u}));
    EXPECT_EQ(calls_named("spawn_effect_c").at(0).args, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(calls_named("sample_load").at(0).text, "d8/w4c1378");
    EXPECT_EQ(calls_named("sample_load").at(0).args[4], 70u);
    EXPECT_EQ(calls_named("sample_play").at(0).args[1], 0u);
    EXPECT_EQ(read32(ctx, kViewMode), 4u);
    EXPECT_EQ(busy_slots(), 0u);
}

TEST_F(FallingObject, AnObjectAtTheSkyTakesTheRecordAtOnce) {
    write32(ctx, object(3 * 8 + 3) + 24, 32000);
    EXPECT_EQ(fall(3, 3), 1u);
    EXPECT_EQ(frames(), 3u);
    EXPECT_EQ(read_i32(ctx, read32(ctx, kLastAdded) + 24), 32000);
}

// The camera glides, its target raised by 4800, when either distance passes 14400.
TEST_F(FallingObject, TheCameraGlidesWhenEitherDistancePassesTheLimit) {
    struct Case {
        int32_t tx, ty;
        bool moves;
    };
    for (Case c : {Case{9600 + 14400, 9600 - 14400, false}, Case{9600 + 14401, 9600, true},
                   Case{9600, 9600 - 14401, true}}) {
        calls().clear();
        write32(ctx, object(3 * 8 + 3) + 24, 0);
        camera = {1, 2, 3, c.tx, c.ty, 0};
        EXPECT_EQ(fall(3, 3), 1u);
        ASSERT_EQ(count("camera_move_to"), c.moves ? 1u : 0u);
        if (c.moves) {
            EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{1, 2, 3, 9600, 9600, 4800}));
        }
    }
}

TEST_F(FallingObject, FailuresAnswerZeroAndReleaseTheSample) {
    EXPECT_EQ(fall(9, 3), 0u);  // off the map
    EXPECT_EQ(count("sample_load"), 0u);
    write16(ctx, cell(2, 2) + 5, 0xFFFF);
    EXPECT_EQ(fall(2, 2), 0u);
    EXPECT_EQ(count("sample_load"), 0u);
    plan(0x404e30).effect = nullptr;
    plan(0x404e30).result = 0;
    EXPECT_EQ(fall(3, 3), 0u);
    EXPECT_EQ(count("sample_load"), 1u);
    EXPECT_EQ(busy_slots(), 0u);
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(read8(ctx, cell(3, 3) + 13), 0u);
}

}  // namespace
}  // namespace recomp::test
