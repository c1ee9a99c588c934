// Side zones, the whole-map mark passes and the object set marks.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

// Routine addresses for call_cdecl, whose braces hold the routine's arguments in order. The tests
// prepare cells, run one pass and read the cells back. Within a cell, byte 0 is the mark, byte 11
// the kind and byte 13 the terrain, while the 16-bit words at 5 and 7 name the object and the
// entity.
constexpr uint32_t kCornerZones = 0x431170, kSwapZones = 0x432030, kReplaceKind = 0x432130,
                   kMarkSideZone = 0x4310f0, kMarksRefresh = 0x4312d0, kScanC = 0x42fe30;
constexpr uint32_t kEntitiesScan = 0x42fe90, kResetMarked = 0x431070, kCopyHeight = 0x431310,
                   kMarkObjectCells = 0x4313e0;
constexpr uint32_t kMarkObjectSet = 0x431420, kMarkObjectKind = 0x431350, kMarksClear = 0x431e00;
using Calls = std::vector<std::vector<uint32_t>>;

class SideZones : public MapTest {};

TEST_F(SideZones, CornerTrianglesTakeTheFourSides) {
    make_map(20, 30);
    set_byte(19, 1, 13, 2);  // a corner cell of terrain 2 keeps its kind
    // Three columns plus three rows make 6 steps from the corner (0, 0), one more than the
    // triangle reaches, so this 9 must survive.
    set_byte(3, 3, 11, 9);
    EXPECT_EQ(call_cdecl(kCornerZones, {}), 1u);
    struct Case {
        uint32_t x, y;
        // The cases probe both sides of the border: 5 steps from a corner is still inside, as at
        // (5, 0), (2, 3), (14, 29) and (0, 24), while 6 steps, as at (6, 0) and (0, 23), is
        // outside.
        uint8_t kind;
    } cases[] = {{0, 0, 1}, {19, 29, 2}, {19, 0, 3}, {0, 29, 4}, {3, 3, 9}, {5, 0, 1}, {6, 0, 0},
                 {2, 3, 1}, {19, 1, 0}, {14, 29, 2}, {0, 24, 4}, {0, 23, 0}};
    for (const Case& c : cases) EXPECT_EQ(byte(c.x, c.y, 11), c.kind) << c.x << ", " << c.y;
}

