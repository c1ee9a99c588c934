// The behaviours that only move and animate their record.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using effects_data::kind_of;

constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26,
                   kC = 0x28, kParam = 0x54, kLife = 0x45;

class EffectMoversTest : public EffectsTest {};

// The velocity is used before it changes: x is 14 after two updates, so the second still moved by
// the old 7. The scatter then replaces vx and vy rather than adding to them, and it happens in the
// update that reaches life 10 and not again at life 9. From life 10 on vz changes by 32 per
// update.
TEST_F(EffectMoversTest, ScatteringFallerSlowsItsFallAtLife10AndScatters) {
    make(0, Made{.kind = kind_of(0x41e5b4), .life = 12, .vx = 7, .vy = 8});
    fractions({0.75, 0.25});
    update(0);  // life 11
    EXPECT_EQ(field32(0, kVz), -640);
    EXPECT_TRUE(draws().empty());
    update(0);  // life 10
    EXPECT_EQ(field32(0, kVz), -672);
    EXPECT_EQ(field32(0, kVx), -160 + 240);
    EXPECT_EQ(field32(0, kVy), -160 + 80);
    EXPECT_EQ(draws(), (std::vector<std::pair<int32_t, int32_t>>{{-160, 320}, {-160, 320}}));
    EXPECT_EQ(field32(0, kX), 14);
    update(0);  // life 9
    EXPECT_EQ(field32(0, kVz), -704);
    EXPECT_EQ(draws().size(), 2u);
}

// The factor differs by axis: at life 4, x and y move by one and a half times their velocity,
// while z rises by 200 for a vz of 300. At life 5 both x and z move by twice their velocity.
TEST_F(EffectMoversTest, FlickeringMoverMovesOneAndAHalfTimesBelowLife5) {
    make(0, Made{.kind = kind_of(0x41eb2e), .life = 5, .vx = 10, .vy = 20, .vz = 300});
    fractions({0.5, 0.5});
    update(0);  // life 4
    EXPECT_EQ(field32(0, kX), 15);
    EXPECT_EQ(field32(0, kY), 30);
    EXPECT_EQ(field32(0, kZ), 1000 + 200);
    EXPECT_EQ(field16(0, kA), 2);
    // The drawn values are cut to integers: 0.5 * 7 = 3.5 gives 3, and 5 + 0.5 * 15 = 12.5 gives
    // 12.
    EXPECT_EQ(field16(0, kB), 3);
    EXPECT_EQ(field8(0, kParam), 12);
    EXPECT_EQ(draws(), (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {5, 15}}));
    make(1, Made{.kind = kind_of(0x41eb2e), .life = 6, .vx = 10, .vz = 300});
    update(1);  // life 5: twice the velocity
    EXPECT_EQ(field32(1, kX), 20);
    EXPECT_EQ(field32(1, kZ), 1600);
    EXPECT_EQ(field16(1, kA), 0);
}

// A truncated third is subtracted, which is not the same as keeping a truncated two thirds: 100 -
// 33 = 67, not 66. This is also why the speed sticks at 2, since 2 / 3 is 0 and nothing more is
// taken off.
TEST_F(EffectMoversTest, DraggedMoverLosesAThirdUntilTwo) {
    make(0, Made{.kind = kind_of(0x41f018), .life = 100, .vx = 100});
    std::vector<int32_t> seen;
    for (int f = 0; f < 13; ++f) {
        seen.push_back(field32(0, kVx));
        update(0);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 67, 45, 30, 20, 14, 10, 7, 5, 4, 3, 2, 2}));
    // The cell is 7 less the life left; 13 updates take the life from 100 to 87, giving -80.
    EXPECT_EQ(field16(0, kB), 7 - 87);
}

