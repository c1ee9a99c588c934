// The kind-69 volley from the shooter's firing node.
#include "effects3/shots_fixture.h"

namespace recomp::test {
namespace {

using namespace field;
// Checks a volley of sprites whose count, delay step and node name are passed by the caller. The
// tests follow the call from resolving both cells, through the optional node lookup and the aim,
// to the draws, the sprites and the done flag. A far target gets flying sprites of kind 69 and a
// flag of 0; a close one gets kind 50 sprites around the target point and a flag of 1. If either
// end can't be resolved, the call answers 0 before it draws or writes anything. The fixture's call
// log and string counters show the order and balance of the node calls.
constexpr uint32_t kShotK69 = 0x423d80, kInner = 0x42405f;
constexpr uint32_t kGun = effects_data::kGunNode, kGun2 = effects_data::kSecondGunNode;

class ShotK69Test : public ShotsTest {
protected:
    // The name is the guest address of the node's text, not the text itself. The spawner uses just
    // the low byte of count and of step.
    uint32_t fire(uint32_t count, uint32_t step, uint32_t name = kGun) {
        return call_cdecl(kShotK69, {kShooterX, kShooterY, kTargetX, kTargetY, count, step, name});
    }
};

TEST_F(ShotK69Test, FlightLifeFromTheLargerAxisDistance) {
    struct Case {
        int32_t dx, dy;
        uint8_t life;
    };
    // Life fits the larger axis distance / 1600 rounded down, less 1: 4799 gives 1, 4800 gives 2,
    // 16000 gives 9. The sign doesn't matter, and (3200, 3200) stays at 1, where a sum of both
    // axes would give 3.
    for (Case c : {Case{3200, 0, 1}, Case{4799, 0, 1}, Case{3200, 3200, 1}, Case{0, -4800, 2}, Case{16000, 100, 9}}) {
        clear();
        target_at(c.dx, c.dy);
        EXPECT_EQ(fire(10, 1), 1u);
        EXPECT_EQ(done_flag(), 0u) << c.dx;
        auto sprites = of_kind(69);
        ASSERT_EQ(sprites.size(), 10u) << c.dx;
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(field8(sprites[i], kLife), c.life);
            EXPECT_EQ(field8(sprites[i], kDelay), i);
        }
        // Four draws per sprite: three for the jitter and one for kB.
        EXPECT_EQ(draws().size(), 40u);
        EXPECT_TRUE(of_kind(50).empty());
    }
}

TEST_F(ShotK69Test, OneSpriteIsTheJitterLessTheScaledDirection) {
    // P = (6400, 6400, 1300), the target point 3200 along x at height 1700: g = (1, 0, 0.125), K = 400.
    fractions({0.5, 0.25, 1.0 / 8, 3.0 / 7});
    ASSERT_EQ(fire(1, 1), 1u);
    EXPECT_EQ(draws(), (std::vector<std::pair<int32_t, int32_t>>{{-80, 160}, {-80, 160}, {-40, 80}, {0, 7}}));
    // The fractions give the jitter 0, -40 and -30: for instance -40 + 80 / 8 = -30 for z. The
    // direction times 400 is then taken off, so vz = -30 - 0.125 x 400 = -80.
    int32_t vx = 0 - 400, vy = -40 - 0, vz = -30 - 50;
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(field32(0, kVx), vx);
    EXPECT_EQ(field32(0, kVy), vy);
    EXPECT_EQ(field32(0, kVz), vz);
    // The sprite is placed one velocity step from the source: 6400 - 400 = 6000 in x and 1300 - 80
    // = 1220 in z.
    EXPECT_EQ(field32(0, kX), kSourceX + vx);
    EXPECT_EQ(field32(0, kY), kSourceY + vy);
    EXPECT_EQ(field32(0, kZ), kSourceZ + kShooterHeight + vz);
    EXPECT_EQ(field16(0, kA), 6);
    EXPECT_EQ(field16(0, kB), 3);
    EXPECT_EQ(field8(0, kParam), 5);
    EXPECT_EQ(field8(0, kClass), 2);
    EXPECT_EQ(field32(0, kModel), -1);
}

TEST_F(ShotK69Test, DelaysAreTheStepProductsLowByte) {
    ASSERT_EQ(fire(10, 30), 1u);
    auto sprites = of_kind(69);
    ASSERT_EQ(sprites.size(), 10u);
    std::vector<uint32_t> delays;
    for (uint32_t i : sprites) delays.push_back(field8(i, kDelay));
    // Sprite i waits i x 30, kept in one byte: the last is 9 x 30 = 270, less 256 = 14.
    EXPECT_EQ(delays, (std::vector<uint32_t>{0, 30, 60, 90, 120, 150, 180, 210, 240, 14}));
    clear();
    ASSERT_EQ(fire(256 + 2, 256 + 5), 1u);  // only the low bytes count
    EXPECT_EQ(of_kind(69).size(), 2u);
    EXPECT_EQ(field8(of_kind(69)[1], kDelay), 5);
}

TEST_F(ShotK69Test, ACloseTargetGetsKind50SpritesAndTheFlagIsSet) {
    // The larger axis is 1600, which gives 1600 / 1600 - 1 = 0 life, so there is no flight.
    target_at(1600, 800);
    put32(0x4fe63c, 0);
    fractions({0.5, 0.5, 0.25, 0.75});
    ASSERT_EQ(fire(10, 1), 1u);
    EXPECT_EQ(done_flag(), 1u);
    // Ten sprites take four draws each for the hits, and the volley takes its own forty although
    // it makes no sprite. A change that skips them would shift later random values.
    EXPECT_EQ(draws().size(), 80u);
    EXPECT_TRUE(of_kind(69).empty());  // the lifeless volley makes nothing
    auto hits = of_kind(50);
    ASSERT_EQ(hits.size(), 10u);
    // The first: size 12, then z, y, x offsets 0, -800, 800 about the target point.
    EXPECT_EQ(field8(hits[0], kParam), 12);
    EXPECT_EQ(field32(hits[0], kZ), kSourceZ + kTargetHeight + 0);
    EXPECT_EQ(field32(hits[0], kY), kSourceY + 800 - 800);
    EXPECT_EQ(field32(hits[0], kX), kSourceX + 1600 + 800);
    EXPECT_EQ(field16(hits[0], kA), 6);
    EXPECT_EQ(field8(hits[0], kLife), 8);
    // The size comes first: 5 + 0.5 x 15 = 12.5, cut to 12. The hits use draws 0 to 39, so the
    // volley's jitter begins at index 40.
    EXPECT_EQ(draws()[0], (std::pair<int32_t, int32_t>{5, 15}));
    EXPECT_EQ(draws()[1], (std::pair<int32_t, int32_t>{-1600, 3200}));
    EXPECT_EQ(draws()[40], (std::pair<int32_t, int32_t>{-80, 160}));
}

TEST_F(ShotK69Test, CountZeroMakesNothing) {
    // Neither 0 nor 1, so the 0 expected below must have been written by the call.
    put32(0x4fe63c, 7);
    ASSERT_EQ(fire(0, 1), 1u);
    EXPECT_EQ(done_flag(), 0u);  // a flight was found
    EXPECT_TRUE(made().empty());
    EXPECT_TRUE(draws().empty());
    clear();
    target_at(0, 0);
    ASSERT_EQ(fire(0, 1), 1u);
    EXPECT_EQ(done_flag(), 0x55u);  // no flight and no sprites: the flag is left
    EXPECT_TRUE(made().empty());
}

TEST_F(ShotK69Test, TargetWithoutAUnitIsAimedAtTheShootersHeight) {
    target_at(3200, 0, 0, false);
    ASSERT_EQ(fire(1, 1), 1u);
    auto g = calls_named("geometry_between_points");
    ASSERT_EQ(g.size(), 1u);
    // Without a unit there is no target height to add, so the aim stays level with the muzzle at
    // 1300 instead of 1700.
    EXPECT_EQ(g[0].arg_i(5), kSourceZ + kShooterHeight);
    target_at(3200, 0, 0, true);
    clear();
    ASSERT_EQ(fire(1, 1), 1u);
    EXPECT_EQ(calls_named("geometry_between_points")[0].arg_i(5), kSourceZ + kTargetHeight);
}

TEST_F(ShotK69Test, TheFiringNodeMovesTheSourcePoint) {
    node("gun", 7000, 6000, 2000);
    struct Case {
        bool flag;
        uint32_t name;
        int32_t x, y, z;
        int built;
    };
    // The flag with a known name moves the source. The flag with a name the fixture has no node
    // for still builds a string, but keeps the raised object's point. Without the flag no string
    // is built.
    for (Case c : {Case{true, kGun, 7000, 6000, 2000, 1}, Case{true, kGun2, kSourceX, kSourceY, 1300, 1},
                   Case{false, kGun, kSourceX, kSourceY, 1300, 0}}) {
        clear();
        use_node(c.flag);
        ASSERT_EQ(fire(1, 1, c.name), 1u);
        auto g = calls_named("geometry_between_points");
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].arg_i(0), c.x);
        EXPECT_EQ(g[0].arg_i(1), c.y);
        EXPECT_EQ(g[0].arg_i(2), c.z);
        EXPECT_EQ(shot_world().strings_built, c.built);
        // The string is released whether or not the node was found.
        EXPECT_EQ(shot_world().strings_released, c.built);
        EXPECT_EQ(count("model_point_transform"), static_cast<size_t>(c.built));
    }
    // clear() doesn't reset string_flags, so this holds one entry from each of the first two
    // cases.
    EXPECT_EQ(shot_world().string_flags, (std::vector<uint32_t>{1, 1}));
    // The model object of the shooter's table A record and the name's text reach model_point_transform.
    EXPECT_EQ(calls_named("string_from_text").size(), 0u);  // the last case built none
}