// The result matches two exchanges in a row, 1 with 4 and then 2 with 4: a 1 becomes 4 and then 2,
// a 2 becomes 4, a 4 becomes 1, and 3 is untouched.
TEST_F(SideZones, ASwapDrawOfThreeTakesOneToTwoTwoToFourFourToOne) {
    make_map(5, 1);
    const uint8_t kinds[] = {1, 2, 3, 4, 0xff};
    for (uint32_t x = 0; x < 5; ++x) set_byte(x, 0, 11, kinds[x]);
    map_log().int_draws = {3};
    call_cdecl(kSwapZones, {});
    EXPECT_EQ(calls_to(kRandomIntBFn), (Calls{{0, 3, 0, map_data::kEmptyString}}));
    // A cell already holding the exchange's kind 0xff takes part: it ends as 4, then as 2.
    const uint8_t after[] = {2, 4, 3, 1, 2};
    for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(byte(x, 0, 11), after[x]) << x;

    // Draw 1 exchanges 1 with 2 and 3 with 4; draw 2 exchanges 1 with 3 and 2 with 4. Draws 0 and
    // 4 change nothing, so a value past the requested upper bound of 3 is harmless to the kinds.
    struct Case {
        uint32_t draw;
        uint8_t after[4];
    } cases[] = {{1, {2, 1, 4, 3}}, {2, {3, 4, 1, 2}}, {0, {1, 2, 3, 4}}, {4, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        for (uint32_t x = 0; x < 4; ++x) set_byte(x, 0, 11, kinds[x]);
        map_log().int_draws = {c.draw};
        call_cdecl(kSwapZones, {});
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(byte(x, 0, 11), c.after[x]) << "draw " << c.draw;
    }
}

TEST_F(SideZones, ReplaceTouchesOnlyPlainMarkedCells) {
    make_map(3, 1);
    set_byte(0, 0, 11, 1);
    set_byte(1, 0, 11, 1);
    // Same kind as cell (0, 0), but with mark 3, which is enough to keep the replacement away.
    set_byte(1, 0, 0, 3);
    set_byte(2, 0, 11, 0xff);
    // The two arguments are treated differently: the new kind 0x1ff is stored in a byte and
    // becomes 0xff, while the old kind in the next call is compared whole, so 0x1ff does not find
    // 0xff.
    call_cdecl(kReplaceKind, {1, 0x1ff});
    EXPECT_EQ(byte(0, 0, 11), 0xff);
    EXPECT_EQ(byte(1, 0, 11), 1);
    call_cdecl(kReplaceKind, {0x1ff, 2});
    EXPECT_EQ(byte(2, 0, 11), 0xff) << "the kind is compared on 32 bits";
}

TEST_F(SideZones, MarkAndCountASidesZone) {
    make_map(4, 2);
    const uint8_t kinds[] = {3, 3, 1, 0, 2, 3, 4, 0};
    for (uint32_t i = 0; i < 8; ++i) set_byte(i % 4, i / 4, 11, kinds[i]);
    // This cell has the side's mark but kind 0, so the pass must take the mark back to 1 as well
    // as give out new ones.
    set_byte(3, 0, 0, 72);
    write16(ctx, cell(1, 0) + 7, 4);
    // Side s owns kind s + 1 and is marked 70 + s. For side 2 the three cells of kind 3 become 72,
    // including (1, 0), which holds an entity, and the other five become 1.
    EXPECT_EQ(call_cdecl(kMarkSideZone, {2}), 1u);
    const uint8_t marks[] = {72, 72, 1, 1, 1, 72, 1, 1};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(byte(i % 4, i / 4, 0), marks[i]) << i;
    EXPECT_EQ(calls_to(kProgressCheckCFn).size(), 8u) << "asked once per cell";
    EXPECT_EQ(call_cdecl(kScanC, {2}), 3u);
    EXPECT_EQ(call_cdecl(kScanC, {1}), 0u);

    // With the progress check answering 1, every cell of a nonzero kind gets the calling side's
    // mark, here 70, whichever side owns the kind. The exception is (1, 0), because of its entity;
    // while the check was off the entity made no difference.
    map_log().progress_check = 1;
    call_cdecl(kMarkSideZone, {0});
    const uint8_t open[] = {70, 1, 70, 1, 70, 70, 70, 1};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(byte(i % 4, i / 4, 0), open[i]) << i;
    set_byte(3, 1, 0, 73);
    write16(ctx, cell(0, 0) + 7, 9);
    // Six cells now carry marks from 70 to 73. The entity just put on (0, 0) takes one away, which
    // leaves 5, although only one cell has side 3's own mark 73.
    EXPECT_EQ(call_cdecl(kScanC, {3}), 5u) << "any side's marks, cells without an entity";
}

TEST_F(SideZones, RefreshMarksTheZoneOnlyWhileTheCounterIsZero) {
    make_map(2, 1);
    set_byte(0, 0, 11, 1);
    set_byte(0, 0, 12, 6);
    write8(ctx, 0x509e1d, 0);
    EXPECT_EQ(call_cdecl(kMarksRefresh, {0}), 1u);
    EXPECT_EQ(byte(0, 0, 0), 70);
    // A nonzero counter sends the same call the other way: the zone mark falls back to 1 and byte
    // 12 is zeroed. The result is 1 in both cases, so only the cells show which way was taken.
    write8(ctx, 0x509e1d, 2);
    EXPECT_EQ(call_cdecl(kMarksRefresh, {0}), 1u);
    EXPECT_EQ(byte(0, 0, 0), 1);
    EXPECT_EQ(byte(0, 0, 12), 0);
}

class MarkPasses : public MapTest {};

TEST_F(MarkPasses, EntitiesScanResetsScanMarksOfKindTwoTypes) {
    make_map(4, 1);
    // Entity records are 91 bytes long. Byte 76 of entity 3 holds 7, the index of the 126-byte
    // type record written next, whose byte 121 gets the kind 2.
    write8(ctx, kEntities + 91 * 3 + 22, 5);
    write8(ctx, kEntities + 91 * 3 + 76, 7);
    write8(ctx, 0x51c020 + 126 * 7 + 121, 2);
    // Marks 30 and 34 are the ends of the range that is reset; 29 and 35 lie just outside it.
    const uint8_t marks[] = {34, 35, 30, 29};
    for (uint32_t x = 0; x < 4; ++x) {
        set_byte(x, 0, 0, marks[x]);
        write16(ctx, cell(x, 0) + 7, 3);
    }
    // Only the low byte of the argument decides: 0x101 has low byte 1 and leaves the marks alone,
    // 0x100 has low byte 0 and resets them. Both return 1.
    EXPECT_EQ(call_cdecl(kEntitiesScan, {0x101}), 1u);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(byte(x, 0, 0), marks[x]);
    EXPECT_EQ(call_cdecl(kEntitiesScan, {0x100}), 1u);
    const uint8_t after[] = {1, 35, 1, 29};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(byte(x, 0, 0), after[x]);

    set_byte(0, 0, 0, 31);
    set_byte(2, 0, 0, 32);
    write16(ctx, cell(0, 0) + 7, 8);  // an id the entity table refuses
    EXPECT_EQ(call_cdecl(kEntitiesScan, {0}), 0u);
    EXPECT_EQ(byte(2, 0, 0), 32) << "the pass stops at the bad id";
    EXPECT_EQ(calls_to(kDebugReportFn).back()[2], 2044u);
}

TEST_F(MarkPasses, ResetMarkedCellsCopyHeightAndObjectCells) {
    make_map(4, 1);
    // 80 and 94 are the first and last marks to be reset, 79 and 95 their neighbours outside.
    const uint8_t marks[] = {80, 94, 79, 95};
    for (uint32_t x = 0; x < 4; ++x) set_byte(x, 0, 0, marks[x]);
    call_cdecl(kResetMarked, {});
    const uint8_t after[] = {1, 1, 79, 95};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(byte(x, 0, 0), after[x]);

    for (uint32_t x = 0; x < 4; ++x) {
        set_object_z(x, 0, 100 * static_cast<int32_t>(x) + 5);
        // The heights start at -1, a value none of the objects has (5, 105, 205, 305), so a cell
        // that was skipped can be told from one that was copied.
        set_height(x, 0, -1);
    }
    set_byte(1, 0, 0, 0);
    write16(ctx, cell(3, 0) + 5, 0x900);  // an object that does not resolve
    call_cdecl(kCopyHeight, {});
    EXPECT_EQ(height(0, 0), 5);
    EXPECT_EQ(height(1, 0), -1) << "mark 0 keeps its height";
    EXPECT_EQ(height(2, 0), 205);
    EXPECT_EQ(height(3, 0), -1) << "an unresolved object keeps the height";

    set_byte(0, 0, 11, 5);
    set_byte(1, 0, 0, 70);
    EXPECT_EQ(call_cdecl(kMarkObjectCells, {}), 1u);
    EXPECT_EQ(byte(0, 0, 0), 3);
    EXPECT_EQ(byte(1, 0, 0), 70);
}

class ObjectSets : public MapTest {
protected:
    ObjectSets() {
        // The set table away from the listing's order, so that a set that ignored it would mark other kinds.
        for (uint32_t n = 1; n <= 79; ++n)
            put32(map_data::kSetTable + 4 * (n - 1), map_data::kSetBodies[map_data::set_body_number(n) - 1]);
        make_map(6, 2);
        // Listed row by row, six to a row. Kind 210 stands on both (0, 1) and (1, 1), which the
        // duplicate test depends on.
        const uint8_t kinds[] = {1, 51, 10, 52, 4, 82, 210, 210, 7, 97, 211, 85};
        for (uint32_t i = 0; i < 12; ++i) set_byte(i % 6, i / 6, 11, kinds[i]);
    }
    // Reads in the same order in which the constructor laid out the kinds, so position i of the
    // result belongs to kinds[i].
    std::vector<uint8_t> marks() const {
        std::vector<uint8_t> m;
        for (uint32_t i = 0; i < 12; ++i) m.push_back(byte(i % 6, i / 6, 0));
        return m;
    }
};

// The map's kinds: 1, 51, 10, 52, 4, 82 / 210, 210, 7, 97, 211, 85. Each set marks the kinds of the body its
// table entry names (game_fixture_map.h), never those of the body of its own number.
TEST_F(ObjectSets, ASetMarksTheKindsOfTheBodyItsEntryNamesAfterClearingEveryMark) {
    struct Case {
        uint32_t n;
        std::vector<uint8_t> marks;
    } cases[] = {
        {40, {3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // the first body: kinds 1, 51, 10
        {41, {3, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}},  // the second: 1, 52
        {42, {3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},  // the third: 1, 4, 53, 54, 11
        {1, {0, 0, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0}},   // the 31st: 82, 7
        {79, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0}},  // the 40th: 97, 211
        {46, std::vector<uint8_t>(12, 0)},           // the seventh: kind 56, on no cell
    };
    for (const Case& c : cases) {
        // Every mark starts at 1, a value no expected list contains, so each 0 proves that the set
        // call cleared the cell.
        for (uint32_t i = 0; i < 12; ++i) set_byte(i % 6, i / 6, 0, 1);
        EXPECT_EQ(call_cdecl(kMarkObjectSet, {c.n}), 1u) << c.n;
        EXPECT_EQ(marks(), c.marks) << c.n;
    }
    EXPECT_TRUE(calls_to(0x431350).empty()) << "map_mark_object_kind is this module's own, not a double";
}

TEST_F(ObjectSets, SetsOutsideOneTo79ClearEveryMarkAndGiveZero) {
    // The nearest numbers on either side of the valid range. The marks are wiped even though the
    // call fails.
    for (uint32_t n : {0u, 80u}) {
        for (uint32_t i = 0; i < 12; ++i) set_byte(i % 6, i / 6, 0, 1);
        EXPECT_EQ(call_cdecl(kMarkObjectSet, {n}), 0u);
        EXPECT_EQ(marks(), std::vector<uint8_t>(12, 0));
        EXPECT_EQ(calls_to(kDebugReportFn).back()[2], 4327u);
    }
}

TEST_F(ObjectSets, ASecondCellOfAKindIsReportedAndLeftUnmarked) {
    EXPECT_EQ(call_cdecl(kMarkObjectSet, {74}), 1u);  // the 35th body: kinds 91 and 210
    EXPECT_EQ(marks(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(calls_to(kDebugReportFn).back()[2], 4227u);
    // Without this the 3 left on (0, 1) by the set call would satisfy the later check by itself.
    call_cdecl(kMarksClear, {});
    // The second argument picks the mark: 0 writes 1, and 1 writes 3, the mark the sets use.
    EXPECT_EQ(call_cdecl(kMarkObjectKind, {52, 0}), 1u);
    EXPECT_EQ(byte(3, 0, 0), 1);
    // Asked for directly, the duplicate gives 0, whereas the set call above met the same pair and
    // still gave 1.
    EXPECT_EQ(call_cdecl(kMarkObjectKind, {210, 1}), 0u);
    EXPECT_EQ(byte(0, 1, 0), 3);
    EXPECT_EQ(byte(1, 1, 0), 0);
    EXPECT_EQ(call_cdecl(kMarkObjectKind, {0x134, 1}), 1u) << "a kind above 255 matches no cell";
    EXPECT_EQ(byte(4, 0, 0), 0);
}

}  // namespace
}  // namespace recomp::test
