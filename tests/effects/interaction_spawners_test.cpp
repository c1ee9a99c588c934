// The interaction presenter's spawners: at one cell, between two cells, and the cell burst with type fragments.
#include <cmath>

#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using Draws = std::vector<std::pair<int32_t, int32_t>>;

// Byte offsets into one 88-byte effect record. The offset does not say how wide a field is: kLife,
// kKind, kParam and kDelay are read with field8, kA with field16 and the rest with field32.
// Reading kKind at 0x44 with a wider accessor would mix in kLife at 0x45.
constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kParam = 0x54,
                   kLife = 0x45, kKind = 0x44, kModel = 0x0c, kDelay = 0x55;
// Guest addresses of two settings that the spawners read for themselves, so a test has to write
// them with put32 before the call.
constexpr uint32_t kSelector = 0x512a00, kDisplayPath = 0x512a78;

// Sets up one cell with a unit, (2, 3), and one with an object but no unit, (5, 3); an entity id
// of 0xffff stands for no unit. Objects are placed at 3200 per cell, so cell (2, 3) is x 6400, y
// 9600. Byte 69 of the entity decides between effects when the selector is 2.
class InteractionSpawnersTest : public EffectsTest {
protected:
    InteractionSpawnersTest() {
        put_map(8, 8);
        put_cell(2, 3, 7, 4);
        put_object(7, 6400, 9600, 0);
        entity_ = put_entity(4, 1, 6);
        write8(ctx, entity_ + 69, 0xff);
        put_entity_type(6, 1, 10, "walker");  // lift 800
        put_cell(5, 3, 8, 0xffff);
        put_object(8, 16000, 9600, 0);
        put32(kSelector, 3);
    }
    int32_t model_handle(const char* text) { return static_cast<int32_t>(effects_world().models.at(text)); }
    // Starts a new round inside one test by emptying the record table, the call log and the queued
    // fractions. The selector, the entity's bytes and planned results survive it, so a round must
    // set again whatever it needs changed.
    void clear() {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        effects_world().fractions.clear();
    }
    uint32_t entity_ = 0;
};

// --- At one cell --------------------------------------------------------------------------------------------------

TEST_F(InteractionSpawnersTest, SpiralOfKind47) {
    // Set to 1 first, so that the zero read after the call shows that the call itself cleared the
    // flag.
    put32(0x4fe63c, 1);
    EXPECT_EQ(call_cdecl(0x420a50, {2, 3}), 1u);
    EXPECT_EQ(done_flag(), 0u);
    ASSERT_EQ(used_count(), 30u);
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(field32(i, kZ), 3200);
        EXPECT_EQ(field8(i, kDelay), i);
        EXPECT_EQ(field8(i, kKind), 47);
        EXPECT_EQ(field8(i, kLife), 16);
        // The turned vector's rounding accumulates from one effect to the next.
        EXPECT_NEAR(std::hypot(field32(i, kVx), field32(i, kVy)), 640, 24);
        // A step is 409 units of a 4096-unit circle. For i = 0 that is about 0.627 radians, so the
        // expected Vx is 640 * 0.81, or about 518.
        double turn = (i + 1) * 409 * 2 * 3.141592653589793 / 4096;
        if (i < 5) {
            EXPECT_NEAR(field32(i, kVx), 640 * std::cos(turn), 8) << i;
        }
    }
    EXPECT_TRUE(draws().empty());
    clear();
    // Leaves records 440 to 449 free. The first ten effects of the spiral take them with delays 0
    // to 9, the other twenty are dropped, and the call still returns 1.
    fill_table(0, 439);
    EXPECT_EQ(call_cdecl(0x420a50, {2, 3}), 1u);
    EXPECT_EQ(field8(449, kDelay), 9);
    EXPECT_EQ(used_count(), 450u);
}

