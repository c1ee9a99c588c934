// The action target marks of map_area_scan.
#include <gtest/gtest.h>

#include <map>

#include "support/rules_fixture.h"

namespace recomp::test {
namespace {

using namespace rules_data;
constexpr uint32_t kScan = 0x42ff30, kSuccessValue = 0x46a270, kTargetable = 0x46a4e0;

// The double and the tests share these two through namespace scope, as the registered lambda
// captures nothing.
std::map<uint32_t, int32_t> values;  // success value by target record; absent: result 0
std::vector<uint32_t> entries_rated;

// Runs the scan against a scripted rating. A test places units, gives the targets it cares about a
// value, calls the scan with the acting unit and reads byte 0 of the cells, where 1 stands for
// unmarked. The list of rated entries shows how far the scan got with a target even when no mark
// results.
class TargetMarks : public RulesTest {
protected:
    TargetMarks() {
        make_flat_map(8, 8);
        values.clear();
        entries_rated.clear();
        register_function(kSuccessValue, [](CpuContext& c) {
            entries_rated.push_back(arg(c, 2));
            auto it = values.find(arg(c, 1));
            // A refused target leaves the value output unwritten, so the scan has to go by the
            // result before it reads the value.
            if (it == values.end()) return return_cdecl(c, 0);
            write32(c, arg(c, 5), static_cast<uint32_t>(it->second));
            return_cdecl(c, 1);
        });
    }
    // A unit able to act with entry idx (nerve 2, points and stock enough).
    uint32_t actor(uint8_t idx) {
        // The actor is record 0 on cell (0, 0) with side 0 and 10 points; tests that place others
        // use higher records.
        uint32_t u = place_unit(0, 0, 0, 0, 1, 10);
        write8(ctx, u + 25, 2);
        write8(ctx, u + 61, 1);
        write8(ctx, u + 63, idx);
        // This byte names a record the enemy scan passes over, here the actor's own.
        write8(ctx, u + 68, 0);
        return u;
    }
    uint32_t entry(uint32_t i) const { return 0x51b2c0 + 67 * i; }
    std::vector<int> marks() const {
        std::vector<int> m;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) m.push_back(byte(x, y, 0));
        return m;
    }
};

// Each step spoils one condition and mends the one before, so a 0 has a single cause. Return 0
// means the unit cannot act; return 1 only says the scan was allowed, not that anything was
// marked.
TEST_F(TargetMarks, UnitsThatCannotActMarkNothing) {
    uint32_t u = actor(3);
    write8(ctx, u + 25, 1);
    EXPECT_EQ(call_cdecl(kScan, {u}), 0u) << "nerve 1";
    u = actor(28);
    EXPECT_EQ(call_cdecl(kScan, {u}), 1u) << "entry 28";
    u = actor(3);
    write8(ctx, u + 61, 0);
    EXPECT_EQ(call_cdecl(kScan, {u}), 0u) << "no stock and no alternate";
    // The cost of 11 is one more than the actor's 10 points.
    write8(ctx, entry(3) + 60, 11);
    write8(ctx, u + 61, 1);
    EXPECT_EQ(call_cdecl(kScan, {u}), 0u) << "too few points";
    write8(ctx, entry(3) + 60, 0);
    write8(ctx, entry(3) + 65, 2);
    EXPECT_EQ(call_cdecl(kScan, {u}), 0u) << "too little stock";
    // With 0xff here the stock is not looked at: the entry still asks for 2 and the unit still has
    // 1, yet the scan goes ahead. No other unit is on the map, so all 64 cells stay at 1.
    write8(ctx, entry(3) + 57, 0xff);
    EXPECT_EQ(call_cdecl(kScan, {u}), 1u) << "no stock needed";
    EXPECT_EQ(marks(), std::vector<int>(64, 1));
}

// The values sit on both sides of each band's edge: up to 20 gives 30, up to 50 gives 31, up to 70
// gives 32, up to 90 gives 33 and up to 253 gives 34. The ends 0 and 254 leave the cell unmarked
// although the rating answered 1.
TEST_F(TargetMarks, EnemiesAreMarkedInBands) {
    struct Case {
        int32_t value;
        int mark;
    } cases[] = {{20, 30}, {21, 31}, {50, 31}, {51, 32}, {70, 32}, {71, 33}, {90, 33}, {91, 34}, {253, 34},
                 {0, 1},   {254, 1}};
    uint32_t u = actor(3);
    for (const Case& c : cases) {
        make_flat_map(8, 8);
        u = actor(3);
        uint32_t t = place_unit(5, 4, 4, 1, 1, 0);
        values = {{t, c.value}};
        EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
        EXPECT_EQ(byte(4, 4, 0), c.mark) << c.value;
    }
}

TEST_F(TargetMarks, TheEnemyScanSkipsFriendsHiddenAndUntargetable) {
    uint32_t u = actor(7);
    uint32_t friend_ = place_unit(1, 1, 1, 0, 1, 0);
    uint32_t hidden = place_unit(2, 2, 2, 1, 1, 0);
    write8(ctx, hidden + 79, 1);
    uint32_t odd = place_unit(3, 3, 3, 1, 61, 0);
    uint32_t second = place_unit(4, 4, 4, 1, 1, 0);
    write8(ctx, entry(7) + 59, 6);
    write8(ctx, second + 81, 6);
    write8(ctx, second + 82, 5);
    // All five records would rate 50 and so be marked 31; whatever stays at 1 was therefore passed
    // over by the scan and not by the rating.
    values = {{u, 50}, {friend_, 50}, {hidden, 50}, {odd, 50}, {second, 50}};
    EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
    std::vector<int> want(64, 1);
    // The mark goes to column 6, row 5, index 46, while the unit's own cell (4, 4) stays at 1.
    want[5 * 8 + 6] = 31;  // the second position of entry kind 6
    EXPECT_EQ(marks(), want);
}

TEST_F(TargetMarks, EntriesFortySevenAndFortyFivePassOverTheirOwnKindsOfTarget) {
    // Entry 47 passes over targets of strength 4 or more, of type size 1 or of kind 2; entry 45 over targets of
    // kind 3; other entries of the enemy scan over neither. Both tests follow the rating.
    struct Case { uint8_t idx, strength, size, kind; bool marked; };
    const Case cases[] = {{47, 3, 0, 0, true},  {47, 4, 0, 0, false}, {47, 3, 1, 0, false}, {47, 3, 0, 2, false},
                          {47, 3, 2, 3, true},  {45, 3, 0, 3, false}, {45, 4, 1, 2, true},  {45, 3, 0, 1, true},
                          {3, 4, 1, 2, true},   {3, 3, 0, 3, true}};
    for (const Case& c : cases) {
        make_flat_map(8, 8);
        entries_rated.clear();
        uint32_t u = actor(c.idx);
        // The target has type 2 because the actor has type 1, so changing the size and kind of the
        // type leaves the actor alone.
        uint32_t t = place_unit(5, 4, 4, 1, 2, 0);
        write8(ctx, t + 22, c.strength);
        write8(ctx, type_record(2) + 123, c.size);
        write8(ctx, type_record(2) + 121, c.kind);
        values = {{t, 60}};
        EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
        EXPECT_EQ(byte(4, 4, 0), c.marked ? 32 : 1)
            << "entry " << int(c.idx) << ", strength " << int(c.strength) << ", size " << int(c.size) << ", kind "
            << int(c.kind);
        // One rating is expected in unmarked cases too, which pins the order of rating and passing
        // over.
        EXPECT_EQ(entries_rated, std::vector<uint32_t>{c.idx}) << "entry " << int(c.idx);
    }
}

std::vector<uint32_t> turns_asked;  // the records logic_entity_turn was asked about, with the kind
bool turn_refuses = false;

TEST_F(TargetMarks, TheEnemyScanSkipsItsOwnIndexTheSidesTheGameKindSparesAndRefusedTurns) {
    register_function(0x46f210, [](CpuContext& c) {
        turns_asked.push_back(arg(c, 1));
        turns_asked.push_back(arg(c, 2));
        return_cdecl(c, turn_refuses ? 0 : 1);
    });
    // The target is record 5; a test that skips it keeps the later ones (the turn, the rating) from being made.
    enum Reached { kSkipped, kChecked, kTurned, kMarked };
    // The last field is the furthest step expected. The stages are declared in the order the scan
    // takes them, so the checks below can compare them with >=.
    struct Case { uint8_t table_index; uint32_t game_kind_check; uint8_t side, target_side; bool refuse; Reached reached; };
    // With the game kind check answering 1, the pairs 0/1, 4/3 and 3/4 are spared, but a pair with
    // side 5 on either end is not. With 0, sides 4 and 3 are ordinary enemies. Equal sides are
    // dropped before the check is even asked.
    const Case cases[] = {{0, 0, 0, 1, false, kMarked},  {5, 0, 0, 1, false, kSkipped}, {6, 0, 0, 1, false, kMarked},
                          {0, 1, 0, 1, false, kChecked}, {0, 1, 4, 3, false, kChecked}, {0, 1, 3, 4, false, kChecked},
                          {0, 1, 0, 5, false, kMarked},  {0, 1, 5, 1, false, kMarked},  {0, 0, 4, 3, false, kMarked},
                          {0, 0, 0, 1, true, kTurned},   {0, 0, 2, 2, false, kSkipped}};
    for (const Case& c : cases) {
        make_flat_map(8, 8);
        entries_rated.clear();
        turns_asked.clear();
        // The expected counts are per case, so the call log has to be emptied each time.
        map_log().calls.clear();
        map_log().progress_check = c.game_kind_check;
        turn_refuses = c.refuse;
        uint32_t u = actor(3);
        write8(ctx, u + 68, c.table_index);
        write8(ctx, u + 69, c.side);
        uint32_t t = place_unit(5, 4, 4, c.target_side, 1, 0);
        values = {{t, 60}};
        std::string name = "index " + std::to_string(c.table_index) + ", game kind check " + std::to_string(c.game_kind_check) +
                           ", sides " + std::to_string(c.side) + "/" + std::to_string(c.target_side);
        EXPECT_EQ(call_cdecl(kScan, {u}), 1u) << name;
        EXPECT_EQ(calls_to(kProgressCheckCFn).size(), c.reached >= kChecked ? 1u : 0u) << name;
        EXPECT_EQ(turns_asked, c.reached >= kTurned ? (std::vector<uint32_t>{t, 2}) : std::vector<uint32_t>{})
            << name;
        EXPECT_EQ(entries_rated.size(), c.reached == kMarked ? 1u : 0u) << name;
        EXPECT_EQ(byte(4, 4, 0), c.reached == kMarked ? 32 : 1) << name;
    }
}

// Index 48 passes the unit's own checks, is reported once and still returns 1; index 47 is rated
// in an earlier test.
TEST_F(TargetMarks, AnEntryIndexPastTheTablesIsReportedAndMarksNothing) {
    uint32_t t = place_unit(5, 4, 4, 1, 1, 0);
    values = {{t, 60}};
    EXPECT_EQ(call_cdecl(kScan, {actor(48)}), 1u);
    EXPECT_EQ(report_lines(), std::vector<uint32_t>{2556});
    EXPECT_TRUE(entries_rated.empty());
    EXPECT_EQ(marks(), std::vector<int>(64, 1));
    // A unit that cannot use the entry is refused before the report.
    map_log().calls.clear();
    uint32_t u = actor(48);
    write8(ctx, u + 25, 1);
    EXPECT_EQ(call_cdecl(kScan, {u}), 0u);
    EXPECT_TRUE(report_lines().empty());
}

// Entry 3 still selects the enemy scan, but the rating is asked about entry 9, taken from byte 63
// of entry 3. The value 60 falls in the band of mark 32.
TEST_F(TargetMarks, TheAlternateEntryRatesWhileTheIndexDispatches) {
    uint32_t u = actor(3);
    write8(ctx, u + 64, 2);  // a mishap: the alternate entry
    write8(ctx, entry(3) + 59, 1);
    write8(ctx, entry(3) + 63, 9);
    uint32_t t = place_unit(5, 4, 4, 1, 1, 0);
    values = {{t, 60}};
    EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
    EXPECT_EQ(entries_rated, std::vector<uint32_t>{9});
    EXPECT_EQ(byte(4, 4, 0), 32);
}

// Entry 4 marks free cells with 36 and entry 5 marks cells with 35 whether or not a unit or model
// stands there. Both leave out the cell of the other terrain kind and the cells the reach double
// refuses.
TEST_F(TargetMarks, CellScansMarkFreeCellsOrCells) {
    register_function(kTargetable, [](CpuContext& c) {
        uint32_t cell = arg(c, 1);
        return_cdecl(c, read8(c, cell + 10) == 0 ? 1 : 0);  // the first row is in reach
    });
    set_byte(2, 0, 13, 2);     // a terrain of another kind
    set_byte(3, 0, 16, 1);     // a model on the cell
    place_unit(3, 4, 0, 1, 1, 0);
    for (auto [idx, free_mark] : {std::pair{4, 36}, std::pair{5, 35}}) {
        // A new map for each entry, so that marks of the first scan cannot pass for marks of the
        // second; the obstacles are then put back.
        make_flat_map(8, 8);
        set_byte(2, 0, 13, 2);
        set_byte(3, 0, 16, 1);
        place_unit(3, 4, 0, 1, 1, 0);
        uint32_t u = actor(static_cast<uint8_t>(idx));
        EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
        std::vector<int> first_row;
        for (uint32_t x = 0; x < 8; ++x) first_row.push_back(byte(x, 0, 0));
        if (free_mark == 36)
            EXPECT_EQ(first_row, (std::vector<int>{1, 36, 1, 1, 1, 36, 36, 36})) << "the unit's own cell is taken";
        else
            EXPECT_EQ(first_row, (std::vector<int>{35, 35, 1, 35, 35, 35, 35, 35}));
        EXPECT_EQ(byte(0, 1, 0), 1);
    }
}

// Entry 6 marks the actor itself and a unit of its own side, and uses 37 for 10 and 253 alike, so
// the bands of the enemy scan do not apply.
TEST_F(TargetMarks, EntityScanHasNoSideTest) {
    uint32_t u = actor(6);
    uint32_t friend_ = place_unit(1, 1, 1, 0, 1, 0);
    values = {{u, 10}, {friend_, 253}};
    EXPECT_EQ(call_cdecl(kScan, {u}), 1u);
    EXPECT_EQ(byte(0, 0, 0), 37);
    EXPECT_EQ(byte(1, 1, 0), 37);
    EXPECT_EQ(call_cdecl(kScan, {actor(44)}), 1u) << "an exit that is no scan";
}

}  // namespace
}  // namespace recomp::test
