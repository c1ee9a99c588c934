// The table of tracked blocks, the memory routines and the two maths routines of its unit.
#include <gtest/gtest.h>

#include <cstring>

#include "support/shell_fixture.h"

namespace recomp::test {
namespace {

// Allocates, looks up, marks and frees blocks through the guest's table of 101 records, then
// checks the copy, fill, distance and intersection routines of the same unit. A handle is an index
// into the table, and an allocation writes it through an out pointer. Heap doubles stand in for
// the C heap, log what was allocated and freed, and can be made to fail, so a test can compare the
// table in guest memory with what the heap was asked to do.
constexpr uint32_t kAlloc = 0x44af30, kFree = 0x44b070, kFreeAll = 0x44b0c0, kLookup = 0x44b0e0,
                   kSetWords = 0x44b110, kCopyDwords = 0x44b170, kCopyBytes = 0x44b190, kCopyRect = 0x44b1b0,
                   kFillRect = 0x44b1f0, kDistance = 0x44ae10, kIntersect = 0x44ae40;
constexpr uint32_t kTable = 0x50de50, kRecord = 74;
constexpr uint32_t kOut = 0x20001000, kTag = 0x20001100, kBuffer = 0x20002000;

using TrackedBlocks = ShellTest;

// Records are 74 bytes apart: in-use word at 0, block pointer at 4, size at 8, three caller-set
// words at 12, 16 and 20, and a 50-byte tag at 24. Record 100 starts at 0x50de50 + 7400 =
// 0x50fb38.
uint32_t record(uint32_t handle) { return kTable + kRecord * handle; }

TEST_F(TrackedBlocks, HundredAndOneHandlesThenAReportedRefusal) {
    put_text(kTag, "screen copy");
    for (uint32_t i = 0; i <= 100; ++i) {
        // Overwrites the out word before each call, so that a handle left from the previous pass
        // cannot satisfy the check.
        put32(kOut, 0xEEEEEEEE);
        ASSERT_EQ(call_cdecl(kAlloc, {kOut, 16 + i, kTag}), 1u) << i;
        EXPECT_EQ(read32(ctx, kOut), i);
    }
    uint32_t last = record(100);
    EXPECT_EQ(read32(ctx, last), 1u);
    EXPECT_EQ(read32(ctx, last + 4), heap_doubles().next_block - 0x80);  // 116 bytes rounded up to 0x80
    EXPECT_EQ(read32(ctx, last + 8), 116u);
    EXPECT_EQ(get_cstr(last + 24), "screen copy");

    put32(kOut, 0xEEEEEEEE);
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kAlloc, {kOut, 8, kTag}), 0u); });
    EXPECT_EQ(read32(ctx, kOut), 0xEEEEEEEEu);
    EXPECT_EQ(heap_doubles().allocated.size(), 101u);  // the refused call asks for no memory
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(reports[0].words.begin(), reports[0].words.begin() + 4),
              (std::vector<std::string>{shared_texts::kReportFormatText, "@4ca194", "0x54", "@4ca1ac"}));
    // 101 * 74 = 7474 bytes after 0x50de50 is 0x50fb82, the first byte beyond the last record.
    EXPECT_EQ(read32(ctx, 0x50fb82), 0u) << "nothing written past the table";
}

TEST_F(TrackedBlocks, FailedMallocLeavesTheRecordFree) {
    // When the heap refuses, the out word keeps its 77 and the record stays free. The report
    // carries another text and line than that of a full table, so the two failures can be told
    // apart.
    heap_doubles().fail = true;
    put32(kOut, 77);
    std::vector<Report> reports = reports_of([&] { EXPECT_EQ(call_cdecl(kAlloc, {kOut, 64, kTag}), 0u); });
    EXPECT_EQ(read32(ctx, kOut), 77u);
    EXPECT_EQ(read32(ctx, record(0)), 0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].words[1], "@4ca188");
    EXPECT_EQ(reports[0].words[2], "0x6a");
}

