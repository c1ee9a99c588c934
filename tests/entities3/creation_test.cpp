// Entities created on the map: which cells an entity may stand on, the insertion of a prepared record, and a
// fresh entity of a type and side built, placed on or beside its cell and turned toward the nearest enemy.
#include "entities3/creation_fixture.h"

#include <string>

namespace recomp::test {
namespace {

// Scratch memory for the record handed to the insertion, the slot that receives the index, and a
// name. They lie 0x100 bytes apart, so the 91 bytes written at kSource end well before kOut.
constexpr uint32_t kSource = 0x20500000, kOut = 0x20500100, kName = 0x20500200;

// Wraps the two routines under test so that a test passes only what it varies. insert() hands over
// whatever prepared() last left at kSource. An insertion that gets far enough writes the place
// into that record, so tests that check for an untouched source prepare it again first.
class Creation : public CreationTest {
protected:
    // A prepared record of the given type, not yet in the table.
    uint32_t prepared(uint8_t type) {
        // Each byte starts as 0x40 plus its offset, at most 154, so a byte the insertion wrote
        // stands out: +68 holds 132 until an index replaces it.
        for (uint32_t i = 0; i < 91; ++i) write8(ctx, kSource + i, static_cast<uint8_t>(0x40 + i));
        set(kSource, 22, 5);
        set(kSource, 76, type);
        return kSource;
    }
    // An index of all ones asks for the first free record; another value names the record to use.
    uint32_t insert(uint32_t x, uint32_t y, uint32_t index = 0xFFFFFFFFu) {
        return call_cdecl(kEntityInsert, {kSource, map_cell(x, y), index});
    }
    void fill_table(uint32_t ids) {
        // A non-zero byte at +22 is enough to make a record count as used. No cell is marked, so
        // the map stays empty and only the table is full.
        for (uint32_t id = 0; id < ids; ++id) set(entity(id), 22, 1);
    }
    uint32_t create(uint32_t side, uint32_t type, uint32_t name, uint32_t level, uint32_t x, uint32_t y,
                    uint32_t find_free = 0, uint32_t rank77 = 2) {
        // The marker lets a test tell a slot that was never written from one that received 0 or
        // 0xFFFFFFFF. It is renewed before each call.
        put32(kOut, 0xAAAA);
        return call_cdecl(kCreateOnCell, {side, type, name, level, rank77, x, y, find_free, kOut});
    }
    std::string name_of(uint32_t e) const { return read_text(e); }
    std::string read_text(uint32_t at) const {
        std::string s;
        // The string's own length serves as the read offset, so the loop advances by one byte with
        // each character kept and stops at the zero byte.
        for (uint8_t c; (c = read8(ctx, at + static_cast<uint32_t>(s.size()))) != 0;) s.push_back(static_cast<char>(c));
        return s;
    }
};

TEST_F(Creation, WhereAnEntityMayStand) {
    put_entity(17, 1, 1, 4, 4);
    set_terrain_cost(3, 0xff);
    write8(ctx, map_cell(6, 6) + 13, 3);
    write8(ctx, map_cell(7, 1) + 16, 1);
    write8(ctx, map_cell(7, 2) + 16, 2);
    write8(ctx, map_cell(7, 3) + 16, 3);
    put_entity(18, 1, 1, 7, 2);
    // An id counts by its low 16 bits, so 0x10011 is 17 and may stand on its own cell. Cell byte
    // +16 bars entry when it is 1 or 2, even to entity 18 on the cell it holds, while 3 leaves the
    // cell open.
    struct Case {
        uint32_t x, y, id, expected;
    } cases[] = {
        {2, 2, 0xffff, 1}, {10, 2, 0xffff, 0}, {2, 10, 0xffff, 0}, {0x102, 2, 0xffff, 1},  // low bytes count
        {4, 4, 17, 1},     {4, 4, 0xffff, 0},  {4, 4, 0x10011, 1},                         // held by the id
        {6, 6, 0xffff, 0}, {7, 1, 0xffff, 0},  {7, 2, 18, 0},       {7, 3, 0xffff, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call_cdecl(kCellEnterable, {c.x, c.y, c.id}), c.expected) << c.x << "," << c.y << " " << c.id;
    // Coordinates off the map are an ordinary "no" here and leave no report.
    EXPECT_TRUE(log().report_lines.empty());
}

TEST_F(Creation, InsertionTakesTheFirstFreeRecordAndPlacesIt) {
    // Ids 0 to 198 are used, which leaves 199 as the only record the search can find.
    fill_table(199);
    uint32_t source = prepared(1);
    EXPECT_EQ(insert(3, 5), 199u);
    EXPECT_EQ(on(3, 5), 199);
    EXPECT_EQ(get_bytes(source + 66, 3), (std::vector<uint8_t>{3, 5, 199}));
    EXPECT_EQ(get_bytes(source + 81, 2), (std::vector<uint8_t>{3, 5}));
    EXPECT_EQ(get(source, 86), 0);
    // The place is written into the source before the copy is made, so both records agree in all
    // 91 bytes.
    EXPECT_EQ(get_bytes(entity(199), 91), get_bytes(source, 91));
    EXPECT_EQ(cs().table_f_clears, 1u);
    EXPECT_EQ(cs().rebuilds, 1u);
    EXPECT_TRUE(cs().rule_j_calls.empty()) << "a one-cell entity needs no block";

    prepared(1);
    // A full table answers all ones, whereas a taken cell answers 0. A caller has to tell these
    // two apart, and 0 is also the number of a valid record.
    EXPECT_EQ(insert(4, 5), 0xFFFFFFFFu) << "all 200 records in use";
    EXPECT_EQ(on(4, 5), 0xffff);
    EXPECT_EQ(get(kSource, 68), 0x40 + 68) << "nothing written into the source";
    EXPECT_TRUE(log().report_lines.empty());
}

// The refusals run in the order of the insertion's steps: the cell, the index, the fit of a large
// entity, then table_f_clear, the copy and the cell marks. How much has been written by the time
// of a failure depends on the step that failed.
TEST_F(Creation, InsertionRefusals) {
    put_entity(3, 1, 1, 2, 2);
    prepared(1);
    EXPECT_EQ(insert(2, 2), 0u) << "a taken cell";
    EXPECT_EQ(get(kSource, 68), 0x40 + 68);
    EXPECT_EQ(insert(6, 6, 200), 0xFFFFFFFFu) << "an index past the table";
    EXPECT_EQ(get(kSource, 68), 0x40 + 68);
    EXPECT_TRUE(log().report_lines.empty());
    EXPECT_EQ(cs().table_f_clears, 0u);

    // A non-zero byte at +123 of the type is what makes the insertion ask rule_j whether the
    // entity fits.
    write8(ctx, type_record(9) + 123, 1);
    prepared(9);
    cs().rule_j = 0;
    EXPECT_EQ(insert(6, 7), 0xFFFFFFFFu) << "a large entity that does not fit";
    EXPECT_EQ(cs().rule_j_calls, (std::vector<std::vector<uint32_t>>{{6, 7, 0xffff}}));
    cs().rule_j = 1;
    EXPECT_EQ(insert(6, 7, 12), 12u) << "a given index";
    EXPECT_EQ(on(6, 7), 12);

    prepared(1);
    // This step fails after the source received its place but before the copy. Record 0 therefore
    // stays free, and the next attempt on the same cell picks it again.
    cs().table_f_clear = 0;
    EXPECT_EQ(insert(1, 8), 0u);
    EXPECT_EQ(get(entity(0), 22), 0) << "not copied";
    EXPECT_EQ(get(kSource, 68), 0) << "but the source was given its place";
    cs().table_f_clear = 1;
    cs().mark_cells = 0;
    EXPECT_EQ(insert(1, 8), 0u);
    EXPECT_EQ(get(entity(0), 22), 5) << "copied, its cells not marked";
    EXPECT_EQ(on(1, 8), 0xffff);
    // One report for each failed step, in order: rule_j, table_f_clear, mark_cells. The taken cell
    // and the bad index added none.
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{238, 314, 330}));
    // Only the insertion into record 12 got as far as the rebuild.
    EXPECT_EQ(cs().rebuilds, 1u);
}

TEST_F(Creation, FreshRecordFromTypeSideNameAndLevel) {
    write8(ctx, type_record(7) + 6, 11);
    put_text(type_record(7) + 8, "Lancer");
    // Byte +6 of the type, 11, selects this Def67 record, and its byte +57 goes to +61 of the new
    // entity before the stat reset runs.
    write8(ctx, def67(11) + 57, 0x21);
    cs().nearest[1] = 3;
    // Type and rank count by their low bytes: 0x107 is type 7 and 0x102 is rank 2.
    EXPECT_EQ(create(2, 0x107, world_data::kEmptyString, 3, 4, 5, 0, 0x102), 1u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    uint32_t e = entity(0);
    EXPECT_EQ(on(4, 5), 0);
    EXPECT_EQ(name_of(e), "Lancer");
    EXPECT_EQ(get(e, 76), 7);
    EXPECT_EQ(get(e, 69), 2);
    // Twelve points of experience for each level, 3 * 12 = 36, in both +23 and +24.
    EXPECT_EQ(get(e, 23), 36);
    EXPECT_EQ(get(e, 24), 36);
    EXPECT_EQ(get(e, 63), 11);
    EXPECT_EQ(get(e, 77), 2);
    EXPECT_EQ(get(e, 22), 9) << "full strength from the reset";
    // The reset double wrote 7 here, so the points are cleared after the reset and not before it.
    EXPECT_EQ(get(e, 21), 0) << "but no points";
    EXPECT_EQ(get(e, 61), 0x44) << "the Def67 value replaced by the reset";
    EXPECT_EQ(get(e, 90), 5);
    EXPECT_EQ(get(e, 85), 0) << "no voice set for a side";
    EXPECT_EQ(get_bytes(e + 66, 3), (std::vector<uint8_t>{4, 5, 0}));
    ASSERT_EQ(cs().reset_seen.size(), 1u);
    const std::vector<uint8_t>& seen = cs().reset_seen[0];
    EXPECT_EQ(seen[61], 0x21) << "the Def67 value stands when the reset runs";
    EXPECT_EQ(seen[77], 2);
    EXPECT_EQ(std::vector<uint8_t>(seen.begin() + 33, seen.begin() + 54), std::vector<uint8_t>(21, 0));
    // Mode 1 found a direction, so mode 2 is not asked.
    EXPECT_EQ(cs().nearest_calls, (std::vector<std::vector<uint32_t>>{{4, 5, 1}}));
    EXPECT_EQ(cs().turns, (std::vector<std::vector<uint32_t>>{{4, 5, 3, 1}}));
}

TEST_F(Creation, NamesAndLevels) {
    put_text(type_record(7) + 8, "Lancer");
    struct Case {
        std::string name;
        uint32_t level;
        std::string expected;
        uint8_t experience;
    } cases[] = {
        {"Lancer", 22, "Lancer", 8},  // 264 mod 256
        {"Brisk", 0x103, "Brisk", 36},
        {"A name far too long for the field", 1, "A name far too long ", 12},
    };
    // The id serves as the column too: each case gets a cell of its own in row 0 and takes the
    // next free record.
    uint32_t id = 0;
    for (const Case& c : cases) {
        put_text(kName, c.name);
        ASSERT_EQ(create(1, 7, kName, c.level, id, 0), 1u) << c.name;
        uint32_t e = entity(id++);
        // The long name keeps 20 characters, and its terminator falls on +20, the last byte before
        // the points at +21.
        EXPECT_EQ(name_of(e), c.expected);
        EXPECT_EQ(get(e, 23), c.experience) << c.level;
        EXPECT_EQ(get(e, 24), c.experience) << c.level;
        EXPECT_EQ(get(e, 21), 0) << "the name stays inside its field";
    }
}

TEST_F(Creation, VoiceSetsOfNeutralEntities) {
    // The fraction shows the truncation: 4.75 becomes 4. Type 24 has the fixed value 12 and rolls
    // no die.
    log().die = 4.75;
    EXPECT_EQ(create(0xff, 24, world_data::kEmptyString, 1, 1, 1), 1u);
    EXPECT_EQ(get(entity(0), 85), 12);
    EXPECT_TRUE(log().calls_of(kRandomIntAt).empty());
    EXPECT_EQ(create(0xff, 5, world_data::kEmptyString, 1, 2, 1), 1u);
    EXPECT_EQ(get(entity(1), 85), 4) << "a die roll, truncated";
    EXPECT_EQ(log().calls_of(kRandomIntAt), (std::vector<uint32_t>{1}));
    EXPECT_EQ(create(2, 24, world_data::kEmptyString, 1, 3, 1), 1u);
    EXPECT_EQ(get(entity(2), 85), 0);
}

TEST_F(Creation, FreeNeighbourOrNothing) {
    put_entity(40, 1, 1, 5, 5);
    put_entity(41, 1, 1, 4, 5);  // direction 0
    set_terrain_cost(3, 0xff);
    write8(ctx, map_cell(5, 6) + 13, 3);  // direction 1
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 5, 5, 1), 1u);
    // From (5,5), direction 0 is (4,5), which is taken, direction 1 is (5,6), which the terrain
    // closes, and direction 2 is (6,5).
    EXPECT_EQ(on(6, 5), 0) << "the first enterable neighbour: direction 2";
    EXPECT_EQ(get_bytes(entity(0) + 66, 2), (std::vector<uint8_t>{6, 5}));

