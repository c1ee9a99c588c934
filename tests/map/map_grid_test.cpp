// The map grid: creation and filling, the lookup by byte coordinates, the steps, the marks and the terrains.
#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kMapCreate = 0x42eb70, kMapFree = 0x42ebf0, kMapCellAt = 0x42f730, kSetMark = 0x42f790,
                   kSetAreaMark = 0x42f7d0, kStep = 0x4308c0, kMarksReset = 0x42ee90, kFillMark = 0x42eec0,
                   kTerrainType = 0x42f690, kTerrainTypeSet = 0x42f6f0, kCellTerrainA = 0x42f6d0,
                   kCellTerrainB = 0x42f6b0;
// Globals of the map: the pointer to its cells, their total number, and the row and column counts.
constexpr uint32_t kCells = 0x4feb6c, kTotal = 0x4feb70, kRows = 0x4feb74, kColumns = 0x4feb78;
constexpr uint32_t kOut = 0x21000000;

class MapGrid : public MapTest {};

// Cells lie row by row, 23 bytes each, and objects are made in the same order, so a cell's object
// index equals its cell index. Cell (5, 17) is 40 * 17 + 5 = 685, and its object stands at 16000,
// 54400.
TEST_F(MapGrid, CreateFillsEveryCellWithItsOwnObject) {
    make_map(40, 40);
    EXPECT_EQ(read32(ctx, kTotal), 1600u);
    EXPECT_EQ(read32(ctx, kCells), kMapBlock);
    EXPECT_EQ(read32(ctx, 0x4fa7b0), 1600u) << "table D holds one record per cell";
    for (uint32_t y : {0u, 17u, 39u}) {
        for (uint32_t x : {0u, 5u, 39u}) {
            EXPECT_EQ(read16(ctx, cell(x, y) + 5), 40 * y + x);
            EXPECT_EQ(byte(x, y, 0), 1);
            EXPECT_EQ(read16(ctx, cell(x, y) + 7), 0xffff);
            EXPECT_EQ(byte(x, y, 9), x);
            EXPECT_EQ(byte(x, y, 10), y);
            for (uint32_t offset : {11u, 12u, 13u, 14u, 18u}) EXPECT_EQ(byte(x, y, offset), 0);
            // 0xff marks an empty link slot or state, while the kinds of the links start at 0.
            for (uint32_t offset : {15u, 16u, 17u, 19u}) EXPECT_EQ(byte(x, y, offset), 0xff);
            for (uint32_t offset : {20u, 21u, 22u}) EXPECT_EQ(byte(x, y, offset), 0xcd) << "not written";
            uint32_t r = table_d_record(40 * y + x);
            EXPECT_EQ(read32(ctx, r + 16), 3200 * x);
            EXPECT_EQ(read32(ctx, r + 20), 3200 * y);
        }
    }
}

// The block has one size for every map: 40572 bytes, or 1764 cells of 23 bytes. So 42 by 42 just
// fits and 43 by 42, with 1806 cells, is refused before a block is requested.
TEST_F(MapGrid, CreateTakesTheFixedBlockAndRefusesMapsPastIt) {
    put32(0x4fd227, 40);
    put32(0x4fd22b, 40);
    ASSERT_EQ(call_cdecl(kMapCreate, {}), 1u);
    EXPECT_EQ(calls_to(0x44af30), (std::vector<std::vector<uint32_t>>{{0x4feb68, 40572, map_data::kBlockTag}}));

    struct Case {
        uint32_t rows, columns, result;
    } cases[] = {{42, 42, 1}, {1764, 1, 1}, {43, 42, 0}, {50, 50, 0}, {0xffffffff, 0xffffffff, 0}, {0, 7, 1}};
    // The pair of 0xffffffff multiplies to 1 in 32 bits, so a test on the wrapped product alone
    // would let it through. A map with no rows is allowed.
    for (const Case& c : cases) {
        map_log().calls.clear();
        put32(0x4fd227, c.rows);
        put32(0x4fd22b, c.columns);
        EXPECT_EQ(call_cdecl(kMapCreate, {}), c.result) << c.rows << " x " << c.columns;
        if (c.result == 0) {
            EXPECT_EQ(read32(ctx, kTotal), 0u) << "a refused map has no cells";
            EXPECT_TRUE(calls_to(0x44af30).empty());
            EXPECT_EQ(calls_to(kDebugReportFn).size(), 1u);
        } else {
            // For 0 by 7 this is 0 as well, so the total alone does not tell an empty map from a
            // refused one; the result does.
            EXPECT_EQ(read32(ctx, kTotal), c.rows * c.columns);
        }
    }
}

TEST_F(MapGrid, AFailedAllocationIsReportedAndKeepsTheCellPointer) {
    put32(kCells, 0x1234);
    map_log().refuse_block = true;
    put32(0x4fd227, 10);
    put32(0x4fd22b, 12);
    EXPECT_EQ(call_cdecl(kMapCreate, {}), 0u);
    EXPECT_EQ(read32(ctx, kCells), 0x1234u);
    // The row and column counts are stored before the block is requested, so they hold the new
    // size even though the creation failed.
    EXPECT_EQ(read32(ctx, kRows), 10u);
    EXPECT_EQ(read32(ctx, kColumns), 12u);
    EXPECT_EQ(calls_to(kDebugReportFn), (std::vector<std::vector<uint32_t>>{
                                            {map_data::kReportFormat, 0, 120, map_data::kMapSource}}));
    EXPECT_EQ(call_cdecl(kMapFree, {}), 1u);
}

