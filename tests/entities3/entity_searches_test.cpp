// Searches and counts over the entity table: by side, the cyclic next searches, the nearest entity, counts in
// a rectangle, the group tests and values, and the copy of the visibility bytes.
#include <gtest/gtest.h>

#include "support/entity_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kCountOfSide = 0x477bf0, kFirstOfSide = 0x477c20, kNextOfSide = 0x477c60,
                   kFirstWithPoints = 0x477ce0, kNextWithPoints = 0x477d40, kFirstNotOfSide = 0x477df0,
                   kNextNotOfSide = 0x477e30, kNearest = 0x477ec0, kCountNotFull = 0x477fb0,
                   kCountWithPoints = 0x478180, kCountInRect = 0x478000, kCountInRectByGroup = 0x4780a0,
                   kCellGroupEquals = 0x478110, kCountByGroup = 0x47a890, kSetGroupFields = 0x47a850,
                   kGroupRestore = 0x47a810, kSave79 = 0x479aa0, kRestore79 = 0x479ac0;
// kNone is the 16-bit id that stands for no entity. kMinus1 fills the whole argument, and what it
// means as a side differs by routine: the rectangle count takes it as any side, while the plain
// count matches nothing.
constexpr uint32_t kNone = 0xffff, kMinus1 = 0xFFFFFFFFu;
// The saved copy has one byte per record, at the offset of its id.
constexpr uint32_t kByte79Copy = 0x51f1d8;

// Entities may share the default cell (0,0), because the searches by side go through the table's
// records. Tests about distance, rectangles or cells give their own coordinates.
class EntitySearches : public EntityTest {
protected:
    EntitySearches() { open_table(); }
    uint32_t put(uint32_t id, uint8_t side, uint8_t points, uint8_t x = 0, uint8_t y = 0) {
        uint32_t e = put_entity(id, 1, side, x, y);
        set(e, 21, points);
        return e;
    }
};

TEST_F(EntitySearches, NextOfSideNeverGivesTheEntityItselfButTheWithPointsSearchDoes) {
    put(5, 2, 3);
    put(6, 1, 3);
    // Entity 6 belongs to side 1, so side 2 has no other member and the plain search finds
    // nothing.
    EXPECT_EQ(call_cdecl(kNextOfSide, {2, 5}), kNone);
    EXPECT_EQ(call_cdecl(kNextWithPoints, {2, 5}), 5u);
    set(entity(5), 21, 0);
    EXPECT_EQ(call_cdecl(kNextWithPoints, {2, 5}), 5u) << "the entity's own points are not looked at";
    // Entity 5 has no points left, so the search has no candidate and falls back on the id it was
    // given. That fallback needs a record in use, and 7 is free.
    EXPECT_EQ(call_cdecl(kNextWithPoints, {2, 7}), kNone) << "a free record is not given back";
}

