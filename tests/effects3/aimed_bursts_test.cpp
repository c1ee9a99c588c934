// The kind-72 bursts aimed from a high centre or from just above a cell's object.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
using Draws = std::vector<std::pair<int32_t, int32_t>>;
constexpr uint32_t kFollowupK72 = 0x428f70, kCellK72 = 0x429180;
// Each pair is a base and a width, so a draw yields base + fraction x width. A piece takes its
// eight in this order: x, y and z offsets of the aim point, delay, three speeds (z first, x last),
// then life. Swapping two draws would give every later value to the wrong field.
const Draws kPieceDraws{{-160, 320}, {-160, 320}, {-160, 480}, {0, 4}, {160, 160}, {480, 320}, {480, 320}, {10, 15}};

class AimedBurstsTest : public ShotsTest {
protected:
    AimedBurstsTest() { translated(kFollowupK72); }
};

TEST_F(AimedBurstsTest, FollowupDrawsItsCentreThenEightAPiece) {
    ASSERT_EQ(call_cdecl(kFollowupK72, {100, 200, 300, 0, 30}), 1u);
    EXPECT_EQ(draws(), (Draws{{-12800, 25600}, {-12800, 25600}, {12800, 12800}}));
    EXPECT_TRUE(made().empty());
    clear();
    ASSERT_EQ(call_cdecl(kFollowupK72, {100, 200, 300, 20, 30}), 1u);
    // Three draws for the shared centre plus 20 x 8 for the pieces make 163, so the last piece's
    // draws start at index 155.
    ASSERT_EQ(draws().size(), 163u);
    EXPECT_EQ((Draws{draws().begin() + 3, draws().begin() + 11}), kPieceDraws);
    EXPECT_EQ((Draws{draws().begin() + 155, draws().end()}), kPieceDraws);
    EXPECT_EQ(of_kind(72).size(), 20u);
    clear();
    ASSERT_EQ(call_cdecl(kFollowupK72, {100, 200, 300, 256 + 2, 30}), 1u);  // only the low byte counts
    EXPECT_EQ(of_kind(72).size(), 2u);
}

TEST_F(AimedBurstsTest, OnePieceFliesAlongItsOwnLine) {
    // The first three fractions give centre offsets 0, 0 and 12800. The piece then gets aim
    // offsets -160 + 0.75 x 320 = 80, 0 and -160 + 480 / 3 = 0, delay 2, z speed 240, x speed 480
    // + 0.25 x 320 = 560 and life 10.
    fractions({0.5, 0.5, 0.0, 0.75, 0.5, 1.0 / 3, 0.5, 0.5, 0.5, 0.25, 0.0});
    ASSERT_EQ(call_cdecl(kFollowupK72, {100, 200, 300, 1, 30}), 1u);
    ASSERT_EQ(made().size(), 1u);
    // The centre (100, 200, 13100); the aim point (180, 200, 13100): g = (1, 0, 12800 / 80).
    EXPECT_EQ(field32(0, kX), 100);
    // The piece starts at the point passed in; the raised centre at 13100 only serves for aiming.
    EXPECT_EQ(field32(0, kZ), 300);
    EXPECT_EQ(field8(0, kDelay), 2);
    EXPECT_EQ(field32(0, kVz), 240 * 160);
    EXPECT_EQ(field32(0, kVy), 0);
    EXPECT_EQ(field32(0, kVx), 560);
    EXPECT_EQ(field8(0, kLife), 10);
    EXPECT_EQ(field32(0, kModel), model_handle("burst34"));
    EXPECT_EQ(field16(0, kC), 1024);
    auto span = calls_named("engine_map_span").at(0);
    EXPECT_EQ(span.args[3], 180u);
    EXPECT_EQ(span.args[5], 13100u);
}

TEST_F(AimedBurstsTest, CellBurstStartsAtTheObject) {
    // A count of zero is still a success: the answer is 1 and nothing is drawn.
    ASSERT_EQ(call_cdecl(kCellK72, {kShooterX, kShooterY, 0, 0}), 1u);
    EXPECT_TRUE(draws().empty());
    fractions({0.5, 0.5, 0.5});
    // 150 doesn't fit a signed byte, so this also checks that the count is taken as unsigned.
    ASSERT_EQ(call_cdecl(kCellK72, {kShooterX, kShooterY, 150, 0}), 1u);
    ASSERT_EQ(draws().size(), 150u * 8);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 3}), (Draws{{-160, 320}, {-160, 320}, {640, 640}}));
    auto pieces = of_kind(72);
    ASSERT_EQ(pieces.size(), 150u);
    EXPECT_EQ(field32(pieces[0], kX), kSourceX);
    EXPECT_EQ(field32(pieces[0], kZ), kSourceZ);
    EXPECT_EQ(field32(pieces[0], kModel), model_handle("cell72"));
    // The third draw is 640 + 0.5 x 640 = 960, so the aim point lies above the object.
    EXPECT_EQ(calls_named("engine_map_span").at(0).arg_i(5), kSourceZ + 960);
    clear();
    EXPECT_EQ(call_cdecl(kCellK72, {200, 0, 10, 0}), 0u);
    // With both ids at 0xffff the cell has nothing to start from, and the call must answer 0
    // before its first draw.
    put_cell(7, 7, 0xffff, 0xffff);
    EXPECT_EQ(call_cdecl(kCellK72, {7, 7, 10, 0}), 0u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(AimedBurstsTest, AFullTableStillDrawsEveryPiece) {
    // The number of draws must not depend on free slots, or a full table would shift every later
    // random value.
    fill_table();
    ASSERT_EQ(call_cdecl(kFollowupK72, {0, 0, 0, 20, 30}), 1u);
    EXPECT_EQ(draws().size(), 163u);
}

}  // namespace
}  // namespace recomp::test
