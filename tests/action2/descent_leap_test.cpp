// The descending object and the entity leap.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "support/presenter_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kEventR = 0x411b00, kEventQ = 0x411460;

class DescentLeap : public PresenterTest {
protected:
    DescentLeap() {
        presenter_neighbours();
        e = place_entity(4, 1, 1, 3, 0);
    }
    uint32_t e = 0;
};

TEST_F(DescentLeap, DescentFromSixCellHeightsAboveRestTakesTwoFrames) {
    int32_t rest = kModel[2];
    ASSERT_EQ(call_cdecl(kEventR, {1, 1, static_cast<uint32_t>(rest + 6400)}), 1u);
    EXPECT_EQ(count("camera_set"), 2u);
    EXPECT_EQ(frames(), 4u + 5u + 2u);
    std::vector<ActionCall> placed = calls_named("table_a_apply_position");
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].args[3], uint32_t(rest + 6400 + 160)) << "lifted";
    EXPECT_EQ(placed[1].args[3], uint32_t(rest + 3200 + 160));
    EXPECT_EQ(placed[2].args[3], uint32_t(rest + 160));
    EXPECT_EQ(placed[3].args[3], uint32_t(rest + 160)) << "set down on its place";
    EXPECT_EQ(six("camera_move_to", 0), (std::array<int32_t, 6>{11, 22, 33, kModel[0], kModel[1], rest + 6400}));
    EXPECT_EQ(count("sample_play"), 3u);
    EXPECT_EQ(count("sample_free"), 3u);
    EXPECT_EQ(calls_named("spawn_event_effect_k0")[0].args, (std::vector<uint32_t>{1, 1, uint32_t(rest + 6400)}));
}

TEST_F(DescentLeap, AnEvenObjectLoadsButDoesNotPlayTheFirstSample) {
    write8(ctx, e + 75, 6);
    ASSERT_EQ(call_cdecl(kEventR, {1, 1, 0}), 1u) << "a start at rest height: no descent frames";
    EXPECT_EQ(count("sample_load"), 3u);
    EXPECT_EQ(count("sample_play"), 2u);
    EXPECT_EQ(frames(), 5u);
    EXPECT_EQ(count("camera_set"), 0u);
}

TEST_F(DescentLeap, LeapFramesAreTheLargerDistanceBy480) {
    struct Case {
        int32_t dx, dy;
        uint32_t flight;
    } cases[] = {{2400, 0, 5}, {0, -2879, 5}, {479, 479, 0}, {480, 0, 1}, {-3200, 960, 6}};
    for (const Case& c : cases) {
        calls().clear();
        write32(ctx, object(2 * 8 + 2) + 16, static_cast<uint32_t>(3200 + c.dx));
        write32(ctx, object(2 * 8 + 2) + 20, static_cast<uint32_t>(3200 + c.dy));
        ASSERT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 1u);
        EXPECT_EQ(count("camera_set"), c.flight) << c.dx << "," << c.dy;
        EXPECT_EQ(count("spawn_event_effect_k10b"), c.flight);
        EXPECT_EQ(frames(), c.flight + 2) << "the landing frame and at least one wait";
    }
}

