// The follow-up, scripted, kind-20/kind-16 and falling-model spawners, with the real effect_alloc.
#include "support/effects_fixture.h"

namespace recomp::test {
namespace {

using Draws = std::vector<std::pair<int32_t, int32_t>>;

// Offsets into an effect record. kKind, kLife, kParam, kDelay and kClass are single bytes, kA, kB
// and kC are read with field16 and the rest with field32.
constexpr uint32_t kVx = 0x48, kVy = 0x4c, kVz = 0x50, kX = 0x14, kY = 0x18, kZ = 0x1c, kA = 0x24, kB = 0x26,
                   kC = 0x28, kParam = 0x54, kLife = 0x45, kKind = 0x44, kModel = 0x0c, kDelay = 0x55,
                   kClass = 0x56;

class SpawnersTest : public EffectsTest {
protected:
    // Lets the real code at these addresses run, where the scripted source tests merely see logged
    // calls to some of them. That is why placing a source at 0x41df10 leaves a record in the table
    // here.
    SpawnersTest() {
        for (uint32_t address : {0x428e30u, 0x428ed0u, 0x429390u, 0x429430u, 0x42a4c0u, 0x42a520u, 0x42a560u,
                                 0x42a5a0u, 0x42a760u, 0x42add0u, 0x42a410u, 0x42a480u, 0x42b300u, 0x42b150u,
                                 0x42a5e0u, 0x42a660u})
            translated(address);
        put_map(8, 8);
    }
    // Takes signed arguments and passes them as raw words. The switch is there because each
    // argument count needs its own call. A list must hold two to five values, as the default
    // branch reads five words.
    uint32_t spawn(uint32_t address, std::initializer_list<int32_t> args) {
        std::vector<uint32_t> words;
        for (int32_t a : args) words.push_back(static_cast<uint32_t>(a));
        switch (words.size()) {
            case 2: return call_cdecl(address, {words[0], words[1]});
            case 3: return call_cdecl(address, {words[0], words[1], words[2]});
            case 4: return call_cdecl(address, {words[0], words[1], words[2], words[3]});
            default: return call_cdecl(address, {words[0], words[1], words[2], words[3], words[4]});
        }
    }
    int32_t model_handle(const char* text) { return static_cast<int32_t>(effects_world().models.at(text)); }
};

// --- Follow-ups -------------------------------------------------------------------------------------------------

TEST_F(SpawnersTest, FollowUpCountsUseTheLowByte) {
    struct Case { uint32_t address; int32_t count; uint32_t made; };
    // The count is cut to a byte, so 256 makes nothing and 300 makes 44. The spawner at 0x429390
    // takes four arguments; the extra 9 does no harm, since with cdecl the caller removes the
    // arguments.
    for (Case c : {Case{0x428e30, 0, 0}, Case{0x428e30, 256, 0}, Case{0x428e30, 300, 44}, Case{0x428ed0, 256, 0},
                   Case{0x429390, 0, 0}, Case{0x429390, 3, 3}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        EXPECT_EQ(spawn(c.address, {1, 2, 3, c.count, 9}), 1u);
        EXPECT_EQ(used_count(), c.made) << std::hex << c.address << std::dec << " " << c.count;
        EXPECT_EQ(draws().size(), 3 * c.made);
    }
}

TEST_F(SpawnersTest, Kind23SpritesDrawVzVxVyForEach) {
    // The first effect gets Vz 100 + 0.5 * 300 = 250, Vx -100 + 0.25 * 200 = -50 and Vy -100 +
    // 0.75 * 200 = 50, so a changed draw order would show in the record.
    fractions({0.5, 0.25, 0.75});
    EXPECT_EQ(spawn(0x428e30, {100, 200, 300, 10, 16}), 1u);
    ASSERT_EQ(draws().size(), 30u);
    for (size_t i = 0; i < 30; i += 3) {
        EXPECT_EQ(draws()[i], (std::pair<int32_t, int32_t>{100, 300}));
        EXPECT_EQ(draws()[i + 1], (std::pair<int32_t, int32_t>{-100, 200}));
        EXPECT_EQ(draws()[i + 2], (std::pair<int32_t, int32_t>{-100, 200}));
    }
    EXPECT_EQ(used_count(), 10u);
    EXPECT_EQ(field32(0, kVz), 250);
    EXPECT_EQ(field32(0, kVx), -50);
    EXPECT_EQ(field32(0, kVy), 50);
    EXPECT_EQ(field8(0, kKind), 23);
    EXPECT_EQ(field8(0, kLife), 16);
    EXPECT_EQ(field16(0, kA), 6);
    EXPECT_EQ(field8(0, kParam), 3);
    EXPECT_EQ(field8(0, kDelay), 2);
    EXPECT_EQ(field8(0, kClass), 2);
    EXPECT_EQ(field32(9, kZ), 300);
}

TEST_F(SpawnersTest, Kind23ModelsAndKind40Sprites) {
    EXPECT_EQ(spawn(0x428ed0, {1, 2, 3, 1, 5}), 1u);
    EXPECT_EQ(field32(0, kModel), model_handle("piece23"));
    EXPECT_EQ(field8(0, kClass), 0);
    EXPECT_EQ(field8(0, kLife), 5);
    EXPECT_EQ(field8(0, kParam), 0);
    EXPECT_EQ(spawn(0x429390, {1, 2, 3, 1}), 1u);
    EXPECT_EQ(field8(1, kKind), 40);
    EXPECT_EQ(field8(1, kLife), 8);
    EXPECT_EQ(field16(1, kA), 3);
    EXPECT_EQ(field8(1, kParam), 3);
    // A full table: the draws all the same, and 1.
    fill_table();
    forget();
    EXPECT_EQ(spawn(0x429390, {1, 2, 3, 4}), 1u);
    // Four effects still take three draws each with no record to fill. The random sequence
    // therefore does not depend on how full the table is.
    EXPECT_EQ(draws().size(), 12u);
}

TEST_F(SpawnersTest, Kind33LeavesAtRightAngles) {
    struct Case { int32_t vx, vy, ax, ay; };
    // The first record moves at (-vy, vx) / 5 with the fraction cut off, and the second goes the
    // opposite way. For (7, -12) that is 12 / 5 = 2 and 7 / 5 = 1; for (4, -4) both parts come to
    // 0.
    for (Case c : {Case{7, -12, 2, 1}, Case{0, 0, 0, 0}, Case{4, -4, 0, 0}, Case{-10, 25, -5, -2}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        EXPECT_EQ(spawn(0x429430, {1, 2, 3, c.vx, c.vy}), 1u);
        EXPECT_EQ(field32(0, kVx), c.ax) << c.vx << "," << c.vy;
        EXPECT_EQ(field32(0, kVy), c.ay);
        EXPECT_EQ(field32(1, kVx), -c.ax);
        EXPECT_EQ(field32(1, kVy), -c.ay);
        EXPECT_EQ(field32(0, kVz), 0);
        EXPECT_EQ(field8(1, kKind), 33);
        EXPECT_EQ(field8(1, kDelay), 1);
        EXPECT_EQ(field8(1, kParam), 5);
    }
    EXPECT_TRUE(draws().empty());
}

// --- Scripted -----------------------------------------------------------------------------------------------------

TEST_F(SpawnersTest, ScriptedModelsLastForever) {
    struct Case { uint32_t address; const char* model; uint8_t kind; };
    for (Case c : {Case{0x42a520, shared_texts::kLinkAModelText, 54}, Case{0x42a560, "lasting57", 57}, Case{0x42a5a0, "lasting55", 55}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        // Coordinates go in unscaled here: 48 stays 48. The factor of 16 belongs to the code that
        // places a source.
        EXPECT_EQ(spawn(c.address, {16, 32, 48}), 1u);
        EXPECT_EQ(field32(0, kModel), model_handle(c.model));
        EXPECT_EQ(field8(0, kKind), c.kind);
        EXPECT_EQ(field8(0, kLife), 255);
        EXPECT_EQ(field8(0, kClass), 1);
        EXPECT_EQ(field32(0, kZ), 48);
    }
    EXPECT_TRUE(draws().empty());
    // The heading keeps its low 16 bits, so 0x10000 + 4096 is stored as 4096. Record 0 still holds
    // the last model from the loop, which puts this one in record 1.
    EXPECT_EQ(spawn(0x42a760, {1, 2, 3, 0x10000 + 4096}), 1u);
    EXPECT_EQ(field16(1, kC), 4096);
    EXPECT_EQ(field8(1, kKind), 42);
    // Through the scripted source: the eighth value 4 becomes the heading 4096.
    EXPECT_EQ(call_cdecl(0x41df10, {0, 5, 1, 2, 3, 0, 0, 4}), 1u);
    EXPECT_EQ(field16(2, kC), 4096);
    fill_table();
    EXPECT_EQ(spawn(0x42a760, {1, 2, 3, 0}), 1u);
}

TEST_F(SpawnersTest, Kind41DriftsByOneDraw) {
    // The two fractions lie on either side of the switch: a draw of 49 gives -5 and one of 50
    // gives 5.
    fractions({0.49, 0.50});
    spawn(0x42a4c0, {1, 2, 3});
    spawn(0x42a4c0, {1, 2, 3});
    EXPECT_EQ(field32(0, kVx), -5);
    EXPECT_EQ(field32(1, kVx), 5);
    EXPECT_EQ(draws(), (Draws{{0, 100}, {0, 100}}));
    fill_table();
    EXPECT_EQ(spawn(0x42a4c0, {1, 2, 3}), 1u);
    EXPECT_EQ(draws().size(), 3u);
}

// --- Kind-20 pieces and kind-16 models ------------------------------------------------------------------------

TEST_F(SpawnersTest, Kind20PiecesByVariant) {
    // The draws come out as 10, -10 and 9, in the order Vz, Vy, Vx. In variant 0 the upward speed
    // is scaled by 32 and the sideways ones by 16.
    fractions({0.5, 0.0, 0.99});
    EXPECT_EQ(spawn(0x42add0, {1, 2, 3, 1, 0x100}), 1u);  // variant 0x100 is 0
    EXPECT_EQ(field32(0, kVz), 10 * 32);
    EXPECT_EQ(field32(0, kVy), -10 * 16);
    EXPECT_EQ(field32(0, kVx), 9 * 16);
    EXPECT_EQ(field8(0, kLife), 30);
    EXPECT_EQ(field32(0, kModel), model_handle("piece23"));
    EXPECT_NE(calls_named("engine_find_resource").back().args[0], 0x4c24f8u);  // looked up in the frame's copy
    // Variant 1 scales Vx by 32 instead: 0.25 draws -5, which becomes -160. Its pieces live 5
    // rather than 30.
    fractions({0.0, 0.5, 0.25});
    EXPECT_EQ(spawn(0x42add0, {1, 2, 3, 1, 1}), 1u);
    EXPECT_EQ(field32(1, kVy), 0);
    EXPECT_EQ(field32(1, kVx), -5 * 32);
    EXPECT_EQ(field8(1, kLife), 5);
    forget();
    // A count of 256 is 0 in its low byte and succeeds without making a piece. The unknown variant
    // 7 fails even though there is nothing to make.
    EXPECT_EQ(spawn(0x42add0, {1, 2, 3, 256, 0}), 1u);
    EXPECT_EQ(spawn(0x42add0, {1, 2, 3, 0, 7}), 0u);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 2u);
}

TEST_F(SpawnersTest, Kind20NameIsCutToItsBuffer) {
    std::string long_name(150, 'n');
    put_text(0x4c24f8, long_name);
    // The 150 letters are cut to 99, which with the closing zero fill 100 bytes. Only the cut name
    // is registered, so finding handle 77 shows the length of the copy.
    effects_world().models[std::string(99, 'n')] = 77;
    EXPECT_EQ(spawn(0x42add0, {1, 2, 3, 1, 0}), 1u);
    EXPECT_EQ(field32(0, kModel), 77);
}

TEST_F(SpawnersTest, CellKind20Pieces) {
    put_cell(3, 4, 9, 0xffff);
    put_object(9, 9600, 12800, 100);
    // The cell's x is taken as its low byte, so 256 + 3 means column 3.
    EXPECT_EQ(spawn(0x42acf0, {256 + 3, 4}), 1u);
    EXPECT_EQ(used_count(), 30u);
    EXPECT_EQ(draws().size(), 90u);
    EXPECT_EQ(field32(29, kX), 9600);
    // The pieces start 2400 above the object's height of 100.
    EXPECT_EQ(field32(29, kZ), 2500);
    forget();
    EXPECT_EQ(spawn(0x42acf0, {5, 5}), 0u);  // no object
    EXPECT_EQ(spawn(0x42acf0, {8, 0}), 0u);  // off the map
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 30u);
}

TEST_F(SpawnersTest, Kind16Models) {
    // This spawner makes a kind 20 piece first and its model second. The fourth argument is used
    // as its low byte, so 0x101 gives the model a delay of 1. The three draws belong to the piece.
    EXPECT_EQ(spawn(0x42a410, {5, 6, 7, 0x101}), 1u);
    EXPECT_EQ(field8(0, kKind), 20);
    EXPECT_EQ(field8(0, kLife), 5);
    EXPECT_EQ(field8(1, kKind), 16);
    EXPECT_EQ(field8(1, kLife), 4);
    EXPECT_EQ(field8(1, kDelay), 1);
    EXPECT_EQ(field32(1, kModel), model_handle("model16a"));
    EXPECT_EQ(draws().size(), 3u);
    // One free record left: the piece takes it.
    fill_table(3, 449);
    EXPECT_EQ(spawn(0x42a410, {5, 6, 7, 1}), 1u);
    EXPECT_EQ(field8(2, kKind), 20);
    forget();
    EXPECT_EQ(spawn(0x42a480, {5, 6, 7, 5}), 1u);
    EXPECT_TRUE(draws().empty());
    // Frees record 10, so the same call that made nothing in a full table now has room.
    call_cdecl(0x41e320, {10});
    EXPECT_EQ(spawn(0x42a480, {5, 6, 7, 5}), 1u);
    EXPECT_EQ(field8(10, kKind), 16);
    EXPECT_EQ(field8(10, kDelay), 5);
    EXPECT_EQ(field32(10, kModel), model_handle("model16b"));
}

// --- Falling and tumbling models --------------------------------------------------------------------------------

TEST_F(SpawnersTest, DebrisUsesEachVelocityAsItsAngles) {
    fractions({0.0, 0.999, 0.5, 0.99});
    EXPECT_EQ(spawn(0x42b300, {1, 2, 3}), 1u);
    // Twenty effects with four draws each.
    EXPECT_EQ(draws().size(), 80u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{-600, 1200}, {-600, 1200}, {40, 1400}, {0, 6}}));
    EXPECT_EQ(used_count(), 20u);
    EXPECT_EQ(field32(0, kVx), -600);
    EXPECT_EQ(field32(0, kVy), 598);
    EXPECT_EQ(field32(0, kVz), 740);
    // The three velocities are stored a second time as 16-bit angles. They come from one set of
    // draws, so the values must match: 0.999 gives -600 + 1198.8, cut to 598, in both places.
    EXPECT_EQ(field16(0, kA), -600);
    EXPECT_EQ(field16(0, kB), 598);
    EXPECT_EQ(field16(0, kC), 740);
    EXPECT_EQ(field8(0, kDelay), 5);
    EXPECT_EQ(field8(0, kKind), 39);
    EXPECT_EQ(field8(0, kLife), 50);
}

TEST_F(SpawnersTest, Kind25DriftsDown) {
    // Vy is drawn before Vx: 0.25 lands in Vy as -250 and 0.75 in Vx as 250.
    fractions({0.25, 0.75, 0.5});
    EXPECT_EQ(spawn(0x42b150, {1, 2, 3}), 1u);
    EXPECT_EQ(field32(0, kVy), -250);
    EXPECT_EQ(field32(0, kVx), 250);
    EXPECT_EQ(field16(0, kC), 2048);
    EXPECT_EQ(field16(0, kA), 256);
    EXPECT_EQ(field32(0, kVz), -800);
    EXPECT_EQ(field8(0, kLife), 200);
}

TEST_F(SpawnersTest, FallingEventModelLivesUntilItReachesTheObject) {
    put_cell(2, 2, 4, 0xffff);
    struct Case { int32_t z; uint32_t made; uint8_t life; };
    // The life is the distance between 35200 and the object's height, divided by 800. Height 0
    // gives 44 and 36000 gives 1, as the distance loses its sign. At 35200 it is 0 and no record
    // is made. The last case comes to 300, which a byte stores as 44.
    for (Case c : {Case{0, 1, 44}, Case{35200, 0, 0}, Case{36000, 1, 1}, Case{48000, 1, 16},
                   Case{35200 - 800 * 300, 1, 300 & 0xff}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        put32(0x4fe63c, 1);
        put_object(4, 6400, 6400, c.z);
        EXPECT_EQ(spawn(0x42b070, {2, 2, 3}), 1u);
        EXPECT_EQ(done_flag(), 0u);
        EXPECT_EQ(used_count(), c.made) << c.z;
        // The draw happens even when the life is 0 and nothing is made.
        EXPECT_EQ(draws().size(), 1u);
        if (c.made) {
            EXPECT_EQ(field8(0, kLife), c.life) << c.z;
            EXPECT_EQ(field32(0, kZ), 48000);
            EXPECT_EQ(field16(0, kB), 64);
            EXPECT_EQ(field8(0, kDelay), 3);
        }
    }
    put32(0x4fe63c, 1);
    forget();
    EXPECT_EQ(spawn(0x42b070, {3, 3, 0}), 0u);
    // A cell without an object fails before the flag is cleared, so it keeps the 1 written above.
    EXPECT_EQ(done_flag(), 1u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(SpawnersTest, Kind8OnAUnitsCell) {
    put_cell(1, 1, 2, 5);
    put_object(2, 3200, 3200, 400);
    put_entity(5, 9, 3);
    put_entity_type(3, 1, 10, "unit");
    // The six draws go to records 1 and 2, in the order kC, kB, kA. For record 1, 0.5 * 4095 =
    // 2047.5 is cut to 2047 and 0.25 * 4095 to 1023.
    fractions({0.5, 0.25, 0.0, 0.999, 0.5, 0.5});
    EXPECT_EQ(spawn(0x42af10, {1, 1}), 1u);
    ASSERT_EQ(used_count(), 3u);
    // The object's height of 400, the type's lift of 800 and another 800 on top.
    EXPECT_EQ(field32(0, kZ), 400 + 800 + 800);
    EXPECT_EQ(field8(0, kLife), 10);
    EXPECT_EQ(field32(0, kModel), model_handle("mark8"));
    EXPECT_EQ(field16(1, kC), 2047);
    EXPECT_EQ(field16(1, kB), 1023);
    EXPECT_EQ(field16(1, kA), 0);
    EXPECT_EQ(field16(2, kC), 4090);
    EXPECT_EQ(field8(2, kDelay), 3);
    EXPECT_EQ(field8(2, kLife), 20);
    EXPECT_EQ(draws(), (Draws{{0, 4095}, {0, 4095}, {0, 4095}, {0, 4095}, {0, 4095}, {0, 4095}}));
    forget();
    put_cell(1, 2, 2, 0xffff);  // no unit
    EXPECT_EQ(spawn(0x42af10, {1, 2}), 0u);
    EXPECT_TRUE(draws().empty());
}

// --- Columns and fountains --------------------------------------------------------------------------------------

TEST_F(SpawnersTest, Kind65ColumnAddsTheDrawBeforeTruncating) {
    put_cell(1, 1, 3, 0xffff);
    put_cell(2, 5, 4, 0xffff);
    put_object(3, 100, 200, 1000);
    put_object(4, 5000, 6000, 50);
    // Effect 0: aim y, aim x, y, x drawn in that order; x = 100 + (-0.5) truncates to 99.
    fractions({0.5, 0.25, 0.75, 1599.5 / 3200});
    EXPECT_EQ(call_cdecl(0x42a120, {1, 1, 2, 5}), 1u);
    EXPECT_EQ(draws().size(), 800u);
    ASSERT_EQ(used_count(), 200u);
    EXPECT_EQ(field32(0, kX), 99);
    EXPECT_EQ(field32(0, kY), 200 + 800);
    EXPECT_EQ(field32(0, kVx), 5000 - 800);
    EXPECT_EQ(field32(0, kVy), 6000);
    EXPECT_EQ(field32(0, kVz), 50 + 3200);
    EXPECT_EQ(field8(0, kKind), 65);
    EXPECT_EQ(field8(0, kLife), 70);
    EXPECT_EQ(field16(0, kA), 5);
    EXPECT_EQ(field8(0, kParam), 5);
    // Start heights rise by 16 per effect while aim heights fall by 16. Effect 199 starts 199 * 16
    // = 3184 above its object and aims 3200 - 3184 = 16 above the other.
    EXPECT_EQ(field32(199, kZ), 1000 + 3184);
    EXPECT_EQ(field32(199, kVz), 50 + 16);
    for (uint32_t i : {0u, 9u, 10u, 199u}) EXPECT_EQ(field8(i, kDelay), i / 10);
    forget();
    fill_guest(ctx, kTable, 0, 88 * 451);
    EXPECT_EQ(call_cdecl(0x42a120, {1, 1, 6, 6}), 0u);  // no object on the second cell
    EXPECT_EQ(call_cdecl(0x42a120, {9, 1, 2, 5}), 0u);  // off the map
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(used_count(), 0u);
}

TEST_F(SpawnersTest, Kind66Column) {
    put_cell(0, 0, 1, 0xffff);
    put_object(1, 3200, 3200, 0);
    // Ten records stay free, 440 to 449. All 400 draws are still made, and the last free record
    // holds effect 9, at height 16 * 9.
    fill_table(0, 439);
    EXPECT_EQ(call_cdecl(0x42a2f0, {256, 0}), 1u);
    EXPECT_EQ(draws().size(), 400u);
    EXPECT_EQ(used_count(), 450u);
    EXPECT_EQ(field8(449, kKind), 66);
    EXPECT_EQ(field8(449, kLife), 20);
    EXPECT_EQ(field32(449, kZ), 16 * 9);
    EXPECT_EQ(field8(449, kDelay), 0);
}

TEST_F(SpawnersTest, Sparks) {
    struct Case { uint32_t address; uint8_t render_class, row, kind, life, param; };
    // The three spawners share one set of draws and differ in the fields listed here. Vy is -48 +
    // 0.75 * 96 = 24 and Vz is 320 + 0.999 * 160, cut to 479.
    for (Case c : {Case{0x42a5e0, 3, 4, 10, 12, 10}, Case{0x42a660, 3, 0, 58, 12, 5}, Case{0x42a6e0, 2, 4, 10, 20, 10}}) {
        fill_guest(ctx, kTable, 0, 88 * 451);
        forget();
        fractions({0.0, 0.75, 0.999});
        EXPECT_EQ(call_cdecl(c.address, {1, 2, 3}), 1u);
        EXPECT_EQ(draws(), (Draws{{-48, 96}, {-48, 96}, {320, 160}}));
        EXPECT_EQ(field32(0, kVx), -48);
        EXPECT_EQ(field32(0, kVy), 24);
        EXPECT_EQ(field32(0, kVz), 479);
        EXPECT_EQ(field8(0, kClass), c.render_class);
        EXPECT_EQ(field16(0, kA), c.row);
        EXPECT_EQ(field8(0, kKind), c.kind);
        EXPECT_EQ(field8(0, kLife), c.life);
        EXPECT_EQ(field8(0, kParam), c.param);
    }
}

TEST_F(SpawnersTest, StackedFountain) {
    put_cell(4, 4, 2, 0xffff);
    put_object(2, 100, 200, 300);
    EXPECT_EQ(call_cdecl(0x42b1d0, {4, 4}), 1u);
    ASSERT_EQ(used_count(), 20u);
    // The stack grows in height and delay together, 20 units and one update per record, so the
    // pieces start one after another from the bottom up.
    for (uint32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(field32(i, kZ), 300 + 20 * static_cast<int32_t>(i));
        EXPECT_EQ(field8(i, kDelay), i);
        EXPECT_EQ(field8(i, kKind), 60);
    }
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 4}), (Draws{{-480, 960}, {-480, 960}, {160, 1600}, {5, 20}}));
    EXPECT_EQ(draws().size(), 80u);
    forget();
    EXPECT_EQ(call_cdecl(0x42b1d0, {5, 4}), 0u);
    EXPECT_TRUE(draws().empty());
}

TEST_F(SpawnersTest, Kind68FountainDrawsTheDelayBeforeTheSize) {
    // The fourth draw, 0.5 of 6, is the delay 3, and the fifth, at its low end, is the size 5. In
    // the opposite order the delay would be 0 and the size 10.
    fractions({0.5, 0.5, 0.5, 0.5, 0.0});
    // Only record 0 is free, yet all thirty effects take their five draws.
    fill_table(1, 449);
    EXPECT_EQ(call_cdecl(0x42b3b0, {1, 2, 3}), 1u);
    EXPECT_EQ(draws().size(), 150u);
    EXPECT_EQ((Draws{draws().begin(), draws().begin() + 5}),
              (Draws{{-600, 1200}, {-600, 1200}, {500, 1500}, {0, 6}, {5, 10}}));
    EXPECT_EQ(field32(0, kZ), 803);
    EXPECT_EQ(field8(0, kDelay), 3);
    EXPECT_EQ(field8(0, kParam), 5);
    EXPECT_EQ(field8(0, kLife), 40);
    EXPECT_EQ(field16(0, kA), 6);
}

}  // namespace
}  // namespace recomp::test
