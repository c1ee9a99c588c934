// The sprite-only shots of kinds 32 and 46.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
// Covers two shots made of sprites alone: a stream that flies from the muzzle and rows that stand
// along the line of fire. The helpers stream() and rows() fire them with the fixed cells and their
// two extra arguments, and delays() lists the wait of each sprite in table order. The stream makes
// two sprites per count without any draw, while the rows take three draws for each sprite. In the
// distances tested the rows leave the done flag at 1, whereas the stream clears it once it can
// fly.
constexpr uint32_t kK32 = 0x425400, kK46 = 0x425810;

class SpriteShotsTest : public ShotsTest {
protected:
    uint32_t stream(uint32_t count, uint32_t step) {
        return call_cdecl(kK32, {kShooterX, kShooterY, kTargetX, kTargetY, count, step});
    }
    uint32_t rows(uint32_t a = 5, uint32_t b = 1) {
        return call_cdecl(kK46, {kShooterX, kShooterY, kTargetX, kTargetY, a, b});
    }
    std::vector<uint32_t> delays(uint8_t kind) {
        std::vector<uint32_t> out;
        for (uint32_t i : of_kind(kind)) out.push_back(field8(i, kDelay));
        return out;
    }
};

TEST_F(SpriteShotsTest, StreamDelaysAreBytes) {
    ASSERT_EQ(stream(3, 200), 1u);
    // Each count adds a sprite at i x 200 and one a tick later, both cut to a byte: 2 x 200 = 400
    // becomes 144, then 145.
    EXPECT_EQ(delays(32), (std::vector<uint32_t>{0, 1, 200, 201, 144, 145}));
    EXPECT_EQ(done_flag(), 0u);
    EXPECT_TRUE(draws().empty());
    clear();
    ASSERT_EQ(stream(1, 0), 1u);
    EXPECT_EQ(delays(32), (std::vector<uint32_t>{0, 1}));
}

TEST_F(SpriteShotsTest, StreamStartsOneStepAheadOfTheNode) {
    use_node(true);
    node("gun", 5000, 5000, 5000);
    ASSERT_EQ(stream(1, 0), 1u);
    // The direction is taken from the raised object, not from the node: g = (1, 0, 0.125), K = 800.
    auto g = calls_named("geometry_between_points").at(0);
    EXPECT_EQ(g.arg_i(0), kSourceX);
    EXPECT_EQ(g.arg_i(2), kSourceZ + kShooterHeight);
    uint32_t s = of_kind(32).at(0);
    // The node replaces the start but not the direction: 5000 + 800 = 5800 in x and 5000 + 0.125 x
    // 800 = 5100 in z.
    EXPECT_EQ(field32(s, kX), 5800);
    EXPECT_EQ(field32(s, kZ), 5100);
    EXPECT_EQ(field32(s, kVx), 800);
    EXPECT_EQ(field32(s, kVz), 100);
    EXPECT_EQ(field8(s, kLife), 1);  // (3200 - 800) / 1600 from the object
    EXPECT_EQ(field16(s, kA), 3);
    EXPECT_EQ(field8(s, kParam), 40);
}

TEST_F(SpriteShotsTest, StreamTooCloseMakesNothing) {
    // One short of the limit: (2399 - 800) / 1600 is below 1, so the life is 0.
    target_at(2399, 0);
    ASSERT_EQ(stream(1, 0), 1u);
    EXPECT_EQ(done_flag(), 1u);
    EXPECT_TRUE(made().empty());
}

TEST_F(SpriteShotsTest, RowsGrowWithTheDistance) {
    struct Case {
        int32_t dx;
        size_t rows;
    };
    // A row is added for each started 960 beyond 1280: 2240 gives 1, 2241 gives 2 and 6080 gives
    // 4800 / 960 = 5.
    for (Case c : {Case{1280, 0}, Case{1281, 1}, Case{2240, 1}, Case{2241, 2}, Case{3200, 2}, Case{4160, 3},
                   Case{6080, 5}}) {
        clear();
        put32(0x4fe63c, 0);
        target_at(c.dx, 0);
        ASSERT_EQ(rows(), 1u);
        EXPECT_EQ(done_flag(), 1u);
        EXPECT_EQ(of_kind(46).size(), 6 * c.rows) << c.dx;
        EXPECT_EQ(draws().size(), 18 * c.rows);
    }
    std::vector<uint32_t> expected;
    // Six sprites share a row and four rows share a delay, so rows 0 to 3 wait 0 and row 4 waits
    // 1. The table still holds the last case, 6080.
    for (uint32_t j = 0; j < 5; ++j) expected.insert(expected.end(), 6, j / 4);
    EXPECT_EQ(delays(46), expected);
}

TEST_F(SpriteShotsTest, OneRowSpriteDriftsFromItsRowPoint) {
    target_at(3200, 0);
    fractions({0.75, 0.5, 0.25});
    ASSERT_EQ(rows(7, 9), 1u);
    auto s = of_kind(46);
    ASSERT_EQ(s.size(), 12u);
    // The same drawn value serves as offset and velocity: 0.75 gives 160, 0.5 gives 0 and 0.25
    // gives -160.
    EXPECT_EQ(field32(s[0], kX), kSourceX + 160);
    EXPECT_EQ(field32(s[0], kVx), 160);
    EXPECT_EQ(field32(s[0], kVy), 0);
    EXPECT_EQ(field32(s[0], kVz), -160);
    EXPECT_EQ(field8(s[0], kLife), 8);
    EXPECT_EQ(field16(s[0], kA), 6);
    EXPECT_EQ(field8(s[0], kParam), 5);
    // Row 1 about P - (g x 1 x -960): 960 further toward the target.
    EXPECT_EQ(field32(s[6], kX), kSourceX - 320 + 960);
    // The queued fractions are used up by now, so the offset is -320. The slope adds 400 / 3200 x
    // 960 = 120, and z is 1300 - 320 + 120 = 1100.
    EXPECT_EQ(field32(s[6], kZ), kSourceZ + kShooterHeight - 320 - static_cast<int32_t>(400.0 / 3200 * 1 * -960.0));
}

TEST_F(SpriteShotsTest, AMissingAnchorAnswersZero) {
    put_cell(kTargetX, kTargetY, 0xffff, kTargetEntity);
    // Starting from 0 exposes a rows() call that runs on, since it would leave 1.
    put32(0x4fe63c, 0);
    EXPECT_EQ(stream(1, 0), 0u);
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(done_flag(), 0u);
    EXPECT_TRUE(draws().empty());
}

}  // namespace
}  // namespace recomp::test
