// The volleys of kinds 26/27 and 61.
#include "effects3/shots_fixture.h"

#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

using namespace field;
using Draws = std::vector<std::pair<int32_t, int32_t>>;
// Both take the shooter's cell, then the target's cell. They answer 1 once the shots are made and
// 0 when the target can't be resolved.
constexpr uint32_t kK26K27 = 0x426070, kK61 = 0x4264a0;
constexpr uint32_t kFarX = 12, kFarY = 2;  // ten cells from the shooter

// The tests choose the distance with tx alone: kTargetX is within five cells, kFarX beyond them.
// volley() passes kTargetY for both, so kFarY has to equal it or the far cell would not be the one
// aimed at.
class VolleyShotsTest : public ShotsTest {
protected:
    VolleyShotsTest() {
        put_cell(kFarX, kFarY, 3, kTargetEntity);
        put_object(3, 38400, kSourceY, kSourceZ);
    }
    uint32_t volley(uint32_t tx, uint32_t selector) {
        return call_cdecl(kK26K27, {kShooterX, kShooterY, tx, kTargetY, 10, selector});
    }
    // The aim point handed to geometry_between_points.
    std::array<int32_t, 3> aim_point() {
        auto g = calls_named("geometry_between_points").at(0);
        return {g.arg_i(3), g.arg_i(4), g.arg_i(5)};
    }
};

TEST_F(VolleyShotsTest, SelectorsPickTheSpread) {
    struct Case {
        uint32_t tx, selector;
        Draws draws;
        std::array<int32_t, 3> offset;
        uint8_t kind;
    };
    // Each pair is a base and a span, and a draw gives base + fraction * span. With 0.75, 0.25 and
    // 0.5 the wide spread gives -4800 + 0.75 * 9600 = 2400, then -2400 and 8000; the broad one
    // gives 4000, -4000 and 6400.
    Draws wide{{-4800, 9600}, {-4800, 9600}, {0, 16000}}, broad{{-8000, 16000}, {-8000, 16000}, {0, 12800}};
    // Selector 255 gives kind 26, the others here 27. Selectors 0, 1 and 5 take a fixed offset
    // without a draw, and the last case shows that only the low byte counts: 256 + 255 acts as
    // 255.
    std::vector<Case> cases = {
        {kTargetX, 255, wide, {2400, -2400, 8000}, 26},  // the wide spread at any distance
        {kFarX, 255, wide, {2400, -2400, 8000}, 26},
        {kFarX, 0, {}, {3200, 3200, 9600}, 27},          // the table's entry 0 names the fifth block
        {kFarX, 1, {}, {-12800, -9600, 6400}, 27},
        {kFarX, 5, {}, {6400, 4800, 8000}, 27},
        {kTargetX, 3, {}, {0, 0, 0}, 27},                // within five cells: the object itself
        {kFarX, 6, broad, {4000, -4000, 6400}, 27},
        {kTargetX, 254, broad, {0, 0, 0}, 27},           // the draws stay taken
        {kFarX, 256 + 255, wide, {2400, -2400, 8000}, 26},
    };
    for (const Case& c : cases) {
        clear();
        fractions({0.75, 0.25, 0.5});
        ASSERT_EQ(volley(c.tx, c.selector), 1u);
        EXPECT_EQ(draws(), c.draws) << c.selector;
        int32_t ox = c.tx == kFarX ? 38400 : 9600;
        EXPECT_EQ(aim_point(), (std::array<int32_t, 3>{ox + c.offset[0], kSourceY + c.offset[1], kSourceZ + c.offset[2]}))
            << c.selector << " " << c.tx;
        auto v = of_kind(c.kind);
        EXPECT_EQ(v.size(), 6u);
        EXPECT_EQ(done_flag(), 0u);
    }
}

TEST_F(VolleyShotsTest, SixEffectsFromOnePointOneTickApart) {
    target_at(3200, 0);
    ASSERT_EQ(volley(kTargetX, 3), 1u);
    auto v = of_kind(27);
    ASSERT_EQ(v.size(), 6u);
    // g = (1, 0, -0.0625 ... ) toward the object (no unit height): (9600, 6400, 100) from (6400, 6400, 1300).
    double gz = -1200.0 / 3200;
    // gz is -0.375, the fall per unit of horizontal way. The start lies 300 along that line: x is
    // 6400 + 300 = 6700, and z is 1300 - 112 = 1188, as 112.5 is cut to 112. The velocity is 500
    // along it, with -187.5 cut to -187.
    for (uint32_t i = 0; i < 6; ++i) {
        uint32_t e = v[i];
        EXPECT_EQ(field8(e, kDelay), i);
        EXPECT_EQ(field8(e, kLife), 100);
        EXPECT_EQ(field8(e, kParam), kTargetEntity);
        EXPECT_EQ(field32(e, kModel), model_handle("volley27"));
        EXPECT_EQ(field32(e, kX), kSourceX + 300);
        EXPECT_EQ(field32(e, kZ), kSourceZ + kShooterHeight - static_cast<int32_t>(gz * -300.0));
        EXPECT_EQ(field32(e, kVx), 500);
        EXPECT_EQ(field32(e, kVz), static_cast<int32_t>(gz * 500.0));
        EXPECT_EQ(field16(e, kA), 0);
    }
}

