// The mission editor's operations on the marked cells, the fitting to object surfaces and the cell text pages.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSetKind = 0x42ef10, kSetTerrain = 0x42f010, kAdjustKind = 0x42f070, kRaiseObjects = 0x42f100,
                   kDropObjects = 0x42f180, kProbe = 0x42f300, kCellObjectUpdate = 0x42f410;
constexpr uint32_t kCellTextShow = 0x432ab0, kDef42Page = 0x432b70, kDef67Page = 0x432bd0;
constexpr uint32_t kHit = 0x21000000;
using Calls = std::vector<std::vector<uint32_t>>;

// A map of 4 by 3 cells at height 0. The operations act on cells whose byte 0 is 2; a new cell has
// 1 there and so counts as unmarked.
class Editor : public MapTest {
protected:
    Editor() {
        make_map(4, 3);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 4; ++x) set_height(x, y, 0);
    }
};

// Kind 0x1f lifts the cell and its object by 3200 and sets terrain 2, so 500 becomes 3700. Kind
// 0x20 puts both at 0, whatever they were, and sets terrain 1.
TEST_F(Editor, RaisedAndFlatKindsChangeHeightObjectAndTerrain) {
    set_byte(1, 1, 0, 2);
    set_height(1, 1, 500);
    set_object_z(1, 1, 500);
    call_cdecl(kSetKind, {0x1f});
    EXPECT_EQ(height(1, 1), 3700);
    EXPECT_EQ(object_z(1, 1), 3700);
    EXPECT_EQ(byte(1, 1, 13), 2);
    EXPECT_EQ(byte(1, 1, 11), 0x1f);
    call_cdecl(kSetKind, {0x20});
    EXPECT_EQ(height(1, 1), 0);
    EXPECT_EQ(object_z(1, 1), 0);
    EXPECT_EQ(byte(1, 1, 13), 1);
    EXPECT_EQ(byte(1, 1, 11), 0x20);
    // Starting from the 0 left by kind 0x20, two raises of 3200 give 6400.
    call_cdecl(kSetKind, {0x3b});
    call_cdecl(kSetKind, {0x3b});
    EXPECT_EQ(height(1, 1), 6400) << "a raise adds to the height the cell has";
    // Kind 0x22 neither raises nor flattens; it is just stored.
    call_cdecl(kSetKind, {0x22});
    EXPECT_EQ(height(1, 1), 6400);
    EXPECT_EQ(byte(1, 1, 11), 0x22);
    call_cdecl(kSetKind, {0x11f});
    EXPECT_EQ(byte(1, 1, 11), 0x1f);
    EXPECT_EQ(height(1, 1), 6400) << "only the kind's low byte is stored; the whole value is compared";
    EXPECT_EQ(height(0, 0), 0) << "unmarked cells stay";
    EXPECT_EQ(byte(0, 0, 11), 0);
}

TEST_F(Editor, TerrainKindStepsAndObjectHeights) {
    // The result tells whether a marked cell was found, not whether a value changed.
    EXPECT_EQ(call_cdecl(kAdjustKind, {5}), 0u) << "nothing marked";
    EXPECT_EQ(call_cdecl(kRaiseObjects, {160}), 0u);
    set_byte(0, 0, 0, 2);
    set_byte(0, 0, 11, 3);
    set_byte(1, 0, 0, 2);
    set_byte(1, 0, 11, 9);
    // Mark 3 is not the editor's mark, so this cell keeps its kind and terrain throughout.
    set_byte(2, 0, 0, 3);
    set_byte(2, 0, 11, 9);
    // A step below zero is dropped: 3 - 5 leaves 3, while 9 - 5 gives 4.
    EXPECT_EQ(call_cdecl(kAdjustKind, {static_cast<uint32_t>(-5)}), 1u);
    EXPECT_EQ(byte(0, 0, 11), 3);
    EXPECT_EQ(byte(1, 0, 11), 4);
    EXPECT_EQ(byte(2, 0, 11), 9);
    // Upwards there is no such stop: 254 + 5 is 259, and its low byte 3 is stored.
    set_byte(1, 0, 11, 254);
    call_cdecl(kAdjustKind, {5});
    EXPECT_EQ(byte(1, 0, 11), 3);
    call_cdecl(kSetTerrain, {0x107});
    EXPECT_EQ(byte(0, 0, 13), 7);
    EXPECT_EQ(byte(2, 0, 13), 0);
    set_object_z(0, 0, 100);
    set_height(0, 0, 100);
    // The step is signed, and 100 - 1600 gives -1500. Just the object moves; the cell's height
    // stays at 100.
    EXPECT_EQ(call_cdecl(kRaiseObjects, {static_cast<uint32_t>(-1600)}), 1u);
    EXPECT_EQ(object_z(0, 0), -1500);
    EXPECT_EQ(height(0, 0), 100);
}

