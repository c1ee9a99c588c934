// The burst spawners and the ring spawners.
#include <cmath>

#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using Draws = std::vector<std::pair<int32_t, int32_t>>;

// Byte offsets into one 88-byte effect record. They do not show how wide a member is: position,
// velocity and model are read with field32, kA with field16, and kKind, kLife, kParam and kDelay
// with field8.
constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26,
                   kC = 0x28, kParam = 0x54, kLife = 0x45, kKind = 0x44, kModel = 0x0c, kDelay = 0x55;

class BurstRingTest : public EffectsTest {
protected:
    // Cell (2, 3) holds object 7, so the expected positions below are offsets from (6400, 9600,
    // 500). The 0xffff means no unit; unit_on_cell puts entity 4 in its place.
    BurstRingTest() {
        put_map(6, 6);
        put_cell(2, 3, 7, 0xffff);
        put_object(7, 6400, 9600, 500);
    }
    // at() throws for an unregistered name, so a misspelt model fails the test instead of matching
    // a default handle.
    int32_t model_handle(const char* text) { return static_cast<int32_t>(effects_world().models.at(text)); }
    void unit_on_cell(uint8_t size, uint8_t height) {
        put_cell(2, 3, 7, 4);
        put_entity(4, 1, 6);
        put_entity_type(6, size, height, "walker");
    }
    // Lets one test run several spawners from a fresh start: all 451 records are zeroed, the
    // recorded draws start again, and leftover fractions cannot feed the next call. The map and
    // its unit stay in place.
    void clear() {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        effects_world().fractions.clear();
    }
};

TEST_F(BurstRingTest, CellMembersNeedTheirAnchors) {
    // Cell (4, 4) is on the map but has no object, while row 6 is outside a map whose rows run
    // from 0 to 5. Both must be refused before the first random draw, or the check for empty draws
    // below fails.
    for (uint32_t address : {0x422460u, 0x422610u, 0x423770u, 0x4238c0u, 0x423ad0u, 0x423c20u, 0x4227c0u,
                             0x4228f0u, 0x422b80u, 0x422d40u, 0x422f00u, 0x423030u, 0x4232e0u}) {
        EXPECT_EQ(call_cdecl(address, {4, 4, 0}), 0u) << std::hex << address;
        EXPECT_EQ(call_cdecl(address, {2, 6, 0}), 0u) << std::hex << address;
    }
    // The unit members also need a unit.
    for (uint32_t address : {0x422d40u, 0x423030u, 0x4232e0u}) EXPECT_EQ(call_cdecl(address, {2, 3}), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 0u);
}

TEST_F(BurstRingTest, DebrisBatches) {
    EXPECT_EQ(call_cdecl(0x422610, {2, 3, 1234}), 1u);
    EXPECT_EQ(draws().size(), 96u);
    ASSERT_EQ(used_count(), 24u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{-200, 300}, {-200, 300}, {40, 140}, {0, 4}}));
    // At four draws per effect, draw 80 opens effect 20, where the third span has dropped from 140
    // to 100.
    EXPECT_EQ((Draws{draws().begin() + 80, draws().begin() + 84}), (Draws{{-200, 300}, {-200, 300}, {40, 100}, {0, 4}}));
    EXPECT_EQ(field32(0, kVz), 300);
    EXPECT_EQ(field32(0, kZ), 1234);
    EXPECT_EQ(field8(0, kKind), 29);
    EXPECT_EQ(field32(0, kModel), model_handle("debris39"));
    EXPECT_EQ(field32(23, kModel), model_handle("chunk0"));
    clear();
    fractions({0.0, 0.0, 0.5, 0.9});
    EXPECT_EQ(call_cdecl(0x422460, {2, 3, 77}), 1u);
    EXPECT_EQ(draws().size(), 96u);
    // A draw is a base and a span, and the span may be negative: 40 + 0.5 * -100 = -10, which
    // becomes vz.
    EXPECT_EQ(draws()[2], (std::pair<int32_t, int32_t>{40, -100}));
    EXPECT_EQ(field32(0, kVz), -10);
    EXPECT_EQ(field8(0, kDelay), 3);
    EXPECT_EQ(field8(0, kKind), 0);
}

