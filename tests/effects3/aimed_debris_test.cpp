// The debris bursts aimed at random points about a centre, and the aimed flight of kind 52.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
using Draws = std::vector<std::pair<int32_t, int32_t>>;
constexpr uint32_t kK19 = 0x42a7a0, kEffectI = 0x42a9d0, kK34 = 0x42ab40, kK52 = 0x42a8e0;

class AimedDebrisTest : public ShotsTest {
protected:
    AimedDebrisTest() {
        translated(kK19);
        translated(kEffectI);
    }
};

// Runs the three bursts through one table, since they differ only in piece count, height range,
// model, kind and how the centre is given: two take a point, kK34 takes a cell and starts at its
// object.
TEST_F(AimedDebrisTest, EachMemberMakesItsPiecesWithFourDrawsEach) {
    struct Case {
        uint32_t address;
        std::vector<uint32_t> args;
        size_t pieces;
        int32_t z_base, z_width;
        const char* model;
        uint8_t kind;
        int32_t cx, cy, cz;
    };
    std::vector<Case> cases = {
        {kK19, {100, 200, 300, 1}, 100, -3200, 25600, "debris19", 19, 100, 200, 300},
        {kEffectI, {100, 200, 300, 0}, 50, -3200, 9600, "burst34", 34, 100, 200, 300},
        {kK34, {kShooterX, kShooterY, 2}, 100, -3200, 9600, "burst34", 34, kSourceX, kSourceY, kSourceZ},
    };
    for (const Case& c : cases) {
        clear();
        // These give x offset 0, y offset -12800 + 0.25 x 25600 = -6400, the middle of the height
        // range, and the shortest life, 4 + 0 x 15 = 4.
        fractions({0.5, 0.25, 0.5, 0.0});
        // The delay is the last argument in both the three- and the four-argument form.
        uint32_t delay = c.args.back();
        const auto& a = c.args;
        uint32_t result = a.size() == 4 ? call_cdecl(c.address, {a[0], a[1], a[2], a[3]})
                                        : call_cdecl(c.address, {a[0], a[1], a[2]});
        ASSERT_EQ(result, 1u);
        ASSERT_EQ(draws().size(), 4 * c.pieces);
        EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}),
                  (Draws{{-12800, 25600}, {-12800, 25600}, {c.z_base, c.z_width}, {4, 15}}));
        auto pieces = of_kind(c.kind);
        ASSERT_EQ(pieces.size(), c.pieces);
        uint32_t first = pieces[0];
        EXPECT_EQ(field32(first, kX), c.cx);
        EXPECT_EQ(field32(first, kY), c.cy);
        EXPECT_EQ(field32(first, kZ), c.cz);
        EXPECT_EQ(field32(first, kModel), model_handle(c.model));
        EXPECT_EQ(field8(first, kDelay), delay);
        EXPECT_EQ(field8(first, kLife), 4);
        EXPECT_EQ(field8(first, kClass), 0);
        // The first target: (+0, -6400, z_base + z_width / 2) from the centre: g = (0, -1, dz / 6400).
        auto span = calls_named("engine_map_span");
        ASSERT_EQ(span.size(), c.pieces);
        EXPECT_EQ(span[0].arg_i(4), c.cy - 6400);
        EXPECT_EQ(field32(first, kVx), 0);
        EXPECT_EQ(field32(first, kVy), -800);
        // For kK19, dz is -3200 + 12800 = 9600, so the z speed is 9600 / 6400 x 800 = 1200. The
        // other two have dz = 1600 and a z speed of 200.
        double dz = c.z_base + c.z_width / 2.0;
        EXPECT_EQ(field32(first, kVz), static_cast<int32_t>(dz / 6400 * 800));
        EXPECT_EQ(field16(first, kC), 2048);  // heading toward -y
    }
}

