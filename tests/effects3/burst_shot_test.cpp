// The bursts of re-aimed kind-49 sprites, swinging with long volleys.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
constexpr uint32_t kK49 = 0x427c80;

// Holds the angle passed to each call of 0x4039a0. It is static and so outlives each test, which
// is why the constructor empties it; clear() is not relied on to do so.
std::vector<int32_t>& turns() {
    static std::vector<int32_t> t;
    return t;
}

class BurstShotTest : public ShotsTest {
protected:
    BurstShotTest() {
        turns().clear();
        // Keeps the planned effect and calls it after recording, so the turn still happens as
        // planned and only the angle is observed.
        auto turn = plan(0x4039a0).effect;
        plan(0x4039a0).effect = [turn](CpuContext& c) {
            // The cast keeps the sign: without it -30 would be recorded as 65506.
            turns().push_back(static_cast<int16_t>(read16(c, arg(c, 1) + 4)));
            return turn(c);
        };
    }
    uint32_t fire(uint32_t count) { return call_cdecl(kK49, {kShooterX, kShooterY, kTargetX, kTargetY, count}); }
};

TEST_F(BurstShotTest, CountZeroMakesNothing) {
    put32(0x4fe63c, 1);
    // Only the low byte of the count matters, so 256 means zero bursts, yet the call still
    // succeeds and clears the done flag.
    ASSERT_EQ(fire(256), 1u);
    EXPECT_EQ(done_flag(), 0u);
    EXPECT_TRUE(made().empty());
    EXPECT_TRUE(draws().empty());
}

TEST_F(BurstShotTest, FourBurstsOfFive) {
    ASSERT_EQ(fire(4), 1u);
    auto e = of_kind(49);
    ASSERT_EQ(e.size(), 20u);
    EXPECT_EQ(draws().size(), 40u);
    EXPECT_EQ(draws()[0], (std::pair<int32_t, int32_t>{0, 5}));
    EXPECT_EQ(draws()[1], (std::pair<int32_t, int32_t>{0, 3}));
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(field8(e[i], kDelay), i / 5);
        // The counter runs on through all the bursts instead of restarting: i = 4 gives 2, i = 5
        // gives 2 and i = 19 gives 7.
        EXPECT_EQ(field8(e[i], kParam), (i + 2) / 3) << i;  // r5 = 0: the counter's third
        EXPECT_EQ(field8(e[i], kLife), 2);                  // 3200 / 1600
    }
    EXPECT_TRUE(turns().empty());  // fewer than six bursts do not swing
    // The aim point stays 800 above the target object.
    for (const auto& g : calls_named("geometry_between_points")) {
        EXPECT_EQ(g.arg_i(3), kSourceX + 3200);
        EXPECT_EQ(g.arg_i(5), kSourceZ + 800);
    }
}

TEST_F(BurstShotTest, TheParameterAddsTheCounterBeforeTruncating) {
    // 0.999 x 5 = 4.995. Rounding would give 5, while truncating the sum gives 4.
    fractions({0.999, 0.0});
    ASSERT_EQ(fire(1), 1u);
    EXPECT_EQ(field8(of_kind(49).at(0), kParam), 4);  // trunc(4.995 + 0)
}

TEST_F(BurstShotTest, TenBurstsSwing) {
    ASSERT_EQ(fire(10), 1u);
    EXPECT_EQ(of_kind(49).size(), 50u);
    // One turn for each burst, starting at -30 and rising by 10; at 40 the swing reverses.
    EXPECT_EQ(turns(), (std::vector<int32_t>{-30, -20, -10, 0, 10, 20, 30, 40, 30, 20}));
    clear();
    turns().clear();
    ASSERT_EQ(fire(6), 1u);
    EXPECT_EQ(turns().size(), 6u);
}

TEST_F(BurstShotTest, EachEffectStepsOnAndIsAimedAgain) {
    // 16000 units at 1600 per unit of life give 10.
    target_at(16000, 0);
    ASSERT_EQ(fire(1), 1u);
    auto e = of_kind(49);
    ASSERT_EQ(e.size(), 5u);
    // The first burst starts at P; each effect 200 further along g = (1, 0, gz).
    int32_t pz = kSourceZ + kShooterHeight;
    EXPECT_EQ(field32(e[0], kX), kSourceX);
    EXPECT_EQ(field32(e[0], kZ), pz);
    EXPECT_EQ(field32(e[1], kX), kSourceX + 200);
    EXPECT_EQ(field32(e[4], kX), kSourceX + 800);
    EXPECT_EQ(field8(e[0], kLife), 10);
    EXPECT_EQ(field32(e[0], kVx), 800);
    // The slope is taken from the raised source at 1200 to the aim point at 800, so it is
    // negative: -400 / 16000 x 800 = -20.
    EXPECT_EQ(field32(e[0], kVz), static_cast<int32_t>((800.0 - 1200.0) / 16000 * 800.0));
    EXPECT_EQ(calls_named("geometry_between_points").size(), 5u);
    // Each effect gets its own aim, from its own start: the second is measured from 200 further
    // on, not from the source.
    EXPECT_EQ(calls_named("geometry_between_points")[1].arg_i(0), kSourceX + 200);
    clear();
    ASSERT_EQ(fire(2), 1u);
    // The second burst starts back from P by the last direction times -960.
    EXPECT_EQ(field32(of_kind(49).at(5), kX), kSourceX + 960);
}

TEST_F(BurstShotTest, AShortFlightStandsStill) {
    // One unit below 3200 the life truncates to 1 and the sprites no longer move. The first effect
    // of each burst stays at the source and the other four sit on the aim point.
    target_at(3199, 0);
    ASSERT_EQ(fire(2), 1u);
    auto e = of_kind(49);
    ASSERT_EQ(e.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(field8(e[i], kLife), 1);
        EXPECT_EQ(field32(e[i], kVx), 0);
        // At i = 5 the second burst starts at the source itself, without the 960 offset seen on a
        // long flight.
        EXPECT_EQ(field32(e[i], kX), i % 5 == 0 ? kSourceX : kSourceX + 3199) << i;
        EXPECT_EQ(field32(e[i], kZ), i % 5 == 0 ? kSourceZ + kShooterHeight : kSourceZ + 800) << i;
    }
}

TEST_F(BurstShotTest, TheNodeAndMissingAnchors) {
    use_node(true);
    node("gun", 1000, 2000, 3000);
    ASSERT_EQ(fire(1), 1u);
    EXPECT_EQ(field32(of_kind(49).at(0), kX), 1000);
    EXPECT_EQ(shot_world().strings_built, 1);
    EXPECT_EQ(shot_world().strings_live, 0);
    clear();
    put_cell(kTargetX, kTargetY, 0xffff, 0xffff);
    EXPECT_EQ(fire(4), 0u);
    // 0x55 is neither of the values a shot writes in these tests, so it shows that the failed call
    // left the flag alone.
    EXPECT_EQ(done_flag(), 0x55u);
    EXPECT_TRUE(made().empty());
}

TEST_F(BurstShotTest, TheInnerEntriesStop) {
    // Kept as text because the expected message repeats the address with its leading zeros.
    for (const char* a : {"00428003", "00428043", "00428048", "0042804f", "0042807b"})
        EXPECT_FAILURE(call_cdecl(static_cast<uint32_t>(std::stoul(a, nullptr, 16)), {}),
                       std::string("a block inside spawn_shot_k49 at 0x") + a + " isn't translated yet");
}

}  // namespace
}  // namespace recomp::test