// Freeing gives 1 even when the release fails; the report is the one sign of it.
TEST_F(MapGrid, FreeReportsAFailedRelease) {
    make_map(3, 3);
    map_log().refuse_free = true;
    EXPECT_EQ(call_cdecl(kMapFree, {}), 1u);
    EXPECT_EQ(calls_to(0x44b070), (std::vector<std::vector<uint32_t>>{{5}}));
    EXPECT_EQ(calls_to(kDebugReportFn).at(0)[2], 159u);
}

// Refusing object 4 hits the centre of a 3 by 3 map, 3 * 1 + 1. The cell gets 0xffff and the
// following cells still match their own indexes.
TEST_F(MapGrid, ACellWhoseObjectCannotBeMadeHasNone) {
    map_log().refuse_object = 4;
    make_map(3, 3);
    EXPECT_EQ(read16(ctx, cell(1, 1) + 5), 0xffff);
    EXPECT_EQ(read16(ctx, cell(2, 1) + 5), 5) << "the table's count went on";
    // The editor's object changes pass such a cell's object over.
    set_byte(1, 1, 0, 2);
    set_height(1, 1, 0);
    call_cdecl(0x42ef10, {0x1f});
    EXPECT_EQ(height(1, 1), 3200);
    EXPECT_EQ(byte(1, 1, 13), 2);
    EXPECT_EQ(call_cdecl(0x42f100, {160}), 1u);
}

// Coordinates are cut to their low byte before the range check. So 259 becomes 3 and finds cell 40
// * 2 + 3 = 83, while 0xffffffff becomes 255 and is refused.
TEST_F(MapGrid, CellAtTakesCoordinatesAsBytes) {
    make_map(40, 40);
    struct Case {
        uint32_t x, y, cell;
    } cases[] = {{39, 39, kMapBlock + 23 * 1599}, {40, 0, 0}, {0xffffffff, 0, 0}, {259, 2, kMapBlock + 23 * 83},
                 {0, 0, kMapBlock}, {0, 40, 0}};
    for (const Case& c : cases) EXPECT_EQ(call_cdecl(kMapCellAt, {c.x, c.y}), c.cell) << c.x << ", " << c.y;
}

// A step off the map gives 0 but still writes its outputs, with one coordinate pulled back. The
// checks run x below 0, y below 0, x past the end, y past the end, and stop at the first that
// applies: direction 5 from (0, 0) gives (0, -1), and direction 6 from (39, 0) gives (40, 0).
TEST_F(MapGrid, StepsPullOnlyTheFirstCoordinateOutsideBack) {
    make_map(40, 40);
    struct Case {
        uint32_t direction;
        int32_t x, y, diagonals;
        uint32_t result;
        int32_t nx, ny;
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 0},      {5, 0, 0, 1, 0, 0, -1},     {1, 5, 5, 0, 1, 5, 6},      {7, 39, 39, 1, 0, 39, 40},
        {6, 39, 0, 1, 0, 40, 0},   {2, 39, 3, 1, 0, 39, 3},    {4, 3, 3, 1, 1, 2, 4},      {3, 3, 0, 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        // A value that no step produces here, so an output left untouched can be told from one
        // that was written.
        put32(kOut, 0x7777);
        put32(kOut + 4, 0x7777);
        EXPECT_EQ(call_cdecl(kStep, {c.direction, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y), kOut,
                                     kOut + 4, static_cast<uint32_t>(c.diagonals)}),
                  c.result)
            << "direction " << c.direction;
        EXPECT_EQ(read_i32(ctx, kOut), c.nx) << "direction " << c.direction;
        EXPECT_EQ(read_i32(ctx, kOut + 4), c.ny) << "direction " << c.direction;
    }
    // With the last argument 0 the diagonal directions are refused and the outputs are not
    // written, unlike at the map's edge, where 0 comes with new values.
    for (uint32_t direction = 0; direction < 8; ++direction) {
        int dx = map_data::kDirectionStep[direction][0], dy = map_data::kDirectionStep[direction][1];
        bool diagonal = dx != 0 && dy != 0;
        put32(kOut, 0x7777);
        put32(kOut + 4, 0x7777);
        EXPECT_EQ(call_cdecl(kStep, {direction, 10, 10, kOut, kOut + 4, 0}), diagonal ? 0u : 1u);
        EXPECT_EQ(read32(ctx, kOut), diagonal ? 0x7777u : static_cast<uint32_t>(10 + dx));
        EXPECT_EQ(read32(ctx, kOut + 4), diagonal ? 0x7777u : static_cast<uint32_t>(10 + dy));
    }
    put32(kOut, 0x7777);
    EXPECT_EQ(call_cdecl(kStep, {8, 10, 10, kOut, kOut + 4, 1}), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0x7777u);
    EXPECT_EQ(calls_to(kDebugReportFn).back(),
              (std::vector<uint32_t>{map_data::kReportFormat, 0, 3055, map_data::kMapSource}));
}

