// The bursts at one cell's placed object and the layered kind-50 columns.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using Draws = std::vector<std::pair<int32_t, int32_t>>;

// The widths follow the accessors used below: field16 for the three angles kA, kB and kC, field8
// for kParam, kLife, kKind and kDelay, field32 for the rest.
constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kZ = 0x1c, kA = 0x24, kB = 0x26, kC = 0x28,
                   kParam = 0x54, kLife = 0x45, kKind = 0x44, kModel = 0x0c, kDelay = 0x55;

class CellSpawnersTest : public EffectsTest {
protected:
    // The two names are written at fixed guest addresses, where the alternating spawner reads
    // them, and are registered with different handles so that swapped models show up.
    CellSpawnersTest() {
        put_map(6, 6);
        put_cell(2, 3, 7, 0xffff);
        put_object(7, 6400, 9600, 500);
        put_text(0x4c251c, "even5");
        put_text(0x4c252c, "odd5");
        effects_world().models["even5"] = 51;
        effects_world().models["odd5"] = 52;
    }
    int32_t model_handle(const char* text) { return static_cast<int32_t>(effects_world().models.at(text)); }
};

TEST_F(CellSpawnersTest, MissingAnchorsMakeNothingAndDrawNothing) {
    for (uint32_t address : {0x4298d0u, 0x4295d0u, 0x4294e0u, 0x429c30u, 0x429700u, 0x4297f0u, 0x429a80u,
                             0x429d40u}) {
        EXPECT_EQ(call_cdecl(address, {4, 4, 0}), 0u) << std::hex << address;  // no object
        EXPECT_EQ(call_cdecl(address, {6, 0, 0}), 0u) << std::hex << address;  // off the map
    }
    // Kept out of the loop because this spawner takes a fourth argument, its selector.
    EXPECT_EQ(call_cdecl(0x429f40, {4, 4, 0, 0}), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 0u);
}

TEST_F(CellSpawnersTest, AlternatingPiecesThroughTheFrameBuffer) {
    // 258 is far outside the 6-cell map, so the call succeeds only if the column is cut to its low
    // byte, 2.
    EXPECT_EQ(call_cdecl(0x4298d0, {256 + 2, 3}), 1u);
    EXPECT_EQ(draws().size(), 60u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 6}),
              (Draws{{-500, 1000}, {-500, 1000}, {500, 500}, {0, 4096}, {0, 4096}, {0, 4096}}));
    ASSERT_EQ(used_count(), 10u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(field32(i, kModel), model_handle(i % 2 ? "odd5" : "even5")) << i;
    EXPECT_EQ(field8(0, kKind), 5);
    EXPECT_EQ(field8(0, kLife), 100);
    EXPECT_EQ(field32(0, kVz), 500);
    // The name must reach the lookup at another address than the one it is stored at; passing
    // 0x4c251c straight through fails here.
    EXPECT_NE(calls_named("engine_find_resource")[0].args[0], 0x4c251cu);
}

TEST_F(CellSpawnersTest, PieceFamiliesDrawInTheirOrder) {
    // The first three fractions go to vz, vx and vy, the last three to the angles in the order c,
    // b, a: 0.25 * 4096 = 1024 lands in c and 0.75 * 4096 = 3072 in a.
    fractions({0.5, 0.25, 0.75, 0.25, 0.5, 0.75});
    EXPECT_EQ(call_cdecl(0x4295d0, {2, 3}), 1u);
    EXPECT_EQ(draws().size(), 90u);
    EXPECT_EQ(field32(0, kVz), 950);
    EXPECT_EQ(field32(0, kVx), -150);
    EXPECT_EQ(field32(0, kVy), 150);
    EXPECT_EQ(field16(0, kC), 1024);
    EXPECT_EQ(field16(0, kB), 2048);
    EXPECT_EQ(field16(0, kA), 3072);
    EXPECT_EQ(field32(0, kModel), model_handle("debris39"));
    // The six fractions were used up within the first 90 draws, so clearing the table and the log
    // is enough before the second spawner.
    fill_guest(ctx, kTable, 0, 88 * 451);
    forget();
    EXPECT_EQ(call_cdecl(0x4294e0, {2, 3}), 1u);
    EXPECT_EQ(draws().size(), 120u);
    EXPECT_EQ(used_count(), 40u);
    EXPECT_EQ(field8(39, kKind), 24);
    EXPECT_EQ(field8(39, kLife), 60);
    EXPECT_EQ(draws()[0], (std::pair<int32_t, int32_t>{200, 300}));
}

TEST_F(CellSpawnersTest, ThreeRisingSpritesIgnoreTheThirdArgument) {
    EXPECT_EQ(call_cdecl(0x429c30, {2, 3, 12345}), 1u);
    ASSERT_EQ(used_count(), 3u);
    struct Want { uint8_t life; int32_t vz; uint8_t param; };
    const Want want[] = {{10, 640, 30}, {6, 480, 25}, {5, 320, 20}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(field8(i, kLife), want[i].life);
        EXPECT_EQ(field32(i, kVz), want[i].vz);
        EXPECT_EQ(field8(i, kParam), want[i].param);
        // 500 + 1600, with no trace of the 12345 passed as the third argument.
        EXPECT_EQ(field32(i, kZ), 2100);
        EXPECT_EQ(field8(i, kKind), 75);
    }
    EXPECT_TRUE(draws().empty());
}