// The first block counts 7 - life / 2 with the half truncated: life 20 gives -3 and life 15 gives
// 0. The second counts 7 - life, so life 8 gives -1.
TEST_F(EffectMoversTest, FrameCountersByLife) {
    struct Case { uint32_t block; uint8_t life_after; int16_t b; };
    for (Case c : {Case{0x41efd9, 20, -3}, Case{0x41efd9, 0, 7}, Case{0x41efd9, 15, 0}, Case{0x41effb, 0, 7},
                   Case{0x41effb, 8, -1}}) {
        // Life starts one higher because the countdown runs before the handler.
        make(0, Made{.kind = kind_of(c.block), .life = static_cast<uint8_t>(c.life_after + 1)});
        update(0);
        EXPECT_EQ(field16(0, kB), c.b) << std::hex << c.block << std::dec << " life " << int(c.life_after);
    }
    EXPECT_EQ(static_cast<uint16_t>(-3), 0xfffdu);
}

// The position check is the same for all nine blocks, z 3 + 30 = 33, because a change to vz takes
// effect after the move. Param starts at 255 so that a step also shows the byte wrapping to 0.
TEST_F(EffectMoversTest, PlainMoversByVelocity) {
    struct Case { uint32_t block; int32_t vz_after; int param_step; };
    for (Case c : {Case{0x41e971, 30, 1}, Case{0x41efa6, 430, 0}, Case{0x41f37c, 29, 0}, Case{0x41f495, 30, 0},
                   Case{0x41f4c0, 30, 0}, Case{0x41e9b6, 30 - 320, 0}, Case{0x41f4e3, 30, 1},
                   Case{0x41f0ac, 30, 1}, Case{0x41f08c, 30, 0}}) {
        make(0, Made{.kind = kind_running(c.block), .life = 20, .param = 255, .x = 1, .y = 2, .z = 3, .vx = 10,
                     .vy = -20, .vz = 30});
        update(0);
        EXPECT_EQ(field32(0, kX), 11) << std::hex << c.block;
        EXPECT_EQ(field32(0, kY), -18) << std::hex << c.block;
        EXPECT_EQ(field32(0, kZ), 33) << std::hex << c.block;
        EXPECT_EQ(field32(0, kVz), c.vz_after) << std::hex << c.block;
        EXPECT_EQ(field8(0, kParam), c.param_step ? 0 : 255) << std::hex << c.block;  // 255 + 1 wraps to 0
    }
}

// The marker 77 shows that the cell is left alone, not set to some default, until life drops to 8,
// where it becomes 3.
TEST_F(EffectMoversTest, LateCountersCountOnlyBelowLife9) {
    for (uint32_t block : {0x41f08cu, 0x41f0acu}) {
        make(0, Made{.kind = kind_running(block), .life = 10, .b = 77});
        update(0);  // life 9
        EXPECT_EQ(field16(0, kB), 77);
        update(0);  // life 8
        EXPECT_EQ(field16(0, kB), 3);
    }
}

// The move uses the full velocity and the damping follows: x moves by 100, then vx loses a
// twentieth and becomes 95. Neither z nor vz takes part, so the vz of 500 has no effect.
TEST_F(EffectMoversTest, GlidingMoverKeepsItsHeight) {
    make(0, Made{.kind = kind_of(0x41f117), .life = 20, .vx = 100, .vy = -40, .vz = 500});
    update(0);
    EXPECT_EQ(field32(0, kX), 100);
    EXPECT_EQ(field32(0, kY), -40);
    EXPECT_EQ(field32(0, kZ), 1000);
    EXPECT_EQ(field32(0, kVx), 95);
    EXPECT_EQ(field32(0, kVy), -38);
    EXPECT_EQ(field32(0, kVz), 500);
}

TEST_F(EffectMoversTest, SignallersSetTheFlagOnlyWhenLifeReaches0) {
    for (uint32_t block : {0x41f4c0u, 0x41e9b6u, 0x41f0fbu}) {
        // The great height keeps the falling kind above ground; below it, the record would be
        // freed before its handler could raise the flag.
        make(0, Made{.kind = kind_of(block), .life = 2, .z = 100000});
        put32(0x4fe63c, 0);
        update(0);
        EXPECT_EQ(done_flag(), 0u) << std::hex << block;
        update(0);
        EXPECT_EQ(done_flag(), 1u) << std::hex << block;
        // The flag is cleared by hand to prove that the third update, which only releases the
        // record, does not raise it again.
        put32(0x4fe63c, 0);
        update(0);  // released
        EXPECT_EQ(in_use(0), 0u);
        EXPECT_EQ(done_flag(), 0u) << std::hex << block;
    }
}