// Each plane holds the negated height, so -5000 and -1000 are surfaces at 5000 and 1000, and the
// higher one wins. The hit flag is written through the pointer on a miss too, so an old 1 does not
// survive.
TEST_F(Editor, ProbeGivesTheHighestHit) {
    map_log().collide_hits = {true};
    map_log().hit_planes = {{-5000, -1000}};
    EXPECT_EQ(static_cast<int32_t>(call_cdecl(kProbe, {0x555, 6400, 3200, kHit})), 5000);
    EXPECT_EQ(read32(ctx, kHit), 1u);
    EXPECT_EQ(calls_to(kCollideFn), (Calls{{0x555, 2}}));
    EXPECT_TRUE(calls_to(kSetSegmentFn).empty()) << "the caller sets the segment";
    map_log().collide_hits = {false};
    EXPECT_EQ(static_cast<int32_t>(call_cdecl(kProbe, {0x555, 6400, 3200, kHit})), -3000000);
    EXPECT_EQ(read32(ctx, kHit), 0u);
    map_log().recorded.clear();  // a new segment
    map_log().collide_hits = {true};
    // A hit that brings no planes gives the same height as a miss, so a caller has to read the
    // flag to tell them apart.
    map_log().hit_planes = {{}};
    EXPECT_EQ(static_cast<int32_t>(call_cdecl(kProbe, {0x555, 6400, 3200, kHit})), -3000000);
    EXPECT_EQ(read32(ctx, kHit), 1u) << "a hit without planes still counts";
}

// Each cell is probed up to four times, stopping at the first hit. A hit cell gets the terrain in
// the second argument; the third decides whether the surface height is used and the fourth whether
// the cell is marked.
TEST_F(Editor, CellObjectUpdateFitsTheCellsUnderTheObject) {
    put32(0x4fa7b4, 0);
    call_cdecl(kCellObjectUpdate, {0, 1, 1, 1});
    EXPECT_TRUE(calls_to(kSetSegmentFn).empty()) << "an empty table B does nothing";

    put32(0x4fa7b4, 3);
    set_byte(1, 1, 0, 1);
    // A terrain other than the 6 passed below, so a write to this missed cell would show.
    set_byte(1, 1, 13, 4);
    // Cell (0, 0) misses on every probe; cell (1, 0) hits its first probe, a roof at 4800; cell (2, 0) hits on
    // the third, without planes; the rest miss.
    map_log().collide_hits = {false, false, false, false, true, false, false, true};
    map_log().hit_planes = {{-4800}, {}};
    // An object argument of 0 stands for the last record of table B, here index 2 of 3.
    call_cdecl(kCellObjectUpdate, {0, 6, 1, 1});
    auto segments = calls_to(kSetSegmentFn);
    // Four misses for (0, 0), one hit for (1, 0), three probes for (2, 0) and four for each of the
    // nine other cells: 44 segments.
    ASSERT_EQ(segments.size(), 4u + 1 + 3 + 4 * 9);
    EXPECT_EQ(calls_to(kCollideFn).at(0)[0], kTableB + 66 * 2) << "the last record of table B";
    EXPECT_EQ(height(1, 0), 4800);
    EXPECT_EQ(object_z(1, 0), 4800);
    EXPECT_EQ(byte(1, 0, 13), 6);
    EXPECT_EQ(byte(1, 0, 0), 2);
    EXPECT_EQ(height(2, 0), -300000);
    EXPECT_EQ(object_z(2, 0), -300000);
    EXPECT_EQ(height(0, 0), 0);
    EXPECT_EQ(byte(0, 0, 0), 1);
    EXPECT_EQ(byte(1, 1, 13), 4);

    map_log().calls.clear();
    map_log().collide_hits = {true};
    map_log().hit_planes = {{-4800}};
    // The record is named directly this time. The same roof at 4800 is hit, but with the third
    // argument 0 the height is not taken over, while the terrain still changes.
    call_cdecl(kCellObjectUpdate, {kTableB, 1, 0, 0});
    EXPECT_EQ(height(0, 0), 0);
    EXPECT_EQ(object_z(0, 0), 0) << "without the height the object stands at 0";
    EXPECT_EQ(byte(0, 0, 13), 1);
    EXPECT_EQ(byte(0, 0, 0), 1) << "mark 0 keeps the marks";
}

