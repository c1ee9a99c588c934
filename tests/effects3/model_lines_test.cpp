// The lines of model effects of spawn_shot_d and spawn_shot_e.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
using Draws = std::vector<std::pair<int32_t, int32_t>>;
// Fires two shot spawners between fixed cells and checks the models they lay along the line of
// fire. A test places the target, queues random fractions, calls fire(), then reads the effects
// table, the call log and the draw log. That order matters, because clear() drops queued fractions
// and empties the table, while the map keeps the target. Both shots begin with three draws and
// answer 1, or answer 0 with nothing drawn when the target's unit can't be resolved.
constexpr uint32_t kShotD = 0x427410, kShotE = 0x427810;

class ModelLinesTest : public ShotsTest {
protected:
    uint32_t fire(uint32_t address) { return call_cdecl(address, {kShooterX, kShooterY, kTargetX, kTargetY}); }
};

TEST_F(ModelLinesTest, LineOfKind38ByDistance) {
    struct Case {
        int32_t dx;
        size_t models;
    };
    // The counts fit one model for each started 2400 beyond the first 800: 801 gives 1, 5600 gives
    // 4800 / 2400 = 2 and 32000 gives 31200 / 2400 = 13.
    for (Case c : {Case{800, 0}, Case{801, 1}, Case{3200, 1}, Case{5600, 2}, Case{32000, 13}}) {
        clear();
        put32(0x4fe63c, 0);
        target_at(c.dx, 0);
        ASSERT_EQ(fire(kShotD), 1u);
        EXPECT_EQ(done_flag(), 1u);
        EXPECT_EQ(of_kind(38).size(), c.models) << c.dx;
        EXPECT_EQ(count("spawn_effect_i"), 1u);
        EXPECT_EQ(draws(), (Draws{{-600, 1200}, {-600, 1200}, {-600, 1200}}));
    }
}

TEST_F(ModelLinesTest, Kind38StepsTowardTheImpact) {
    target_at(8000, 0);
    // Each draw is its start plus the fraction times its span: -600 + 0.75 x 1200 = 300 for x,
    // then 0 for y and -300 for z. These shift the impact point.
    fractions({0.75, 0.5, 0.25});
    ASSERT_EQ(fire(kShotD), 1u);
    auto impact = calls_named("spawn_effect_i").at(0);
    EXPECT_EQ(impact.args, (std::vector<uint32_t>{kSourceX + 8000 + 300, kSourceY, kSourceZ + kTargetHeight - 300, 0}));
    auto line = of_kind(38);
    ASSERT_EQ(line.size(), 3u);
    // The slope runs to the shifted impact: (1600 - 300 - 1200) / 8300, about 0.012. The casts cut
    // toward zero, so the first model stands 28 above the muzzle height, not 29, and kVz is -1.
    double gz = (kTargetHeight - 300 - kShooterHeight) / 8300.0;
    for (uint32_t j = 1; j <= 3; ++j) {
        uint32_t e = line[j - 1];
        EXPECT_EQ(field32(e, kX), kSourceX + 2400 * static_cast<int32_t>(j));
        EXPECT_EQ(field32(e, kZ), kSourceZ + kShooterHeight - static_cast<int32_t>(gz * j * -2400.0));
        EXPECT_EQ(field32(e, kVx), -90);
        EXPECT_EQ(field32(e, kVz), static_cast<int32_t>(gz * -90.0));
        EXPECT_EQ(field8(e, kLife), 5);
        EXPECT_EQ(field32(e, kModel), model_handle("line38"));
        EXPECT_EQ(field16(e, kC), 1024);
    }
}

TEST_F(ModelLinesTest, WithoutATargetUnitTheShootersHeightOrNone) {
    target_at(3200, 0, 0, false);
    fractions({0.5, 0.5, 0.5});
    ASSERT_EQ(fire(kShotD), 1u);
    EXPECT_EQ(calls_named("spawn_effect_i").at(0).arg_i(2), kSourceZ + kShooterHeight);
    clear();
    // The target is still without a unit here, since clear() leaves the map alone. This shot aims
    // at the object's own z of 100, where the other one used 1300.
    ASSERT_EQ(fire(kShotE), 1u);
    EXPECT_EQ(calls_named("geometry_between_points").at(0).arg_i(5), kSourceZ);
}