// The used ids are 0, 50 and 199, so the cycle runs from 50 to 199 and from there over the table's
// end to 0. Starting from kNone gives kNone even though the side has members.
TEST_F(EntitySearches, NextSearchesWrapAroundAndStopAtTheNoneId) {
    put(0, 1, 1);
    put(199, 1, 1);
    put(50, 1, 1);
    struct Case {
        uint32_t routine, side, id, expected;
    } cases[] = {
        {kNextOfSide, 1, 0, 50},       {kNextOfSide, 1, 50, 199},     {kNextOfSide, 1, 199, 0},
        {kNextOfSide, 1, kNone, kNone}, {kNextWithPoints, 1, 199, 0}, {kNextWithPoints, 1, kNone, kNone},
        {kNextNotOfSide, 2, 50, 199},  {kNextNotOfSide, 2, 199, 0},   {kNextNotOfSide, 1, 0, kNone},
        {kNextNotOfSide, 2, kNone, kNone},
        // An id past the table searches the whole table and never reads past it.
        {kNextOfSide, 1, 250, 0},      {kNextWithPoints, 3, 250, kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call_cdecl(c.routine, {c.side, c.id}), c.expected)
            << std::hex << c.routine << " side " << c.side << " id " << c.id;
}

TEST_F(EntitySearches, FirstSearchesAndSideComparisons) {
    put(3, 2, 0);
    put(4, 2, 0);
    put(8, 0xff, 0);
    set(entity(3), 79, 1);
    // The lowest id wins, so 3 comes before 4.
    EXPECT_EQ(call_cdecl(kFirstOfSide, {2}), 3u);
    EXPECT_EQ(call_cdecl(kFirstOfSide, {0xff}), 8u);
    EXPECT_EQ(call_cdecl(kFirstOfSide, {kMinus1}), kNone) << "the whole argument is compared";
    // Sides are not cut to a byte: 0x102 does not match side 2.
    EXPECT_EQ(call_cdecl(kFirstOfSide, {0x102}), kNone);
    EXPECT_EQ(call_cdecl(kFirstWithPoints, {2}), 3u) << "no points anywhere: the side's first";
    put(9, 2, 4);
    // Entity 9 is preferred to the lower ids 3 and 4 because it is the side's only one with
    // points.
    EXPECT_EQ(call_cdecl(kFirstWithPoints, {2}), 9u);
    EXPECT_EQ(call_cdecl(kFirstWithPoints, {1}), kNone);
    EXPECT_EQ(call_cdecl(kFirstNotOfSide, {2}), 8u) << "a neutral entity with +79 clear";
    // No entity has this side, so the side excludes nobody. Entity 3 is passed over for its
    // non-zero +79, which leaves 4 as the lowest.
    EXPECT_EQ(call_cdecl(kFirstNotOfSide, {kMinus1}), 4u) << "entity 3 is not seen";
}

TEST_F(EntitySearches, CountsBySide) {
    put(1, 1, 2);
    put(2, 1, 0);
    put(3, 0, 5);
    put(4, 1, 7);
    // The doubles' near-holder answer is 0, so the maximum is the type's base points.
    write8(ctx, type_record(1) + 1, 7);
    set(entity(1), 25, 5);
    set(entity(2), 25, 5);
    set(entity(4), 25, 5);
    EXPECT_EQ(call_cdecl(kCountOfSide, {1}), 3u);
    EXPECT_EQ(call_cdecl(kCountOfSide, {kMinus1}), 0u);
    EXPECT_EQ(call_cdecl(kCountWithPoints, {1}), 2u);
    // With a maximum of 7, entity 1 at 2 points and entity 2 at 0 are counted. Entity 3 is below 7
    // as well but is on another side.
    EXPECT_EQ(call_cdecl(kCountNotFull, {1}), 2u) << "entity 4 stands at its maximum";
    EXPECT_EQ(call_cdecl(kCountOfSide, {3}), 0u);
}

// Entities 13 and 14 stand only one cell from entity 10, nearer than 11. An answer of 11 therefore
// shows that both the points and the side are checked.
TEST_F(EntitySearches, NearestTakesTheStrictlyNearerAndTheLowerIdOnATie) {
    put(10, 1, 1, 5, 5);
    put(11, 1, 1, 8, 5);  // distance 3
    put(12, 1, 1, 5, 2);  // distance 3 as well: 11 stays
    put(13, 1, 0, 5, 6);  // no points
    put(14, 2, 1, 6, 5);  // another side
    EXPECT_EQ(call_cdecl(kNearest, {1, 10}), 11u);
    put(15, 1, 1, 4, 4);  // distance sqrt(2), taken as 1
    // The rounded distance of 1 still beats the 3 of entity 11, so the higher id wins here.
    EXPECT_EQ(call_cdecl(kNearest, {1, 10}), 15u);
    EXPECT_EQ(call_cdecl(kNearest, {2, 14}), 14u) << "no candidate: the entity itself";
    // The none id comes back quietly, while any other id past the table, such as 300, is reported
    // and answers 0.
    EXPECT_EQ(call_cdecl(kNearest, {1, kNone}), kNone);
    EXPECT_TRUE(log().report_lines.empty());
    EXPECT_EQ(call_cdecl(kNearest, {1, 300}), 0u);
    EXPECT_EQ(log().report_lines.back(), 924u);
}

// Both corners belong to the rectangle, so 5,5 to 9,9 holds entities 1 and 2, and the single cell
// 5,5 holds one. A rectangle whose right edge lies left of its left edge holds none. Coordinates
// are signed: -3 to 0 still reaches the entity on (0,0).
TEST_F(EntitySearches, RectangleCounts) {
    put(0, 1, 1, 0, 0);
    put(1, 2, 1, 5, 5);
    put(2, 2, 1, 9, 9);
    set(entity(1), 78, 2);
    set(entity(2), 78, 2);
    struct Case {
        uint32_t routine, key;
        int32_t x0, y0, x1, y1;
        uint32_t expected;
    } cases[] = {
        {kCountInRect, kMinus1, 0, 0, 255, 255, 3}, {kCountInRect, kMinus1, 5, 5, 4, 9, 0},
        {kCountInRect, 2, 5, 5, 9, 9, 2},           {kCountInRect, 2, 6, 5, 9, 9, 1},
        {kCountInRect, 1, -3, -3, 0, 0, 1},         {kCountInRect, 0x102, 0, 0, 9, 9, 0},
        {kCountInRectByGroup, 2, 0, 0, 9, 9, 2},    {kCountInRectByGroup, 0x102, 0, 0, 9, 9, 0},
        {kCountInRectByGroup, 2, 5, 5, 5, 5, 1},
    };
    // The key is compared whole in both routines, so 0x102 finds neither side 2 nor group 2.
    for (const Case& c : cases)
        EXPECT_EQ(call_cdecl(c.routine, {c.key, static_cast<uint32_t>(c.x0), static_cast<uint32_t>(c.y0),
                                         static_cast<uint32_t>(c.x1), static_cast<uint32_t>(c.y1)}),
                  c.expected)
            << std::hex << c.routine << " key " << c.key << " " << std::dec << c.x0 << "," << c.y0 << "-"
            << c.x1 << "," << c.y1;
}

TEST_F(EntitySearches, GroupCountAndCellTestCompareTheLowByte) {
    put(4, 1, 1, 3, 3);
    put(5, 1, 1, 4, 3);
    set(entity(4), 78, 2);
    set(entity(5), 78, 7);
    // Only the low byte of the group counts here, so 0x102 is group 2, unlike in the rectangle
    // count by group.
    EXPECT_EQ(call_cdecl(kCountByGroup, {0x102}), 1u);
    EXPECT_EQ(call_cdecl(kCountByGroup, {7}), 1u);
    EXPECT_EQ(call_cdecl(kCellGroupEquals, {0x102, 3, 3}), 1u);
    EXPECT_EQ(call_cdecl(kCellGroupEquals, {7, 3, 3}), 0u);
    EXPECT_EQ(call_cdecl(kCellGroupEquals, {7, 5, 5}), 0u) << "an empty cell";
    EXPECT_TRUE(log().report_lines.empty());
    // Column 30 is off the map. The answer is the same 0 as for an empty cell, but this one leaves
    // a report.
    EXPECT_EQ(call_cdecl(kCellGroupEquals, {7, 30, 3}), 0u);
    EXPECT_EQ(log().report_lines, (std::vector<uint32_t>{1162}));
}

TEST_F(EntitySearches, GroupValuesTakeTheFifthArgumentTwiceAndRestore) {
    // The two members are on different sides, and the third entity shares a side with the first
    // but not the group, so only the group can decide who is changed.
    uint32_t a = put(1, 0, 1), b = put(2, 3, 1), other = put(3, 0, 1);
    set(a, 78, 1);
    set(b, 78, 1);
    set(other, 78, 4);
    set(entity(9), 78, 1);  // free
    call_cdecl(kSetGroupFields, {1, 10, 20, 30, 40});
    for (uint32_t e : {a, b}) EXPECT_EQ(get_bytes(e + 71, 4), (std::vector<uint8_t>{10, 40, 30, 40}));
    EXPECT_EQ(get_bytes(other + 71, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Record 9 carries the right group but is not in use, and so it is skipped.
    EXPECT_EQ(get_bytes(entity(9) + 71, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    set(a, 71, 1);
    set(a, 72, 2);
    call_cdecl(kGroupRestore, {0x101});
    // The restore copies +73 and +74 back over +71 and +72: 1, 2, 30, 40 becomes 30, 40, 30, 40.
    // The group 0x101 counts as 1.
    EXPECT_EQ(get_bytes(a + 71, 4), (std::vector<uint8_t>{30, 40, 30, 40}));
}

TEST_F(EntitySearches, VisibilityCopyCoversFreeRecordsToo) {
    put(0, 1, 1);
    set(entity(0), 79, 3);
    set(entity(150), 79, 1);  // free
    // Record 199 still holds 0 at this point. The 9 set later must therefore give way to 0, which
    // shows that the restore reaches the last record and writes zeros too.
    call_cdecl(kSave79, {});
    EXPECT_EQ(read8(ctx, kByte79Copy), 3);
    EXPECT_EQ(read8(ctx, kByte79Copy + 150), 1);
    set(entity(0), 79, 0);
    set(entity(150), 79, 0);
    set(entity(199), 79, 9);
    call_cdecl(kRestore79, {});
    EXPECT_EQ(get(entity(0), 79), 3);
    EXPECT_EQ(get(entity(150), 79), 1);
    EXPECT_EQ(get(entity(199), 79), 0);
}

}  // namespace
}  // namespace recomp::test