// Unlike the probe, the drop takes the first plane and not the highest: record 1 offers 900 and
// 2000, and 900 is used. Record 2 is still tested, and its hit at 5000 changes nothing.
TEST_F(Editor, DropTakesTheFirstSurfaceOfTheFirstHittingObject) {
    put32(0x4fa7b4, 0);
    set_byte(2, 2, 0, 2);
    set_object_z(2, 2, 77);
    // With table B empty there is nothing to land on, so the object keeps its height of 77 rather
    // than falling to 0.
    call_cdecl(kDropObjects, {});
    EXPECT_EQ(object_z(2, 2), 77);
    put32(0x4fa7b4, 3);
    map_log().collide_hits = {false, true, true};
    map_log().hit_planes = {{-900, -2000}, {-5000}};
    call_cdecl(kDropObjects, {});
    EXPECT_EQ(object_z(2, 2), 900);
    EXPECT_EQ(height(2, 2), 0) << "the cell's own height stays";
    auto collides = calls_to(kCollideFn);
    ASSERT_EQ(collides.size(), 3u);
    EXPECT_EQ(collides[2][0], kTableB + 66 * 2);
}

class CellText : public MapTest {
protected:
    CellText() { make_map(3, 3); }
    // Entity records are 91 bytes long and indexed by id.
    uint32_t entity(uint32_t id) const { return kEntities + 91 * id; }
};

TEST_F(CellText, CellPagesOnlyForSidelessVisibleEntities) {
    // A cell outside the map gives 0, but a cell without an entity gives 1: having nothing to show
    // is not a failure.
    EXPECT_EQ(call_cdecl(kCellTextShow, {3, 0}), 0u);
    EXPECT_EQ(call_cdecl(kCellTextShow, {1, 1}), 1u);
    write16(ctx, cell(1, 1) + 7, 4);
    EXPECT_EQ(call_cdecl(kCellTextShow, {1, 1}), 0u) << "an id the entity table refuses";
    EXPECT_EQ(calls_to(kDebugReportFn).back(),
              (std::vector<uint32_t>{map_data::kReportFormat, 0, 87, map_data::kCellTextSource}));
    // A value in byte 22 is enough for the entity table to accept the id. Byte 69 then has to be
    // 0xff and byte 79 has to be 0 before a page is shown; the next two calls each break one of
    // these conditions.
    write8(ctx, entity(4) + 22, 3);
    write8(ctx, entity(4) + 69, 2);
    EXPECT_EQ(call_cdecl(kCellTextShow, {1, 1}), 1u);
    write8(ctx, entity(4) + 69, 0xff);
    write8(ctx, entity(4) + 79, 1);
    EXPECT_EQ(call_cdecl(kCellTextShow, {1, 1}), 1u);
    EXPECT_TRUE(calls_to(kTextPagesReadBFn).empty());
    write8(ctx, entity(4) + 79, 0);
    // Byte 76 picks the definition, and the last byte of that 126-byte record names the page. The
    // entity's own address goes along as the page's text source.
    write8(ctx, entity(4) + 76, 12);
    write8(ctx, 0x51c020 + 126 * 12 + 125, 'k');
    EXPECT_EQ(call_cdecl(kCellTextShow, {1, 1}), 1u);
    EXPECT_EQ(calls_to(kTextPagesReadBFn),
              (Calls{{map_data::kTextPageFile, 230, 200, 180, 300, 'k', '0', entity(4)}}));
}

TEST_F(CellText, DefinitionPages) {
    // A '#' as the page character means the definition has no page, and the call still gives 1.
    write8(ctx, 0x517bb0 + 42 * 3 + 41, '#');
    EXPECT_EQ(call_cdecl(kDef42Page, {3, 405, 140, 170, 110, 0}), 1u);
    EXPECT_TRUE(calls_to(kTextPagesReadBFn).empty());
    write8(ctx, 0x517bb0 + 42 * 3 + 41, 'c');
    // A last argument of 1 passes the empty string; 0 passes the text inside the definition record
    // itself.
    EXPECT_EQ(call_cdecl(kDef42Page, {3, 405, 140, 170, 110, 1}), 1u);
    EXPECT_EQ(call_cdecl(kDef42Page, {3, 405, 140, 170, 110, 0}), 1u);
    // In the 67-byte records the page character is at byte 64 and the text begins at byte 1, not
    // at 41 and 2 as in the 42-byte ones. The second character, '1' or '2', also differs between
    // the two.
    write8(ctx, 0x51b2c0 + 67 * 9 + 64, 'z');
    EXPECT_EQ(call_cdecl(kDef67Page, {9, 1, 2, 3, 4, 0}), 1u);
    EXPECT_EQ(calls_to(kTextPagesReadBFn),
              (Calls{{map_data::kTextPageFile, 405, 140, 170, 110, 'c', '1', map_data::kEmptyString},
                     {map_data::kTextPageFile, 405, 140, 170, 110, 'c', '1', 0x517bb0 + 42 * 3 + 2},
                     {map_data::kTextPageFile, 1, 2, 3, 4, 'z', '2', 0x51b2c0 + 67 * 9 + 1}}));
}

}  // namespace
}  // namespace recomp::test
