// One frame of effects: the scripted sources, the count, the engine's object drawing before the update, the
// head of effect_update (delay, end by life or height, countdown, kinds past the table) and effects_draw.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using effects_data::kind_of;

// A handler block that adds the velocity to the position; kind_of turns its address into the kind
// byte that a record stores.
constexpr uint32_t kPlainMover = 0x41f495;

class EffectCycleTest : public EffectsTest {
protected:
    // One scene frame: the update, then the drawing.
    void frame() {
        // The update has to come before the drawing: a record whose delay or life runs out in this
        // frame is drawn, or left out, by its new state.
        EXPECT_EQ(update_all(), 1u);
        EXPECT_EQ(call_cdecl(0x41e490, {}), 1u);
    }
};

// Life 2 gives two moves, and a third update releases the record. Frames 1 to 3 count the delay 3,
// 2, 1, 0 with life and position frozen, frames 4 and 5 move x to 10 and 20, and frame 6 frees the
// record without a move. The sprite list grows over the whole test, so its 3 entries come from
// frames 3, 4 and 5.
TEST_F(EffectCycleTest, DelayThreeLifeTwo) {
    make(0, Made{.kind = kind_of(kPlainMover), .life = 2, .render_class = 2, .delay = 3, .vx = 10});
    for (int f = 1; f <= 3; ++f) {
        frame();
        EXPECT_EQ(field8(0, 0x55), 3 - f);
        EXPECT_EQ(field8(0, 0x45), 2);
        EXPECT_EQ(field32(0, 0x14), 0);
        // The drawing of the third frame comes after its update has counted the delay out.
        EXPECT_EQ(sprites().size(), f < 3 ? 0u : 1u);
    }
    frame();
    EXPECT_EQ(field8(0, 0x45), 1);
    EXPECT_EQ(field32(0, 0x14), 10);
    frame();
    EXPECT_EQ(field8(0, 0x45), 0);
    EXPECT_EQ(field32(0, 0x14), 20);
    // Life 0 alone does not free the record: it stays in use and is drawn once more, until the
    // next update finds the 0.
    EXPECT_EQ(in_use(0), 1u);
    EXPECT_EQ(sprites().size(), 3u);
    frame();
    EXPECT_EQ(in_use(0), 0u);
    EXPECT_EQ(field32(0, 0x14), 20);
    EXPECT_EQ(sprites().size(), 3u);
}

// Life 255 is not counted down, so height is what ends this record. After 50 frames z is exactly
// 0, which still counts as above ground. Frame 51 moves it to -1, but the height check sits before
// the move, so the record is freed in frame 52.
TEST_F(EffectCycleTest, EndlessLifeNeverCounts) {
    make(0, Made{.kind = kind_of(kPlainMover), .life = 255, .z = 50, .vz = -1});
    for (int f = 0; f < 50; ++f) frame();
    EXPECT_EQ(field8(0, 0x45), 255);
    EXPECT_EQ(field32(0, 0x1c), 0);
    frame();  // z -1 now
    EXPECT_EQ(in_use(0), 1u);
    EXPECT_EQ(field32(0, 0x1c), -1);
    frame();
    EXPECT_EQ(in_use(0), 0u);
}

// This handler raises the done flag when life reaches 0, and life 1 would get there in this
// update. Flag 0, life still 1 and x still 0 show that the release comes before both the countdown
// and the handler.
TEST_F(EffectCycleTest, BelowGroundIsFreedBeforeItsHandler) {
    make(3, Made{.kind = kind_of(0x41f4c0), .life = 1, .z = -1, .vx = 5});
    EXPECT_EQ(update(3), 1u);
    EXPECT_EQ(in_use(3), 0u);
    EXPECT_EQ(field32(3, 0x14), 0);
    EXPECT_EQ(field8(3, 0x45), 1);
    EXPECT_EQ(done_flag(), 0u);
}

TEST_F(EffectCycleTest, AModelReachesTheEngineBeforeItsUpdate) {
    make(4, Made{.kind = kind_of(kPlainMover), .life = 5, .render_class = 0, .x = 100, .vx = 10, .model = 7});
    int32_t seen_x = 0;
    // The callback runs inside the engine call, so it catches x as it stands at that moment. The
    // view starts 4 bytes into the record, which makes its +0x10 the record's x at +0x14.
    plan(0x403cc0).effect = [&seen_x](CpuContext& c) {
        seen_x = read_i32(c, arg(c, 0) + 0x10);  // the object view's position
        return 1u;
    };
    frame();
    ASSERT_EQ(count("engine_draw_object"), 1u);
    EXPECT_EQ(calls_named("engine_draw_object")[0].args[0], record(4) + 4);
    EXPECT_EQ(seen_x, 100);
    EXPECT_EQ(field32(4, 0x14), 110);
    EXPECT_TRUE(sprites().empty());
}

