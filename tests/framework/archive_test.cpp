// ArchiveFile: a whole file loaded at construction, read all or nothing, and its three reported failures.
#include <gtest/gtest.h>

#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

// Calls the archive routines on 16-byte objects in guest memory and checks every outcome from
// outside: the answer, the object's words, the reported texts and the freed blocks. The file,
// errno, a refused allocation or a short read is set in framework_log() before `open`, because the
// constructor does all the loading. Reads then copy from the loaded block and move the position. A
// failed load leaves an object that can still be asked, read and closed.
constexpr uint32_t kOpen = 0x482e28, kClose = 0x4831da, kDestroy = 0x4831bc, kRead = 0x483244,
                   kIsOpen = 0x483232, kAtEnd = 0x48323a, kStreamDestroy = 0x482e09;
constexpr uint32_t kArchiveVtable = 0x4b17a4, kStreamVtable = 0x4b178c;

class Archives : public FrameworkTest {
protected:
    uint32_t open(const std::string& path) {
        uint32_t p = guest_alloc(ctx, static_cast<uint32_t>(path.size() + 1));
        put_cstr(p, path);
        uint32_t a = guest_alloc(ctx, 16);
        EXPECT_EQ(call_thiscall(kOpen, a, {p}), a);
        EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);  // the frame is unlinked again
        return a;
    }
    // The object is four words: the vtable at +0, then the block, its size and the read position.
    uint32_t data(uint32_t a) { return read32(ctx, a + 4); }
    uint32_t size(uint32_t a) { return read32(ctx, a + 8); }
    uint32_t position(uint32_t a) { return read32(ctx, a + 12); }
    uint32_t read(uint32_t a, uint32_t destination, uint32_t count) {
        return call_thiscall(kRead, a, {destination, count});
    }
};

TEST_F(Archives, AFileLoadsWholeAndIsReadInOrder) {
    framework_log().files["C:\\GAME\\a.arc"] = "0123456789";
    uint32_t a = open("C:\\GAME\\a.arc");
    EXPECT_EQ(read32(ctx, a), kArchiveVtable);
    EXPECT_EQ(size(a), 10u);
    EXPECT_EQ(position(a), 0u);
    EXPECT_EQ(call_thiscall(kIsOpen, a, {}), 1u);
    EXPECT_EQ(get_bytes(data(a), 10), Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    uint32_t d = guest_alloc(ctx, 16);
    EXPECT_EQ(read(a, d, 4), 1u);
    EXPECT_EQ(get_cstr(d).substr(0, 4), "0123");
    EXPECT_TRUE(framework_log().report_texts.empty());
}

TEST_F(Archives, ReadsEndingAtTheEndSucceedAndLongerOnesChangeNothing) {
    framework_log().files["x"] = "abcdefgh";
    struct Case {
        uint32_t before, count, result, after;
    };
    // A read must end at or before 8: 3 + 5 = 8 succeeds, 3 + 6 = 9 is refused and leaves 3. With
    // 2 + 0xFFFFFFFF the 32-bit sum wraps to 1, which a plain comparison of the sum would accept;
    // 2 + 0x80000000 does not wrap but is negative as a signed number.
    const Case cases[] = {
        {0, 8, 1, 8}, {0, 9, 0, 0}, {3, 5, 1, 8}, {3, 6, 0, 3}, {8, 0, 1, 8}, {8, 1, 0, 8},
        {2, 0xFFFFFFFFu, 0, 2}, {2, 0xFFFFFFFAu, 0, 2}, {2, 0x80000000u, 0, 2},
    };
    for (const Case& c : cases) {
        uint32_t a = open("x");
        // The position is set by hand, so a row does not depend on an earlier read having worked.
        put32(a + 12, c.before);
        uint32_t d = guest_alloc(ctx, 16);
        EXPECT_EQ(read(a, d, c.count), c.result) << c.before << " " << c.count;
        EXPECT_EQ(position(a), c.after) << c.before << " " << c.count;
        EXPECT_EQ(call_thiscall(kAtEnd, a, {}), c.after >= 8 ? 1u : 0u);
    }
}

TEST_F(Archives, AMissingFileIsReportedWithPathAndErrnoAndReadsNothing) {
    framework_log().errno_value = 2;
    uint32_t a = open("C:\\GAME\\none.arc");
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"cannot open C:\\GAME\\none.arc, errno 2-"}));
    EXPECT_EQ(data(a), 0u);
    EXPECT_EQ(size(a), 0u);
    EXPECT_EQ(call_thiscall(kIsOpen, a, {}), 0u);
    uint32_t d = guest_alloc(ctx, 8);
    EXPECT_EQ(read(a, d, 4), 0u);
    // A read of no bytes succeeds even without a block: 0 + 0 does not pass the size 0.
    EXPECT_EQ(read(a, d, 0), 1u);
    // Emptied after the open, so what is counted next was freed by the close. With a block pointer
    // of 0 there is nothing to free, yet the vtable still goes back to the stream's.
    framework_log().freed.clear();
    call_thiscall(kClose, a, {});
    EXPECT_TRUE(framework_log().freed.empty());
    EXPECT_EQ(read32(ctx, a), kStreamVtable);
}