TEST_F(EffectMoversTest, AimedFallerFacesItsPath) {
    // The span runs from the moved position (100, 0, 1044) to where the next move will lead. The
    // starting vz is picked so that the fall brings it to -100, equal in size to vx, which makes
    // the path slope at exactly 45 degrees.
    make(0, Made{.kind = kind_of(0x41f3ab), .life = 20, .x = 0, .y = 0, .z = 1000, .vx = 100, .vz = 44});
    update(0);
    ASSERT_EQ(count("engine_map_span"), 1u);
    auto a = calls_named("engine_map_span")[0];
    EXPECT_EQ(std::vector<int32_t>({a.arg_i(0), a.arg_i(1), a.arg_i(2), a.arg_i(3), a.arg_i(4), a.arg_i(5)}),
              (std::vector<int32_t>{100, 0, 1044, 200, 0, 944}));
    EXPECT_EQ(field16(0, kC), 1024);  // heading along +x
    EXPECT_EQ(field16(0, kA), 512);   // 45 degrees down: atan2(100, -100) is 1536 steps, less 1024
}

// The turn grows as vx shrinks and takes its sign: 5 gives 102, -5 gives -102, and 600 truncates
// to 0. A vx of 0 has to give 0 without a division.
TEST_F(EffectMoversTest, DividedSpinner) {
    struct Case { int32_t vx; int16_t c; };
    for (Case c : {Case{5, 102}, Case{-5, -102}, Case{600, 0}, Case{0, 0}}) {
        make(0, Made{.kind = kind_of(0x41e55a), .life = 20, .vx = c.vx});
        update(0);
        EXPECT_EQ(field16(0, kC), c.c) << c.vx;
    }
}

TEST_F(EffectMoversTest, Animators) {
    make(0, Made{.kind = kind_of(0x41e574), .life = 20, .a = 11, .c = 33});
    // The draw picks between two values: 0.49 still gives 1024 and 0.5 gives 4096. The fields at
    // 0x2a and 0x2e are plain copies of a and c.
    fractions({0.49});
    update(0);
    EXPECT_EQ(field16(0, 0x2c), 1024);
    EXPECT_EQ(field16(0, 0x2a), 11);
    EXPECT_EQ(field16(0, 0x2e), 33);
    fractions({0.5});
    update(0);
    EXPECT_EQ(field16(0, 0x2c), 4096);

    make(1, Made{.kind = kind_of(0x41e6ce), .life = 20});
    fractions({0.5, 0.25});
    update(1);
    EXPECT_EQ(field16(1, 0x2e), 2048);
    EXPECT_EQ(field16(1, 0x34), 1024);

    make(2, Made{.kind = kind_of(0x41e709), .life = 20});
    // 0.999 * 4096 is 4091.9, cut to 4091, so the angle stays below a full turn.
    fractions({0.999});
    update(2);
    EXPECT_EQ(field16(2, kC), 4091);

    // 4090 + 51 = 4141 runs past the full turn of 4096 and is not folded back.
    make(3, Made{.kind = kind_of(0x41e713), .life = 20, .c = 4090});
    update(3);
    EXPECT_EQ(field16(3, kC), 4141);
    make(4, Made{.kind = kind_of(0x41e9a4), .life = 20, .c = 32767});
    update(4);
    EXPECT_EQ(field16(4, kC), -32719);  // wraps at 16 bits

    make(5, Made{.kind = kind_of(0x41f0fb), .life = 20, .b = 10});
    // The draw is added to the old cell: 10 + 0.5 * 4096 = 2058.
    fractions({0.5});
    update(5);
    EXPECT_EQ(field16(5, kB), 2058);

    make(6, Made{.kind = kind_of(0x41f427), .life = 20});
    fractions({0.95});
    update(6);
    EXPECT_EQ(field8(6, kParam), 12);
    EXPECT_EQ(field8(6, kLife), 19);
}

}  // namespace
}  // namespace recomp::test
