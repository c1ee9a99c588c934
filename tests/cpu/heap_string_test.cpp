/*
 * Checks the guest heap, the copying of strings and bytes between host and guest, and the heap's
 * guarded mode. Blocks are cut upward from 0x20000000, each behind a 16-byte header holding the
 * rounded size and the requested length, and a freed block waits on a list for its size.
 * GuardedHeapTest switches the guard on before a test allocates anything, so its blocks are
 * tracked as held and checked at guest_free and guest_heap_check. The string tests share the same
 * guest memory but need no heap blocks.
 */
#include <gtest/gtest.h>

#include "cpu/format.h"
#include "host/mod/guest_heap.h"
#include "host/mod/guest_string.h"
#include "support/guest_fixture.h"

namespace recomp::test {
namespace {

using HeapTest = GuestTest;

TEST_F(HeapTest, BlockSizesRoundUpToSixteen) {
    // A length of 0 still takes 16 bytes, so it too gets a block of its own.
    struct Case {
        uint32_t length, size;
    } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {48, 48}, {100, 112}};
    for (const Case& c : cases) {
        uint32_t a = guest_alloc(ctx, c.length);
        EXPECT_EQ(a % 16, 0u);
        EXPECT_EQ(read32(ctx, a - 16), c.size) << c.length;
        EXPECT_EQ(read32(ctx, a - 12), c.length) << c.length;
    }
}

TEST_F(HeapTest, FirstBlockOfARunAndHeaderWords) {
    uint32_t a = guest_alloc(ctx, 5);
    EXPECT_EQ(a, 0x20000010u);
    EXPECT_EQ(read32(ctx, 0x20000000), 16u);
    EXPECT_EQ(read32(ctx, 0x20000004), 5u);
    // The first block covers 0x20000010 to 0x2000001F, the next header starts at 0x20000020, and
    // its block 16 bytes later.
    EXPECT_EQ(guest_alloc(ctx, 1), 0x20000030u);
}

TEST_F(HeapTest, FreedBlocksComeBackLastInFirstOutForTheSameSize) {
    uint32_t a = guest_alloc(ctx, 48);
    uint32_t b = guest_alloc(ctx, 48);
    write32(ctx, b, 0x12345678);
    guest_free(ctx, a);
    guest_free(ctx, b);
    // 40 rounds up to 48, so the request is served from the list holding a and b. The block freed
    // last comes first, and its header takes the new length.
    uint32_t c = guest_alloc(ctx, 40);
    EXPECT_EQ(c, b);
    EXPECT_EQ(read32(ctx, c - 12), 40u);
    EXPECT_EQ(read32(ctx, c), 0x12345678u) << "a reused block is not cleared";
    EXPECT_EQ(guest_alloc(ctx, 33), a);
    EXPECT_NE(guest_alloc(ctx, 48), a);  // the lists are empty again: cut from the top
    guest_free(ctx, 0);                  // ignored
}

TEST_F(HeapTest, RunStopsWhenTheRangeIsUsedUp) {
    // Of the 64 bytes left, the small block uses 32 with its header. A block of 48 would need 64
    // more, so it fails, but the freed small block can still be handed out.
    ctx.host_state().heap_top = kHeapEnd - 64;
    uint32_t small = guest_alloc(ctx, 16);
    guest_free(ctx, small);
    EXPECT_FAILURE(guest_alloc(ctx, 48), "the game's heap is full");
    EXPECT_EQ(guest_alloc(ctx, 16), small);
}

TEST_F(HeapTest, LengthsNearFourGigabytesNeverWrapIntoASmallBlock) {
    // Rounding by adding 15 in 32 bits would turn 0xFFFFFFFF into 14 and then into size 0.
    // 0xFFFFFFF0 survives the rounding, but adding a 16-byte header would wrap it to 0.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF1u, 0xFFFFFFF0u, 0x40000000u}) {
        EXPECT_FAILURE(guest_alloc(ctx, length), "the game's heap is full") << length;
    }
}

TEST_F(HeapTest, GuestStringsAreLatin1AndWideStringsSixteenBit) {
    put_bytes(0x1000, {'c', 'a', 'f', 0xE9, 0});
    EXPECT_EQ(read_guest_cstr(ctx, 0x1000), "caf\u00e9");
    EXPECT_EQ(read_guest_cstr(ctx, 0), "");
    // The count is in guest bytes without the terminator: three characters, although the host text
    // takes five bytes in UTF-8.
    EXPECT_EQ(write_guest_cstr(ctx, 0x2000, "\u00e9t\u00e9"), 3u);
    EXPECT_EQ(get_bytes(0x2000, 4), (std::vector<uint8_t>{0xE9, 't', 0xE9, 0}));
    // Characters above U+00FF keep only their low byte.
    write_guest_cstr(ctx, 0x2100, "\u0141");
    EXPECT_EQ(read8(ctx, 0x2100), 0x41);

    // The first two units, 0xD83D and 0xDE00, are a surrogate pair. Each half is read on its own
    // and becomes a question mark.
    put_bytes(0x3000, {0x3D, 0xD8, 0x00, 0xDE, 'A', 0, 0, 0});
    EXPECT_EQ(read_guest_wstr(ctx, 0x3000), "??A");
    EXPECT_EQ(write_guest_wstr(ctx, 0x4000, "A\u20ac"), 2u);
    EXPECT_EQ(get_bytes(0x4000, 6), (std::vector<uint8_t>{'A', 0, 0xAC, 0x20, 0, 0}));
}

