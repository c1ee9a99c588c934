// The behaviours that spawn while they run or when they end, turn into kind 7, split, or steer.
#include <cmath>

#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using effects_data::kind_of;
using Draws = std::vector<std::pair<int32_t, int32_t>>;

// Byte offsets into a record. Position and velocity are 32-bit fields, a, b and c are 16-bit, and
// param, life and kind are single bytes, so the width of the read has to match. Several orbiting
// and converging kinds keep a target point in the velocity fields.
constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26,
                   kC = 0x28, kParam = 0x54, kLife = 0x45, kKind = 0x44;

class EffectEmittersTest : public EffectsTest {
protected:
    // Returns the arguments of call n (from 0) to the named function as signed values, so that
    // negative coordinates can be compared directly.
    std::vector<int32_t> args_of(const std::string& name, size_t n = 0) {
        auto c = calls_named(name).at(n);
        std::vector<int32_t> out;
        for (size_t i = 0; i < c.args.size(); ++i) out.push_back(c.arg_i(i));
        return out;
    }
};

// Life 11 gives ten updates that end at lives 10 to 1 and an eleventh that reaches 0. That last
// one rewrites the record in place as kind 7 with a fresh life of 6, so it stays in use instead of
// being released by the next update.
TEST_F(EffectEmittersTest, GrowingCounterCapsItsCellAndBecomesKind7) {
    make(0, Made{.kind = kind_of(0x41e7fc), .life = 11, .param = 1, .z = 5000});
    std::vector<int16_t> cells;
    for (int f = 0; f < 10; ++f) {
        update(0);
        cells.push_back(field16(0, kB));
    }
    EXPECT_EQ(cells, (std::vector<int16_t>{2, 3, 3, 4, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(field8(0, kKind), kind_of(0x41e7fc));
    EXPECT_EQ(done_flag(), 0u);
    // A draw is recorded as a base and a range, and its value is base + fraction * range: 0 + 0.5
    // * 400 = 200, 0 + 0.25 * 400 = 100 and 200 + 0.5 * 400 = 400, taken in the order vx, vy, vz.
    fractions({0.5, 0.25, 0.5});
    update(0);  // life 0
    EXPECT_EQ(field8(0, kKind), 7);
    EXPECT_EQ(field8(0, kLife), 6);
    EXPECT_EQ(field8(0, kParam), 12);
    EXPECT_EQ(field32(0, kVx), 200);
    EXPECT_EQ(field32(0, kVy), 100);
    EXPECT_EQ(field32(0, kVz), 400);
    EXPECT_EQ(done_flag(), 1u);
    EXPECT_EQ(draws(), (Draws{{0, 400}, {0, 400}, {200, 400}}));
    EXPECT_EQ(in_use(0), 1u);
}

// A full turn is 4096 steps, so the fractions 0.25, 0.5 and 0.75 become 1024, 2048 and 3072.
TEST_F(EffectEmittersTest, TumblerDrawsThreeAnglesEachFrame) {
    make(0, Made{.kind = kind_of(0x41e792), .life = 3});
    fractions({0.25, 0.5, 0.75});
    update(0);
    EXPECT_EQ(field16(0, kA), 1024);
    EXPECT_EQ(field16(0, kB), 2048);
    EXPECT_EQ(field16(0, kC), 3072);
    EXPECT_EQ(field8(0, kKind), kind_of(0x41e792));
}

TEST_F(EffectEmittersTest, SpiralOrbitStepAngles) {
    // With vz 0 the step is 1000 at life 50, or 20 per life left. With vz 1 it falls from 280 at
    // life 50 to -20 at life 20, stored as 0xffec, so the orbit changes direction on the way.
    struct Case { int32_t vz; uint8_t life_after; uint16_t step; };
    for (Case c : {Case{0, 50, 1000}, Case{1, 50, 280}, Case{1, 20, 0xffec}}) {
        forget();
        uint16_t seen = 0;
        auto turn = plan(0x4039a0).effect;
        // The wrapper notes the angle, found 4 bytes into the second argument, and then runs the
        // planned turn, since the handler goes on to use the turned vector.
        plan(0x4039a0).effect = [&seen, turn](CpuContext& x) {
            seen = read16(x, arg(x, 1) + 4);
            return turn(x);
        };
        make(0, Made{.kind = kind_of(0x41ed5a), .life = static_cast<uint8_t>(c.life_after + 1), .x = 1000, .y = 0,
                     .vx = 0, .vy = 0, .vz = c.vz});
        update(0);
        EXPECT_EQ(seen, c.step) << c.vz << " " << int(c.life_after);
        // The plan is put back in each round because the wrapper holds a reference to this round's
        // seen; without this the next round would also wrap the old wrapper.
        plan(0x4039a0).effect = turn;
    }
}

// Here vx and vy are the centre of the orbit, not a speed. The vector from the record to the
// centre is (100 - 1100, 0) = (-1000, 0), shortened by a tenth to -900. Turned by almost half a
// circle it points along +x, so x ends near 100 + 900.
TEST_F(EffectEmittersTest, SpiralOrbitShrinksTurnsAndEndsItselfAtLife1) {
    make(0, Made{.kind = kind_of(0x41ed5a), .life = 103, .x = 1100, .y = 2000, .vx = 100, .vy = 2000});
    update(0);  // life 102: step 2040 (half a turn less 8): the shrunk vector (-900, 0) turned
    EXPECT_NEAR(field32(0, kX), 100 + 900, 20);
    EXPECT_EQ(field32(0, kZ), 1000);
    ASSERT_EQ(count("engine_map_span"), 1u);
    // The span runs from the centre to the new position, both at height 0. The last two arguments
    // are compared with themselves, so this check leaves their values open.
    EXPECT_EQ(args_of("engine_map_span"), (std::vector<int32_t>{100, 2000, 0, field32(0, kX), field32(0, kY), 0, 0,
                                                                 args_of("engine_map_span")[7],
                                                                 args_of("engine_map_span")[8]}));
    // Life 2 drops to 1 here, and the handler frees the record in that same update, so this kind
    // does not reach life 0.
    make(1, Made{.kind = kind_of(0x41ed5a), .life = 2, .x = 1000, .vx = 0, .vy = 0, .vz = 0});
    update(1);
    EXPECT_EQ(in_use(1), 0u);
    EXPECT_NE(field32(1, kX), 1000);  // still moved in its last update
}

// The centre (vx, vy) is the origin. A step of 102 out of 4096 is about 9 degrees.
TEST_F(EffectEmittersTest, FixedOrbitTurnsBy102AroundTheCentre) {
    uint16_t seen = 0;
    auto turn = plan(0x4039a0).effect;
    plan(0x4039a0).effect = [&seen, turn](CpuContext& x) {
        seen = read16(x, arg(x, 1) + 4);
        return turn(x);
    };
    make(0, Made{.kind = kind_of(0x41ef0e), .life = 20, .x = 500, .y = 0, .z = 77, .vx = 0, .vy = 0});
    update(0);
    EXPECT_EQ(seen, 102);
    // d = (-500, 0) turned by 102 steps, then x = vx - ox: back on the circle of radius 500.
    int32_t x = field32(0, kX), y = field32(0, kY);
    // The 2 units of tolerance cover integer rounding. The sign of x matters as well: without the
    // subtraction from the centre the point would lie on the far side, near -494.
    EXPECT_NEAR(std::hypot(x, y), 500.0, 2.0);
    EXPECT_GT(x, 0);
    EXPECT_EQ(field32(0, kZ), 77);
}

// The copies get two thirds of param, 9 giving 6, which makes them smaller with each split. The
// parent moves first, 3000 + 100 = 3100, and then loses 32 of its vz, so the copies start at the
// moved height but build on the slowed 68.
TEST_F(EffectEmittersTest, SplitterMakesFourSmallerCopies) {
    make(0, Made{.kind = kind_of(0x41e9f8), .life = 1, .param = 9, .x = 10, .y = 20, .z = 3000, .vz = 100});
    fractions({0.5, 0.5, 0.5, 0.0});
    update(0);
    EXPECT_EQ(field32(0, kVz), 68);
    EXPECT_EQ(field16(0, kB), 1);
    // The parent at life 0 is still in use beside its four copies.
    ASSERT_EQ(used_count(), 5u);
    for (uint32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(field8(i, kKind), 75);
        EXPECT_EQ(field8(i, kParam), 6);
        EXPECT_EQ(field8(i, 0x56), 2);
        EXPECT_EQ(field32(i, kZ), 3100);  // moved by the velocity before its fall
    }
    EXPECT_EQ(field32(1, kVz), 68 + 0);
    EXPECT_EQ(field32(1, kVy), 0);
    EXPECT_EQ(field32(1, kVx), 0);
    EXPECT_EQ(field8(1, kLife), 3);
    // Four draws per copy: three offsets for the velocity and one for the life. With fractions of
    // 0.5 the offsets cancel out, -160 + 0.5 * 320 = 0, and the life draw at 0.0 gives its base,
    // 3.
    ASSERT_EQ(draws().size(), 16u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{-160, 320}, {-320, 640}, {-320, 640}, {3, 10}}));
    // Kind 75 splits again: param 6 gives copies of 4.
    EXPECT_EQ(effects_data::kind_block(75), 0x41e9f8u);
}

// With param this small the splitting stops: one follow-up is spawned at the record's own
// position, no copy is made and no random number is used up.
TEST_F(EffectEmittersTest, SplitterWithASmallParamEndsInKind23Models) {
    make(0, Made{.kind = kind_of(0x41e9f8), .life = 1, .param = 2, .x = 10, .y = 20, .z = 3000});
    update(0);
    EXPECT_EQ(args_of("spawn_followup_k23b"), (std::vector<int32_t>{10, 20, 3000, 5, 5}));
    EXPECT_EQ(used_count(), 1u);
    EXPECT_TRUE(draws().empty());
}

// The direction comes from the table index, even indexes turning by -85 and odd ones by 85, so the
// same effect spins differently depending on which record it was given.
TEST_F(EffectEmittersTest, SpinningMoverTurnsByItsIndexParity) {
    make(6, Made{.kind = kind_of(0x41e725), .life = 5});
    make(7, Made{.kind = kind_of(0x41e725), .life = 5});
    update(6);
    update(7);
    EXPECT_EQ(field16(6, kC), -85);
    EXPECT_EQ(field16(7, kC), 85);
    make(8, Made{.kind = kind_of(0x41e725), .life = 1, .x = 1, .y = 2, .z = 3, .vz = 10});
    update(8);
    EXPECT_EQ(done_flag(), 1u);
    // The spawn height is taken after the move: z 3 + 10 = 13, then lowered by 12800.
    EXPECT_EQ(args_of("spawn_effect_k"), (std::vector<int32_t>{1, 2, 13 - 12800}));
}

TEST_F(EffectEmittersTest, DriftingEmitterKeepsTheTrackedPositionAndSometimesSpawns) {
    make(0, Made{.kind = kind_of(0x41e631), .life = 5, .x = 1, .y = 2, .z = 3, .vx = 10, .vy = 20, .vz = 30});
    fractions({0.2});
    EXPECT_EQ(update(0), 1u);
    // The three globals receive the position after the move, 1 + 10, 2 + 20 and 3 + 30. The
    // velocity grows only after that: vx goes from 10 to 60, yet x moved by 10.
    EXPECT_EQ(read_i32(ctx, 0x4fe3f8), 11);
    EXPECT_EQ(read_i32(ctx, 0x4fe3fc), 22);
    EXPECT_EQ(read_i32(ctx, 0x4fe400), 33);
    EXPECT_EQ(field32(0, kVx), 60);
    EXPECT_EQ(field16(0, kB), 3);
    EXPECT_EQ(count("spawn_followup_k25"), 0u);
    // A draw of 0.2 spawned nothing and 0.1 does. The spawner is planned to answer 0, and the
    // update has to pass that failure on to its caller.
    fractions({0.1});
    plan(0x42b150).result = 0;
    make(0, Made{.kind = kind_of(0x41e631), .life = 1});
    EXPECT_EQ(update(0), 0u);  // a failed spawn ends it before the tail
    EXPECT_EQ(count("spawn_followup_k25"), 1u);
    EXPECT_EQ(done_flag(), 0u);
}

TEST_F(EffectEmittersTest, SinkingEmitterComparesTheRawDrawAndEndsInAKind10Sprite) {
    make(0, Made{.kind = kind_running(0x41e8ad), .life = 2, .x = 100, .y = 200, .z = 5000});
    fractions({0.8});  // 8.0 is not above the threshold
    update(0);
    EXPECT_EQ(count("spawn_followup_k23b"), 0u);
    EXPECT_EQ(field16(0, kB), 1);
    EXPECT_EQ(field32(0, kZ), 4840);
    forget();
    fractions({0.81, 0.25, 0.5, 0.75});
    update(0);  // life 0
    // The offsets are drawn in the order z, y, x, the reverse of the arguments: 0.25 gives -500
    // for z, 0.5 gives 0 for y and 0.75 gives 500 for x. The height is 5000 less two steps of 160,
    // so 4680 before the offset.
    EXPECT_EQ(args_of("spawn_followup_k23b"), (std::vector<int32_t>{100 + 500, 200 + 0, 4680 - 500, 1, 10}));
    EXPECT_EQ(draws(), (Draws{{0, 10}, {-1000, 2000}, {-1000, 2000}, {-1000, 2000}}));
    ASSERT_EQ(in_use(1), 1u);
    EXPECT_EQ(field8(1, kKind), 10);
    // Updating record 0 alone does not touch the new sprite, so its life is still the full 10.
    EXPECT_EQ(field8(1, kLife), 10);
    EXPECT_EQ(field32(1, kVz), 800);
    EXPECT_EQ(field8(1, kParam), 20);
    EXPECT_EQ(field16(1, kA), 4);
}

// Param shrinks with the life left, 20 at life 29 and 0 at life 0, while z rises by 400 from the
// fixture's default of 1000.
TEST_F(EffectEmittersTest, RisingEmitterSizesByLifeAndEndsInAKind23Model) {
    make(0, Made{.kind = kind_of(0x41ee47), .life = 30});
    update(0);
    EXPECT_EQ(field8(0, kParam), 20);
    EXPECT_EQ(field32(0, kZ), 1400);
    make(0, Made{.kind = kind_of(0x41ee47), .life = 1, .x = 5});
    // The three fractions of 0.5 make the position offsets 0, so the follow-up appears at the
    // record's own x and y.
    fractions({0.0, 0.5, 0.5, 0.5});
    update(0);
    EXPECT_EQ(field8(0, kParam), 0);
    EXPECT_EQ(args_of("spawn_followup_k23b"), (std::vector<int32_t>{5, 0, 1400, 1, 10}));
}

TEST_F(EffectEmittersTest, EndOfLifeFollowUps) {
    struct Case { uint32_t block; std::string spawner; std::vector<int32_t> args; bool done; };
    // Each record starts at (1000, 2000, 3000) moving (10, 20, 30) and runs its last update.
    const Case cases[] = {
        {0x41f166, "spawn_followup_k23b", {1010, 2020, 3030, 10, 10}, false},
        {0x41f241, "spawn_followup_k40", {1010, 2020, 3000, 20}, true},
        {0x41f2d3, "spawn_followup_k16a", {1010, 2020, 3030, 1}, false},
    };
    for (const Case& c : cases) {
        forget();
        // The flag is a global that outlives a record, so each case has to start from 0.
        put32(0x4fe63c, 0);
        make(0, Made{.kind = kind_of(c.block), .life = 2, .x = 1000, .y = 2000, .z = 3000, .vx = 10, .vy = 20,
                     .vz = 30});
        update(0);
        // Life 2 only reaches 1 here, which is one update too early for the follow-up.
        EXPECT_EQ(count(c.spawner), 0u) << c.spawner;
        make(0, Made{.kind = kind_of(c.block), .life = 1, .x = 1000, .y = 2000, .z = 3000, .vx = 10, .vy = 20,
                     .vz = 30});
        EXPECT_EQ(update(0), 1u);
        EXPECT_EQ(args_of(c.spawner), c.args) << c.spawner;
        EXPECT_EQ(done_flag(), c.done ? 1u : 0u) << c.spawner;
    }
}

TEST_F(EffectEmittersTest, TrailLayerAndBurstTriggerSpawnEveryUpdate) {
    // The vz of 999 is a decoy: this kind moves x and y by their velocity but sinks by a fixed
    // 160, so z becomes 843.
    make(0, Made{.kind = kind_of(0x41f1ea), .life = 9, .x = 1, .y = 2, .z = 1003, .vx = 10, .vy = 20, .vz = 999});
    EXPECT_EQ(update(0), 1u);
    EXPECT_EQ(args_of("spawn_followup_k16b"), (std::vector<int32_t>{11, 22, 1003 - 160, 5}));
    EXPECT_EQ(field32(0, kZ), 1003 - 160);
    plan(0x42a480).result = 0;
    EXPECT_EQ(update(0), 0u);

    // Life 3 gives spawns at lives 2, 1 and 0, and the fourth update frees the record before its
    // handler, hence three calls. The record stays at x 7 despite its vx of 50, and the spawn
    // height is 9 + 1600.
    make(1, Made{.kind = kind_of(0x41f448), .life = 3, .x = 7, .y = 8, .z = 9, .vx = 50});
    for (int f = 0; f < 4; ++f) {
        put32(0x4fe63c, 0);
        update(1);
    }
    ASSERT_EQ(count("spawn_effect_i"), 3u);
    EXPECT_EQ(args_of("spawn_effect_i", 2), (std::vector<int32_t>{7, 8, 1609, 0}));
    EXPECT_EQ(field32(1, kX), 7);
    EXPECT_EQ(in_use(1), 0u);
}

// The velocity fields hold the target point, here the origin. One axis already close to it is
// enough to stop the movement on all three until life 10.
TEST_F(EffectEmittersTest, ConvergerNearItsTargetWaitsUntilLife10) {
    make(0, Made{.kind = kind_of(0x41ebf9), .life = 12, .x = 40, .y = 1000, .z = 1000, .vx = 0, .vy = 0, .vz = 0});
    fractions({0.0, 0.5});
    update(0);  // life 11: |dx| = 40, so it does not move
    EXPECT_EQ(field32(0, kX), 40);
    EXPECT_EQ(field16(0, kB), 0);
    EXPECT_EQ(field8(0, kParam), 8);
    EXPECT_EQ(draws(), (Draws{{3, 10}, {3, 10}}));
    fractions({0.0, 0.75, 0.25, 0.5});
    update(0);  // life 10: a random velocity, and the move by minus it
    // From here the velocity fields hold a real velocity: the fractions 0.75, 0.25 and 0.5 give
    // 800, -800 and 0. It is subtracted from the position, so x falls by 800 and y rises by 800.
    EXPECT_EQ(field32(0, kVx), 800);
    EXPECT_EQ(field32(0, kVy), -800);
    EXPECT_EQ(field32(0, kVz), 0);
    EXPECT_EQ(field32(0, kX), 40 - 800);
    EXPECT_EQ(field32(0, kY), 1000 + 800);
}

TEST_F(EffectEmittersTest, ConvergerClosesInByAQuarter) {
    make(0, Made{.kind = kind_of(0x41ebf9), .life = 30, .x = 400, .y = -800, .z = 1200, .vx = 0, .vy = 0, .vz = 0});
    update(0);
    // Every axis loses a quarter of its distance to the target: 400 - 100, -800 + 200 and 1200 -
    // 300.
    EXPECT_EQ(field32(0, kX), 300);
    EXPECT_EQ(field32(0, kY), -600);
    EXPECT_EQ(field32(0, kZ), 900);
    EXPECT_EQ(field16(0, kB), 3);
    EXPECT_EQ(field8(0, kParam), 5);
    // Life 41 counts down to 40, at which the record still stands still; the record above moved at
    // life 29.
    make(1, Made{.kind = kind_of(0x41ebf9), .life = 41, .x = 400});
    update(1);
    EXPECT_EQ(field32(1, kX), 400);
}

}  // namespace
}  // namespace recomp::test