TEST_F(AimedDebrisTest, EffectIFlashesFirstWithAFullTableStillDrawing) {
    ASSERT_EQ(call_cdecl(kEffectI, {100, 200, 300, 256 + 3}), 1u);
    // One flash of kind 51 plus 50 pieces. The flash takes entry 0, so the first piece is entry 1.
    ASSERT_EQ(made().size(), 51u);
    EXPECT_EQ(field8(0, kKind), 51);
    EXPECT_EQ(field8(0, kClass), 2);
    EXPECT_EQ(field16(0, kA), 5);
    EXPECT_EQ(field8(0, kLife), 16);
    EXPECT_EQ(field8(0, kParam), 40);
    EXPECT_EQ(field8(0, kDelay), 3);
    EXPECT_EQ(field8(1, kDelay), 3);  // only the low byte
    clear();
    fill_table();
    ASSERT_EQ(call_cdecl(kEffectI, {100, 200, 300, 0}), 1u);
    // 50 pieces x 4 draws, even though no entry was free; kK19 below likewise draws 100 x 4.
    EXPECT_EQ(draws().size(), 200u);
    clear();
    fill_table();
    ASSERT_EQ(call_cdecl(kK19, {100, 200, 300, 0}), 1u);
    EXPECT_EQ(draws().size(), 400u);
}

TEST_F(AimedDebrisTest, LivesRunFrom4To18) {
    // The ends of the range: 4 + 0 = 4, and 4 + 0.999999 x 15 = 18.99, which truncates to 18. 19
    // is never reached while the fraction stays below 1.
    for (double u : {0.0, 0.999999}) {
        clear();
        fractions({0.5, 0.5, 0.5, u});
        ASSERT_EQ(call_cdecl(kEffectI, {0, 0, 0, 0}), 1u);
        // Entry 0 is the flash with its fixed life of 16, so the drawn life has to be read from
        // entry 1.
        EXPECT_EQ(field8(1, kLife), u == 0 ? 4 : 18);
    }
}

TEST_F(AimedDebrisTest, CellBurstNeedsTheCellAndItsObject) {
    put_cell(7, 7, 0xffff, 0xffff);
    // Column 200 fails without any cell being set up for it, while (7, 7) was given no object.
    // Both must answer 0 before drawing or making anything.
    for (uint32_t x : {200u, 7u}) {
        clear();
        EXPECT_EQ(call_cdecl(kK34, {x, 7, 0}), 0u);
        EXPECT_TRUE(draws().empty());
        EXPECT_TRUE(made().empty());
    }
}

TEST_F(AimedDebrisTest, AimedFlightDrawsNothingAndTracksItsStart) {
    // Sets the done flag first, so that the 0 expected below proves that the call cleared it.
    put32(0x4fe63c, 1);
    ASSERT_EQ(call_cdecl(kK52, {static_cast<uint32_t>(-320000), static_cast<uint32_t>(-320000), 320000, 48000, 48000,
                                320000}),
              1u);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(sprites().empty());
    EXPECT_EQ(done_flag(), 0u);
    // The start point is also kept in three consecutive globals, x, y, z, besides being the
    // position of the new entry.
    EXPECT_EQ(read_i32(ctx, 0x4fe3f8), -320000);
    EXPECT_EQ(read_i32(ctx, 0x4fe3fc), -320000);
    EXPECT_EQ(read_i32(ctx, 0x4fe400), 320000);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(field8(0, kKind), 52);
    EXPECT_EQ(field8(0, kLife), 150);
    EXPECT_EQ(field32(0, kModel), model_handle("flight52"));
    // Both x and y differ by 368000. The direction is scaled by the larger axis rather than to
    // unit length, so each component is a full 1 and the speed along each axis is 1000.
    EXPECT_EQ(field32(0, kVx), 1000);  // g = (1, 1, 0) x 1000
    EXPECT_EQ(field32(0, kVy), 1000);
    EXPECT_EQ(field32(0, kVz), 0);
    EXPECT_EQ(field32(0, kX), -320000);
    EXPECT_EQ(field16(0, kC), 512);  // the heading of (1, 1)
}

}  // namespace
}  // namespace recomp::test