TEST_F(ShotK69Test, TheNodeCallsComeInOrder) {
    use_node(true);
    node("gun", 7000, 6000, 2000);
    // A count of 0 makes no sprites, yet the node lookup and the aim still run.
    ASSERT_EQ(fire(0, 1), 1u);
    std::vector<std::string> order;
    for (const auto& n : names())
        if (n == "string_from_text" || n == "model_point_transform" || n == "string_release" ||
            n == "geometry_between_points")
            order.push_back(n);
    // The string must outlive the transform that reads its text, and it is gone before the aim is
    // taken.
    EXPECT_EQ(order, (std::vector<std::string>{"string_from_text", "model_point_transform", "string_release",
                                               "geometry_between_points"}));
    EXPECT_EQ(calls_named("model_point_transform")[0].args[0], kModelObject);
    EXPECT_EQ(calls_named("string_from_text")[0].args[0], kGun);
}

TEST_F(ShotK69Test, AMissingAnchorAnswersZeroBeforeAnyDraw) {
    use_node(true);
    struct Case {
        const char* what;
        // Breaks one thing after the loop has restored the whole setup.
        std::function<void()> set;
        uint32_t sx;
    };
    std::vector<Case> cases = {
        {"source off the map", [] {}, 200},
        {"no source object", [this] { put_cell(kShooterX, kShooterY, 0xffff, kShooterEntity); }, kShooterX},
        {"no shooter", [this] { put_cell(kShooterX, kShooterY, 1, 0xffff); }, kShooterX},
        {"target off the map",
         [this] {
             // A 4 x 4 map still holds the shooter's cell (2, 2) but not the target's cell (5, 2).
             // The shooter's cell is written again for the new map.
             put_map(4, 4);
             put_cell(kShooterX, kShooterY, 1, kShooterEntity);
         },
         kShooterX},
        {"target unit refused", [this] { put_cell(kTargetX, kTargetY, 2, 77); }, kShooterX},
        {"no target object", [this] { put_cell(kTargetX, kTargetY, 0xffff, kTargetEntity); }, kShooterX},
        {"no table A record", [this] { write8(ctx, shooter_ + 75, 250); }, kShooterX},
    };
    for (const Case& c : cases) {
        // Each case damages the map, a cell or the shooter's record, so all of them are put back
        // before the next one; otherwise a case could pass because of an earlier fault.
        put_map(16, 16);
        put_cell(kShooterX, kShooterY, 1, kShooterEntity);
        target_at(3200, 0);
        write8(ctx, shooter_ + 75, kShooterTableA);
        clear();
        c.set();
        EXPECT_EQ(call_cdecl(kShotK69, {c.sx, kShooterY, kTargetX, kTargetY, 10, 1, kGun}), 0u) << c.what;
        EXPECT_TRUE(draws().empty()) << c.what;
        EXPECT_TRUE(made().empty()) << c.what;
        EXPECT_EQ(done_flag(), 0x55u) << c.what;
        EXPECT_EQ(shot_world().strings_live, 0) << c.what;
    }
}

TEST_F(ShotK69Test, TheInnerEntryStops) {
    // Calling an address in the middle of the function must fail with this message rather than
    // run.
    EXPECT_FAILURE(call_cdecl(kInner, {}), "a block inside spawn_shot_k69 at 0x0042405f isn't translated yet");
}

}  // namespace
}  // namespace recomp::test