TEST_F(DescentLeap, FiveFramesStartWith320MoreUpwardSpeed) {
    write32(ctx, object(2 * 8 + 2) + 16, 3200 + 2400);
    write32(ctx, object(2 * 8 + 2) + 20, 3200);
    ASSERT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 1u);
    // From (3200, 3200, 2400) down to the target's object at (5600, 3200, 0): the direction (1, 0, -1) times 480,
    // (480, 0, -480), plus 320 upward.
    int32_t z = 2400;
    for (int32_t i = 0, vz = -160; i < 5; ++i, z += vz, vz -= 160)
        EXPECT_EQ(six("camera_set", size_t(i)), (std::array<int32_t, 6>{11, 22, 33, 3200 + 480 * i, 3200, z}));
    ASSERT_EQ(count("table_a_apply_d"), 1u);
    EXPECT_EQ(calls_named("table_a_apply_d")[0].args[0], 5u);
    EXPECT_EQ(calls_named("table_a_apply_d")[0].args[2], 0u);
    EXPECT_EQ(calls_named("table_a_apply_d")[0].args[3], 1024u) << "turned toward +x";
    EXPECT_EQ(calls_named("spawn_event_effect_k10b")[0].args, (std::vector<uint32_t>{3200, 3200, 2400 + 1600}));
    EXPECT_EQ(calls_named("table_a_apply_position").back().args, (std::vector<uint32_t>{5, 5600, 3200, 160}));
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 69u);
    EXPECT_EQ(calls_named("spawn_effect_c")[0].args, (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(calls_named("spawn_effect_c")[1].args, (std::vector<uint32_t>{2, 2}));
}

// The leap goes from S (the start's object, 2400 higher) toward the target's object and faces it: each frame's step
// is the direction from S toward the target, its larger horizontal part 480 (the speed factor) and its vertical
// part 480 times the height change per unit of horizontal distance, plus 160 for every two frames; the object is
// turned by the heading of the target seen from S (0 toward +y, 1024 toward +x) and the elevation of the point
// 500 above S over the target (a target 500 away: an eighth of a turn up, -512). S stands at (3200, 3200, 2400).
TEST_F(DescentLeap, TheLeapGoesTowardItsTargetAndFacesIt) {
    struct Case {
        const char* name;
        int32_t dx, dy, z;                 // the target's object: S + (dx, dy), at height z
        std::array<int32_t, 3> step;       // the first frame's step (none shown for a one-frame leap)
        uint32_t heading;
        std::optional<int32_t> elevation;  // where it is a round figure
    };
    const Case cases[] = {
        {"east, down to the ground", 2400, 0, 0, {480, 0, -480 + 320}, 1024, {}},
        {"west, up as far", -2400, 0, 4800, {-480, 0, 480 + 320}, 3072, {}},
        {"north, level", 0, -2400, 2400, {0, -480, 320}, 2048, {}},
        {"south-west, level", -2400, 2400, 2400, {-480, 480, 320}, 3584, {}},
        {"500 east, one frame", 500, 0, 2400, {}, 1024, -512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        const int32_t bx = 3200 + c.dx, by = 3200 + c.dy;
        write32(ctx, object(2 * 8 + 2) + 16, static_cast<uint32_t>(bx));
        write32(ctx, object(2 * 8 + 2) + 20, static_cast<uint32_t>(by));
        write32(ctx, object(2 * 8 + 2) + 24, static_cast<uint32_t>(c.z));
        ASSERT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 1u);
        ASSERT_EQ(count("table_a_apply_d"), 1u);
        const std::vector<uint32_t> turn = calls_named("table_a_apply_d")[0].args;
        EXPECT_EQ(turn[3], c.heading) << "the heading";
        if (c.elevation) {
            EXPECT_EQ(turn[1], static_cast<uint32_t>(*c.elevation)) << "the elevation";
        }
        EXPECT_EQ(six("camera_set", 0), (std::array<int32_t, 6>{11, 22, 33, 3200, 3200, 2400})) << "the first point: S";
        if (c.step != std::array<int32_t, 3>{}) {
            EXPECT_EQ(six("camera_set", 1),
                      (std::array<int32_t, 6>{11, 22, 33, 3200 + c.step[0], 3200 + c.step[1], 2400 + c.step[2]}));
        }
        EXPECT_EQ(calls_named("table_a_apply_position").back().args,
                  (std::vector<uint32_t>{5, static_cast<uint32_t>(bx), static_cast<uint32_t>(by),
                                         static_cast<uint32_t>(c.z + 160)}))
            << "set down on the target";
    }
}

TEST_F(DescentLeap, AnEntityWithoutASideTakesARandomSampleAndLeavesNoTrail) {
    write8(ctx, e + 69, 0xFF);
    write32(ctx, object(2 * 8 + 2) + 16, 3200 + 1000);
    plan(0x4638e0).effect = [](CpuContext& c) {
        fpu_push(c, 1.7);
        return 0u;
    };
    ASSERT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 1u);
    EXPECT_EQ(calls_named("sample_load")[0].args[4], 60u);
    EXPECT_EQ(count("spawn_event_effect_k10b"), 0u);
    EXPECT_EQ(count("spawn_effect_c"), 1u) << "only the landing ring";
    plan(0x4638e0).effect = [](CpuContext& c) {
        fpu_push(c, 3.0);
        return 0u;
    };
    calls().clear();
    ASSERT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 1u);
    EXPECT_EQ(count("sample_load"), 1u) << "no start sample, only the landing one";
}

TEST_F(DescentLeap, FailuresBeforeTheFlightReturnZero) {
    EXPECT_EQ(call_cdecl(kEventQ, {1, 2, 2, 2}), 0u) << "no entity";
    plan(0x479370).result = 0;
    EXPECT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 0u);
    EXPECT_EQ(count("table_a_apply_d"), 0u);
    plan(0x479370).result = 1;
    plan(0x417710).result = 0;
    EXPECT_EQ(call_cdecl(kEventQ, {1, 1, 2, 2}), 0u);
    EXPECT_EQ(count("table_a_apply_d"), 1u) << "turned before the sample failed";
    EXPECT_EQ(frames(), 0u);
    EXPECT_EQ(call_cdecl(kEventR, {1, 2, 100}), 0u);
}

}  // namespace
}  // namespace recomp::test