TEST_F(ModelLinesTest, MuzzleModelsAndPairsByDistance) {
    struct Case {
        int32_t dx;
        size_t muzzle;
        uint8_t life;
        size_t pairs;
    };
    // Distance 3200 yields no muzzle models, so its life of 0 is never compared, yet the three
    // opening draws and one pair remain.
    for (Case c : {Case{3200, 0, 0, 1}, Case{0, 3, 127, 0}, Case{32000, 3, 6, 13}}) {
        clear();
        put32(0x4fe63c, 0);
        target_at(c.dx, 0);
        ASSERT_EQ(fire(kShotE), 1u);
        EXPECT_EQ(done_flag(), 1u);
        auto muzzle = of_kind(1);
        ASSERT_EQ(muzzle.size(), c.muzzle) << c.dx;
        for (uint32_t k = 0; k < muzzle.size(); ++k) {
            EXPECT_EQ(field8(muzzle[k], kLife), c.life);
            EXPECT_EQ(field8(muzzle[k], kDelay), 5 * k);
        }
        EXPECT_EQ(of_kind(12).size(), 2 * c.pairs);
        EXPECT_EQ(draws().size(), 3 + 2 * c.pairs);
        EXPECT_EQ(count("spawn_effect_i"), 0u);
    }
}

TEST_F(ModelLinesTest, PairsRollEachModel) {
    target_at(8000, 0);
    // The opening draws use up the zeros; the first pair's two models then take 0.25 and 0.5,
    // which arrive in kB as 1024 and 2048.
    fractions({0.0, 0.0, 0.0, 0.25, 0.5});
    ASSERT_EQ(fire(kShotE), 1u);
    auto muzzle = of_kind(1);
    ASSERT_EQ(muzzle.size(), 3u);
    EXPECT_EQ(field32(muzzle[0], kX), kSourceX + 2400);  // one line step out
    EXPECT_EQ(field32(muzzle[0], kVx), 700);
    EXPECT_EQ(field8(muzzle[0], kLife), 1);
    EXPECT_EQ(field32(muzzle[0], kModel), model_handle("mark8"));
    auto pairs = of_kind(12);
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(field32(pairs[0], kModel), model_handle("pairA"));
    EXPECT_EQ(field32(pairs[1], kModel), model_handle("pairB"));
    EXPECT_EQ(field16(pairs[0], kB), 1024);
    EXPECT_EQ(field16(pairs[1], kB), 2048);
    EXPECT_EQ(field32(pairs[0], kX), kSourceX + 2400);
    // With two models to a pair, index 4 opens the third pair, three steps of 2400 out.
    EXPECT_EQ(field32(pairs[4], kX), kSourceX + 3 * 2400);
    EXPECT_EQ(field32(pairs[0], kVx), 0);
    EXPECT_EQ(field8(pairs[0], kLife), 10);
    // The aim: the segment from A to A - g x 3200.
    auto span = calls_named("engine_map_span").at(0);
    EXPECT_EQ(span.arg_i(3), kSourceX - 3200);
}

TEST_F(ModelLinesTest, AMissingAnchorAnswersZeroBeforeAnyDraw) {
    for (uint32_t address : {kShotD, kShotE}) {
        clear();
        // The target object stays in place and only unit id 99 fails to resolve, so the 0x55
        // written by clear() has to survive.
        put_cell(kTargetX, kTargetY, 2, 99);
        EXPECT_EQ(fire(address), 0u);
        EXPECT_TRUE(draws().empty());
        EXPECT_EQ(done_flag(), 0x55u);
        EXPECT_EQ(count("spawn_effect_i"), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