    // A corner whose three neighbours on the map are taken.
    put_entity(42, 1, 1, 0, 0);
    // The other five directions from (0,0) leave the map, where the step double answers 0.
    put_entity(43, 1, 1, 1, 0);
    put_entity(44, 1, 1, 0, 1);
    put_entity(45, 1, 1, 1, 1);
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 0, 0, 1), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0xAAAAu) << "out_index untouched";
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 12, 0, 0), 0u) << "no cell";
    EXPECT_EQ(read32(ctx, kOut), 0xAAAAu);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{3934}));
}

TEST_F(Creation, FullTableAndRefusedInsertion) {
    fill_table(200);
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 3, 3), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0xFFFFFFFFu);
    EXPECT_TRUE(cs().nearest_calls.empty());

    // A taken cell without find_free: the insertion answers 0 and nothing was made.
    set(entity(0), 22, 0);
    put_entity(9, 1, 1, 3, 3);
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 3, 3), 0u);
    // The slot holds the insertion's answer, and 0 could just as well mean record 0. Only the
    // return value of 0 shows that nothing was made.
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_EQ(get(entity(0), 22), 0);
    EXPECT_TRUE(cs().nearest_calls.empty());
    EXPECT_TRUE(cs().turns.empty());

    // The same refusal on a cell that entity 0 holds: still nothing made and nobody turned.
    set(entity(9), 22, 0);
    // Clearing +22 frees a record but leaves its id on the cell, so the cell is emptied by hand.
    write16(ctx, map_cell(3, 3) + 7, 0xffff);
    put_entity(0, 1, 1, 3, 3);
    // With a direction on offer, a creation that wrongly went on after the refusal would show up
    // as a turn.
    cs().nearest[1] = 4;
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 3, 3), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_EQ(on(3, 3), 0u);
    EXPECT_TRUE(cs().nearest_calls.empty());
    EXPECT_TRUE(cs().turns.empty());

    // A failed step of the insertion on a free cell, with record 0 free: nothing made either.
    set(entity(0), 22, 0);
    write16(ctx, map_cell(3, 3) + 7, 0xffff);
    cs().table_f_clear = 0;
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 3, 3), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_TRUE(cs().turns.empty());
    // With the step mended, record 0 is made on the cell and turned.
    cs().table_f_clear = 1;
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 3, 3), 1u);
    // The same slot value as in the refusals above, this time for a record that was made.
    EXPECT_EQ(read32(ctx, kOut), 0u);
    EXPECT_EQ(on(3, 3), 0u);
    EXPECT_EQ(cs().turns, (std::vector<std::vector<uint32_t>>{{3, 3, 4, 1}}));
}

TEST_F(Creation, TurnsTowardSeenEnemyElseAnyEnemy) {
    // Mode 1 has no entry and so answers 255, which means no direction; the search is then
    // repeated with mode 2.
    cs().nearest[2] = 6;
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 7, 2), 1u);
    EXPECT_EQ(cs().nearest_calls, (std::vector<std::vector<uint32_t>>{{7, 2, 1}, {7, 2, 2}}));
    EXPECT_EQ(cs().turns, (std::vector<std::vector<uint32_t>>{{7, 2, 6, 1}}));
    cs().nearest.clear();
    EXPECT_EQ(create(1, 1, world_data::kEmptyString, 1, 8, 2), 1u);
    // Both modes answered 255, and the single turn is the one from the first creation.
    EXPECT_EQ(cs().turns.size(), 1u) << "no enemy: no turn";
}

}  // namespace
}  // namespace recomp::test