// Kind 200 has no handler and life 255 does not run down, so the render class and the delay alone
// decide the outcome. Classes 0 and 2 are counted: records 0 and 2 plus the delayed 5 and 6 give
// 4. Class 9 goes to the engine like a model but is not counted.
TEST_F(EffectCycleTest, ClassesDrawnCountedAndHandedToTheEngine) {
    struct Case { uint8_t render_class; bool counted, engine, sprite; };
    const Case cases[] = {{0, true, true, false}, {1, false, true, false}, {2, true, false, true},
                          {3, false, false, true}, {9, false, true, false}};
    for (uint32_t i = 0; i < 5; ++i) make(i, Made{.kind = 200, .life = 255, .render_class = cases[i].render_class});
    make(5, Made{.kind = 200, .life = 255, .render_class = 0, .delay = 9});  // delayed: counted, not drawn
    make(6, Made{.kind = 200, .life = 255, .render_class = 2, .delay = 9});
    frame();
    EXPECT_EQ(active_count(), 4u);
    std::vector<uint32_t> engine;
    for (const auto& c : calls_named("engine_draw_object")) engine.push_back(c.args[0]);
    EXPECT_EQ(engine, (std::vector<uint32_t>{record(0) + 4, record(1) + 4, record(4) + 4}));
    EXPECT_EQ(sprites().size(), 2u);
}

TEST_F(EffectCycleTest, SpritesAreQueuedWithTheLowBytes) {
    // The position is passed whole, while a, b and c are cut to a byte: 0x102 becomes 2, 0x203
    // becomes 3 and -1 becomes 0xff.
    make(2, Made{.kind = 200, .life = 255, .render_class = 3, .param = 6, .x = 1, .y = -2, .z = 3, .a = 0x102,
                 .b = 0x203, .c = -1});
    EXPECT_EQ(call_cdecl(0x41e490, {}), 1u);
    ASSERT_EQ(sprites().size(), 1u);
    EXPECT_EQ(sprites()[0], (SpriteDraw{1, -2, 3, 2, 3, 0xff, 6}));
}

// The countdown and the release belong to the common head of the update, so they work without a
// handler: life 2 reaches 0 in two frames and the third frees both records, with x unchanged.
TEST_F(EffectCycleTest, KindsPastTheTableCountDownAndNeverMove) {
    make(0, Made{.kind = 78, .life = 2, .vx = 5});
    make(1, Made{.kind = 255, .life = 2, .vx = 5});
    for (int f = 0; f < 2; ++f) frame();
    EXPECT_EQ(field8(0, 0x45), 0);
    EXPECT_EQ(field32(0, 0x14), 0);
    frame();
    EXPECT_EQ(in_use(0), 0u);
    EXPECT_EQ(in_use(1), 0u);
}

TEST_F(EffectCycleTest, ARecordMadeAboveTheCurrentIndexIsUpdatedInTheSamePass) {
    // The sinking emitter at life 0 makes a kind-10 sprite at the lowest free index.
    make(0, Made{.kind = 200, .life = 255});
    make(2, Made{.kind = kind_running(0x41e8ad), .life = 1, .z = 5000});
    frame();
    ASSERT_EQ(in_use(1), 1u);  // made below the emitter: waits
    EXPECT_EQ(field8(1, 0x45), 10);
    // Record 1 is freed and filled again with an inert record, so the next sprite has to go to
    // index 3, which the running pass has yet to reach.
    call_cdecl(0x41e320, {1});
    make(1, Made{.kind = 200, .life = 255});
    make(2, Made{.kind = kind_running(0x41e8ad), .life = 1, .z = 5000});
    frame();
    ASSERT_EQ(in_use(3), 1u);  // made above: counted down at once
    EXPECT_EQ(field8(3, 0x45), 9);
}

TEST_F(EffectCycleTest, AFailingScriptedSourceStopsThePass) {
    make(0, Made{.kind = kind_of(kPlainMover), .life = 5, .render_class = 0, .vx = 10});
    // A marker in the count of active records: 33 is still there afterwards, so the pass stopped
    // before it reset the count, drew objects or updated record 0.
    put32(0x4fe640, 33);
    write8(ctx, 0x4fe408 + 28 * 4, 9);  // a type no source can take
    EXPECT_EQ(update_all(), 0u);
    EXPECT_EQ(field32(0, 0x14), 0);
    EXPECT_EQ(field8(0, 0x45), 5);
    EXPECT_EQ(active_count(), 33u);
    EXPECT_EQ(count("engine_draw_object"), 0u);
}

TEST_F(EffectCycleTest, AKindTableEntryThatIsNoHandlerStopsTheRun) {
    // The kind table holds one 4-byte block address per kind; this replaces the entry of kind 3.
    // An unknown address has to fail loudly rather than be passed over like a kind past the table.
    put32(0x420814 + 4 * 3, 0x41e000);
    make(0, Made{.kind = 3, .life = 5});
    EXPECT_FAILURE(update(0), "the effect kind table names 0x0041e000, which is no handler block of effect_update");
}

}  // namespace
}  // namespace recomp::test
