// The direction-marker ring.
#include <gtest/gtest.h>

#include "world2/world2_fixture.h"

namespace recomp::test {
namespace {

// Checks the routine that lays out nine 64-byte marker records around a point, eight directions
// and the centre, and the small accessors beside it. The model number and the angles come from
// doubles, and results are read back from guest memory.
constexpr uint32_t kFill = 0x406aa0, kGet = 0x406c00, kCount = 0x406c10, kSetCount = 0x406c20;
constexpr uint32_t kRingShown = 0x4fa528;
constexpr uint32_t ring(uint32_t i) { return 0x4fa52c + 64 * i; }

// Direction k's angle: 100 + k.
void logic_table_512(CpuContext& ctx) { return_cdecl(ctx, 100 + arg(ctx, 0)); }

class Ring : public World2Test {
protected:
    Ring() {
        register_function(0x46a6e0, logic_table_512);
        put_text(0x4c0424, "marker");
        world_log().models = {{"marker", 12}};
    }
};

TEST_F(Ring, FillPlacesTheMarkersAroundTheCentre) {
    // A known pattern in all bytes shows which fields the fill leaves alone.
    for (uint32_t i = 0; i < 9; ++i)
        for (uint32_t b = 0; b < 64; ++b) write8(ctx, ring(i) + b, 0xAB);
    put32(kRingShown, 0);
    EXPECT_EQ(call_cdecl(kFill, {0, 0, 0}), 0u);
    // Straight directions lie 3550 out; diagonal ones use 2366 on both axes. The last entry is the
    // centre.
    int32_t expected[9][2] = {{0, 3550},     {-3550, 0},   {0, -3550},    {3550, 0}, {2366, -2366},
                              {-2366, 2366}, {2366, 2366}, {-2366, -2366}, {0, 0}};
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(read_i32(ctx, ring(i) + 0x10), expected[i][0]) << i;
        EXPECT_EQ(read_i32(ctx, ring(i) + 0x14), expected[i][1]) << i;
        EXPECT_EQ(read_i32(ctx, ring(i) + 0x18), -500) << i;
        EXPECT_EQ(read32(ctx, ring(i) + 0x1c), 0u) << i;
    }
    for (uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(read32(ctx, ring(k) + 0x08), 12u);
        EXPECT_EQ(read16(ctx, ring(k) + 0x20), 0u);
        EXPECT_EQ(read16(ctx, ring(k) + 0x22), 0u);
        EXPECT_EQ(read16(ctx, ring(k) + 0x24), 100u + k);
        EXPECT_EQ(read32(ctx, ring(k) + 0x0c), 0xABABABABu) << "other bytes stay";
    }
    EXPECT_EQ(read32(ctx, ring(8) + 0x08), 0xABABABABu) << "the centre has no model";
    EXPECT_EQ(read16(ctx, ring(8) + 0x24), 0xABABu);
    EXPECT_EQ(read32(ctx, kRingShown), 0u);

    // 0xFFFFFC18 is -1000. Marker 4 lands at 1000 + 2366 and -1000 - 2366, and the height is 7000
    // - 500. The result equals the first argument in both calls.
    EXPECT_EQ(call_cdecl(kFill, {1000, 0xFFFFFC18u, 7000}), 1000u);
    EXPECT_EQ(read_i32(ctx, ring(4) + 0x10), 3366);
    EXPECT_EQ(read_i32(ctx, ring(4) + 0x14), -3366);
    EXPECT_EQ(read_i32(ctx, ring(8) + 0x18), 6500);
}

TEST_F(Ring, CountAndGet) {
    EXPECT_EQ(call_cdecl(kSetCount, {5}), 5u);
    EXPECT_EQ(call_cdecl(kCount, {}), 5u);
    EXPECT_EQ(read32(ctx, kRingShown), 5u);
    // Records start at 0x4fa52c, so index 8 adds 8 * 64 = 0x200.
    EXPECT_EQ(call_cdecl(kGet, {8}), 0x4fa72cu);
    EXPECT_EQ(call_cdecl(kGet, {0}), 0x4fa52cu);
}

}  // namespace
}  // namespace recomp::test
