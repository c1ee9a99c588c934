// The definition-table, cell and entity, and camera commands of the mission script.
#include <gtest/gtest.h>

#include <string>

#include "mission/mission_fixture.h"

namespace recomp::test {
namespace {

// Guest addresses of the script commands. They take no cdecl arguments: a command reads its
// numbers and texts from two global arrays, so a test fills those, runs the command and looks at
// the records, the cells or the recorded calls.
constexpr uint32_t kDef67Define = 0x4412a0, kDef67Texts = 0x4413f0, kDef42Define = 0x441480,
                   kTypeDefine = 0x441590, kTerrainDefine = 0x440f30, kTextRecordSet = 0x441780;
constexpr uint32_t kCondCellSide = 0x440a20, kCondCellSideClass3 = 0x440b40, kCondCellFree = 0x440c70,
                   kGroupSet85 = 0x440cc0, kGroupSetFields = 0x4410e0, kClear61 = 0x441710,
                   kEntitiesCreate = 0x4418c0, kEntityCreate = 0x4419d0, kCellsRandomUpdate = 0x442730,
                   kCellHeightSet = 0x4428b0, kCellKindSet = 0x442a40, kCellTerrainSet = 0x442a80;
constexpr uint32_t kCameraSave = 0x441b90, kCameraRestore = 0x441c00, kCameraBetween = 0x441aa0,
                   kCameraLookAt = 0x441c40, kCameraAbove = 0x441d00, kViewRestore = 0x441270,
                   kSoundTableSet = 0x441050, kSelectorSet = 0x440d50;
// kNumbers holds 32-bit values, kTexts slots of 100 bytes.
constexpr uint32_t kNumbers = 0x50bef8, kTexts = 0x50b8c0;
// Bases of the record tables. Record n of kDef67 lies at 67 * n and of kDef42 at 42 * n; kTypes
// has 126 bytes a record and kTextRecords 120.
constexpr uint32_t kDef67 = 0x51b2c0, kDef42 = 0x517bb0, kTypes = 0x51c020, kTextRecords = 0x518368;

class ScriptCommands : public MissionTest {
protected:
    // Known filler in 21 numbers and 10 texts makes a command that reads a slot the test did not
    // set see -1 or "none".
    ScriptCommands() {
        for (uint32_t k = 0; k < 21; ++k) put32(kNumbers + 4 * k, 0xffffffff);
        for (uint32_t k = 0; k < 10; ++k) put_cstr(kTexts + 100 * k, "none");
    }
    // Fills the leading slots and leaves the rest as they were, so values from an earlier call in
    // the same test remain behind a shorter list.
    void numbers(std::initializer_list<int32_t> values) {
        uint32_t k = 0;
        for (int32_t v : values) put32(kNumbers + 4 * k++, static_cast<uint32_t>(v));
    }
    // Like numbers(), this leaves later slots alone. A text may have 99 characters, since its end
    // must fit the 100-byte slot.
    void texts(std::initializer_list<std::string> values) {
        uint32_t k = 0;
        for (const std::string& v : values) put_cstr(kTexts + 100 * k++, v);
    }
    uint32_t run(uint32_t primitive) { return call_cdecl(primitive, {}); }
};

// --- Definition tables ---------------------------------------------------------------------------------------

TEST_F(ScriptCommands, Def67DefinitionPutsEachNumberInItsField) {
    texts({"alpha"});
    // The first number picks the record and the next ones fill its bytes, not quite in order: the
    // tenth value goes to offset 60, the eleventh to fourteenth to 55 to 58, the fifteenth to 62
    // and the sixteenth to 59. The last, 300, keeps its low byte, 300 - 256 = 44.
    numbers({3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 300});
    run(kDef67Define);
    uint32_t r = kDef67 + 67 * 3;
    EXPECT_EQ(read8(ctx, r), 1);
    EXPECT_EQ(get_cstr(r + 1), "alpha");
    struct Field {
        uint32_t offset;
        uint8_t value;
    };
    for (Field f : {Field{46, 1}, Field{47, 2}, Field{48, 3}, Field{49, 4}, Field{50, 5}, Field{51, 6}, Field{52, 7},
                    Field{53, 8}, Field{54, 9}, Field{60, 10}, Field{55, 11}, Field{56, 12}, Field{57, 13},
                    Field{58, 14}, Field{62, 15}, Field{59, 16}, Field{63, 44}})
        EXPECT_EQ(read8(ctx, r + f.offset), f.value) << f.offset;
    // A second definition changes nothing, not even the name.
    texts({"beta"});
    // Byte 0 of the record is 1 by now, which marks it as defined.
    numbers({3, 99, 99, 99});
    run(kDef67Define);
    EXPECT_EQ(get_cstr(r + 1), "alpha");
    EXPECT_EQ(read8(ctx, r + 46), 1);
}

TEST_F(ScriptCommands, RecordNumbersOutsideTheTablesAreRefused) {
    struct Case {
        uint32_t primitive;
        int32_t record;
        uint32_t used;  // the byte that would be written
        bool accepted;
    };
    // Each table is tried at its last record and one past it: 49 and 50, 20 and 21, 100 and 101.
    // Record -1 would land 67 bytes before the table, so the check must treat the number as
    // signed.
    for (Case c : {Case{kDef67Define, 50, kDef67 + 67 * 50, false}, Case{kDef67Define, 49, kDef67 + 67 * 49, true},
                   Case{kDef67Define, -1, kDef67 - 67, false}, Case{kDef42Define, 21, kDef42 + 42 * 21, false},
                   Case{kDef42Define, 20, kDef42 + 42 * 20, true},
                   Case{kTypeDefine, 101, kTypes + 126 * 101 + 8, false},
                   Case{kTypeDefine, 100, kTypes + 126 * 100 + 8, true}}) {
        // Cleared first, so that a 0 afterwards proves the refusal and an accepted record starts
        // out undefined.
        write8(ctx, c.used, 0);
        texts({"x", "y", "z"});
        numbers({c.record, 1});
        run(c.primitive);
        // Types have no used byte to look at; offset 8, where the first text is stored, shows
        // whether the record was written.
        if (c.primitive == kTypeDefine)
            EXPECT_EQ(get_cstr(c.used), c.accepted ? "x" : "") << c.record;
        else
            EXPECT_EQ(read8(ctx, c.used), c.accepted ? 1 : 0) << c.record;
    }
}

TEST_F(ScriptCommands, Def67TextsSetTheRecordWithoutDefiningIt) {
    texts({"shortname", "Mk"});
    // 21 goes to offset 61, 22 to 65 and 23 to 66. Of the second text, "Mk", just the first
    // character is kept, at offset 64.
    numbers({7, 21, 22, 23});
    run(kDef67Texts);
    uint32_t r = kDef67 + 67 * 7;
    // Byte 0 stays 0: setting the texts does not mark the record as defined.
    EXPECT_EQ(read8(ctx, r), 0);
    EXPECT_EQ(get_cstr(r + 37), "shortnam");  // cut to its field
    EXPECT_EQ(read8(ctx, r + 45), 0);
    EXPECT_EQ(read8(ctx, r + 61), 21);
    EXPECT_EQ(read8(ctx, r + 64), 'M');
    EXPECT_EQ(read8(ctx, r + 65), 22);
    EXPECT_EQ(read8(ctx, r + 66), 23);
}

TEST_F(ScriptCommands, Def42DefinitionPutsEachNumberInItsField) {
    texts({"gamma", "Q"});
    numbers({20, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A nonzero value is planted because a stray clearing of this byte would not show on a 0.
    write8(ctx, kDef42 + 42 * 20 + 1, 0x5a);
    run(kDef42Define);
    uint32_t r = kDef42 + 42 * 20;
    EXPECT_EQ(read8(ctx, r), 1);
    EXPECT_EQ(read8(ctx, r + 1), 0x5a);  // not the script's
    EXPECT_EQ(get_cstr(r + 2), "gamma");
    // Offsets 32 to 41, the record's last ten bytes. Numbers 8 and 9 go in directly behind 1, then
    // 2 to 7 follow, and the second text gives its first character.
    EXPECT_EQ(get_bytes(r + 32, 10), (std::vector<uint8_t>{1, 8, 9, 2, 3, 4, 5, 6, 7, 'Q'}));
}

TEST_F(ScriptCommands, EntityTypesAreDefinedOnceByTheirSecondText) {
    texts({"walker", "", "W"});
    // The first eight values go to offsets 0 to 7, the last four to 121 to 124, and the third
    // text's first character fills offset 125, the end of the record.
    numbers({12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    run(kTypeDefine);
    uint32_t t = kTypes + 126 * 12;
    EXPECT_EQ(get_cstr(t + 8), "walker");
    // A blank second text leaves the type undefined: it can be defined again.
    texts({"runner", "model", "R"});
    run(kTypeDefine);
    EXPECT_EQ(get_cstr(t + 8), "runner");
    EXPECT_EQ(get_cstr(t + 108), "model");
    EXPECT_EQ(read8(ctx, t + 125), 'R');
    EXPECT_EQ(get_bytes(t, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(get_bytes(t + 121, 4), (std::vector<uint8_t>{9, 10, 11, 12}));
    texts({"other", "model2", "O"});
    // The second text at offset 108 is now "model", so the type counts as defined and this run
    // must change nothing.
    run(kTypeDefine);
    EXPECT_EQ(get_cstr(t + 8), "runner");
}

TEST_F(ScriptCommands, OverLongTextsStayInTheirFields) {
    std::string long_text(99, 'L');
    texts({long_text, long_text, long_text});
    numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // An empty second text makes type 0 count as undefined, so the definition is accepted.
    write8(ctx, kTypes + 108, 0);
    run(kTypeDefine);
    EXPECT_EQ(get_cstr(kTypes + 8).size(), 99u);
    // The field runs from offset 108 to 120, 12 characters and their end. The ninth value sits
    // right behind it at 121.
    EXPECT_EQ(get_cstr(kTypes + 108).size(), 12u);
    EXPECT_EQ(read8(ctx, kTypes + 121), 9);  // not overwritten by the text
    run(kDef67Define);
    // Offsets 1 to 36 hold 35 characters and the end; offset 37 already belongs to the short name.
    EXPECT_EQ(get_cstr(kDef67 + 1).size(), 35u);
    EXPECT_EQ(read8(ctx, kDef67 + 37), 0);
    run(kDef42Define);
    EXPECT_EQ(get_cstr(kDef42 + 2).size(), 29u);
    numbers({4});
    texts({long_text, long_text, long_text, long_text, long_text, long_text});
    run(kTextRecordSet);
    // Six fields of 20 bytes fill the 120-byte record completely, so one byte too many in the last
    // would spill into record 5.
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(get_cstr(kTextRecords + 120 * 4 + 20 * k).size(), 19u);
    EXPECT_EQ(get_cstr(kTextRecords + 120 * 5), "");
}

TEST_F(ScriptCommands, TerrainTypesZeroToTen) {
    // 10 and 0 are the limits of the accepted range, 11 and -1 the first values outside it.
    for (int32_t t : {10, 0, 11, -1}) {
        world().calls.clear();
        texts({"swamp" + std::to_string(t) + std::string(40, 's')});
        numbers({t, 7, 8, 300});
        run(kTerrainDefine);
        bool accepted = t >= 0 && t <= 10;
        ASSERT_EQ(count(mission_at::kTerrainStore), accepted ? 1u : 0u) << t;
        if (!accepted) continue;
        auto call = calls_to(mission_at::kTerrainStore)[0];
        EXPECT_EQ(call.args[0], static_cast<uint32_t>(t));
        // The stored block starts with three bytes, the last being the low byte of 300, 0x2c. The
        // name follows from offset 3, cut to 19 characters, with its end at offset 22.
        EXPECT_EQ(call.text.substr(0, 3), std::string("\x07\x08\x2c"));
        EXPECT_EQ(call.text.substr(3, 19), ("swamp" + std::to_string(t) + std::string(40, 's')).substr(0, 19));
        EXPECT_EQ(call.text[22], '\0');
    }
}

TEST_F(ScriptCommands, TextRecordsZeroToHundred) {
    texts({"a", "b", "c", "d", "e", "f"});
    numbers({100});
    run(kTextRecordSet);
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(get_cstr(kTextRecords + 120 * 100 + 20 * k), std::string(1, 'a' + k));
    numbers({101});
    // Planted where record 101 would begin, directly behind the table, to show that a refused
    // number writes nothing.
    put_cstr(kTextRecords + 120 * 101, "kept");
    run(kTextRecordSet);
    EXPECT_EQ(get_cstr(kTextRecords + 120 * 101), "kept");
}

// --- Cells and entities ----------------------------------------------------------------------------------------

class CellCommands : public ScriptCommands {
protected:
    // Columns and rows run from 0 to 4, so the 7 and 9 used below are outside the map.
    CellCommands() { make_map(5, 5); }
    // A unit of the type with the class on (2, 3).
    void unit_of_class(uint8_t side, uint8_t type_class) {
        // The conditions follow a chain: the cell names entity 8, its byte 76 names type 17, and
        // that type's byte 121 is the class. The nonzero strength 4 puts the unit in use.
        put_unit(8, 2, 3, side, 4);
        write8(ctx, unit(8) + 76, 17);
        write8(ctx, kTypes + 126 * 17 + 121, type_class);
    }
    uint32_t side_test(uint32_t condition, int32_t test) {
        // The side to test comes first, then the cell's column and row.
        numbers({test, 2, 3});
        return run(condition);
    }
};

TEST_F(CellCommands, SideConditions) {
    struct Case {
        uint8_t side, type_class;
        int32_t test;
        uint32_t plain, class3;
    };
    // 254 accepts either side tried, 1 or 255; 0 and 1 match their own side, and 255 just a unit
    // of side 255. -1 must not be cut to 255, so it fails even there. The plain condition passes
    // classes 0 and 1 and refuses 2 and 3, while the other passes class 3 alone, and class 2
    // satisfies neither.
    for (Case c : {Case{1, 0, 254, 1, 0}, Case{1, 0, 1, 1, 0}, Case{1, 0, 2, 0, 0}, Case{1, 0, 255, 0, 0},
                   Case{255, 0, 255, 1, 0}, Case{255, 0, 254, 1, 0}, Case{1, 0, 4, 0, 0}, Case{1, 0, -1, 0, 0},
                   Case{255, 0, -1, 0, 0}, Case{1, 2, 254, 0, 0}, Case{1, 2, 1, 0, 0}, Case{1, 3, 254, 0, 1},
                   Case{1, 3, 1, 0, 1}, Case{1, 3, 0, 0, 0}, Case{0, 1, 0, 1, 0}}) {
        unit_of_class(c.side, c.type_class);
        EXPECT_EQ(side_test(kCondCellSide, c.test), c.plain) << int(c.side) << " " << int(c.type_class) << " " << c.test;
        EXPECT_EQ(side_test(kCondCellSideClass3, c.test), c.class3)
            << int(c.side) << " " << int(c.type_class) << " " << c.test;
    }
    // An empty cell, a cell outside the map, a unit that cannot be found.
    write16(ctx, cell(2, 3) + 7, 0xffff);
    EXPECT_EQ(side_test(kCondCellSide, 254), 0u);
    numbers({254, 9, 3});
    EXPECT_EQ(run(kCondCellSide), 0u);
    // The cell names entity 150, but no such unit was put there, so the condition fails instead of
    // reading a side from an unused record.
    write16(ctx, cell(2, 3) + 7, 150);
    EXPECT_EQ(side_test(kCondCellSide, 254), 0u);
}

TEST_F(CellCommands, CellFree) {
    numbers({2, 3});
    EXPECT_EQ(run(kCondCellFree), 1u);
    put_unit(8, 2, 3, 0, 4);
    EXPECT_EQ(run(kCondCellFree), 0u);
    // A cell outside the map does not count as free.
    numbers({7, 3});
    EXPECT_EQ(run(kCondCellFree), 0u);
}

TEST_F(CellCommands, EntitiesCreateCountsByTheSetting) {
    struct Case {
        int32_t most;
        uint32_t setting, rand, created;
    };
    // With setting 1 the count is rand modulo the most: 13 mod 5 = 3, and 5 mod 1 = 0. With
    // setting 2 it is one more: 7 mod 4 + 1 = 4, 8 mod 4 + 1 = 1. Setting 0 gives one in both rows
    // and the unknown setting 9 none. A most of 0 or -3 gives one, without dividing by it.
    for (Case c : {Case{0, 1, 5, 1}, Case{1, 1, 5, 0}, Case{4, 2, 7, 4}, Case{4, 2, 8, 1}, Case{4, 0, 7, 1},
                   Case{2, 0, 7, 1}, Case{5, 1, 13, 3}, Case{4, 9, 7, 0}, Case{-3, 1, 7, 1}}) {
        world().calls.clear();
        world().results[mission_at::kOptionsF0] = c.setting;
        world().rand_value = c.rand;
        texts({"named"});
        numbers({2, 0x105, 3, 4, 1, 2, c.most});
        write8(ctx, 0x509e32, 2);
        run(kEntitiesCreate);
        auto made = calls_to(mission_at::kEntityRuleC);
        EXPECT_EQ(made.size(), c.created) << c.most << " " << c.setting << " " << c.rand;
        if (!made.empty()) {
            // The second number is cut to its low byte, 0x105 to 5, and the name is passed as the
            // address of the first text slot.
            EXPECT_EQ((std::vector<uint32_t>(made[0].args.begin(), made[0].args.begin() + 8)),
                      (std::vector<uint32_t>{2, 5, 0x50b8c0, 3, 4, 1, 2, 0}));
            EXPECT_EQ(made[0].text, "named");
        }
        // This call comes once per command, not once per entity, and also when the count was 0.
        ASSERT_EQ(count(mission_at::kEntityRuleB), 1u);
        EXPECT_EQ(calls_to(mission_at::kEntityRuleB)[0].args[0], 2u);
    }
}

TEST_F(CellCommands, CreationOnKind71OrOutsideTheMapDoesNothing) {
    // Offset 11 is the cell's kind. The commands take the cell from their fifth and sixth numbers,
    // here (1, 2).
    write8(ctx, cell(1, 2) + 11, 71);
    for (uint32_t primitive : {kEntitiesCreate, kEntityCreate}) {
        numbers({0, 1, 0, 0, 1, 2, 0});
        run(primitive);
        numbers({0, 1, 0, 0, 9, 2, 0});
        run(primitive);
    }
    // The seventh number, 0, would have created one entity on a usable cell, so no calls at all
    // shows that the cell check comes first.
    EXPECT_EQ(count(mission_at::kEntityRuleC), 0u);
    EXPECT_EQ(count(mission_at::kEntityRuleB), 0u);
}

TEST_F(CellCommands, EntityCreateSetsTheNewEntitysGroupAndNothingWhenNoneWasPlaced) {
    // Unit 6 stands on (4, 4) while the command names (1, 2): the group goes to the entity whose
    // id was stored, not to whatever is on the cell.
    put_unit(6, 4, 4, 0, 3);
    write8(ctx, unit(6) + 78, 1);
    world().created_id = 6;
    numbers({0, 1, 0, 0, 1, 2, 0x209});
    run(kEntityCreate);
    // 0x209 is cut to its low byte, 9.
    EXPECT_EQ(read8(ctx, unit(6) + 78), 9);
    // Nothing placed: no entity changes, whatever id was left behind.
    world().created_id = 0xffff;
    numbers({0, 1, 0, 0, 1, 2, 3});
    // A copy of 200 entity records, compared afterwards, so a write through the id 0xffff left by
    // the double cannot hide in another record.
    const auto before = get_bytes(world().entities, 91 * 200);
    run(kEntityCreate);
    EXPECT_EQ(get_bytes(world().entities, 91 * 200), before);
    EXPECT_EQ(count(mission_at::kEntityRuleB), 0u);
}

TEST_F(CellCommands, CellHeightKindAndTerrain) {
    place(1, 1, 4, 0, 0, 77, 1);
    numbers({1, 1, -3});
    run(kCellHeightSet);
    // A height step is 160 units: -3 becomes -480. The object placed on the cell has to follow, or
    // it would stay at its old 77.
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, cell(1, 1) + 1)), -480);
    EXPECT_EQ(static_cast<int32_t>(read32(ctx, object(4) + 24)), -480);
    // No placed object: the cell keeps its new height.
    write16(ctx, cell(2, 1) + 5, 3000);
    numbers({2, 1, 5});
    run(kCellHeightSet);
    EXPECT_EQ(read32(ctx, cell(2, 1) + 1), 800u);
    numbers({1, 1, 0x1ff});
    run(kCellKindSet);
    run(kCellTerrainSet);
    // The same three numbers serve both commands, and each stores the low byte of 0x1ff: the kind
    // at offset 11, the terrain at 13.
    EXPECT_EQ(read8(ctx, cell(1, 1) + 11), 0xff);
    EXPECT_EQ(read8(ctx, cell(1, 1) + 13), 0xff);
    numbers({0x101, 1, 5});  // the column's low byte: 1
    run(kCellKindSet);
    EXPECT_EQ(read8(ctx, cell(1, 1) + 11), 5);
}

TEST_F(CellCommands, GroupBytesAndByte61) {
    put_unit(1, 0, 0, 0, 3);
    put_unit(2, 1, 0, 0, 0);  // not in use
    put_unit(3, 2, 0, 0, 3);
    for (uint32_t id : {1u, 2u, 3u}) write8(ctx, unit(id) + 78, 4);
    write8(ctx, unit(3) + 78, 5);
    // Group 0x104 is cut to 4 and the value 0x1aa to 0xaa. Unit 1 changes; unit 2 has the group
    // but strength 0, and unit 3 has group 5.
    numbers({0x104, 0x1aa});
    run(kGroupSet85);
    EXPECT_EQ(read8(ctx, unit(1) + 85), 0xaa);
    EXPECT_EQ(read8(ctx, unit(2) + 85), 0);
    EXPECT_EQ(read8(ctx, unit(3) + 85), 0);
    numbers({0x104, 0x101, 2, 3, 4});
    run(kGroupSetFields);
    auto fields = calls_to(0x47a850).at(0);
    EXPECT_EQ((std::vector<uint32_t>(fields.args.begin(), fields.args.begin() + 5)),
              (std::vector<uint32_t>{4, 1, 2, 3, 4}));
    write8(ctx, unit(3) + 61, 9);
    // This command takes a cell, and (2, 0) is where unit 3 stands.
    numbers({2, 0});
    run(kClear61);
    EXPECT_EQ(read8(ctx, unit(3) + 61), 0);
    put32(0x5229c4, 0);
    numbers({4, 7});
    run(kGroupSet85);  // no table: nothing, no fault
}

TEST_F(CellCommands, RandomCellUpdatesStopAtACellOutsideTheMap) {
    for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < 5; ++c) {
            write8(ctx, cell(c, r) + 19, 255);
            put32(cell(c, r) + 1, 320);
        }
    // random_int_b answers 1 by default: every try lands on (1, 1).
    numbers({0, 0, 2, 5, 5, 3});
    run(kCellsRandomUpdate);
    EXPECT_EQ(count(0x42fcb0), 3u);
    EXPECT_EQ(calls_to(0x42fcb0)[0].args[2], 2u);
    world().calls.clear();
    // 9 lies outside the 5 x 5 map. A try draws two random values, so a count of 2 shows that the
    // remaining two tries were dropped, not skipped one by one.
    world().results[0x463870] = 9;
    run(kCellsRandomUpdate);
    EXPECT_EQ(count(0x463870), 2u);  // one try, then the stop
    EXPECT_EQ(count(0x42fcb0), 0u);
    world().calls.clear();
    // With no tries asked for, not even a random value is drawn.
    numbers({0, 0, 2, 5, 5, 0});
    run(kCellsRandomUpdate);
    EXPECT_EQ(count(0x463870), 0u);
}

// --- Camera ----------------------------------------------------------------------------------------------------

class CameraCommands : public CellCommands {
protected:
    CameraCommands() {
        // The heights 999 and 555 are recognisable on purpose: they appear in none of the expected
        // positions, since the commands take x and y from the object but not its height.
        place(1, 1, 4, 3200, 6400, 999, 1);
        place(3, 2, 5, 9600, 12800, 555, 1);
        // The six current camera values, two points of three. Values from 100 to 105 show in a
        // result which of them a command kept.
        for (uint32_t i = 0; i < 6; ++i) put32(0x4fa430 + 4 * i, 100 + i);
    }
    std::vector<int32_t> moved_to() const {
        // Reads the first recorded move, so a test has to clear the calls before the next command;
        // at() throws if there was no move.
        auto c = calls_to(mission_at::kCameraMoveTo).at(0);
        std::vector<int32_t> out;
        for (uint32_t i = 0; i < 6; ++i) out.push_back(static_cast<int32_t>(c.args[i]));
        return out;
    }
};

TEST_F(CameraCommands, BetweenLookAtAndAbove) {
    numbers({1, 1, 3, 2, 10});
    run(kCameraBetween);
    // The first point is the object on (1, 1) at height 10 * 320 = 3200, the second the object on
    // (3, 2) at height 0.
    EXPECT_EQ(moved_to(), (std::vector<int32_t>{3200, 6400, 3200, 9600, 12800, 0}));
    world().calls.clear();
    numbers({3, 2});
    run(kCameraLookAt);
    // The first point stays as it was, and the second moves to the named cell's object at height
    // 0.
    EXPECT_EQ(moved_to(), (std::vector<int32_t>{100, 101, 102, 9600, 12800, 0}));
    world().calls.clear();
    numbers({1, 1, 10});
    run(kCameraAbove);
    // Here the first point moves and the second stays. The height counts double compared with the
    // command between two cells: 10 * 640 = 6400.
    EXPECT_EQ(moved_to(), (std::vector<int32_t>{3200, 6400, 6400, 103, 104, 105}));
}

TEST_F(CameraCommands, CellsWithoutObjectsLeaveTheCamera) {
    for (uint32_t primitive : {kCameraBetween, kCameraLookAt, kCameraAbove}) {
        // (0, 0) is on the map but has no object, and (9, 9) is outside it; both must end the
        // command before the camera moves.
        numbers({0, 0, 1, 1, 3});
        run(primitive);
        numbers({9, 9, 1, 1, 3});
        run(primitive);
    }
    // The command between two cells needs an object on its second cell too, so that one is tried
    // alone with a good first cell.
    numbers({1, 1, 0, 0, 3});
    run(kCameraBetween);
    numbers({1, 1, 9, 9, 3});
    run(kCameraBetween);
    EXPECT_EQ(count(mission_at::kCameraMoveTo), 0u);
}

TEST_F(CameraCommands, SaveAndRestore) {
    run(kCameraSave);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(read32(ctx, 0x50c088 + 4 * i), 100 + i);
    // The current values are spoiled after saving, so the restored ones can come from nowhere but
    // the copy at 0x50c088.
    for (uint32_t i = 0; i < 6; ++i) put32(0x4fa430 + 4 * i, 7);
    run(kCameraRestore);
    EXPECT_EQ(moved_to(), (std::vector<int32_t>{100, 101, 102, 103, 104, 105}));
    // The screen value 1 is set after the camera has moved back.
    EXPECT_EQ(calls_to(mission_at::kScreenValue).at(0).args[0], 1u);
    EXPECT_EQ(order_of({mission_at::kCameraMoveTo, mission_at::kScreenValue}),
              (std::vector<uint32_t>{mission_at::kCameraMoveTo, mission_at::kScreenValue}));
}

TEST_F(CameraCommands, ViewRestoreSoundTableAndSelector) {
    world().results[0x4533d0] = 31;
    world().results[0x450f60] = 32;
    world().results[0x471e00] = 1;
    // The answer of 0x471e00, asked with 0, picks the branch: nonzero passes on what 0x4533d0
    // answers, zero what 0x450f60 answers.
    EXPECT_EQ(run(kViewRestore), 31u);
    world().results[0x471e00] = 0;
    EXPECT_EQ(run(kViewRestore), 32u);
    EXPECT_EQ(calls_to(0x471e00).at(0).args[0], 0u);
    numbers({120, -7});
    run(kSoundTableSet);
    EXPECT_EQ(calls_to(0x437500).at(0).args[0], 120u);
    // The negative number arrives as a full 32-bit value, not cut to a byte as in several other
    // commands.
    EXPECT_EQ(calls_to(0x437500).at(0).args[1], static_cast<uint32_t>(-7));
    numbers({4});
    run(kSelectorSet);
    EXPECT_EQ(calls_to(0x4604b0).at(0).args[0], 4u);
}

}  // namespace
}  // namespace recomp::test