TEST_F(TrackedBlocks, FreeLookupAndReuseOfTheLowestHandle) {
    for (int i = 0; i < 4; ++i) call_cdecl(kAlloc, {kOut, 32, kTag});
    uint32_t block2 = read32(ctx, record(2) + 4);
    EXPECT_EQ(call_cdecl(kLookup, {2}), block2);
    EXPECT_EQ(call_cdecl(kFree, {2}), 1u);
    EXPECT_EQ(heap_doubles().freed, (std::vector<uint32_t>{block2}));
    EXPECT_EQ(call_cdecl(kLookup, {2}), 0u);
    EXPECT_EQ(call_cdecl(kFree, {2}), 0u);
    // Freeing clears the in-use word and nothing of the pointer, so a lookup has to go by the
    // in-use word; going by the pointer would hand out a block already given back.
    EXPECT_EQ(read32(ctx, record(2) + 4), block2) << "a freed record keeps its pointer";
    // Handles 1 and 2 are now free and 3 is still held, so the next two allocations answer 1 and
    // then 2.
    call_cdecl(kFree, {1});
    EXPECT_EQ(call_cdecl(kAlloc, {kOut, 8, kTag}), 1u);
    EXPECT_EQ(read32(ctx, kOut), 1u);
    EXPECT_EQ(call_cdecl(kAlloc, {kOut, 8, kTag}), 1u);
    EXPECT_EQ(read32(ctx, kOut), 2u);
}

TEST_F(TrackedBlocks, BadHandlesAnswerZeroAndChangeNothing) {
    call_cdecl(kAlloc, {kOut, 32, kTag});
    // The first three lie outside 0 to 100: -1 as signed, one past the last handle, and the most
    // negative value. Handle 5 is in range but free, and its caller-set words must stay 0 as well.
    for (uint32_t handle : {0xFFFFFFFFu, 101u, 0x80000000u, 5u /* free */}) {
        EXPECT_EQ(call_cdecl(kFree, {handle}), 0u) << handle;
        EXPECT_EQ(call_cdecl(kLookup, {handle}), 0u) << handle;
        EXPECT_EQ(call_cdecl(kSetWords, {handle, 1, 2, 3}), 0u) << handle;
    }
    EXPECT_TRUE(heap_doubles().freed.empty());
    EXPECT_EQ(read32(ctx, record(5) + 12), 0u);
}

TEST_F(TrackedBlocks, SetWordsKeepsTheWordsGivenAsMinusOne) {
    call_cdecl(kAlloc, {kOut, 32, kTag});
    EXPECT_EQ(call_cdecl(kSetWords, {0, 1280, 480, 1280}), 1u);
    // 0xFFFFFFFF means "leave this word", so the second call replaces just the middle one. It
    // follows that -1 itself cannot be stored through this routine.
    EXPECT_EQ(call_cdecl(kSetWords, {0, 0xFFFFFFFF, 7, 0xFFFFFFFF}), 1u);
    EXPECT_EQ(read32(ctx, record(0) + 12), 1280u);
    EXPECT_EQ(read32(ctx, record(0) + 16), 7u);
    EXPECT_EQ(read32(ctx, record(0) + 20), 1280u);
    // This one takes handle 1, as 0 is still held. Handle 0 keeps its 1280 until it is freed and
    // allocated again, after which the word reads 0.
    call_cdecl(kAlloc, {kOut, 32, kTag});  // a new block starts with its words cleared
    call_cdecl(kFree, {0});
    call_cdecl(kAlloc, {kOut, 32, kTag});
    EXPECT_EQ(read32(ctx, record(0) + 12), 0u);
}

