// The trail with its end burst and the stepping kind-1 columns.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

// Offsets into an effect record, as field8, field16 and field32 expect them. kA, kB and kC lie two
// bytes apart and are read with field16.
constexpr uint32_t kVx = 0x48, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26, kC = 0x28,
                   kKind = 0x44, kDelay = 0x55, kParam = 0x54, kModel = 0x0c;

class LineSpawnersTest : public EffectsTest {
protected:
    // The two objects share y 3200, which makes the line between them level, but stand at heights
    // 100 and 9000. Only with different heights can a test tell whose height is used. Neither cell
    // has a unit, so these spawners have to work from the objects alone.
    LineSpawnersTest() {
        put_map(8, 8);
        put_cell(1, 1, 3, 0xffff);
        put_cell(5, 1, 4, 0xffff);
        put_object(3, 3200, 3200, 100);
        put_object(4, 16000, 3200, 9000);
        effects_world().models["column1"] = 31;
    }
    std::vector<uint32_t> delays(uint32_t first, uint32_t count) {
        std::vector<uint32_t> out;
        for (uint32_t i = first; i < first + count; ++i) out.push_back(field8(i, kDelay));
        return out;
    }
};

TEST_F(LineSpawnersTest, TrailOfLengthOne) {
    // One trail record and six burst records. The burst follows in pairs whose delays continue
    // from the trail's, and it starts where the trail ends, at x 4800.
    EXPECT_EQ(call_cdecl(0x428bf0, {1, 1, 5, 1, 1}), 1u);
    ASSERT_EQ(used_count(), 7u);
    // The direction is level (+1, 0): steps of 800 on x; the one trail sprite two steps from the object.
    EXPECT_EQ(field32(0, kX), 3200 + 1600);
    EXPECT_EQ(field32(0, kY), 3200);
    EXPECT_EQ(field32(0, kZ), 3200);
    EXPECT_EQ(field16(0, kB), 3);
    EXPECT_EQ(field8(0, kParam), 25);
    EXPECT_EQ(delays(0, 7), (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(draws().size(), 12u);
    EXPECT_EQ(field16(1, kA), 0);
    EXPECT_EQ(field16(1, kB), 3);
    EXPECT_EQ(field16(2, kA), 2);
    EXPECT_EQ(field16(2, kB), 0);
    EXPECT_EQ(field32(6, kX), 4800);
    EXPECT_EQ(field32(6, kVz), 800);
    EXPECT_EQ(field32(6, kVx), -3000);
    EXPECT_EQ(field8(6, kParam), 30);
    auto g = calls_named("geometry_between_points")[0];
    EXPECT_EQ(g.arg_i(5), 100);  // the second point taken at the first's height
}

TEST_F(LineSpawnersTest, TrailOfLengthThree) {
    EXPECT_EQ(call_cdecl(0x428bf0, {1, 1, 5, 1, 3}), 1u);
    // A length n gives 2n - 1 trail records: 5 for 3, then the burst of six. Record k stands k + 2
    // steps of 800 from the object, so record 4 is 4800 away, and the burst shares that end point.
    ASSERT_EQ(used_count(), 11u);
    EXPECT_EQ(delays(0, 11), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 5, 6, 6, 7, 7}));
    EXPECT_EQ(field32(4, kX), 3200 + 6 * 800);
    EXPECT_EQ(field32(10, kX), 3200 + 6 * 800);
}

TEST_F(LineSpawnersTest, ALengthBelowOneMakesATrailOfOne) {
    for (int32_t n : {0, -5}) {
        // Records pile up from call to call, so without emptying the table the second pass would
        // count 14.
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        EXPECT_EQ(call_cdecl(0x428bf0, {1, 1, 5, 1, static_cast<uint32_t>(n)}), 1u);
        EXPECT_EQ(used_count(), 7u) << n;
        EXPECT_EQ(delays(0, 7), (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3}));
    }
}

TEST_F(LineSpawnersTest, TrailAnchorsComeFirst) {
    // Cell (6, 6) holds no object and y 9 is off the 8 by 8 map. Either end failing returns 0
    // before anything is drawn or made.
    EXPECT_EQ(call_cdecl(0x428bf0, {1, 1, 6, 6, 1}), 0u);
    EXPECT_EQ(call_cdecl(0x428bf0, {1, 9, 5, 1, 1}), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 0u);
}

TEST_F(LineSpawnersTest, StackAndColumnsAlongADirection) {
    // Direction 1 is +x: the stack stands 400 behind the object, the columns step 3200 further each.
    EXPECT_EQ(call_cdecl(0x428990, {1, 1, 1, 2}), 1u);
    // Three records for the stack and three for each of the two columns.
    ASSERT_EQ(used_count(), 9u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(field8(k, kKind), 51);
        EXPECT_EQ(field32(k, kX), 3200 - 400);
        EXPECT_EQ(field32(k, kZ), 100 - 2400 + 800 * static_cast<int32_t>(k));
        EXPECT_EQ(field16(k, kA), 5);
    }
    EXPECT_EQ(field8(3, kKind), 1);
    EXPECT_EQ(field32(3, kModel), 31);
    EXPECT_EQ(field32(3, kX), 3200 - 3200);
    // The second column lies at x -3200, beyond the map's edge: columns are not cut off there.
    EXPECT_EQ(field32(8, kX), 3200 - 6400);
    EXPECT_EQ(field32(8, kZ), 100 - 2400 + 1600);
    EXPECT_EQ(field16(8, kC), 1024);  // the heading toward +x
    EXPECT_TRUE(draws().empty());
}

TEST_F(LineSpawnersTest, DirectionsAndCounts) {
    struct Case { uint32_t direction, count; int32_t dx, dy; uint32_t made; };
    // The count is taken as its low byte, so 0x100 gives no column and leaves just the stack of
    // three. Direction 7 is not one of the four, and the stack then stands on the object without
    // an offset.
    for (Case c : {Case{0, 0, 0, -400, 3}, Case{2, 1, 0, 400, 6}, Case{3, 0x100, 400, 0, 3}, Case{7, 0, 0, 0, 3}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        EXPECT_EQ(call_cdecl(0x428990, {1, 1, c.direction, c.count}), 1u);
        EXPECT_EQ(used_count(), c.made) << c.direction;
        EXPECT_EQ(field32(0, kX), 3200 + c.dx) << c.direction;
        EXPECT_EQ(field32(0, kY), 3200 + c.dy) << c.direction;
    }
    EXPECT_EQ(call_cdecl(0x428990, {7, 7, 0, 1}), 0u);
}

}  // namespace
}  // namespace recomp::test