TEST_F(Archives, ABlockTheHeapRefusesIsReportedAndCopiesNothingFromZero) {
    framework_log().files["big"] = std::string(40, 'z');
    framework_log().refuse_size = 40;
    // The failed load leaves the block pointer 0 and the position 0, so a copy made regardless
    // would bring this word from guest address 0 into d.
    write32(ctx, 0, 0x11223344);
    uint32_t a = open("big");
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"no room for 40 bytes"}));
    EXPECT_EQ(data(a), 0u);
    EXPECT_EQ(size(a), 40u);
    uint32_t d = guest_alloc(ctx, 8);
    put32(d, 0);
    // Four bytes lie well inside the size, which stays 40, so the refusal has to come from the
    // missing block.
    EXPECT_EQ(read(a, d, 4), 0u);
    EXPECT_EQ(read32(ctx, d), 0u);
    EXPECT_EQ(position(a), 0u);
}

TEST_F(Archives, AShortReadIsReportedAndTheBlockGoesBack) {
    framework_log().files["cut"] = "0123456789";
    framework_log().short_read = 3;
    uint32_t a = open("cut");
    EXPECT_EQ(framework_log().report_texts, (std::vector<std::string>{"cannot read cut-"}));
    EXPECT_EQ(data(a), 0u);
    EXPECT_EQ(size(a), 10u);
    // The block was already allocated when the read fell short; it is freed during the open and
    // its pointer cleared, so a later close has no stale pointer to free.
    EXPECT_EQ(framework_log().freed.size(), 1u);
    uint32_t d = guest_alloc(ctx, 8);
    EXPECT_EQ(read(a, d, 1), 0u);
}

TEST_F(Archives, CloseAndDestroyFreeTheBytesAndTheObjectAsAsked) {
    framework_log().files["f"] = "abc";
    for (uint32_t flags : {0u, 1u}) {
        uint32_t a = open("f");
        uint32_t bytes = data(a);
        framework_log().freed.clear();
        EXPECT_EQ(call_thiscall(kDestroy, a, {flags}), a);
        // Order counts in this comparison: the bytes go first, then the object if flag 1 asks for
        // it.
        std::vector<uint32_t> expected{bytes};
        if (flags) expected.push_back(a);
        EXPECT_EQ(framework_log().freed, expected);
        // After flag 1 the object's memory is back with the heap, so its vtable is checked for
        // flag 0 alone.
        if (!flags) {
            EXPECT_EQ(read32(ctx, a), kStreamVtable);
        }
    }
    uint32_t s = guest_alloc(ctx, 4);
    framework_log().freed.clear();
    EXPECT_EQ(call_thiscall(kStreamDestroy, s, {1}), s);
    EXPECT_EQ(framework_log().freed, (std::vector<uint32_t>{s}));
}

TEST_F(Archives, TheStaticNameIsBuiltAndDestroyedOnce) {
    call_cdecl(0x482dbb, {});
    EXPECT_EQ(string_text(0x524038), "archive");
    // Building the name also puts its destroyer on the exit list; the test calls that routine
    // itself below.
    EXPECT_EQ(framework_log().exit_routines, (std::vector<uint32_t>{0x482de6}));
    call_cdecl(0x482de6, {});
    // Bit 0 of this byte is the guard that the first destruction sets.
    EXPECT_EQ(read8(ctx, 0x524040) & 1, 1);
    uint32_t text_after = read32(ctx, 0x524038 + 4);
    call_cdecl(0x482de6, {});  // the guard keeps a second destruction out
    EXPECT_EQ(read32(ctx, 0x524038 + 4), text_after);
}

}  // namespace
}  // namespace recomp::test