TEST_F(HeapTest, StringReadsStopAtTheTopOfTheSpace) {
    // Fills the last 16 bytes of the address space with no terminator, so a read has to end at the
    // top and not go on at address 0.
    fill_guest(ctx, 0xFFFFFFF0u, 'x', 16);
    EXPECT_EQ(guest_strlen(ctx, 0xFFFFFFF0u), 16u);
    EXPECT_EQ(read_guest_bytes(ctx, 0xFFFFFFF0u), std::string(16, 'x'));
    // Four bytes remain from 0xFFFFFFFC, so the copy is cut short and answers how many it made.
    EXPECT_EQ(copy_to_guest(ctx, 0xFFFFFFFCu, "abcdefgh", 8), 4u);
}

// An empty host buffer may have no storage at all: a copy of no bytes, or one cut to none at the top of the space,
// touches neither pointer (tools/sanitize stops at a null pointer handed to the C library's copy).
TEST_F(HeapTest, CopiesOfNoBytesTakeANullHostPointer) {
    write32(ctx, 0x1000, 0x11223344);
    const std::vector<uint8_t> none;
    std::vector<uint8_t> into;
    EXPECT_EQ(copy_to_guest(ctx, 0x1000, none.data(), 0), 0u);
    EXPECT_EQ(copy_from_guest(ctx, into.data(), 0x1000, 0), 0u);
    EXPECT_EQ(copy_to_guest(ctx, 0x1000, nullptr, 0), 0u);
    EXPECT_EQ(copy_from_guest(ctx, nullptr, 0x1000, 0), 0u);
    EXPECT_EQ(read32(ctx, 0x1000), 0x11223344u);
}

TEST_F(HeapTest, AddressesWrapModuloTwoToThe32) {
    write32(ctx, 0x10, 0xAABBCCDD);
    uint32_t base = 0xFFFFFFF0u;
    EXPECT_EQ(read32(ctx, base + 0x20), 0xAABBCCDDu);
    EXPECT_EQ(read32(ctx, 0x50000000), 0u) << "untouched pages read as zero";
}

// The guarded heap: blocks made after the guard went on carry guard bytes checked at free and at the check.
class GuardedHeapTest : public HeapTest {
protected:
    GuardedHeapTest() { guest_heap_guard(ctx); }
};

TEST_F(GuardedHeapTest, UntouchedBlocksPassTheFreeAndTheCheck) {
    std::vector<uint32_t> blocks;
    // The lengths lie on both sides of the 16-byte rounding, and 0 checks a block with no writable
    // byte.
    for (uint32_t length : {0u, 1u, 15u, 16u, 17u, 100u}) {
        uint32_t a = guest_alloc(ctx, length);
        EXPECT_EQ(a % 16, 0u);
        EXPECT_EQ(guest_block_length(ctx, a), length);
        fill_guest(ctx, a, 0x5A, length);  // every byte of the block itself may be written
        blocks.push_back(a);
    }
    EXPECT_EQ(guest_heap_held_blocks(ctx), 6u);
    EXPECT_FAILURE(guest_heap_check(ctx), "(no failure)");
    for (uint32_t a : blocks) EXPECT_FAILURE(guest_free(ctx, a), "(no failure)");
    EXPECT_EQ(guest_heap_held_blocks(ctx), 0u);
    EXPECT_FAILURE(guest_heap_check(ctx), "(no failure)");
}

TEST_F(GuardedHeapTest, AWriteOneBytePastABlockIsCaughtAtFreeAndAtTheCheck) {
    struct Case {
        // Byte 31 of a 17-byte block is still inside its rounded size of 32, so the padding is
        // guarded too. Byte 47 of a 32-byte block shows that guard bytes also follow the rounded
        // size.
        uint32_t length, past;  // the byte written, counted from the block's start
    } cases[] = {{5, 5}, {16, 16}, {17, 17}, {17, 31}, {32, 47}};
    for (const Case& c : cases) {
        uint32_t a = guest_alloc(ctx, c.length);
        write8(ctx, a + c.past, 0);
        std::string expected = "the guest block at " + hex8(a) + " (" + std::to_string(c.length) +
                               " bytes) was written past its end, at byte " + std::to_string(c.past);
        EXPECT_FAILURE(guest_heap_check(ctx), expected);
        // A failed free leaves the block held, which is why it can be mended and freed below.
        EXPECT_FAILURE(guest_free(ctx, a), expected);
        write8(ctx, a + c.past, 0xFD);  // mended, the block is freed cleanly
        EXPECT_FAILURE(guest_free(ctx, a), "(no failure)");
    }
}

