// The instant beam of kind-1 segments.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
constexpr uint32_t kBeam = 0x426f90;

class BeamShotTest : public ShotsTest {
protected:
    uint32_t fire() { return call_cdecl(kBeam, {kShooterX, kShooterY, kTargetX, kTargetY}); }
};

// The count is 0 until one whole 2400 fits beyond the first 3200 units, then the number of whole
// steps plus one. For 5599 that is 0, for 5600 it is 1 + 1 = 2, and for 8000 it is 2 + 1 = 3, so a
// single segment never occurs.
TEST_F(BeamShotTest, SegmentsGrowByOnePer2400Units) {
    struct Case {
        int32_t dx;
        size_t segments;
    };
    for (Case c : {Case{3200, 0}, Case{5599, 0}, Case{5600, 2}, Case{7999, 2}, Case{8000, 3}, Case{10399, 3}}) {
        clear();
        // Clears the flag for each distance, so that the 1 checked below comes from this shot and
        // not the one before.
        put32(0x4fe63c, 0);
        target_at(c.dx, 0);
        ASSERT_EQ(fire(), 1u);
        EXPECT_EQ(done_flag(), 1u);
        EXPECT_EQ(count("spawn_effect_i"), 1u);
        EXPECT_EQ(of_kind(1).size(), c.segments) << c.dx;
        EXPECT_TRUE(draws().empty());
    }
}

TEST_F(BeamShotTest, SegmentsStepAlongTheLineFromTheSource) {
    target_at(6400, 0);
    ASSERT_EQ(fire(), 1u);
    auto impact = calls_named("spawn_effect_i").at(0);
    // The impact is placed 800 above the target's raised point, not on the line that the segments
    // follow.
    EXPECT_EQ(impact.args, (std::vector<uint32_t>{kSourceX + 6400, kSourceY, kSourceZ + kTargetHeight + 800, 0}));
    auto segments = of_kind(1);
    ASSERT_EQ(segments.size(), 2u);
    double gz = static_cast<double>(kTargetHeight - kShooterHeight) / 6400;
    for (uint32_t i = 0; i < 2; ++i) {
        uint32_t s = segments[i];
        EXPECT_EQ(field32(s, kX), kSourceX + 2400 * static_cast<int32_t>(i));
        EXPECT_EQ(field32(s, kZ), kSourceZ + kShooterHeight - static_cast<int32_t>(gz * i * -2400.0));
        EXPECT_EQ(field8(s, kLife), 4);
        // Segments stand still; the beam is drawn by all of them existing at once for the same
        // short life.
        EXPECT_EQ(field32(s, kVx), 0);
        EXPECT_EQ(field32(s, kModel), model_handle("column1"));
        EXPECT_EQ(field16(s, kC), 1024);
    }
}

TEST_F(BeamShotTest, ATargetWithoutAUnitTakesTheShootersHeight) {
    target_at(3200, 0, 0, false);
    ASSERT_EQ(fire(), 1u);
    EXPECT_EQ(calls_named("spawn_effect_i").at(0).arg_i(2), kSourceZ + kShooterHeight + 800);
}

TEST_F(BeamShotTest, TheNodeMovesTheBeamButNotTheCount) {
    use_node(true);
    // The node is 6000 behind the source. Counted from there, a target at 3200 would be 9200 away
    // and give 3 segments, but the count uses the source and gives none.
    node("gun", kSourceX - 6000, kSourceY, 5000);
    target_at(3200, 0);
    ASSERT_EQ(fire(), 1u);
    EXPECT_TRUE(of_kind(1).empty());
    clear();
    target_at(6400, 0);
    ASSERT_EQ(fire(), 1u);
    auto segments = of_kind(1);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(field32(segments[0], kX), kSourceX - 6000);
    EXPECT_EQ(field32(segments[0], kZ), 5000);
    EXPECT_EQ(shot_world().strings_released, 1);
}

TEST_F(BeamShotTest, AMissingAnchorAnswersZero) {
    // The entity id is still present here; losing the object id alone is enough to stop the shot
    // before its impact.
    put_cell(kTargetX, kTargetY, 0xffff, kTargetEntity);
    EXPECT_EQ(fire(), 0u);
    EXPECT_EQ(count("spawn_effect_i"), 0u);
    EXPECT_EQ(done_flag(), 0u);
}

}  // namespace
}  // namespace recomp::test