TEST_F(VolleyShotsTest, ATargetCellWithoutAUnitGivesParam255) {
    target_at(3200, 0, 0, false);
    ASSERT_EQ(volley(kTargetX, 0), 1u);
    EXPECT_EQ(field8(of_kind(27).at(0), kParam), 0xff);
    clear();
    ASSERT_EQ(call_cdecl(kK61, {kShooterX, kShooterY, kTargetX, kTargetY, 0}), 1u);
    EXPECT_EQ(field8(of_kind(61).at(0), kParam), 0xff);
}

TEST_F(VolleyShotsTest, Kind61DrawsThreeAndChoosesItsModel) {
    struct Case {
        uint32_t tx;
        double choice;
        const char* model;
        std::array<int32_t, 2> offset;
    };
    for (Case c : {Case{kFarX, 0.8, "pairB", {-1600, -2000}}, Case{kFarX, 0.9, "pairA", {-1600, -2000}},
                   Case{kTargetX, 0.0, "pairB", {0, 0}}}) {
        clear();
        // x and y are drawn first and the model last: -3200 + 0.5 * 3200 = -1600 and -8000 + 0.75
        // * 8000 = -2000. z is not drawn, so the aim keeps the object's height. Of the span of 10,
        // 0.8 gives 8 and pairB, 0.9 gives 9 and pairA.
        fractions({0.5, 0.75, c.choice});
        ASSERT_EQ(call_cdecl(kK61, {kShooterX, kShooterY, c.tx, kTargetY, 0}), 1u);
        EXPECT_EQ(draws(), (Draws{{-3200, 3200}, {-8000, 8000}, {0, 10}}));
        int32_t ox = c.tx == kFarX ? 38400 : 9600;
        EXPECT_EQ(aim_point(), (std::array<int32_t, 3>{ox + c.offset[0], kSourceY + c.offset[1], kSourceZ}));
        auto v = of_kind(61);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(field32(v[0], kModel), model_handle(c.model));
        EXPECT_EQ(field8(v[1], kDelay), 1);
        EXPECT_EQ(field32(v[0], kX), kSourceX);  // at P itself
        EXPECT_EQ(field8(v[0], kLife), 100);
        EXPECT_EQ(done_flag(), 0u);
    }
}

TEST_F(VolleyShotsTest, Kind61FiresFromTheNodeAndTheVolleysDoNot) {
    use_node(true);
    node("gun", 1, 2, 3);
    ASSERT_EQ(call_cdecl(kK61, {kShooterX, kShooterY, kTargetX, kTargetY, 0}), 1u);
    EXPECT_EQ(field32(of_kind(61).at(0), kX), 1);
    EXPECT_EQ(shot_world().strings_built, 1);
    // clear() also sets strings_built back, so the 0 below belongs to the volley alone.
    clear();
    ASSERT_EQ(volley(kTargetX, 0), 1u);
    EXPECT_EQ(shot_world().strings_built, 0);
}

TEST_F(VolleyShotsTest, ALongModelNameIsCutToTheBuffer) {
    std::string name(600, 'm');
    write_guest_cstr(ctx, 0x4c2490, name);
    // Only the first 511 characters are registered, which fill 512 bytes with the ending zero; a
    // lookup by all 600 would not give 999.
    effects_world().models[name.substr(0, 511)] = 999;
    ASSERT_EQ(volley(kTargetX, 0), 1u);
    auto v = of_kind(27);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(field32(v[0], kModel), 999);
}

TEST_F(VolleyShotsTest, AMissingAnchorAnswersZeroWithoutDraws) {
    // No object is put in for 99. Selector 255 otherwise draws at any distance, so the empty
    // draws() shows that the target is checked before the first draw.
    put_cell(kTargetX, kTargetY, 2, 99);
    fractions({0.5, 0.5, 0.5});
    EXPECT_EQ(volley(kTargetX, 255), 0u);
    EXPECT_EQ(call_cdecl(kK61, {kShooterX, kShooterY, kTargetX, kTargetY, 0}), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(made().empty());
}

}  // namespace
}  // namespace recomp::test
