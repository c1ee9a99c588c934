// Picking the ring's markers, table D's ground objects and table B's objects on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "text2/text2_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kRingPick = 0x406ca0, kTableDPick = 0x406d70, kTableBPick = 0x406e70;
constexpr uint32_t kTransform = 0x403960, kCellAt = 0x42f730;
constexpr uint32_t kRing = 0x4fa52c, kTableD = 0x2C000000, kTableB = 0x2C100000, kCells = 0x2D000000;
constexpr uint32_t kIndex = 0x2F000000, kDistance = 0x2F000004;

// Where each record's position projects, by the record's x word (absent: behind the camera).
std::map<uint32_t, std::pair<int32_t, int32_t>>& screen() {
    static std::map<uint32_t, std::pair<int32_t, int32_t>> s;
    return s;
}

class Picking : public Text2Test {
protected:
    Picking() {
        screen().clear();
        // The first argument points at the record's position at +0x10, whose first word is the
        // tag. An unknown tag answers 0 and writes no coordinates.
        stand_in<kTransform>(2, [](CpuContext& c) {
            auto it = screen().find(read32(c, arg(c, 0)));
            if (it == screen().end()) return 0u;
            write32(c, arg(c, 1), static_cast<uint32_t>(it->second.first));
            write32(c, arg(c, 1) + 4, static_cast<uint32_t>(it->second.second));
            return 1u;
        });
        stand_in<kCellAt>(2, [](CpuContext& c) {
            uint32_t x = arg(c, 0), y = arg(c, 1);
            // The unsigned compare also refuses negative coordinates, which wrap to large values.
            return x < 10 && y < 10 ? kCells + 23 * (y * 10 + x) : 0u;
        });
        // The straight-line distance cut to a whole number: offsets 3 and 4 give 5.
        stand_in<0x44ae10>(4, [](CpuContext& c) {
            double dx = arg_i32(c, 0) - arg_i32(c, 2), dy = arg_i32(c, 1) - arg_i32(c, 3);
            return static_cast<uint32_t>(std::sqrt(dx * dx + dy * dy));
        });
        for (uint32_t c = 0; c < 100; ++c) write16(ctx, kCells + 23 * c + 7, 0xffff);
        put32(0x4fa820, kTableD);
        put32(0x4fa80c, kTableB);
        // A value that no test expects as a result, so an output left alone can be told from one
        // set to 0.
        put32(kIndex, 77);
        put32(kDistance, 77);
    }
    // A record whose x word is its own tag, projecting to (sx, sy) when `seen`.
    void place(uint32_t record, uint32_t tag, int32_t sx, int32_t sy, bool seen = true) {
        put32(record + 0x10, tag);
        if (seen) screen()[tag] = {sx, sy};
    }
};

TEST_F(Picking, TheRingPicksTheNearestInsideTheWindowCentreIncluded) {
    // All nine records start 900 away on both axes, beyond the limit of 600, so only the two moved
    // below can be hit.
    for (uint32_t i = 0; i < 9; ++i) place(kRing + 64 * i, 100 + i, 1000, 1000);
    place(kRing + 64 * 8, 108, 103, 104);  // 5 from (100, 100)
    place(kRing + 64 * 2, 102, 90, 100);   // 10
    EXPECT_EQ(call_cdecl(kRingPick, {100, 100, 600, 600, kIndex, kDistance}), kRing + 64 * 8);
    EXPECT_EQ(read32(ctx, kIndex), 8u);
    EXPECT_EQ(read32(ctx, kDistance), 5u);
    EXPECT_EQ(call_cdecl(kRingPick, {100, 100, 3, 600, kIndex, kDistance}), 0u);  // 8 is 3 across, 2 is 10
    // A miss clears both outputs. Index 0 is also the first record's, so only the returned address
    // tells a miss from a hit.
    EXPECT_EQ(read32(ctx, kIndex), 0u);
    EXPECT_EQ(read32(ctx, kDistance), 0u);
}

TEST_F(Picking, TableBKeepsTheFirstOfEqualsAndRefusesTheWindowsEdge) {
    put32(0x4fa7b4, 4);
    place(kTableB, 1, 110, 100);            // exactly limit x to the side
    // Both this record and the next are 5 + 3 away, so the order in the table decides.
    place(kTableB + 66, 2, 95, 103, true);  // 8
    place(kTableB + 132, 3, 105, 97);       // 8, later
    place(kTableB + 198, 4, 100, 100, false);  // behind the camera
    EXPECT_EQ(call_cdecl(kTableBPick, {100, 100, 10, 10, kIndex}), kTableB + 66);
    EXPECT_EQ(read32(ctx, kIndex), 1u);
    put32(kIndex, 77);
    EXPECT_EQ(call_cdecl(kTableBPick, {100, 100, 2, 2, kIndex}), 0u);
    // Unlike the ring, table B leaves the index as it was on a miss.
    EXPECT_EQ(read32(ctx, kIndex), 77u);
}

TEST_F(Picking, TableDFiltersByTheCellsMarkAndEntity) {
    put32(0x4fa7b0, 3);
    auto on_cell = [&](uint32_t i, uint8_t x, uint8_t y, uint8_t mark, bool entity) {
        uint32_t record = kTableD + 70 * i;
        write8(ctx, record + 0x44, x);
        write8(ctx, record + 0x45, y);
        uint32_t cell = kCells + 23 * (y * 10u + x);
        write8(ctx, cell, mark);
        // A word other than 0xffff at +7 puts an entity on the cell.
        if (entity) write16(ctx, cell + 7, 3);
    };
    on_cell(0, 1, 1, 1, false);
    on_cell(1, 2, 2, 2, false);
    on_cell(2, 3, 3, 0, true);
    place(kTableD, 1, 100, 100);
    place(kTableD + 70, 2, 102, 100);
    place(kTableD + 140, 3, 104, 100);
    // Record 0 lies right on the point but its cell has mark 1 and no entity, so the filter passes
    // it over for record 1, with mark 2, two pixels away.
    EXPECT_EQ(call_cdecl(kTableDPick, {100, 100, 1500, 1500, 1, kIndex}), kTableD + 70);
    EXPECT_EQ(read32(ctx, kIndex), 1u);
    // With the filter off, the cell no longer matters and record 0 wins at distance 0.
    EXPECT_EQ(call_cdecl(kTableDPick, {100, 100, 50, 50, 0, kIndex}), kTableD);
    EXPECT_EQ(read32(ctx, kIndex), 0u);
    on_cell(1, 200, 2, 2, false);  // off the map: skipped with the filter on, a candidate without it
    // Cell 33 is (3, 3), under record 2; mark 2 lets it through although an entity stands there.
    write8(ctx, kCells + 23 * 33, 2);
    EXPECT_EQ(call_cdecl(kTableDPick, {102, 100, 1500, 1500, 1, kIndex}), kTableD + 140);
    EXPECT_EQ(call_cdecl(kTableDPick, {102, 100, 1500, 1500, 0, kIndex}), kTableD + 70);
}

}  // namespace
}  // namespace recomp::test
