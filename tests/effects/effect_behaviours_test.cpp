// The behaviours of the second group and the homing behaviours.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using effects_data::kind_of;
using Draws = std::vector<std::pair<int32_t, int32_t>>;

constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26,
                   kC = 0x28, kParam = 0x54, kLife = 0x45, kKind = 0x44, kModel = 0x0c;

// The tests name a behaviour by the address of its code block and look up a kind that runs it, so
// no kind numbers are needed when a record is made.
class EffectBehavioursTest : public EffectsTest {
protected:
    // Returns the arguments of the n-th recorded call to a function as signed values, so negative
    // coordinates compare directly. at(n) throws when there were fewer calls, which makes an
    // absent call fail the test.
    std::vector<int32_t> args_of(const std::string& name, size_t n = 0) {
        auto c = calls_named(name).at(n);
        std::vector<int32_t> out;
        for (size_t i = 0; i < c.args.size(); ++i) out.push_back(c.arg_i(i));
        return out;
    }
    // A record at (1000, 2000, 3000) moving (10, 20, 30) with all angles 0.
    void moving(uint32_t index, uint32_t block, uint8_t life = 20, uint8_t param = 0) {
        make(index, Made{.kind = kind_running(block), .life = life, .param = param, .x = 1000, .y = 2000, .z = 3000,
                         .vx = 10, .vy = 20, .vz = 30});
    }
};