TEST_F(InteractionSpawnersTest, ColumnOrTheSmallEffect) {
    stand_in<0x4297f0>("spawn_effect_g", 2);
    put32(kSelector, 1);
    EXPECT_EQ(call_cdecl(0x420b80, {200, 200}), 1u);  // off the map: no lookup is made
    EXPECT_EQ(names(), (std::vector<std::string>{"spawn_effect_g"}));
    clear();
    // With selector 2 the unit on the cell decides: byte 69 equal to 1 gives the small effect,
    // while 0xff gives the whole column further down.
    put32(kSelector, 2);
    write8(ctx, entity_ + 69, 1);
    EXPECT_EQ(call_cdecl(0x420b80, {2, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_g"), 1u);
    EXPECT_EQ(used_count(), 0u);
    clear();
    write8(ctx, entity_ + 69, 0xff);
    // Different fractions for neighbouring draws make a swapped order visible: 0.25 has to show up
    // as Vy 25 and 0.75 as Vx 75.
    fractions({0.5, 0.25, 0.75, 0.5});
    EXPECT_EQ(call_cdecl(0x420b80, {2, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_g"), 0u);
    ASSERT_EQ(used_count(), 30u);
    // Fifteen steps of seven draws make two records each, a kind 17 followed by a kind 43. Record
    // 29 therefore belongs to step 14, and its delay 7 is half of that.
    EXPECT_EQ(draws().size(), 15u * 7);
    EXPECT_EQ(field8(0, kKind), 17);
    EXPECT_EQ(field8(1, kKind), 43);
    EXPECT_EQ(field32(0, kVz), 750);
    EXPECT_EQ(field32(0, kVy), 25);
    EXPECT_EQ(field32(0, kVx), 75);
    EXPECT_EQ(field32(0, kZ), 1200);
    EXPECT_EQ(field32(1, kVz), 750 + 1600);
    EXPECT_EQ(field8(29, kDelay), 7);
    EXPECT_EQ(field32(0, kModel), model_handle("column17"));
    clear();
    put32(kSelector, 3);
    EXPECT_EQ(call_cdecl(0x420b80, {5, 3}), 0u);  // no unit
    EXPECT_EQ(used_count(), 0u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(InteractionSpawnersTest, FragmentWavesByDisplayPath) {
    // The order matters: the model checks after the loop read the records left by the last pass,
    // and record 60 exists only when path 3 has made 65.
    for (uint32_t path : {0u, 3u}) {
        clear();
        put32(kDisplayPath, path);
        EXPECT_EQ(call_cdecl(0x4216d0, {2, 3}), 1u);
        uint32_t made = path == 3 ? 65 : 30;
        ASSERT_EQ(used_count(), made);
        // The last five records are singles with five draws apiece; before them a whole wave of
        // five records takes five draws together. For 65 records that is 5 * 12 + 25 = 85, and for
        // 30 it is 5 * 5 + 25 = 50.
        EXPECT_EQ(draws().size(), 5u * (made / 5 - 1) + 25);
        for (uint32_t i = 0; i < made; ++i) {
            EXPECT_EQ(field8(i, kKind), 18);
            // A wave's lead lives 50 and its followers 30. The bound made - 5 keeps the singles
            // out: with 30 records, record 25 is divisible by 5 but is a single, so it lives 30.
            EXPECT_EQ(field8(i, kLife), i < made - 5 && i % 5 == 0 ? 50 : 30) << i;
        }
    }
    // The names: lead 1 "chunk0", followers "follow1", "follow1" (no copy), "follow2", "follow3".
    EXPECT_EQ(field32(0, kModel), model_handle("chunk0"));
    EXPECT_EQ(field32(1, kModel), model_handle("follow1"));
    EXPECT_EQ(field32(2, kModel), model_handle("follow1"));
    EXPECT_EQ(field32(3, kModel), model_handle("follow2"));
    EXPECT_EQ(field32(4, kModel), model_handle("follow3"));
    EXPECT_EQ(field32(5, kModel), model_handle("frag1"));
    EXPECT_EQ(field32(25, kModel), model_handle("chunk0"));  // the sixth lead: the names cycle
    EXPECT_EQ(field32(60, kModel), model_handle("chunk0"));  // the first single
    EXPECT_EQ(field32(64, kModel), model_handle("frag4"));
    EXPECT_EQ(field32(0, kZ) >= 800, true);
    EXPECT_EQ(call_cdecl(0x4216d0, {5, 3}), 0u);
}

// --- Between two cells ------------------------------------------------------------------------------------------

TEST_F(InteractionSpawnersTest, ModeOneIsUnaimedAtB) {
    // Fifteen effects take four draws each, so 60 fractions are queued. Once the queue is empty a
    // draw gives its low end, which would break the checks on the later records.
    effects_world().fractions.assign(60, 0.999);
    EXPECT_EQ(call_cdecl(0x420d80, {5, 3, 2, 3, 1}), 1u);
    ASSERT_EQ(used_count(), 15u);
    for (uint32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(field32(i, kX), 6400);
        EXPECT_EQ(field32(i, kY), 9600);
        // A draw is a base and a span: 100 + 0.999 * 400 = 499.6, cut to 499. The height below
        // works the same way, with the type's lift of 800 plus 0.999 * 2400 cut to 2397.
        EXPECT_EQ(field32(i, kVz), 499);
        EXPECT_EQ(field32(i, kZ), 800 + 2397);
        EXPECT_EQ(field8(i, kDelay), i / 2);
    }
    EXPECT_EQ(count("geometry_between_points"), 0u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{100, 400}, {0, 50}, {0, 50}, {0, 2400}}));
}

TEST_F(InteractionSpawnersTest, ModeZeroOnOneCellSpreadsWithoutAim) {
    // The first fraction goes to x and the second to y. The spread is 1600 wide and starts at
    // -800, so 0.9999 gives 1599.84 - 800, cut to 799; 0.999 would reach only 798.
    fractions({0.0, 0.9999});
    EXPECT_EQ(call_cdecl(0x420d80, {2, 3, 2, 3, 0}), 1u);
    ASSERT_EQ(used_count(), 12u);
    EXPECT_EQ(field32(0, kX), 6400 - 800);
    EXPECT_EQ(field32(0, kY), 9600 + 799);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_GE(field32(i, kVz), 100);
        EXPECT_LE(field32(i, kVz), 119);
    }
    EXPECT_EQ(draws().size(), 12u * 6);
}

TEST_F(InteractionSpawnersTest, ModeZeroAimsFromBTowardsA) {
    // A lies +x of B: Ax = 400, the start pulled back by 1000.
    EXPECT_EQ(call_cdecl(0x420d80, {5, 3, 2, 3, 0}), 1u);
    ASSERT_EQ(used_count(), 12u);
    EXPECT_EQ(field32(0, kVx), 400);
    // No fractions are queued, so the spread sits at its low end of -800, and the pull back of
    // 1000 away from A comes on top.
    EXPECT_EQ(field32(0, kX), 6400 - 800 - 1000);
    EXPECT_EQ(field32(0, kVz), 100 + 0);
}

TEST_F(InteractionSpawnersTest, ShotModeZero) {
    EXPECT_EQ(call_cdecl(0x421360, {5, 3, 2, 3, 0}), 1u);
    ASSERT_EQ(used_count(), 4u);
    EXPECT_EQ(field8(0, kKind), 50);
    EXPECT_EQ(field8(0, kParam), 10);
    EXPECT_EQ(field16(0, kA), 1);
    EXPECT_EQ(field32(0, kVx), 600);
    // Unlike the spawner at 0x420d80, this one adds no spread to the start: x is B's 6400 less the
    // pull back alone.
    EXPECT_EQ(field32(0, kX), 6400 - 1000);
    std::vector<uint32_t> delays;
    for (uint32_t i = 0; i < 4; ++i) delays.push_back(field8(i, kDelay));
    EXPECT_EQ(delays, (std::vector<uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{100, 100}, {0, 100}, {0, 100}, {0, 160}}));
}

TEST_F(InteractionSpawnersTest, SelectorsChooseTheEffect) {
    struct Case { int32_t selector; uint8_t side; uint8_t kind; size_t draws; };
    // The unit on B, the second cell, supplies the side. It matters for selector 2, where 0xff
    // gives kind 17 and 1 gives kind 60; selector 1 gives kind 60 even with 0xff, and selector 0
    // makes no record in mode 1.
    for (Case c : {Case{2, 0xff, 17, 15 * 4}, Case{2, 1, 60, 15 * 5}, Case{1, 0xff, 60, 15 * 5}, Case{0, 0xff, 0, 0}}) {
        clear();
        put32(kSelector, static_cast<uint32_t>(c.selector));
        write8(ctx, entity_ + 69, c.side);
        EXPECT_EQ(call_cdecl(0x420d80, {5, 3, 2, 3, 1}), 1u);
        EXPECT_EQ(draws().size(), c.draws) << c.selector;
        EXPECT_EQ(used_count(), c.kind ? 15u : 0u);
        if (c.kind) {
            EXPECT_EQ(field8(14, kKind), c.kind);
            // Kind 17 is staggered in pairs, so the last record, 14, waits 7; the kind 60 burst
            // has no delay there.
            EXPECT_EQ(field8(14, kDelay), c.kind == 17 ? 7 : 0);
        }
    }
    // Selector 0 in mode 2: the position spread is still drawn.
    clear();
    put32(kSelector, 0);
    EXPECT_EQ(call_cdecl(0x420d80, {5, 3, 2, 3, 2}), 1u);
    EXPECT_EQ(draws().size(), 35u * 2);
}

TEST_F(InteractionSpawnersTest, OtherModesMakeNothing) {
    // An unknown mode counts as success with nothing made, and 0xffffffff covers a negative one. A
    // missing unit on B fails the call even though mode 1 is valid. The table and the draws are
    // checked once, after all six calls.
    for (uint32_t address : {0x420d80u, 0x421360u}) {
        EXPECT_EQ(call_cdecl(address, {5, 3, 2, 3, 3}), 1u);
        EXPECT_EQ(call_cdecl(address, {5, 3, 2, 3, 0xffffffffu}), 1u);
        EXPECT_EQ(call_cdecl(address, {5, 3, 5, 3, 1}), 0u);  // no unit on B
    }
    EXPECT_EQ(used_count(), 0u);
    EXPECT_TRUE(draws().empty());
}

// --- Type fragments ---------------------------------------------------------------------------------------------

class TypeFragmentsTest : public InteractionSpawnersTest {
protected:
    // The base constructor has already placed the unit and set selector 3. Replacing the three
    // spawners makes their calls show up in the log with 2, 5 and 2 arguments, so records found in
    // the table come from the code at 0x421c50 itself.
    TypeFragmentsTest() {
        stand_in<0x4297f0>("spawn_effect_g", 2);
        stand_in<0x420d80>("spawn_effect_a", 5);
        stand_in<0x4216d0>("spawn_effect_b", 2);
    }
    // Both writes belong together: byte 76 of the entity names its type, and that type needs an
    // entry of its own to supply the lift.
    void type(uint8_t t) {
        write8(ctx, entity_ + 76, t);
        put_entity_type(t, 1, 10, "fragmented");  // lift 800
    }
};

TEST_F(TypeFragmentsTest, MostTypesMakeTheTwoBursts) {
    type(52);
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"entity_by_id", "spawn_effect_a", "spawn_effect_b"}));
    // The cell is passed as both A and B, with mode 1, so the first burst is the unaimed one.
    EXPECT_EQ(calls_named("spawn_effect_a")[0].args, (std::vector<uint32_t>{2, 3, 2, 3, 1}));
    EXPECT_TRUE(draws().empty());
    clear();
    // The first burst decides the outcome: when it returns 0, the second is not tried and the 0 is
    // passed on.
    plan(0x420d80).result = 0;
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 0u);
    EXPECT_EQ(count("spawn_effect_b"), 0u);
    clear();
    type(50);
    fractions({0.51});  // 5.1 is above the threshold
    plan(0x420d80).result = 1;
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_b"), 1u);
    EXPECT_EQ(draws(), (Draws{{0, 10}}));
}