TEST_F(BurstRingTest, SparkPairsAndScatteredSparks) {
    EXPECT_EQ(call_cdecl(0x423770, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 30u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(field8(i, kDelay), i / 2);
    EXPECT_EQ(draws().size(), 90u);
    clear();
    fractions({0.5, 0.5, 0.5, 0.0, 0.25, 0.5, 0.75});
    EXPECT_EQ(call_cdecl(0x4238c0, {2, 3}), 1u);
    EXPECT_EQ(used_count(), 35u);
    EXPECT_EQ(draws().size(), 30u * 7 + 5u * 6);
    // The last three fractions are used in the order z, y, x: 0.25 gives -800, 0.5 gives 0 and
    // 0.75 gives +800, a spread of 3200 centred on the object.
    EXPECT_EQ(field32(0, kZ), 500 - 800);
    EXPECT_EQ(field32(0, kY), 9600);
    EXPECT_EQ(field32(0, kX), 6400 + 800);
    EXPECT_EQ(field8(0, kParam), 30);
    EXPECT_EQ(field8(30, kKind), 5);
    EXPECT_EQ(field8(30, kLife), 100);
    EXPECT_EQ(draws()[210], (std::pair<int32_t, int32_t>{100, 500}));
}

TEST_F(BurstRingTest, BaseDelayWrapsAtEightBits) {
    // Per effect: vx, vy, vz, the delay, then three offsets.
    for (double u : {0.0, 0.34, 0.67, 0.99}) fractions({0, 0, 0, u, 0, 0, 0});
    EXPECT_EQ(call_cdecl(0x423ad0, {2, 3, 254}), 1u);
    EXPECT_EQ(used_count(), 10u);
    // The fourth fraction adds 0, 1 or 2 to the base 254: 0.34 * 3 = 1.02 gives 1, while 0.67 and
    // 0.99 both give 2. As 254 + 2 = 256 does not fit in a byte, those two delays become 0.
    EXPECT_EQ(field8(0, kDelay), 254);
    EXPECT_EQ(field8(1, kDelay), 255);
    EXPECT_EQ(field8(2, kDelay), 0);
    EXPECT_EQ(field8(3, kDelay), 0);
    EXPECT_EQ(field8(0, kParam), 20);
    EXPECT_EQ(field32(0, kX), 6400 - 800);
}

TEST_F(BurstRingTest, AlternatingSparkModels) {
    EXPECT_EQ(call_cdecl(0x423c20, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 50u);
    EXPECT_EQ(field32(0, kModel), model_handle("model16b"));
    EXPECT_EQ(field32(1, kModel), model_handle("spark31"));
    EXPECT_EQ(field8(49, kDelay), 8);
    EXPECT_EQ(draws()[2], (std::pair<int32_t, int32_t>{320, 1600}));
}

TEST_F(BurstRingTest, PointMembers) {
    fractions({0.5, 0.5, 0.5});
    // The arguments are a point here, not a cell, so neither the map nor object 7 shifts the
    // expected positions.
    EXPECT_EQ(call_cdecl(0x4234c0, {1000, 2000, 3000}), 1u);
    ASSERT_EQ(used_count(), 4u);
    EXPECT_EQ(field32(0, kVz), 344);
    EXPECT_EQ(field32(0, kX), 1000 - 4800);
    EXPECT_EQ(field32(1, kY), 2000 + 4800);
    EXPECT_EQ(field32(3, kX), 1000 + 4800);
    EXPECT_EQ(field32(3, kY), 2000 - 4800);
    EXPECT_EQ(field32(3, kZ), 4600);
    clear();
    EXPECT_EQ(call_cdecl(0x423670, {1000, 2000, 3000}), 1u);
    ASSERT_EQ(used_count(), 5u);
    EXPECT_EQ(field8(0, kKind), 50);
    EXPECT_EQ(field16(0, kA), 4);
    EXPECT_EQ(field8(0, kLife), 3);
    for (uint32_t i = 1; i < 5; ++i) {
        EXPECT_EQ(field8(i, kDelay), i - 1);
        EXPECT_EQ(field32(i, kVz), -640);
        EXPECT_EQ(field8(i, kLife), 11);
    }
}

TEST_F(BurstRingTest, RingVelocitiesAreThirdsOfTheTurnedVector) {
    plan(0x4039a0).effect = [](CpuContext& c) {  // no turn: the start vector itself
        for (uint32_t k = 0; k < 3; ++k) write32(c, arg(c, 2) + 4 * k, read32(c, arg(c, 0) + 4 * k));
        return 1u;
    };
    EXPECT_EQ(call_cdecl(0x4227c0, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 20u);
    // With the turn replaced by a plain copy, the start vector's 3200 is divided by 3 and
    // truncated to 1066.
    EXPECT_EQ(field32(0, kVx), 1066);
    EXPECT_EQ(field32(0, kVz), 800);
    EXPECT_EQ(count("engine_map_point3s"), 20u);
}

TEST_F(BurstRingTest, TurnedRing) {
    EXPECT_EQ(call_cdecl(0x4227c0, {2, 3}), 1u);
    // The last effect is 20 x 204 = 4080 steps round: 16 short of the start.
    double turn = 4080 * 2 * 3.141592653589793 / 4096;
    // The step is 4096 / 20 cut to 204, and the first effect is already one step round. Ending 16
    // steps short of a full turn makes vy about -26 rather than 0; the tolerance of 3 absorbs
    // integer rounding.
    EXPECT_NEAR(field32(19, kVx), 3200 * std::cos(turn) / 3, 3);
    EXPECT_NEAR(field32(19, kVy), 3200 * std::sin(turn) / 3, 3);
}

TEST_F(BurstRingTest, SpritesThenACyclingRing) {
    EXPECT_EQ(call_cdecl(0x4228f0, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 60u);
    EXPECT_EQ(draws().size(), 90u);
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(field8(i, kDelay), i / 2);
    for (uint32_t k = 0; k < 30; ++k) {
        EXPECT_EQ(field32(30 + k, kModel), model_handle(k % 4 == 3 ? "model16b" : "spark31")) << k;
        EXPECT_EQ(field8(30 + k, kDelay), 10);
        EXPECT_EQ(field32(30 + k, kZ), 3700);
    }
}

TEST_F(BurstRingTest, Kind13Variants) {
    struct Case { uint32_t variant; uint32_t made; uint8_t life; };
    // Just the low byte selects the variant: 256 acts as 0, and 261 as 5, which makes nothing. An
    // unknown variant still returns 1, so the result does not tell whether effects were made.
    for (Case c : {Case{0, 30, 5}, Case{1, 50, 60}, Case{2, 60, 20}, Case{3, 0, 0}, Case{255, 0, 0},
                   Case{261, 0, 0}, Case{256, 30, 5}}) {
        clear();
        EXPECT_EQ(call_cdecl(0x422b80, {2, 3, c.variant}), 1u);
        EXPECT_EQ(used_count(), c.made) << c.variant;
        if (c.made) {
            EXPECT_EQ(field8(0, kLife), c.life);
            EXPECT_EQ(field32(0, kModel), model_handle("ring13"));
        }
    }
}

TEST_F(BurstRingTest, Kind67WalksTheRingTwice) {
    EXPECT_EQ(call_cdecl(0x422f00, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 150u);
    EXPECT_EQ(draws().size(), 150u);
    EXPECT_EQ(field8(0, kDelay), 0);
    EXPECT_EQ(field8(149, kDelay), 18);
    EXPECT_EQ(field32(0, kZ), 500 - 3200);
}

TEST_F(BurstRingTest, UnitRings) {
    unit_on_cell(1, 10);
    EXPECT_EQ(call_cdecl(0x422d40, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 4u);
    EXPECT_NEAR(std::hypot(field32(0, kX) - 6400, field32(0, kY) - 9600), 9600, 2);
    // In these effects the velocity members hold the centre the ring is built around, not a speed.
    EXPECT_EQ(field32(0, kVx), 6400);
    EXPECT_EQ(field32(0, kVy), 9600);
    EXPECT_EQ(field32(0, kModel), model_handle("marker14"));
    clear();
    EXPECT_EQ(call_cdecl(0x423030, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 8u);
    EXPECT_EQ(field32(0, kModel), model_handle("ring37a2"));
    EXPECT_EQ(field32(1, kModel), model_handle("ring37a2"));
    EXPECT_EQ(field32(2, kModel), model_handle("ring37a0"));
    EXPECT_EQ(field32(4, kModel), model_handle("ring37a3"));
    EXPECT_EQ(field32(6, kModel), model_handle("ring37a1"));
    EXPECT_EQ(field32(0, kZ), 500 + 800);
    // The two effects of a pair lie on opposite sides of the centre, so their x offsets cancel.
    EXPECT_EQ(field32(0, kX) - 6400, 6400 - field32(1, kX));
    clear();
    unit_on_cell(2, 0);  // size 2: every effect at the centre
    EXPECT_EQ(call_cdecl(0x4232e0, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 4u);
    EXPECT_EQ(field32(3, kX), 6400);
    EXPECT_EQ(field32(3, kY), 9600);
    EXPECT_EQ(field32(3, kModel), model_handle("ring37b"));
}

}  // namespace
}  // namespace recomp::test
