// Gunfire: projectiles, ejected pieces and flashes.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
using Draws = std::vector<std::pair<int32_t, int32_t>>;
constexpr uint32_t kK15K11 = 0x4247c0, kK11Multi = 0x424d20;
constexpr uint32_t kGun = effects_data::kGunNode, kGun2 = effects_data::kSecondGunNode;

class GunShotsTest : public ShotsTest {
protected:
    uint32_t gun(uint32_t count, uint32_t step, uint32_t name = kGun) {
        return call_cdecl(kK15K11, {kShooterX, kShooterY, kTargetX, kTargetY, count, step, name});
    }
    uint32_t twin() { return call_cdecl(kK11Multi, {kShooterX, kShooterY, kTargetX, kTargetY}); }
    std::vector<uint32_t> lives(uint8_t kind) {
        std::vector<uint32_t> out;
        for (uint32_t i : of_kind(kind)) out.push_back(field8(i, kLife));
        return out;
    }
};

TEST_F(GunShotsTest, SingleGunCloseAndFar) {
    struct Case {
        int32_t dx;
        size_t projectiles;
        uint32_t flag;
    };
    // A projectile needs a distance of two 2240 steps. At 4479 none is made and the flag is set at
    // once; from 4480 on they fly and the flag stays 0. Pieces, flashes and draws don't depend on
    // the distance.
    for (Case c : {Case{4479, 0, 1}, Case{4480, 5, 0}, Case{8000, 5, 0}}) {
        clear();
        target_at(c.dx, 0);
        ASSERT_EQ(gun(5, 1), 1u);
        EXPECT_EQ(done_flag(), c.flag);
        EXPECT_EQ(of_kind(15).size(), c.projectiles) << c.dx;
        EXPECT_EQ(of_kind(11).size(), 5u);
        EXPECT_EQ(of_kind(50).size(), 5u);
        ASSERT_EQ(draws().size(), 20u);
        EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{-160, 320}, {-160, 320}, {-80, 160}, {0, 160}}));
    }
}

TEST_F(GunShotsTest, OneVolleyOfTheSingleGun) {
    target_at(4480, 0);
    // The draws come out as 0, -160 + 0.25 x 320 = -80, 0 and 80. The first three are added to the
    // projectile's velocity and the fourth to the piece's upward speed.
    fractions({0.5, 0.25, 0.5, 0.5});
    ASSERT_EQ(gun(1, 1), 1u);
    double gz = 400.0 / 4480;
    int32_t vx = 2240, vy = -80, vz = -static_cast<int32_t>(gz * -2240.0);
    int32_t pz = kSourceZ + kShooterHeight;
    uint32_t p = of_kind(15).at(0);
    // The projectile starts one step ahead of the muzzle. Of the two steps in 4480 one is thus
    // already covered, which leaves a life of 1.
    EXPECT_EQ(field32(p, kX), kSourceX + vx);
    EXPECT_EQ(field32(p, kY), kSourceY + vy);
    EXPECT_EQ(field32(p, kZ), pz + vz);
    EXPECT_EQ(field32(p, kVx), vx);
    EXPECT_EQ(field8(p, kLife), 1);
    EXPECT_EQ(field32(p, kModel), model_handle("proj15"));
    uint32_t e = of_kind(11).at(0);
    // The piece starts a third of a step behind the muzzle, 2240 / 3 = 746 units in x, and leaves
    // sideways: its x speed comes from gy and its y speed from gx.
    EXPECT_EQ(field32(e, kX), kSourceX - vx / 3);
    EXPECT_EQ(field32(e, kY), kSourceY - vy / 3);
    EXPECT_EQ(field32(e, kZ), pz);
    EXPECT_EQ(field32(e, kVx), 0);   // from gy
    EXPECT_EQ(field32(e, kVy), 60);  // from gx
    EXPECT_EQ(field32(e, kVz), 80 + 320);
    EXPECT_EQ(field8(e, kLife), 20);
    EXPECT_EQ(field32(e, kModel), model_handle("eject11"));
    EXPECT_EQ(field16(e, kC), field16(p, kC));
    uint32_t f = of_kind(50).at(0);
    // The flash sits a fifth of a step ahead, 448 units in x, between the muzzle and the
    // projectile's start.
    EXPECT_EQ(field32(f, kX), kSourceX + vx / 5);
    EXPECT_EQ(field32(f, kZ), pz + vz / 5);
    EXPECT_EQ(field8(f, kParam), 10);
    EXPECT_EQ(field8(f, kLife), 8);
    EXPECT_EQ(field16(f, kA), 0);
}