TEST_F(GuardedHeapTest, AWriteBeforeABlockOrIntoItsHeaderIsCaught) {
    // Offsets 16 and 12 hit the header's size and length words; 8 and 1 hit the rest of the
    // header.
    for (uint32_t before : {1u, 8u, 12u, 16u}) {
        uint32_t a = guest_alloc(ctx, 24);
        uint8_t kept = read8(ctx, a - before);
        // Adding one changes the byte whatever it held, since 255 wraps to 0.
        write8(ctx, a - before, static_cast<uint8_t>(kept + 1));
        std::string expected = "the guest block at " + hex8(a) + " (24 bytes) was written before its start";
        EXPECT_FAILURE(guest_heap_check(ctx), expected) << before;
        EXPECT_FAILURE(guest_free(ctx, a), expected) << before;
        write8(ctx, a - before, kept);
        guest_free(ctx, a);
    }
}

TEST_F(GuardedHeapTest, ASecondFreeOrAPointerIntoABlockStopsTheRun) {
    uint32_t a = guest_alloc(ctx, 40);
    EXPECT_FAILURE(guest_free(ctx, a + 16), "the guest block at " + hex8(a + 16) + " is freed but not held");
    guest_free(ctx, a);
    EXPECT_FAILURE(guest_free(ctx, a), "the guest block at " + hex8(a) + " is freed but not held");
    guest_free(ctx, 0);  // still ignored
}

TEST_F(GuardedHeapTest, AFreedBlockComesBackGuardedForItsNewLength) {
    uint32_t a = guest_alloc(ctx, 40);
    guest_free(ctx, a);
    // 33 and 40 both round to 48, so the same block returns. Byte 33 belonged to the old block but
    // is a guard byte now.
    uint32_t b = guest_alloc(ctx, 33);
    EXPECT_EQ(b, a);
    EXPECT_EQ(guest_block_length(ctx, b), 33u);
    write8(ctx, b + 33, 1);
    EXPECT_FAILURE(guest_heap_check(ctx),
                   "the guest block at " + hex8(b) + " (33 bytes) was written past its end, at byte 33");
}

TEST_F(GuardedHeapTest, TheHeapGoesBackToAnEarlierTopWhenEverythingSinceIsFreed) {
    uint32_t kept = guest_alloc(ctx, 64);
    uint32_t top = guest_heap_top(ctx);
    uint32_t a = guest_alloc(ctx, 1000), b = guest_alloc(ctx, 64);
    guest_free(ctx, b);
    // b is already free, so a is the block that stops the rewind; kept lies below the old top and
    // does not matter.
    EXPECT_FAILURE(guest_heap_rewind(ctx, top),
                   "the guest block at " + hex8(a) + " is still held when the heap goes back to " + hex8(top));
    guest_free(ctx, a);
    guest_heap_rewind(ctx, top);
    EXPECT_EQ(guest_heap_top(ctx), top);
    EXPECT_EQ(guest_alloc(ctx, 64), top + 16) << "the freed blocks above the top are forgotten";
    EXPECT_EQ(guest_heap_held_blocks(ctx), 2u);
    EXPECT_FAILURE(guest_heap_rewind(ctx, guest_heap_top(ctx) + 16),
                   "the heap's top " + hex8(guest_heap_top(ctx) + 16) + " is not one it had");
    guest_free(ctx, kept);
}

TEST(GuardedHeapStart, BlocksMadeBeforeTheGuardAreServedAsBefore) {
    GuestMemory memory;
    CpuContext ctx;
    ctx.mem = memory.base();
    ctx.host = std::make_unique<HostState>();
    uint32_t early = guest_alloc(ctx, 8);
    write8(ctx, early + 8, 1);  // unguarded: nothing notices
    guest_heap_guard(ctx);
    guest_heap_guard(ctx);  // a second call keeps the first start
    uint32_t late = guest_alloc(ctx, 8);
    EXPECT_GT(late, early);
    EXPECT_FAILURE(guest_free(ctx, early), "(no failure)");
    // Both requests round to 16, so early would come back here if its list were used.
    EXPECT_NE(guest_alloc(ctx, 8), early) << "the unguarded free list is not used while guarded";
    // These are late and the block made just above; early was never counted.
    EXPECT_EQ(guest_heap_held_blocks(ctx), 2u);
    EXPECT_FAILURE(guest_heap_check(ctx), "(no failure)");
    EXPECT_FAILURE(guest_heap_rewind(ctx, early), "the heap's top " + hex8(early) + " is not one it had");
}

}  // namespace
}  // namespace recomp::test