TEST_F(TrackedBlocks, FreeAllFreesEveryHeldBlockInHandleOrder) {
    for (int i = 0; i <= 100; ++i) call_cdecl(kAlloc, {kOut, 16, kTag});
    call_cdecl(kFreeAll, {});
    ASSERT_EQ(heap_doubles().freed.size(), 101u);
    for (uint32_t h = 0; h <= 100; ++h) {
        // The comparison can be made after the release because a freed record keeps its pointer.
        EXPECT_EQ(heap_doubles().freed[h], read32(ctx, record(h) + 4)) << h;
        EXPECT_EQ(read32(ctx, record(h)), 0u) << h;
    }
    call_cdecl(kAlloc, {kOut, 16, kTag});
    call_cdecl(kAlloc, {kOut, 16, kTag});
    call_cdecl(kFree, {0});
    // Drops the entry for handle 0, so that what follows in the log comes from the free-all call
    // alone.
    heap_doubles().freed.clear();
    call_cdecl(kFreeAll, {});
    EXPECT_EQ(heap_doubles().freed, (std::vector<uint32_t>{read32(ctx, record(1) + 4)})) << "free records passed over";
}

TEST_F(TrackedBlocks, LongTagsAreCutToTheirField) {
    put_text(kTag, std::string(60, 't'));
    write8(ctx, record(1), 0x5A);  // the next record's first byte
    call_cdecl(kAlloc, {kOut, 16, kTag});
    // The tag field runs from byte 24 to byte 73, which leaves room for 49 characters and the
    // closing zero. A longer copy would overwrite the in-use word of the next record, where the
    // 0x5A stands.
    EXPECT_EQ(get_cstr(record(0) + 24), std::string(49, 't'));
    EXPECT_EQ(read8(ctx, record(1)), 0x5A);
}

TEST_F(TrackedBlocks, CopiesAndFills) {
    std::vector<uint8_t> source(64);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i + 1);
    put_bytes(kBuffer, source.data(), source.size());
    uint32_t dst = kBuffer + 0x100;

    // The count is in bytes but whole dwords are copied: 7 / 4 gives one dword, and the last three
    // bytes are left out.
    call_cdecl(kCopyDwords, {kBuffer, dst, 7});
    EXPECT_EQ(get_bytes(dst, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
    call_cdecl(kCopyBytes, {kBuffer, dst + 0x10, 3});
    EXPECT_EQ(get_bytes(dst + 0x10, 4), (std::vector<uint8_t>{1, 2, 3, 0}));

    // Two rows of 8 bytes, read upwards (negative source pitch) and written 16 bytes apart.
    call_cdecl(kCopyRect, {kBuffer + 32, dst + 0x20, static_cast<uint32_t>(-16), 16, 8, 2});
    // The pitch of -16 takes the second row from kBuffer + 16. The eight bytes between the written
    // rows stay 0, so the width, not the destination pitch, bounds each row.
    EXPECT_EQ(get_bytes(dst + 0x20, 8), get_bytes(kBuffer + 32, 8));
    EXPECT_EQ(get_bytes(dst + 0x30, 8), get_bytes(kBuffer + 16, 8));
    EXPECT_EQ(read32(ctx, dst + 0x28), 0u);

    // The order is destination, value, pitch, width in bytes, rows. A width of 8 fills two dwords
    // per row and leaves the last 4 bytes of the 12-byte pitch alone.
    call_cdecl(kFillRect, {dst + 0x80, 0xABCDEF01, 12, 8, 3});
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(read32(ctx, dst + 0x80 + 12 * row), 0xABCDEF01u);
        EXPECT_EQ(read32(ctx, dst + 0x84 + 12 * row), 0xABCDEF01u);
    }
    EXPECT_EQ(read32(ctx, dst + 0x88), 0u);
}

