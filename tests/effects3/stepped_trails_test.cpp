// The stepped trails of kinds 70/71 and 63/64.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
// Compares two trails that place sprites at fixed steps along the line of fire and end in one
// closing sprite of another kind. The first takes its direction once and lays still sprites every
// 320, with more of them as the distance grows. The second makes six flying sprites 600 apart
// whatever the distance, takes a new direction at each step and adds a muzzle sprite of kind 50.
// Both can start from the firing node, and both answer 0 without making anything when the target
// cell is empty.
constexpr uint32_t kK70K71 = 0x428200, kK63K64 = 0x428570;

class SteppedTrailsTest : public ShotsTest {
protected:
    uint32_t fire(uint32_t address) { return call_cdecl(address, {kShooterX, kShooterY, kTargetX, kTargetY, 1}); }
    std::vector<uint32_t> delays(uint8_t kind) {
        std::vector<uint32_t> out;
        for (uint32_t i : of_kind(kind)) out.push_back(field8(i, kDelay));
        return out;
    }
};

TEST_F(SteppedTrailsTest, DenseTrailByDistance) {
    struct Case {
        int32_t dx;
        size_t trail;
        uint32_t closing_delay, flag;
    };
    // The trail fits the distance / 320 rounded down, less 1: 639 gives 0, 3200 gives 9 and 32000
    // gives 99. The closing sprite comes even when the trail is empty.
    for (Case c : {Case{639, 0, 0, 1}, Case{3200, 9, 1, 0}, Case{32000, 99, 19, 0}}) {
        clear();
        target_at(c.dx, 0);
        ASSERT_EQ(fire(kK70K71), 1u);
        EXPECT_EQ(done_flag(), c.flag);
        EXPECT_EQ(of_kind(70).size(), c.trail);
        EXPECT_EQ(delays(71), (std::vector<uint32_t>{c.closing_delay}));
        EXPECT_TRUE(draws().empty());
    }
    std::vector<uint32_t> expected;
    // Five sprites share each delay. The closing sprite carries on the count, so after 99 sprites
    // it waits 99 / 5 = 19.
    for (uint32_t i = 0; i < 99; ++i) expected.push_back(i / 5);
    EXPECT_EQ(delays(70), expected);
}

TEST_F(SteppedTrailsTest, DenseTrailSteps) {
    ASSERT_EQ(fire(kK70K71), 1u);
    EXPECT_EQ(delays(70), (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1}));
    auto t = of_kind(70);
    // Aimed once at the object raised by 800: g = (1, 0, -400 / 3200), spaced by 320.
    int32_t dz = static_cast<int32_t>(-400.0 / 3200 * 320.0);
    EXPECT_EQ(field32(t[0], kX), kSourceX);
    EXPECT_EQ(field32(t[1], kX), kSourceX + 320);
    EXPECT_EQ(field32(t[1], kZ), kSourceZ + kShooterHeight + dz);
    // The closing sprite takes the step after the nine trail sprites: 6400 + 2880 = 9280.
    EXPECT_EQ(field32(of_kind(71).at(0), kX), kSourceX + 9 * 320);
    EXPECT_EQ(field8(t[0], kLife), 20);
    EXPECT_EQ(field32(t[0], kVx), 0);
    EXPECT_EQ(field16(t[0], kA), 5);
    EXPECT_EQ(field8(t[0], kParam), 8);
    EXPECT_EQ(calls_named("geometry_between_points").size(), 1u);
}

TEST_F(SteppedTrailsTest, FlyingTrailLifeAndFlag) {
    struct Case {
        int32_t dx;
        uint8_t life;
        uint32_t flag;
    };
    // Lives fit the distance / 3200 rounded down, less 1, but not below 1: 16000 gives 4, while
    // 6399 works out at 0, is held at 1 and sets the flag. The sprites appear in both cases.
    for (Case c : {Case{6399, 1, 1}, Case{16000, 4, 0}}) {
        clear();
        target_at(c.dx, 0);
        ASSERT_EQ(fire(kK63K64), 1u);
        EXPECT_EQ(done_flag(), c.flag);
        auto flying = of_kind(63);
        ASSERT_EQ(flying.size(), 6u);
        ASSERT_EQ(of_kind(64).size(), 1u);
        flying.push_back(of_kind(64)[0]);
        for (uint32_t i : flying) {
            EXPECT_EQ(field8(i, kLife), c.life);
            EXPECT_EQ(field8(i, kDelay), 0);
        }
        auto muzzle = of_kind(50);
        ASSERT_EQ(muzzle.size(), 1u);
        EXPECT_EQ(field32(muzzle[0], kX), kSourceX);
        EXPECT_EQ(field16(muzzle[0], kA), 5);
        EXPECT_EQ(field8(muzzle[0], kParam), 10);
        EXPECT_EQ(field8(muzzle[0], kLife), 8);
    }
}

TEST_F(SteppedTrailsTest, FlyingTrailIsAimedAtEveryStep) {
    target_at(16000, 0);
    ASSERT_EQ(fire(kK63K64), 1u);
    auto g = calls_named("geometry_between_points");
    // Six aims serve seven sprites, so the closing one at 3600 has no aim of its own.
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[1].arg_i(0), kSourceX + 600);
    // The last aim starts at the sixth sprite, 5 x 600 out.
    EXPECT_EQ(g[5].arg_i(0), kSourceX + 3000);
    auto flying = of_kind(63);
    EXPECT_EQ(field32(flying[2], kX), kSourceX + 1200);
    EXPECT_EQ(field32(flying[0], kVx), 1000);
    uint32_t closing = of_kind(64).at(0);
    EXPECT_EQ(field32(closing, kX), kSourceX + 3600);
    EXPECT_EQ(field32(closing, kVx), 1000);
    EXPECT_EQ(field16(closing, kA), 5);
}

TEST_F(SteppedTrailsTest, TheNodeStartsBothTrails) {
    use_node(true);
    // The node lies 3200 behind the shooter's object, which doubles the default distance of 3200
    // to 6400.
    node("gun", kSourceX - 3200, kSourceY, 2000);
    for (uint32_t address : {kK70K71, kK63K64}) {
        clear();
        ASSERT_EQ(fire(address), 1u);
        EXPECT_EQ(calls_named("geometry_between_points").at(0).arg_i(0), kSourceX - 3200);
        EXPECT_EQ(shot_world().strings_released, 1);
    }
    // Each pass clears the table first, so what is left comes from the second address.
    EXPECT_EQ(of_kind(63).size(), 6u);
    EXPECT_EQ(field8(of_kind(63)[0], kLife), 1);  // 6400 from the node
}

TEST_F(SteppedTrailsTest, AMissingAnchorAnswersZero) {
    for (uint32_t address : {kK70K71, kK63K64}) {
        clear();
        // Here both the object and the unit are missing from the cell.
        put_cell(kTargetX, kTargetY, 0xffff, 0xffff);
        EXPECT_EQ(fire(address), 0u);
        EXPECT_EQ(done_flag(), 0x55u);
        EXPECT_TRUE(made().empty());
    }
}

}  // namespace
}  // namespace recomp::test
