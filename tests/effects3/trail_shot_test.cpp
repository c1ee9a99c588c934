// The chains of trail sprites of spawn_shot_b.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
// Tests a shot that sends out chains of nine sprites, eight of kind 74 and a last one of kind 73.
// Count and step arrive as bytes, and each chain takes three draws for its jitter. From distance
// 4800 on the chains fly and the done flag becomes 0. Below that no chain is made; a hit sprite of
// kind 50 and a call to spawn_followup_k72 at the target point come instead, and the flag becomes
// 1. Missing cells make the call answer 0 before any draw.
constexpr uint32_t kShotB = 0x424250;
constexpr uint32_t kGun = effects_data::kGunNode;

class TrailShotTest : public ShotsTest {
protected:
    uint32_t fire(uint32_t count, uint32_t step) {
        return call_cdecl(kShotB, {kShooterX, kShooterY, kTargetX, kTargetY, count, step, kGun});
    }
};

TEST_F(TrailShotTest, ACloseTargetIsHitAtOnce) {
    target_at(4799, 0);
    put32(0x4fe63c, 0);
    fractions({0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
    ASSERT_EQ(fire(3, 2), 1u);
    EXPECT_EQ(done_flag(), 1u);
    // The three chains still take their three draws each though none is made, and the hit's size
    // is drawn last: 5 + 0.5 x 15 = 12.5, cut to 12.
    EXPECT_EQ(draws().size(), 3u * 3 + 1);
    EXPECT_EQ(draws().back(), (std::pair<int32_t, int32_t>{5, 15}));
    EXPECT_TRUE(of_kind(74).empty());
    EXPECT_TRUE(of_kind(73).empty());
    auto hit = of_kind(50);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(field32(hit[0], kX), kSourceX + 4799);
    EXPECT_EQ(field32(hit[0], kZ), kSourceZ + kTargetHeight);
    EXPECT_EQ(field16(hit[0], kA), 1);
    EXPECT_EQ(field8(hit[0], kParam), 12);
    EXPECT_EQ(field8(hit[0], kLife), 8);
    auto burst = calls_named("spawn_followup_k72");
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0].args, (std::vector<uint32_t>{kSourceX + 4799, kSourceY, kSourceZ + kTargetHeight, 20, 30}));
}

TEST_F(TrailShotTest, LifeFromTheDistance) {
    struct Case {
        int32_t dx;
        uint8_t life;
    };
    // Life fits the distance / 2400 rounded down, less 1, so it changes at 7200 and not at 7199.
    for (Case c : {Case{4800, 1}, Case{7199, 1}, Case{7200, 2}, Case{9599, 2}}) {
        clear();
        target_at(c.dx, 0);
        ASSERT_EQ(fire(1, 2), 1u);
        EXPECT_EQ(done_flag(), 0u);
        EXPECT_EQ(draws().size(), 3u);
        EXPECT_EQ(count("spawn_followup_k72"), 0u);
        ASSERT_EQ(made().size(), 9u);
        for (uint32_t i : made()) EXPECT_EQ(field8(i, kLife), c.life);
    }
}

TEST_F(TrailShotTest, OneChainOfNineSprites) {
    target_at(4800, 0);
    fractions({0.5, 0.25, 0.75});
    ASSERT_EQ(fire(1, 2), 1u);
    // The fractions give the jitter 0, -40 and 20. The slope part is 400 / 4800 x 2400 = 200, so
    // vz is 220.
    int32_t vx = 0 + 2400, vy = -40, vz = 20 - static_cast<int32_t>(400.0 / 4800 * -2400.0);
    auto chain = made();
    ASSERT_EQ(chain.size(), 9u);
    for (uint32_t n = 0; n < 9; ++n) {
        uint32_t e = chain[n];
        int32_t steps = static_cast<int32_t>(n) + 1;
        // The step is divided before it is multiplied, so its remainder is lost each time: vz / 8
        // is 27, and the ninth sprite rises 243, not 247.
        EXPECT_EQ(field32(e, kX), kSourceX + steps * (vx / 8));
        EXPECT_EQ(field32(e, kY), kSourceY + steps * (vy / 8));
        EXPECT_EQ(field32(e, kZ), kSourceZ + kShooterHeight + steps * (vz / 8));
        // The ninth and farthest sprite is the one of kind 73, so each chain has just one.
        EXPECT_EQ(field8(e, kKind), n == 8 ? 73 : 74);
        EXPECT_EQ(field8(e, kParam), 2 + n);
        EXPECT_EQ(field32(e, kVx), vx);
        EXPECT_EQ(field32(e, kVy), vy);
        EXPECT_EQ(field32(e, kVz), vz);
        EXPECT_EQ(field16(e, kA), 1);
        EXPECT_EQ(field8(e, kDelay), 0);
    }
}

TEST_F(TrailShotTest, CountAndStepAreBytes) {
    target_at(6400, 0);
    // 259 keeps its low byte 3 and the step becomes 255, so the third chain waits 2 x 255 = 510,
    // less 256 = 254.
    ASSERT_EQ(fire(259, 0xffffffff), 1u);
    auto heads = of_kind(73);
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(draws().size(), 9u);
    std::vector<uint32_t> delays;
    for (uint32_t h : heads) delays.push_back(field8(h, kDelay));
    EXPECT_EQ(delays, (std::vector<uint32_t>{0, 255, 254}));
    clear();
    target_at(1000, 0);
    ASSERT_EQ(fire(0, 2), 1u);  // no volley, the hit still comes with its draw
    EXPECT_EQ(draws().size(), 1u);
    EXPECT_EQ(count("spawn_followup_k72"), 1u);
}

TEST_F(TrailShotTest, ATargetWithoutAUnitAndTheNode) {
    target_at(6400, 0, 0, false);
    use_node(true);
    node("gun", 100, 200, 300);
    ASSERT_EQ(fire(1, 2), 1u);
    auto g = calls_named("geometry_between_points").at(0);
    EXPECT_EQ(g.arg_i(0), 100);
    // The fallback height comes from the shooter's raised object, 1300, even though the shot
    // starts at the node's z of 300.
    EXPECT_EQ(g.arg_i(5), kSourceZ + kShooterHeight);
    EXPECT_EQ(shot_world().strings_built, 1);
    EXPECT_EQ(shot_world().strings_live, 0);
}

TEST_F(TrailShotTest, AMissingAnchorAnswersZero) {
    // The shooter's cell keeps its object but loses its unit, and the 9 put in the flag must stay.
    put_cell(kShooterX, kShooterY, 1, 0xffff);
    put32(0x4fe63c, 9);
    EXPECT_EQ(fire(3, 2), 0u);
    EXPECT_EQ(done_flag(), 9u);
    EXPECT_TRUE(draws().empty());
}

}  // namespace
}  // namespace recomp::test