// A cell is marked when its height differs from the reference by less than 1600: at height 1000
// both 2599 and -599 pass, while 2600 and -600 do not. Marks 0x50 and 0x5e are kept although the
// reference matches the height exactly, while their outer neighbours 0x4f and 0x5f are replaced.
TEST_F(MapGrid, AreaMarksKeepTheFirstAndSkipFarHeights) {
    make_map(40, 40);
    struct Case {
        uint8_t mark;
        int32_t reference;
        uint8_t after;
    } cases[] = {{1, 2599, 0x53}, {1, 2600, 1},  {1, -1, 0x53},  {1, -599, 0x53}, {1, -600, 1},
                 {0x50, 1000, 0x50}, {0x5e, 1000, 0x5e}, {0x4f, 1000, 0x53}, {0x5f, 1000, 0x53}};
    for (const Case& c : cases) {
        set_height(3, 4, 1000);
        set_byte(3, 4, 0, c.mark);
        // Only the low byte of the mark is stored, so 0x153 writes 0x53.
        call_cdecl(kSetAreaMark, {3, 4, static_cast<uint32_t>(c.reference), 0x153});
        EXPECT_EQ(byte(3, 4, 0), c.after) << "mark " << int(c.mark) << " reference " << c.reference;
    }
    // Coordinates off the map are ignored. The first and last cells are checked afterwards, as a
    // wrapped index could land there.
    call_cdecl(kSetAreaMark, {0xffffffff, 0, 0xffffffff, 0x53});
    call_cdecl(kSetAreaMark, {0, 40, 0xffffffff, 0x53});
    call_cdecl(kSetMark, {0xffffffff, 0, 5});
    call_cdecl(kSetMark, {0, 40, 5});
    EXPECT_EQ(byte(0, 0, 0), 1);
    EXPECT_EQ(byte(39, 39, 0), 1);
    call_cdecl(kSetMark, {39, 39, 0x105});
    EXPECT_EQ(byte(39, 39, 0), 5);
}

TEST_F(MapGrid, MarksResetAndFill) {
    make_map(5, 4);
    set_byte(1, 1, 0, 2);
    set_byte(2, 3, 0, 0x53);
    set_byte(2, 3, 12, 7);
    set_byte(2, 3, 13, 4);
    // The whole block is compared, so the reset may touch nothing but byte 0, which goes to 1, and
    // byte 12, which goes to 0.
    std::vector<uint8_t> before = get_bytes(kMapBlock, 23 * 20);
    call_cdecl(kMarksReset, {});
    std::vector<uint8_t> after = get_bytes(kMapBlock, 23 * 20);
    for (uint32_t i = 0; i < after.size(); ++i) {
        uint32_t offset = i % 23;
        if (offset == 0) EXPECT_EQ(after[i], 1);
        else if (offset == 12) EXPECT_EQ(after[i], 0);
        else EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    call_cdecl(kFillMark, {0x302});
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(read8(ctx, kMapBlock + 23 * i), 2);
}

// There are eleven records of 23 bytes, numbered 0 to 10. The lookup cuts its index to a byte, so
// 0x10a finds record 10, whose offset is 230.
TEST_F(MapGrid, TerrainTypes) {
    EXPECT_EQ(call_cdecl(kTerrainType, {10}), 0x4feb80u + 230);
    EXPECT_EQ(call_cdecl(kTerrainType, {11}), 0u);
    EXPECT_EQ(call_cdecl(kTerrainType, {0x10a}), 0x4feb80u + 230);
    put_bytes(kOut, {2, 0xff, 9});
    // The name follows three leading bytes in the record.
    put_cstr(kOut + 3, "Marsh");
    EXPECT_EQ(call_cdecl(kTerrainTypeSet, {4, kOut}), 1u);
    EXPECT_EQ(get_bytes(0x4feb80 + 23 * 4, 3), (std::vector<uint8_t>{2, 0xff, 9}));
    EXPECT_EQ(get_cstr(0x4feb80 + 23 * 4 + 3), "Marsh");
    // An index past the table is dropped without a write, yet the call gives 1, so the result does
    // not show that anything was stored.
    for (uint32_t bad : {11u, 0xffffffffu}) {
        EXPECT_EQ(call_cdecl(kTerrainTypeSet, {bad, kOut}), 1u);
    }
    EXPECT_EQ(read8(ctx, 0x4feb80 + 23 * 11), 0) << "nothing past the eleven records";
    make_map(3, 3);
    set_byte(1, 1, 13, 4);
    // Both take a cell's address, follow its terrain number in byte 13 and return byte 0 or byte 1
    // of that record.
    EXPECT_EQ(call_cdecl(kCellTerrainA, {cell(1, 1)}), 2u);
    EXPECT_EQ(call_cdecl(kCellTerrainB, {cell(1, 1)}), 0xffu);
}

}  // namespace
}  // namespace recomp::test
