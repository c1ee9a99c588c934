// The framework's value encoding on a stream: raw little-endian numbers and counted texts.
#include <gtest/gtest.h>

#include "cpu/x87.h"
#include "framework/framework_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kReadU16 = 0x4af7c8, kReadU32 = 0x4af7ec, kReadF32 = 0x4af810, kReadString = 0x4af837,
                   kWriteU16 = 0x4af8d2, kWriteU32 = 0x4af8e3, kWriteString = 0x4af8f4;

using Streams = FrameworkTest;

TEST_F(Streams, WritersEncodeLittleEndianWithoutPadding) {
    struct Case {
        uint32_t routine, value;
        Bytes expected;
    };
    // The 16-bit writer takes a full argument word but keeps its low half: 0x12345678 goes out as
    // 78 56 and the upper 0x1234 is dropped.
    const Case cases[] = {
        {kWriteU16, 0x12345678, {0x78, 0x56}},
        {kWriteU16, 0xFFFF, {0xFF, 0xFF}},
        {kWriteU32, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {kWriteU32, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        test_stream().written.clear();
        EXPECT_EQ(call_cdecl(c.routine, {stream, c.value}), 1u);
        EXPECT_EQ(written(), c.expected) << std::hex << c.routine << " " << c.value;
    }
}

TEST_F(Streams, TextsAreACountAndTheBytes) {
    struct Case {
        std::string text;
        Bytes expected;
    };
    const Case cases[] = {
        {"abc", {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        test_stream().written.clear();
        call_cdecl(kWriteString, {stream, make_string(c.text)});
        EXPECT_EQ(written(), c.expected) << c.text;
    }
}

TEST_F(Streams, ReadersGiveTheValueOrZeroWhenTheStreamRunsShort) {
    // Seven bytes: two for the first read, four for the second, one left over. Neither failing
    // read may consume that last byte, so the position stays at 6.
    feed({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x01});
    EXPECT_EQ(call_cdecl(kReadU16, {stream}), 0x1234u);
    EXPECT_EQ(call_cdecl(kReadU32, {stream}), 0x12345678u);
    EXPECT_EQ(call_cdecl(kReadU32, {stream}), 0u);  // one byte left
    // Only the low half of eax is the 16-bit result, so the upper half is masked off and not
    // tested.
    EXPECT_EQ(call_cdecl(kReadU16, {stream}) & 0xFFFF, 0u);
    EXPECT_EQ(test_stream().position, 6u);
}

TEST_F(Streams, FloatsComeOnTheX87StackAndAFailedReadGivesTheGameConstant) {
    Bytes b;
    // 2.25 is exact in binary, so widening it on the x87 stack loses nothing and the comparison
    // can be exact.
    put_f32(b, 2.25f);
    feed(b);
    call_cdecl(kReadF32, {stream});
    EXPECT_EQ(fpu_pop(ctx), 2.25);
    call_cdecl(kReadF32, {stream});
    EXPECT_EQ(fpu_pop(ctx), -1.5);  // the fixture's value at 0x4b3c98
}

TEST_F(Streams, ATextReadsBackAndTakesItsBytesOnly) {
    Bytes b;
    put_text_bytes(b, "Hierarchy");
    put_text_bytes(b, "");
    // A byte past both texts shows up a reader that takes too much, for example a terminator after
    // the text; the position must stop just before it.
    b.push_back(0xAA);
    feed(b);
    uint32_t first = new_string_slot(), second = new_string_slot();
    EXPECT_EQ(call_cdecl(kReadString, {first, stream}), first);
    EXPECT_EQ(string_text(first), "Hierarchy");
    call_cdecl(kReadString, {second, stream});
    EXPECT_EQ(string_text(second), "");
    EXPECT_EQ(test_stream().position, b.size() - 1);
}

TEST_F(Streams, AShortTextIsEmptyAndTheNextReadStartsAfterItsCount) {
    feed({10, 0, 0, 0, 'a', 'b', 'c', 'd'});
    uint32_t s = new_string_slot();
    call_cdecl(kReadString, {s, stream});
    EXPECT_EQ(string_text(s), "");
    EXPECT_EQ(test_stream().position, 4u);
    // The four text bytes are still unread, so they come back as a number, lowest byte first: 'a'
    // is 0x61 and 'd' is 0x64.
    EXPECT_EQ(call_cdecl(kReadU32, {stream}), 0x64636261u);
    EXPECT_EQ(framework_log().freed.size(), 1u);  // the buffer of the failed read went back
}

TEST_F(Streams, CountsThatWrapOrCannotBeHadGiveTheEmptyTextWithoutAllocating) {
    // The buffer needs one byte more than the count for the terminator. 0xFFFFFFFF + 1 wraps to 0,
    // which would give a tiny buffer for a huge text; 0x01000000 does not wrap but asks for over
    // 16 MiB.
    for (uint32_t count : {0xFFFFFFFFu, 0xFFFFFFF0u, 0x80000000u, 0x01000000u}) {
        Bytes b;
        put_u32(b, count);
        b.insert(b.end(), {'x', 'y'});
        feed(b);
        // Cleared in each round, so that the search below sees only the blocks requested for this
        // count.
        framework_log().allocated.clear();
        uint32_t s = new_string_slot();
        call_cdecl(kReadString, {s, stream});
        EXPECT_EQ(string_text(s), "") << std::hex << count;
        EXPECT_TRUE(std::find(framework_log().allocated.begin(), framework_log().allocated.end(), count + 1) ==
                    framework_log().allocated.end())
            << std::hex << count;
        EXPECT_EQ(test_stream().position, 4u);
    }
}

TEST_F(Streams, ABufferTheHeapRefusesGivesTheEmptyText) {
    feed({3, 0, 0, 0, 'a', 'b', 'c'});
    // Three characters and the terminator make 4 bytes, so this refuses exactly the text's buffer.
    framework_log().refuse_size = 4;
    uint32_t s = new_string_slot();
    call_cdecl(kReadString, {s, stream});
    EXPECT_EQ(string_text(s), "");
}

}  // namespace
}  // namespace recomp::test