TEST_F(EffectBehavioursTest, MoveSpinAndFall) {
    // Every case starts with vz 30 and angles 0, so a, b and c are the turn added in one frame,
    // and 30 minus vz_after is the fall added in that frame.
    struct Case { uint32_t block; int32_t vz_after; int16_t a, b, c; };
    const Case cases[] = {
        {0x41f6c4, 30, 0, 102, 0},       {0x41fd7f, -10, 0, 0, 0},       {0x42022f, 20, 0, 0, 0},
        {0x420260, -20, 0, 0, 0},        {0x41f82c, -20, 0, 0, 0},       {0x41fe6c, -70, 128, 102, 128},
        {0x41ff28, -70, 140, 140, 140},  {0x4202c8, -60, 100, 100, 100}, {0x4207b6, -70, 10, 10, 10},
        {0x41f5cb, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        moving(0, c.block);
        update(0);
        EXPECT_EQ(field32(0, kX), 1010) << std::hex << c.block;
        // z advances by the old vz of 30 even where vz has dropped to -70, so the move must come
        // before the change of speed.
        EXPECT_EQ(field32(0, kZ), 3030) << std::hex << c.block;
        EXPECT_EQ(field32(0, kVz), c.vz_after) << std::hex << c.block;
        EXPECT_EQ(field16(0, kA), c.a) << std::hex << c.block;
        EXPECT_EQ(field16(0, kB), c.b) << std::hex << c.block;
        EXPECT_EQ(field16(0, kC), c.c) << std::hex << c.block;
        EXPECT_TRUE(draws().empty());
    }
}

TEST_F(EffectBehavioursTest, QuarterMoversAndCounters) {
    make(0, Made{.kind = kind_running(0x41f66b), .life = 5, .param = 255, .vx = 10, .vy = -10, .vz = 7});
    update(0);
    // A quarter of the velocity, rounded toward zero: 10 / 4 gives 2 and -10 / 4 gives -2. An
    // arithmetic shift would give -3 for y. The parameter is a byte counter, so 255 goes round to
    // 0.
    EXPECT_EQ(field32(0, kX), 2);
    EXPECT_EQ(field32(0, kY), -2);
    EXPECT_EQ(field32(0, kZ), 1001);
    EXPECT_EQ(field8(0, kParam), 0);
    EXPECT_EQ(field16(0, kB), 3);
    make(1, Made{.kind = kind_of(0x41f870), .life = 21});
    update(1);
    EXPECT_EQ(field16(1, kB), -3);
}

TEST_F(EffectBehavioursTest, DoneClearingDrifterUndoesALowerIndexSignal) {
    // Records are updated in index order and share one done flag, so the last writer wins. A
    // signal from record 0 is erased by the drifter in record 1; with the two swapped, the signal
    // comes last and stays.
    make(0, Made{.kind = kind_of(0x41f4c0), .life = 1, .z = 5000});  // signals in this pass
    make(1, Made{.kind = kind_running(0x41f60a), .life = 30});
    EXPECT_EQ(update_all(), 1u);
    EXPECT_EQ(done_flag(), 0u);
    make(0, Made{.kind = kind_running(0x41f60a), .life = 30});
    make(1, Made{.kind = kind_of(0x41f4c0), .life = 1, .z = 5000});
    EXPECT_EQ(update_all(), 1u);
    EXPECT_EQ(done_flag(), 1u);
}

TEST_F(EffectBehavioursTest, RandomTumblersAndFlickers) {
    moving(0, 0x41fdb0);
    fractions({0.25, 0.5, 0.75});
    update(0);
    // Each angle is replaced by a fresh draw over 4096 steps, not added to: 0.25, 0.5 and 0.75
    // give 1024, 2048 and 3072.
    EXPECT_EQ(field16(0, kA), 1024);
    EXPECT_EQ(field16(0, kB), 2048);
    EXPECT_EQ(field16(0, kC), 3072);
    EXPECT_EQ(field32(0, kVz), 20);
    forget();
    moving(1, 0x41fe29);
    fractions({0.99, 0.5});
    update(1);
    // 0.99 * 7 = 6.93 is cut to 6, the highest value this draw can give. The second draw gives 6 +
    // 0.5 * 12 = 12.
    EXPECT_EQ(field16(1, kB), 6);
    EXPECT_EQ(field8(1, kParam), 12);
    EXPECT_EQ(draws(), (Draws{{0, 7}, {6, 12}}));
}

TEST_F(EffectBehavioursTest, JitterNeverUsesItsVelocityOrAngle4095) {
    moving(0, 0x4204f4);
    fractions({0.0, 0.75, 0.5, 0.9999999, 0.5, 0.0});
    update(0);
    // The record moves at (10, 20, 30), yet x becomes 900 and not 910: the three jitter draws
    // replace the velocity step.
    EXPECT_EQ(field32(0, kX), 1000 - 100);
    EXPECT_EQ(field32(0, kY), 2000 + 50);
    EXPECT_EQ(field32(0, kZ), 3000);
    // The span is 4095, not 4096, so even 0.9999999 * 4095 = 4094.9996 is cut to 4094.
    EXPECT_EQ(field16(0, kA), 4094);
    EXPECT_EQ(field16(0, kB), 2047);
    EXPECT_EQ(field16(0, kC), 0);
    EXPECT_EQ(draws(), (Draws{{-100, 200}, {-100, 200}, {-100, 200}, {0, 4095}, {0, 4095}, {0, 4095}}));
}

TEST_F(EffectBehavioursTest, SheddingMoverSpawnsKind33EveryFrame) {
    // Life 1 makes this the record's last frame, which shows that the spawn still happens in the
    // frame that raises the done flag.
    moving(0, 0x41f52b, 1);
    fractions({0.5, 0.5});
    update(0);
    EXPECT_EQ(field16(0, kB), 6);
    EXPECT_EQ(field8(0, kParam), 25);
    EXPECT_EQ(done_flag(), 1u);
    // The new effect gets the position after the move, followed by vx and vy; vz is not passed on.
    EXPECT_EQ(args_of("spawn_followup_k33"), (std::vector<int32_t>{1010, 2020, 3030, 10, 20}));
}

TEST_F(EffectBehavioursTest, CyclingShedderCountsTo8ThenStartsAgain) {
    struct Case { int16_t before, after; };
    // Below 8 the counter goes up by one, negative values included; from 8 upward it returns to 0.
    // The 20 rules out a test for exactly 8, and the -3 rules out an unsigned comparison.
    for (Case c : {Case{7, 8}, Case{8, 0}, Case{20, 0}, Case{-3, -2}}) {
        forget();
        make(0, Made{.kind = kind_of(0x41f6ec), .life = 9, .vz = 10, .b = c.before});
        update(0);
        EXPECT_EQ(field16(0, kB), c.after) << c.before;
        EXPECT_EQ(field32(0, kVz), -70);
        EXPECT_EQ(args_of("spawn_followup_k23a"), (std::vector<int32_t>{0, 0, 1010, 10, 16}));
    }
}

TEST_F(EffectBehavioursTest, TrailsPlaceKind50SpritesAroundThePositionBeforeTheMove) {
    moving(0, 0x41f8b6);
    update(0);
    // The sprite takes the first free record, which is 1 while the mover sits in 0. The later
    // mover is put in record 5, so its own sprite lands in 2.
    ASSERT_EQ(in_use(1), 1u);
    EXPECT_EQ(field8(1, kKind), 50);
    EXPECT_EQ(field32(1, kX), 1000);
    EXPECT_EQ(field16(1, kA), 4);
    EXPECT_EQ(field8(1, kParam), 10);
    EXPECT_EQ(field8(1, kLife), 8);
    EXPECT_EQ(field16(0, kB), 200);
    EXPECT_EQ(field32(0, kVz), -10);

    moving(5, 0x41f75d);
    fractions({0.5, 0.0, 0.75, 0.25});
    update(5);
    ASSERT_EQ(in_use(2), 1u);
    EXPECT_EQ(field8(2, kParam), 10);
    // The offsets are drawn in the order z, y, x, so x uses the last fraction: -20 + 0.25 * 40 =
    // -10. The base is still 1000, although record 5 has itself moved to 1010.
    EXPECT_EQ(field32(2, kX), 1000 - 10);  // r(-20, 40) at 0.25 is -10
    EXPECT_EQ(field32(2, kY), 2000 + 10);
    EXPECT_EQ(field32(2, kZ), 3000 - 20);
    EXPECT_EQ(field16(2, kA), 0);
    EXPECT_EQ(field32(5, kX), 1010);
}

TEST_F(EffectBehavioursTest, ParitySpinningTrailAddsTheJitterBeforeTruncating) {
    moving(4, 0x41ff6a);
    moving(5, 0x41ff6a);
    update(4);
    // The even-numbered record turns a and c by -60, while record 5 below turns b by 40.
    EXPECT_EQ(field16(4, kA), -60);
    EXPECT_EQ(field16(4, kC), -60);
    forget();
    // p = 3; the draw -0.5 added to 3030 gives 3029 (truncating the draw first would give 3030).
    fractions({0.2, 0.495, 0.5, 0.75});
    update(5);
    EXPECT_EQ(field16(5, kB), 40);
    // Record 0 holds the first frame's sprite.
    ASSERT_EQ(in_use(1), 1u);
    // 0.495 on a draw of 100 centred on 0 gives -0.5, and 3030 - 0.5 = 3029.5 is cut to 3029.
    // Unlike the trails above, this one is placed around the position after the move, hence 1010 +
    // 25 = 1035 for x.
    EXPECT_EQ(field32(1, kZ), 3029);
    EXPECT_EQ(field32(1, kY), 2020);
    EXPECT_EQ(field32(1, kX), 1035);
    EXPECT_EQ(field16(1, kA), 7);
    EXPECT_EQ(field8(1, kParam), 3);
    EXPECT_EQ(field8(1, kLife), 7);
    EXPECT_EQ(field32(5, kVz), -70);
}

TEST_F(EffectBehavioursTest, DebrisReleaserSpawnsAtLife1) {
    moving(0, 0x42004d, 2);
    update(0);
    // The first update takes life from 2 to 1 and releases the debris at the moved position. The
    // second brings life to 0 and must not release it again.
    EXPECT_EQ(args_of("spawn_effect_k"), (std::vector<int32_t>{1010, 2020, 3030}));
    EXPECT_EQ(field16(0, kC), 300);
    EXPECT_EQ(field16(0, kA), 50);
    update(0);
    EXPECT_EQ(count("spawn_effect_k"), 1u);
}

TEST_F(EffectBehavioursTest, EndersAtLife0) {
    struct Case { uint32_t block; uint8_t param; bool done; bool sprite; int16_t row; bool volley; };
    const Case cases[] = {{0x42059a, 0, true, true, 6, false}, {0x420634, 0, false, true, 1, true},
                          {0x4206d1, 10, true, false, 0, true}, {0x4206d1, 11, true, false, 0, false},
                          {0x420734, 0, true, true, 1, false}};
    for (const Case& c : cases) {
        forget();
        fill_guest(ctx, kTable, 0, 88 * 451);
        // The done flag outlives a case, so it is cleared by hand; otherwise the case after one
        // that signals would fail its check for 0.
        put32(0x4fe63c, 0);
        // Life 2 gives one quiet frame before the ending one. Using record 10 leaves record 0
        // free, so an end sprite is expected there.
        moving(10, c.block, 2, c.param);
        update(10);
        EXPECT_EQ(used_count(), 1u) << std::hex << c.block;
        EXPECT_EQ(done_flag(), 0u);
        EXPECT_EQ(count("spawn_followup_k72"), 0u);
        effects_world().fractions.clear();
        fractions({0.5, 0.5});
        update(10);
        EXPECT_EQ(done_flag(), c.done ? 1u : 0u) << std::hex << c.block;
        EXPECT_EQ(in_use(0), c.sprite ? 1u : 0u) << std::hex << c.block;
        if (c.sprite) {
            EXPECT_EQ(field16(0, kA), c.row);
            EXPECT_EQ(field8(0, kParam), 12);
            // Two frames at vx 10 have passed, so the sprite sits at the position after the final
            // move, 1000 + 20.
            EXPECT_EQ(field32(0, kX), 1020);
        }
        EXPECT_EQ(count("spawn_followup_k72"), c.volley ? 1u : 0u) << std::hex << c.block;
        if (c.volley) {
            EXPECT_EQ(args_of("spawn_followup_k72"), (std::vector<int32_t>{1020, 2040, 3060, 20, 30}));
        }
    }
}

TEST_F(EffectBehavioursTest, RisingSparkEmitterMakesTwoRecordsOnDisplayPath3) {
    // The planned result of 0x461e80 is the display path. On path 3 an extra record is made before
    // the common one, which pushes the common one from index 1 to 2.
    for (uint32_t path : {0u, 3u}) {
        forget();
        fill_guest(ctx, kTable, 0, 88 * 451);
        plan(0x461e80).result = path;
        effects_world().fractions.clear();
        make(0, Made{.kind = kind_running(0x4200c7), .life = 20, .x = 5, .vz = 777});
        fractions({0.5, 0.5, 0.75, 0.25, 0.5, 0.75, 0.25});
        update(0);
        EXPECT_EQ(field32(0, kZ), 1600);
        // The 777 given at creation is overwritten by the first draw, 5 + 0.5 * 15 = 12.5 cut to
        // 12, and plays no part in the rise to 1600.
        EXPECT_EQ(field32(0, kVz), 12);
        EXPECT_EQ(used_count(), path == 3 ? 3u : 2u);
        uint32_t last = path == 3 ? 2 : 1;
        EXPECT_EQ(field8(last, kKind), 60);
        EXPECT_EQ(field8(last, kLife), 8);
        EXPECT_EQ(field32(last, kZ), 1600);
        EXPECT_EQ(field32(last, kVz), 0);
        EXPECT_EQ(field16(last, kA), 1);
        if (path == 3) {
            EXPECT_EQ(draws(), (Draws{{5, 15}, {5, 10}, {-100, 200}, {-100, 200}, {5, 20}, {-1000, 2000},
                                      {-1000, 2000}}));
            EXPECT_EQ(field8(1, kParam), 10);
            EXPECT_EQ(field32(1, kVy), 50);
            EXPECT_EQ(field32(1, kVx), -50);
            EXPECT_EQ(field8(2, kParam), 15);
            EXPECT_EQ(field32(2, kVy), 500);
            EXPECT_EQ(field32(2, kVx), -500);
        }
    }
}

TEST_F(EffectBehavioursTest, ModelChangesAtFixedLives) {
    struct Case { uint32_t block; uint8_t life_after; int32_t model; };
    for (Case c : {Case{0x4201c3, 5, 105}, Case{0x4201c3, 3, 103}, Case{0x4201c3, 4, 1}, Case{0x420291, 2, 102},
                   Case{0x420291, 3, 1}}) {
        // The update lowers life before it compares, so each record is created with one more than
        // the life under test. Lives 4 and 3 in the table are the neighbours at which the model
        // must stay 1.
        make(0, Made{.kind = kind_of(c.block), .life = static_cast<uint8_t>(c.life_after + 1), .render_class = 0,
                     .model = 1});
        update(0);
        EXPECT_EQ(field32(0, kModel), c.model) << std::hex << c.block << std::dec << " " << int(c.life_after);
    }
    // With the name gone, the lookup finds no model: the old one is kept, and the rest of the
    // frame, including the move in z, still runs.
    effects_world().models.erase("stage2");
    make(0, Made{.kind = kind_of(0x420291), .life = 3, .render_class = 0, .model = 1});
    update(0);
    EXPECT_EQ(field32(0, kModel), 1);
    EXPECT_EQ(field32(0, kZ), 1100);
}

// --- Homing ----------------------------------------------------------------------------------------------------

class HomingTest : public EffectBehavioursTest {
protected:
    // A homing record carries its target's entity number in its parameter. Entity 12 leads to
    // object 40, whose table A position is the aim point; both links are needed.
    HomingTest() {
        put_entity(12, 40, 3);
        put_table_a_position(40, 10000, 20000, 3000);
    }
};

TEST_F(HomingTest, SteersFacesAndMoves) {
    make(0, Made{.kind = kind_of(0x42030a), .life = 50, .param = 12, .x = 0, .y = 20000, .z = 3000, .vx = 60,
                 .vy = -13, .vz = 5});
    update(0);
    // Direction (1, 0, 0): vx = 60 - 10 + 300, vy = -13 + 2 - 0, vz = 5 - 0 - 0.
    EXPECT_EQ(field32(0, kVx), 350);
    // Damping takes off a sixth, rounded toward zero: -13 / 6 gives -2, so vy becomes -13 + 2 =
    // -11, and 5 / 6 gives 0, so vz stays 5.
    EXPECT_EQ(field32(0, kVy), -11);
    EXPECT_EQ(field32(0, kVz), 5);
    EXPECT_EQ(field32(0, kX), 350);
    EXPECT_EQ(field32(0, kY), 19989);
    // The span runs from the position before the move to the one after it. The last two arguments
    // are filled in from the call itself and so are left open.
    EXPECT_EQ(args_of("engine_map_span"), (std::vector<int32_t>{0, 20000, 3000, 350, 19989, 3005, 0,
                                                                 args_of("engine_map_span")[7],
                                                                 args_of("engine_map_span")[8]}));
    EXPECT_EQ(field16(0, kB), 0);
    EXPECT_EQ(field8(0, kLife), 49);
    EXPECT_EQ(done_flag(), 0u);
}

TEST_F(HomingTest, ArrivalEndsTheBurstingKindAtOnce) {
    make(0, Made{.kind = kind_running(0x41f92f), .life = 50, .param = 12, .x = 9000, .y = 20500, .z = 3000});
    update(0);
    EXPECT_EQ(field8(0, kLife), 0);
    EXPECT_EQ(done_flag(), 1u);
    // Read back after the update, because the burst must appear where the record ended up, not
    // where it started.
    int32_t x = field32(0, kX), y = field32(0, kY), z = field32(0, kZ);
    ASSERT_EQ(in_use(1), 1u);  // effect_place (x, y, z, 0, 30, 16)
    EXPECT_EQ(field8(1, kKind), 50);
    EXPECT_EQ(field32(1, kX), x);
    EXPECT_EQ(field16(1, kA), 0);
    EXPECT_EQ(field8(1, kParam), 30);
    EXPECT_EQ(field8(1, kLife), 16);
    EXPECT_EQ(args_of("spawn_followup_k19"), (std::vector<int32_t>{x, y, z, 1}));
    // Life 0 does not free a record at once; the next update does.
    update(0);
    EXPECT_EQ(in_use(0), 0u);
}

TEST_F(HomingTest, TheRaisedAimIsNotReachedAtTheTargetsHeight) {
    // 1000 short of the target in x: the direction is (1, 0, 1.6) and the pull on z (-480) and the damping of
    // vz -576 (-96) cancel, so the record stays at the target's height, 1600 below its aim.
    make(0, Made{.kind = kind_of(0x41fb8a), .life = 50, .param = 12, .x = 9000, .y = 20000, .z = 3000, .vz = -576});
    update(0);
    EXPECT_EQ(field32(0, kX), 9300);
    EXPECT_EQ(field32(0, kZ), 3000);
    EXPECT_EQ(field8(0, kLife), 49);
    EXPECT_EQ(done_flag(), 0u);
    // Starting 2 higher makes the pull 300 * 1.598, cut to 479, so vz is -576 + 96 + 479 = -1 and
    // z ends at 3001. That is 1599 below the aim of 4600, which counts as reached, while the 1600
    // of the first record does not.
    make(1, Made{.kind = kind_of(0x41fb8a), .life = 50, .param = 12, .x = 9000, .y = 20000, .z = 3002, .vz = -576});
    update(1);
    EXPECT_EQ(field32(1, kZ), 3001);
    EXPECT_EQ(field8(1, kLife), 0);
    EXPECT_EQ(done_flag(), 1u);
}

TEST_F(HomingTest, TheRaisedKindEndsSilentlyWhenItsLifeRunsOut) {
    make(0, Made{.kind = kind_of(0x41fb8a), .life = 1, .param = 12, .x = 0, .y = 0, .z = 3000});
    update(0);
    EXPECT_EQ(field8(0, kLife), 0);
    // Running out of life raises no signal for this kind, whereas the same expiry under 0x42030a
    // below does.
    EXPECT_EQ(done_flag(), 0u);
    make(1, Made{.kind = kind_of(0x42030a), .life = 1, .param = 12, .x = 0, .y = 0, .z = 3000});
    update(1);
    EXPECT_EQ(done_flag(), 1u);
}

TEST_F(HomingTest, AnUnknownTargetFreezesTheRecord) {
    for (uint32_t block : {0x41f92fu, 0x41fb8au, 0x42030au}) {
        forget();
        put32(0x4fe63c, 0);
        // No entity 99 exists, so steering, moving, bursting and signalling are all skipped. Life
        // still counts down, from 1 to 0, and the next update frees the record, so a lost target
        // cannot hold a slot forever.
        make(0, Made{.kind = kind_running(block), .life = 1, .param = 99, .x = 5, .z = 3000, .vx = 100});
        EXPECT_EQ(update(0), 0u);
        EXPECT_EQ(field32(0, kX), 5);
        EXPECT_EQ(field32(0, kVx), 100);
        EXPECT_EQ(field8(0, kLife), 0);
        EXPECT_EQ(done_flag(), 0u);
        EXPECT_EQ(count("spawn_followup_k19"), 0u);
        EXPECT_EQ(used_count(), 1u);
        update(0);
        EXPECT_EQ(in_use(0), 0u);
    }
    // A unit without an object in world table A stops it the same way.
    put_entity(13, 41, 3);
    // Entity 13 exists, but its object 41 was given no position in table A, so the second link of
    // the lookup fails and x stays 5 despite vx 100.
    make(0, Made{.kind = kind_of(0x42030a), .life = 9, .param = 13, .x = 5, .z = 3000, .vx = 100});
    EXPECT_EQ(update(0), 0u);
    EXPECT_EQ(field32(0, kX), 5);
}

}  // namespace
}  // namespace recomp::test