TEST_F(GunShotsTest, SingleGunDelaysAndTheSecondNode) {
    use_node(true);
    // Only "gun2" is registered, so the default name finds no node and the shot falls back to the
    // raised object.
    node("gun2", 1000, 2000, 3000);
    target_at(8000, 0);
    ASSERT_EQ(gun(9, 1), 1u);
    std::vector<uint32_t> delays;
    for (uint32_t i : of_kind(15)) delays.push_back(field8(i, kDelay));
    EXPECT_EQ(delays, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(field32(of_kind(11).at(0), kZ), 3000);  // "gun" is unknown: the raised object
    clear();
    ASSERT_EQ(gun(1, 1, kGun2), 1u);
    EXPECT_EQ(field32(of_kind(11).at(0), kZ), 3000);
    // The node name is built once for a shot and must be released by its end, which leaves no live
    // strings.
    EXPECT_EQ(shot_world().strings_built, 1);
    EXPECT_EQ(shot_world().strings_live, 0);
}

TEST_F(GunShotsTest, TwinGunCloseHasNoProjectiles) {
    // One unit short of a 2400 step no projectile fits, but the pieces, flashes and all 20 draws
    // remain.
    target_at(2399, 0);
    ASSERT_EQ(twin(), 1u);
    EXPECT_EQ(done_flag(), 1u);
    EXPECT_TRUE(of_kind(15).empty());
    EXPECT_EQ(of_kind(11).size(), 8u);
    EXPECT_EQ(lives(50), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(draws().size(), 20u);
}

TEST_F(GunShotsTest, TwinGunVolley) {
    target_at(4800, 0);
    // The first three draws come out as 0, so the velocity is undisturbed. The last two give 160 x
    // 0.25 = 40 and 160 x 0.75 = 120, one for each piece of a pair.
    fractions({0.5, 0.5, 0.5, 0.25, 0.75});
    ASSERT_EQ(twin(), 1u);
    EXPECT_EQ(done_flag(), 0u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 5}),
              (Draws{{-200, 400}, {-200, 400}, {-100, 200}, {0, 160}, {0, 160}}));
    auto projectiles = of_kind(15);
    ASSERT_EQ(projectiles.size(), 8u);
    // 4800 / 2400 = 2. Unlike the single gun's, these projectiles start beside the muzzle and not
    // a step ahead, so no step is taken off their life.
    EXPECT_EQ(lives(15), std::vector<uint32_t>(8, 2));
    // g = (1, 0, gz): ix = 1, iy = 0; K4 = 100, K5 = 150.
    int32_t pz = kSourceZ + kShooterHeight;
    // The pair straddles the line of fire: the first is 150 ahead and 200 to one side, the second
    // 100 behind and 200 to the other.
    EXPECT_EQ(field32(projectiles[0], kX), kSourceX + 150);
    EXPECT_EQ(field32(projectiles[0], kY), kSourceY + 200);
    EXPECT_EQ(field32(projectiles[1], kX), kSourceX - 100);
    EXPECT_EQ(field32(projectiles[1], kY), kSourceY - 200);
    EXPECT_EQ(field32(projectiles[1], kZ), pz);
    // Two projectiles share each delay, so the eighth belongs to the fourth volley, with delay 3.
    EXPECT_EQ(field8(projectiles[7], kDelay), 3);
    int32_t vx = 2400;
    int32_t vz = -static_cast<int32_t>(400.0 / 4800 * -2400.0);
    auto pieces = of_kind(11);
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(field32(pieces[0], kX), kSourceX - vx / 3);
    EXPECT_EQ(field32(pieces[0], kZ), pz - vz);
    EXPECT_EQ(field32(pieces[0], kVx), 0);
    // The two pieces of a pair leave on opposite sides at slightly different speeds, 80 and -90.
    EXPECT_EQ(field32(pieces[0], kVy), 80);   // gx x K6
    EXPECT_EQ(field32(pieces[0], kVz), 40 + 320);
    EXPECT_EQ(field32(pieces[1], kVy), -90);  // gx x K7
    EXPECT_EQ(field32(pieces[1], kVz), 120 + 320);
    EXPECT_EQ(lives(50), (std::vector<uint32_t>{1, 2, 3}));
    // The angles come from the segment P to P + 5v.
    auto span = calls_named("engine_map_span").at(0);
    // The far end is five steps out, 12000 units, well past the target at 4800, so the angles
    // follow the velocity and not the target point.
    EXPECT_EQ(span.arg_i(3), kSourceX + 5 * vx);
}

TEST_F(GunShotsTest, AMissingAnchorAnswersZero) {
    // Neither id is 0xffff here, yet both guns must still answer 0 before any draw.
    put_cell(kTargetX, kTargetY, 2, 99);
    EXPECT_EQ(gun(5, 1), 0u);
    EXPECT_EQ(twin(), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(made().empty());
}

}  // namespace
}  // namespace recomp::test