TEST_F(TypeFragmentsTest, LowSettingsMakeOnlyTheSmallEffect) {
    put32(kSelector, 1);
    EXPECT_EQ(call_cdecl(0x421c50, {200, 2}), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"spawn_effect_g"}));
    clear();
    put32(kSelector, 2);
    write8(ctx, entity_ + 69, 3);
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 1u);
    EXPECT_EQ(count("spawn_effect_g"), 1u);
    EXPECT_EQ(count("spawn_effect_a"), 0u);
}

TEST_F(TypeFragmentsTest, ThreePieceGroupMakesThreeWaves) {
    type(50);
    // The draw is compared without being cut to a whole number. Otherwise 5.1 and 5.0 would both
    // count as 5 and could not choose differently.
    fractions({0.5});  // 5.0: not above the threshold
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 1u);
    // Four opening records come first, followed by three waves of five, so the leads stand at 4, 9
    // and 14 and each takes the next piece name.
    ASSERT_EQ(used_count(), 4u + 3 * 5);
    EXPECT_EQ(field8(0, kKind), 18);
    EXPECT_EQ(field8(0, kLife), 30);
    EXPECT_EQ(field32(0, kModel), model_handle("frag4"));
    EXPECT_EQ(field32(0, kZ), 800);
    EXPECT_EQ(field8(2, kKind), 51);
    EXPECT_EQ(field8(3, kKind), 51);
    EXPECT_EQ(field32(3, kZ), 1300);
    EXPECT_EQ(field8(3, kDelay), 2);
    EXPECT_EQ(field8(3, kParam), 30);
    EXPECT_EQ(field32(4, kModel), model_handle("pieceA0"));
    EXPECT_EQ(field8(4, kLife), 50);
    EXPECT_EQ(field32(5, kModel), model_handle("follow1"));
    EXPECT_EQ(field32(6, kModel), model_handle("follow2"));
    EXPECT_EQ(field32(7, kModel), model_handle("follow2"));
    EXPECT_EQ(field32(8, kModel), model_handle("follow3"));
    EXPECT_EQ(field8(8, kDelay), 4);
    EXPECT_EQ(field32(9, kModel), model_handle("pieceA1"));
    EXPECT_EQ(field32(14, kModel), model_handle("pieceA2"));
    // One draw chooses the outcome and each wave takes four, which leaves eight for the opening
    // records: 21 in all.
    EXPECT_EQ(draws().size(), 1u + 8 + 3 * 4);
}

TEST_F(TypeFragmentsTest, OnePieceGroupMakesFourWaves) {
    type(51);
    EXPECT_EQ(call_cdecl(0x421c50, {2, 3}), 1u);
    ASSERT_EQ(used_count(), 4u + 4 * 5);
    // The group has a single piece name, so the leads at records 4, 9, 14 and 19 all carry it.
    for (uint32_t w = 0; w < 4; ++w) EXPECT_EQ(field32(4 + 5 * w, kModel), model_handle("pieceD0"));
}

}  // namespace
}  // namespace recomp::test
