/*
 * Calls the emulated Win32 memory services by name and checks both the addresses they return and
 * the bytes left in guest memory. Within a test the calls build on each other: later expected
 * addresses follow from earlier allocations and frees, so reordering or inserting a call can
 * change them.
 */
#include "host/mod/guest_heap.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

using MemoryTest = KernelTest;

TEST_F(MemoryTest, HeapBlocks) {
    uint32_t empty = k32("HeapAlloc", {1, 0, 0});
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(k32("HeapSize", {1, 0, empty}), 0u);
    uint32_t a = k32("HeapAlloc", {1, 0, 40});
    fill_guest(ctx, a, 0x5A, 40);
    EXPECT_EQ(k32("HeapFree", {1, 0, a}), 1u);
    // The freed block is handed out again for the same size, so the 0x5A fill is still there to be
    // read.
    EXPECT_EQ(k32("HeapAlloc", {1, 0, 40}), a);
    EXPECT_EQ(read8(ctx, a + 39), 0x5A);  // not cleared without HEAP_ZERO_MEMORY
    k32("HeapFree", {1, 0, a});
    // The Global services draw on the same blocks as the Heap ones; with flags 0 this one still
    // clears the reused block.
    EXPECT_EQ(k32("GlobalAlloc", {0, 40}), a);
    EXPECT_EQ(read8(ctx, a + 39), 0);
    EXPECT_EQ(k32("GlobalFree", {a}), 0u);
    k32("HeapFree", {1, 0, k32("HeapAlloc", {1, 8, 40})});
}

TEST_F(MemoryTest, ReallocationAlwaysMovesAndCopiesTheSmallerLength) {
    uint32_t a = k32("HeapAlloc", {1, 0, 100});
    for (uint32_t i = 0; i < 100; ++i) write8(ctx, a + i, static_cast<uint8_t>(i + 1));
    uint32_t b = k32("HeapReAlloc", {1, 0, a, 40});
    EXPECT_NE(b, a);
    // Byte i holds i + 1, so the last byte kept, at offset 39, reads 40.
    EXPECT_EQ(read8(ctx, b + 39), 40);
    EXPECT_EQ(k32("HeapSize", {1, 0, b}), 40u);
    uint32_t c = k32("HeapAlloc", {1, 0, 100});
    for (uint32_t i = 0; i < 100; ++i) write8(ctx, c + i, 7);
    // Flag 8 is HEAP_ZERO_MEMORY: the 100 old bytes are kept and only the added 100 must read
    // zero.
    uint32_t d = k32("HeapReAlloc", {1, 8, c, 200});
    EXPECT_EQ(read8(ctx, d + 99), 7);
    EXPECT_EQ(get_bytes(d + 100, 100), std::vector<uint8_t>(100, 0));
    // A null handle makes a new block instead of resizing one.
    uint32_t g = k32("GlobalReAlloc", {0, 16, 2});
    EXPECT_EQ(k32("HeapSize", {1, 0, g}), 16u);
    put32(g, 0x11223344);
    uint32_t g2 = k32("GlobalReAlloc", {g, 32, 0});
    EXPECT_EQ(read32(ctx, g2), 0x11223344u);
    EXPECT_EQ(read32(ctx, g2 + 16), 0u);
}

TEST_F(MemoryTest, VirtualAllocBumpsOn64KiBBoundaries) {
    EXPECT_EQ(k32("VirtualAlloc", {0, 0x1234, 0x1000, 4}), 0x60000000u);
    EXPECT_EQ(k32("VirtualAlloc", {0, 0x1234, 0x1000, 4}), 0x60010000u);
    EXPECT_EQ(k32("VirtualAlloc", {0, 0x20000, 0x1000, 4}), 0x60020000u);
    // 0x1234 takes a whole 0x10000 step and 0x20000 exactly two, so the top is 0x60000000 +
    // 0x40000.
    EXPECT_EQ(ctx.host->virtual_alloc_top, 0x60040000u);
    // A request that names an address gets it back and leaves the top alone, as the next call
    // shows.
    EXPECT_EQ(k32("VirtualAlloc", {0x60000000u, 0x1000, 0x1000, 4}), 0x60000000u);
    EXPECT_EQ(k32("VirtualAlloc", {0, 0, 0x1000, 4}), 0x60040000u);
    // Size 0 did not advance the top, so the same address comes again.
    EXPECT_EQ(k32("VirtualAlloc", {0, 0, 0x1000, 4}), 0x60040000u);
    // 0x60040000 + 0xF0000000 exceeds 32 bits; the request must fail rather than wrap round to a
    // low address.
    EXPECT_FAILURE(k32("VirtualAlloc", {0, 0xF0000000u, 0x1000, 4}), "the game's virtual memory is full");
}

TEST_F(MemoryTest, MemoryStatus) {
    uint32_t s = room(32);
    k32("GlobalMemoryStatus", {s});
    EXPECT_EQ(read32(ctx, s), 32u);
    EXPECT_EQ(read32(ctx, s + 4), 50u);
    // The six fields after the length and the load percentage each report 64 MiB.
    for (uint32_t o = 8; o <= 28; o += 4) EXPECT_EQ(read32(ctx, s + o), 0x4000000u);
}

}  // namespace
}  // namespace recomp::test