TEST_F(CellSpawnersTest, TheUnitsModelRises) {
    EXPECT_EQ(call_cdecl(0x429700, {2, 3, 0x102}), 0u);  // nobody on the cell
    put_cell(2, 3, 7, 4);
    put_entity(4, 1, 6);
    put_entity_type(6, 1, 2, "walker");
    effects_world().models["walker"] = 66;
    // The third argument is a delay cut to one byte, so 0x102 is stored as 2. The model is found
    // through the name of the unit's type, which is why "walker" is registered first.
    EXPECT_EQ(call_cdecl(0x429700, {2, 3, 0x102}), 1u);
    EXPECT_EQ(field32(0, kModel), 66);
    EXPECT_EQ(field8(0, kDelay), 2);
    EXPECT_EQ(field32(0, kVz), 800);
    EXPECT_EQ(field8(0, kKind), 3);
    EXPECT_TRUE(draws().empty());
}

TEST_F(CellSpawnersTest, OneDriftingSprite) {
    fractions({0.5, 0.25, 0.75});
    EXPECT_EQ(call_cdecl(0x4297f0, {2, 3}), 1u);
    // vy is drawn before vx: 0.25 gives -1000 + 500 = -500 for vy and 0.75 gives 500 for vx. The
    // first draw gives 5 + 0.5 * 20 = 15 for the parameter.
    EXPECT_EQ(draws(), (Draws{{5, 20}, {-1000, 2000}, {-1000, 2000}}));
    EXPECT_EQ(field8(0, kParam), 15);
    EXPECT_EQ(field32(0, kVy), -500);
    EXPECT_EQ(field32(0, kVx), 500);
    EXPECT_EQ(field8(0, kKind), 59);
    EXPECT_EQ(field16(0, kA), 1);
}

TEST_F(CellSpawnersTest, LayeredColumn) {
    // Four draws for each of 27 effects, all close to the top of their range. Three effects share
    // a layer k, so record 16 is in layer 5, with delay 5, parameter 29 and z 500 + 4800 + 1598 =
    // 6898.
    effects_world().fractions.assign(108, 0.999);
    EXPECT_EQ(call_cdecl(0x429a80, {2, 3, 9}), 1u);
    EXPECT_EQ(draws().size(), 108u);
    ASSERT_EQ(used_count(), 27u);
    for (uint32_t i = 0; i < 27; ++i) {
        uint32_t k = i / 3;
        EXPECT_EQ(field8(i, kDelay), k);
        EXPECT_EQ(field8(i, kParam), 2 * k + 19) << i;  // j + 19 at the top of the draw
        EXPECT_EQ(field16(i, kA), k < 5 ? 0 : 2) << i;
        EXPECT_EQ(field32(i, kZ), 500 + 960 * static_cast<int32_t>(k) + 1598);
    }
    fill_guest(ctx, kTable, 0, 88 * 451);
    call_cdecl(0x429a80, {2, 3, 9});
    // The queue is now empty and the draws fall to their low end, which shows the parameter's
    // range in layer k: 2k + 5 up to 2k + 19.
    for (uint32_t i = 0; i < 27; ++i) EXPECT_EQ(field8(i, kParam), 2 * (i / 3) + 5) << i;
}

TEST_F(CellSpawnersTest, Kind50ColumnBySelector) {
    struct Case { uint32_t selector; uint32_t made; };
    // The low byte of the selector decides: 0x100 counts as 0 and makes the full 27, 1 makes 9,
    // and 2 makes none although the call still returns 1.
    for (Case c : {Case{1, 9}, Case{0x100, 27}, Case{2, 0}, Case{0x102, 0}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        EXPECT_EQ(call_cdecl(0x429f40, {2, 3, 0, c.selector}), 1u);
        EXPECT_EQ(used_count(), c.made) << c.selector;
        EXPECT_EQ(draws().size(), 4 * c.made);
        for (uint32_t i = 0; i < c.made; ++i) {
            EXPECT_EQ(field16(i, kA), 3);
            EXPECT_EQ(field16(i, kB), i / 3 >= 5 ? 4 : 0);
        }
    }
}

TEST_F(CellSpawnersTest, ColumnWithRings) {
    EXPECT_EQ(call_cdecl(0x429d40, {2, 3, 0}), 1u);
    EXPECT_EQ(draws().size(), 84u);
    ASSERT_EQ(used_count(), 27u);
    uint32_t kind50 = 0, kind10 = 0;
    for (uint32_t i = 0; i < 27; ++i) {
        if (field8(i, kKind) == 50) {
            ++kind50;
            EXPECT_EQ(field8(i, kDelay), 0);
        } else {
            ++kind10;
            EXPECT_EQ(field8(i, kKind), 10);
            // The delay restarts with every nine records: record 13 gets 13 % 9 + 1 = 5, whichever
            // layer it belongs to.
            EXPECT_EQ(field8(i, kDelay), (i % 9) + 1);
            EXPECT_EQ(field32(i, kVz), 800);
            EXPECT_EQ(field32(i, kZ), 500 + 320);
        }
    }
    EXPECT_EQ(kind50, 3u);
    EXPECT_EQ(kind10, 24u);
    EXPECT_EQ(field16(18, kA), 2);  // the third layer's j is 4
    EXPECT_EQ(field16(9, kA), 0);
}

}  // namespace
}  // namespace recomp::test