TEST_F(TrackedBlocks, ZeroCountsDoNothing) {
    uint32_t dst = kBuffer + 0x100;
    put32(kBuffer, 0x11223344);
    call_cdecl(kCopyBytes, {kBuffer, dst, 0});
    call_cdecl(kCopyRect, {kBuffer, dst, 4, 4, 4, 0});
    call_cdecl(kFillRect, {dst, 0xFFFFFFFF, 4, 4, 0});
    // Three bytes do not make a whole dword, so this copies nothing, like the zero counts above.
    call_cdecl(kCopyDwords, {kBuffer, dst, 3});
    EXPECT_EQ(read32(ctx, dst), 0u);
}

TEST_F(TrackedBlocks, IntegerDistance) {
    struct Case {
        int32_t x1, y1, x2, y2;
        uint32_t expected;
    } cases[] = {{0, 0, 3, 4, 5},   {0, 0, 1, 1, 1}, {-3, 0, 0, 4, 5}, {10, 10, 10, 10, 0},
                 {0, 0, 50000, 50000, 26552},  // the squares wrap to 705032704
                 {0, 0, 46341, 0, 0}};         // to a negative sum: no root, the conversion's 0
    // Squares are summed in 32 bits: 46341 * 46341 = 2147488281 passes 2147483647 and turns
    // negative. Distances from there on cannot be relied on, while short ones give the whole part,
    // as 1.41 gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(call_cdecl(kDistance, {uint32_t(c.x1), uint32_t(c.y1), uint32_t(c.x2), uint32_t(c.y2)}),
                  c.expected)
            << c.x2 << "," << c.y2;
}

std::vector<uint32_t> doubles_as_words(std::initializer_list<double> values) {
    std::vector<uint32_t> words;
    for (double v : values) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        // Low word first, so that a double lies in guest memory in the x86 byte order.
        words.push_back(static_cast<uint32_t>(bits));
        words.push_back(static_cast<uint32_t>(bits >> 32));
    }
    return words;
}

// The ten doubles and the three out-pointers pushed as the game pushes them. Answers eax.
uint32_t intersect(CpuContext& ctx, std::initializer_list<double> values, uint32_t out) {
    std::vector<uint32_t> words = doubles_as_words(values);
    words.insert(words.end(), {out, out + 4, out + 8});
    // Pushes from last to first, which leaves the first value at the lowest address. Ten doubles
    // and three pointers make 23 words; the callee leaves them on the stack, and the caller drops
    // the 92 bytes after the esp check.
    for (auto it = words.rbegin(); it != words.rend(); ++it) push32(ctx, *it);
    uint32_t esp = ctx.esp;
    call(ctx, kIntersect, 0);
    EXPECT_EQ(ctx.esp, esp);
    ctx.esp += static_cast<uint32_t>(4 * words.size());
    return ctx.eax;
}

TEST_F(TrackedBlocks, LinePlaneIntersection) {
    // From (0, 0, 0) to (10, 20, 30) through the plane 2z - 30 = 0 (normal (0, 0, 32768) scaled by the constant
    // 1/16384).
    uint32_t out = kBuffer;
    // 2z - 30 is -30 at the start and 30 at the end, so the crossing lies halfway, at (5, 10, 15).
    // eax holds the last coordinate, 15.
    EXPECT_EQ(intersect(ctx, {0, 0, 0, 10, 20, 30, 0, 0, 32768, -30}, out), 15u);
    EXPECT_EQ(read32(ctx, out), 5u);
    EXPECT_EQ(read32(ctx, out + 4), 10u);
    EXPECT_EQ(read32(ctx, out + 8), 15u);

    // A segment parallel to the plane (t infinite, 0 * t not a number): no failure, the low word of the
    // conversion's 64-bit integer for what does not fit.
    put_words(out, {7, 7, 7});
    intersect(ctx, {0, 0, 5, 10, 20, 5, 0, 0, 32768, -30}, out);
    EXPECT_EQ(read32(ctx, out), 0u);
    EXPECT_EQ(read32(ctx, out + 4), 0u);
    EXPECT_EQ(read32(ctx, out + 8), 0u);
}

}  // namespace
}  // namespace recomp::test
