// ToolString through the guest convention.
#include <gtest/gtest.h>

#include "cpu/x87.h"
#include "wendlock/tool_fixture.h"

namespace recomp::test {
namespace {

// Checks an 8-byte string object, a vtable pointer and a pointer to a zero-terminated heap buffer,
// through its guest routines. Changes of length replace the buffer, which the tests follow by
// comparing the pointer at +4 and the heap log, often cleared just before the call in question.
// Routines that change the string answer the object itself, while substrings are built in a result
// object passed by address. Positions are counted from the beginning of the text, also where a
// search or conversion starts further on.
constexpr uint32_t kConstruct = 0x11001118, kConstructEmpty = 0x1100132f, kCopyConstruct = 0x110011ea,
                   kBlanks = 0x110012e4, kDestruct = 0x11001087, kDelete = 0x11001410, kAssign = 0x110013a2,
                   kAssignText = 0x110014ba, kLength = 0x110010a5, kIsEmpty = 0x11001019, kCharAt = 0x11001307,
                   kReserve = 0x1100104b, kClear = 0x11001073, kAppendChars = 0x11001014, kAppend = 0x11001145,
                   kInsert = 0x1100142e, kOverwrite = 0x110012b7, kErase = 0x1100130c, kTrimRight = 0x110010eb,
                   kTrimLeft = 0x110014e2, kMid = 0x1100120d, kMidFrom = 0x1100101e, kLeft = 0x11001253,
                   kFind = 0x110011b8, kCompare = 0x1100108c, kCompareN = 0x110011c2, kPrint = 0x1100123f,
                   kToInteger = 0x11001258, kToDouble = 0x11001285, kStrdup = 0x1100146a, kConvertA = 0x110012cb;

using Strings = ToolTest;

TEST_F(Strings, ConstructorsStoreTheVtableAndOwnAnExactBuffer) {
    uint32_t s = guest_alloc(ctx, 8);
    uint32_t source = text("abc");
    EXPECT_EQ(call_thiscall(kConstruct, s, {source, 1}), s);
    EXPECT_EQ(read32(ctx, s), 0x11007074u);
    EXPECT_NE(read32(ctx, s + 4), source);
    EXPECT_EQ(text_of(s), "abc");
    // Exactly three characters and the terminator, with no spare room.
    EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{4}));

    uint32_t adopted = guest_alloc(ctx, 8);
    uint32_t buffer = text("xy");
    // Flag 0 hands the buffer over to the object, while flag 1 above makes a copy of the text.
    call_thiscall(kConstruct, adopted, {buffer, 0});
    EXPECT_EQ(read32(ctx, adopted + 4), buffer);  // adopted, not copied

    // Both ways to an empty string, no argument and zero blanks, must leave a text whose length
    // can be taken.
    for (uint32_t ctor : {kConstructEmpty, kBlanks}) {
        uint32_t e = guest_alloc(ctx, 8);
        if (ctor == kBlanks)
            call_thiscall(ctor, e, {0});
        else
            call_thiscall(ctor, e, {});
        EXPECT_EQ(call_thiscall(kLength, e, {}), 0u);
        EXPECT_EQ(call_thiscall(kIsEmpty, e, {}), 1u);
    }
    uint32_t blanks = guest_alloc(ctx, 8);
    call_thiscall(kBlanks, blanks, {5});
    EXPECT_EQ(text_of(blanks), "     ");

    uint32_t copy = guest_alloc(ctx, 8);
    call_thiscall(kCopyConstruct, copy, {s});
    EXPECT_EQ(text_of(copy), "abc");
    EXPECT_NE(read32(ctx, copy + 4), read32(ctx, s + 4));
}

TEST_F(Strings, DestructorFreesTheTextAndDeleteFreesTheObjectOnBit0) {
    uint32_t s = make_string("abc");
    uint32_t buffer = read32(ctx, s + 4);
    // Wiping the vtable word first makes it visible that the destructor stores it again.
    put32(s, 0);
    call_thiscall(kDestruct, s, {});
    EXPECT_EQ(read32(ctx, s), 0x11007074u);
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{buffer}));

    uint32_t t = make_string("q");
    uint32_t t_buffer = read32(ctx, t + 4);
    // Drops the entry of the first string, so the list below shows this call alone: the text goes
    // first, then the object that pointed to it.
    heap_log().freed.clear();
    EXPECT_EQ(call_thiscall(kDelete, t, {1}), t);
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{t_buffer, t}));
}

// The count in the word before the array tells how many 8-byte elements to destroy. Each text
// address is saved beforehand, since the order of the frees is what is checked.
TEST_F(Strings, VectorDeleteDestroysEveryElementLastFirstAndFreesTheCountedBlock) {
    uint32_t block = guest_alloc(ctx, 4 + 3 * 8);
    put32(block, 3);
    uint32_t array = block + 4;
    std::vector<uint32_t> texts;
    for (uint32_t i = 0; i < 3; ++i) {
        call_thiscall(kConstruct, array + 8 * i, {text("e"), 1});
        texts.push_back(read32(ctx, array + 8 * i + 4));
    }
    heap_log() = {};
    EXPECT_EQ(call_thiscall(0x110010e1, array, {2}), array);  // bit 1 without bit 0: freed all the same
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{texts[2], texts[1], texts[0], block}));
}

TEST_F(Strings, AssigningToItselfChangesAndAllocatesNothing) {
    uint32_t s = make_string("same");
    uint32_t buffer = read32(ctx, s + 4);
    heap_log() = {};
    EXPECT_EQ(call_thiscall(kAssign, s, {s}), s);
    // The text passed is the string's own buffer. Freeing the old buffer before copying would read
    // released memory, so the routine has to notice the case.
    EXPECT_EQ(call_thiscall(kAssignText, s, {buffer}), s);
    EXPECT_EQ(read32(ctx, s + 4), buffer);
    EXPECT_TRUE(heap_log().allocated.empty());
    EXPECT_TRUE(heap_log().freed.empty());

    uint32_t other = make_string("other text");
    call_thiscall(kAssign, s, {other});
    EXPECT_EQ(text_of(s), "other text");
    // The earlier self-assignments freed nothing, so the old buffer appears here exactly once.
    EXPECT_EQ(heap_log().freed, (std::vector<uint32_t>{buffer}));
    call_thiscall(kAssignText, s, {text("t")});
    EXPECT_EQ(text_of(s), "t");
}

// The character replaces only the low byte of the index: 0x105 gives 0x100 + 0x5A = 0x15A. Callers
// must use the low byte alone. The text is longer than 256 characters because smaller indexes,
// such as 1, don't show this.
TEST_F(Strings, CharAtKeepsTheUpperBitsOfTheIndex) {
    std::string long_text(0x110, 'a');
    long_text[0x105] = 'Z';
    uint32_t s = make_string(long_text);
    EXPECT_EQ(call_thiscall(kCharAt, s, {0x105}), 0x100u + 'Z');
    EXPECT_EQ(call_thiscall(kCharAt, s, {1}), uint32_t('a'));
}

TEST_F(Strings, ReserveKeepsCutsOrPadsWithBlanks) {
    uint32_t s = make_string("abcdef");
    uint32_t buffer = read32(ctx, s + 4);
    heap_log() = {};
    // Asking for the present length is a no-op that keeps the buffer.
    call_thiscall(kReserve, s, {6});
    EXPECT_EQ(read32(ctx, s + 4), buffer);
    EXPECT_TRUE(heap_log().allocated.empty());

    // The cases build on each other, since they change the same string: abc is padded with six
    // blanks to 9, cut to nothing, and then filled with two blanks. Each change allocates n + 1
    // bytes.
    struct Case {
        uint32_t n;
        const char* expected;
    } cases[] = {{3, "abc"}, {9, "abc      "}, {0, ""}, {2, "  "}};
    for (const Case& c : cases) {
        heap_log() = {};
        EXPECT_EQ(call_thiscall(kReserve, s, {c.n}), s);
        EXPECT_EQ(text_of(s), c.expected);
        EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{c.n + 1}));
    }
    uint32_t t = make_string("xyz");
    uint32_t old = read32(ctx, t + 4);
    call_thiscall(kClear, t, {});
    EXPECT_EQ(text_of(t), "");
    // Clearing swaps in a new buffer, so a text pointer taken earlier is no longer the string's.
    EXPECT_NE(read32(ctx, t + 4), old);
}

TEST_F(Strings, AppendAndInsert) {
    uint32_t s = make_string("ab");
    uint32_t two = make_string("xy");
    // The last argument is a repeat count: xy is appended twice.
    EXPECT_EQ(call_thiscall(kAppend, s, {two, 2}), s);
    EXPECT_EQ(text_of(s), "abxyxy");

    uint32_t t = make_string("HELLO");
    call_thiscall(kInsert, t, {2, make_string("--"), 1});
    EXPECT_EQ(text_of(t), "HE--LLO");
    call_thiscall(kInsert, t, {0, make_string("<"), 3});
    EXPECT_EQ(text_of(t), "<<<HE--LLO");

    uint32_t buffer = read32(ctx, t + 4);
    heap_log() = {};
    // A count of 0 and an empty text both leave the string and its buffer as they were, without an
    // allocation for the string itself.
    call_thiscall(kInsert, t, {1, two, 0});
    call_thiscall(kInsert, t, {1, make_string(""), 4});
    EXPECT_EQ(read32(ctx, t + 4), buffer);
    EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{1}));  // only the empty string's own buffer
    EXPECT_EQ(text_of(t), "<<<HE--LLO");

    // The character is passed as a whole word of which the low byte counts: 0x21 is the
    // exclamation mark.
    call_thiscall(kAppendChars, s, {0x12345621, 3});
    EXPECT_EQ(text_of(s), "abxyxy!!!");
}

TEST_F(Strings, OverwriteNeverChangesTheLength) {
    uint32_t s = make_string("abcdef");
    // Writing XYZ twice from position 4 would need 6 characters, but 2 are left, so it stops after
    // XY.
    call_thiscall(kOverwrite, s, {4, make_string("XYZ"), 2});
    EXPECT_EQ(text_of(s), "abcdXY");
    call_thiscall(kOverwrite, s, {0, make_string("12"), 2});
    EXPECT_EQ(text_of(s), "1212XY");
    // Position 6 is the end of the text, so nothing can be written.
    call_thiscall(kOverwrite, s, {6, make_string("Q"), 1});
    EXPECT_EQ(text_of(s), "1212XY");
}

TEST_F(Strings, EraseAndTrim) {
    // The count is cut at the end of the text: 100 from position 3 removes the last three
    // characters. Erasing from an empty string is allowed.
    struct Case {
        const char* text;
        uint32_t pos, count;
        const char* expected;
    } cases[] = {{"abcdef", 1, 2, "adef"}, {"abcdef", 3, 100, "abc"}, {"abcdef", 0, 6, ""}, {"", 0, 3, ""}};
    for (const Case& c : cases) {
        uint32_t s = make_string(c.text);
        EXPECT_EQ(call_thiscall(kErase, s, {c.pos, c.count}), s);
        EXPECT_EQ(text_of(s), c.expected) << c.text;
    }
    // The set is passed as a plain text pointer, and any of its characters is trimmed. Blanks
    // inside the text stay, and a text made up of nothing else becomes empty.
    uint32_t set = text(" \t");
    struct Trim {
        uint32_t routine;
        const char* text;
        const char* expected;
    } trims[] = {{kTrimRight, "  ab c \t ", "  ab c"}, {kTrimLeft, " \t ab c ", "ab c "},
                 {kTrimRight, " \t ", ""},             {kTrimLeft, "\t \t", ""},
                 {kTrimRight, "", ""},                 {kTrimLeft, "", ""}};
    for (const Trim& t : trims) {
        uint32_t s = make_string(t.text);
        EXPECT_EQ(call_thiscall(t.routine, s, {set}), s);
        EXPECT_EQ(text_of(s), t.expected) << t.text;
    }
}

TEST_F(Strings, SubstringsBuildTheResultAndKeepTheFrameChain) {
    uint32_t s = make_string("ClassNode");
    uint32_t result = guest_alloc(ctx, 8);
    // Every substring call constructs the result afresh, so one result object serves them all. The
    // check covers the returned address, the vtable word, the text and the exception chain.
    auto check = [&](uint32_t returned, const char* expected) {
        EXPECT_EQ(returned, result);
        EXPECT_EQ(read32(ctx, result), 0x11007074u);
        EXPECT_EQ(text_of(result), expected);
        EXPECT_EQ(read_fs32(ctx, 0), 0xFFFFFFFFu);  // the frame is unlinked again
    };
    check(call_thiscall(kMid, s, {result, 2, 3}), "ass");
    // Only four characters follow position 5, and a count of 100 is cut to them.
    check(call_thiscall(kMid, s, {result, 5, 100}), "Node");
    check(call_thiscall(kMid, s, {result, 4, 0}), "");
    check(call_thiscall(kMidFrom, s, {result, 6}), "ode");
    check(call_thiscall(kLeft, s, {result, 5}), "Class");
    uint32_t empty = make_string("");
    EXPECT_EQ(call_thiscall(kMid, empty, {result, 0, 5}), result);
    EXPECT_EQ(text_of(result), "");
}

// The answer is an index into the whole string, not relative to the start: bc searched from 2 is
// found at 4. An empty needle is found at the start itself, and 0xFFFFFFFF means not found, as for
// abc from 4, where only bc is left.
TEST_F(Strings, FindCountsFromTheBeginning) {
    uint32_t s = make_string("abcabc");
    struct Case {
        const char* needle;
        uint32_t start, expected;
    } cases[] = {{"bc", 0, 1}, {"bc", 2, 4}, {"", 3, 3}, {"zz", 0, 0xFFFFFFFFu}, {"abc", 4, 0xFFFFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(call_thiscall(kFind, s, {make_string(c.needle), c.start}), c.expected);
}

TEST_F(Strings, CompareUsesTheComparisonTheFlagSelects) {
    uint32_t a = make_string("Alpha"), b = make_string("alpha"), c = make_string("beta");
    EXPECT_EQ(call_thiscall(kCompare, a, {b, 0}), 0u);  // flag 0: the comparison in slot 0x1100e220
    EXPECT_NE(call_thiscall(kCompare, a, {b, 1}), 0u);
    EXPECT_EQ(call_thiscall(kCompare, b, {b, 1}), 0u);
    // The result arrives as an unsigned word, so it must be cast before its sign means anything.
    EXPECT_LT(int32_t(call_thiscall(kCompare, b, {c, 1})), 0);
    // Only the first five characters take part, so Alpha equals the start of alPHAbet when case is
    // ignored and differs from it with flag 1.
    EXPECT_EQ(call_thiscall(kCompareN, a, {make_string("alPHAbet"), 5, 0}), 0u);
    EXPECT_NE(call_thiscall(kCompareN, a, {make_string("alPHAbet"), 5, 1}), 0u);
}

TEST_F(Strings, PrintWritesAtMostTheLength) {
    // The present length is the room for printing, so the strings are filled beforehand: six
    // characters hold 12-34 and its terminator, three hold only 12- and give a negative answer,
    // and five hold the text exactly.
    uint32_t s = make_string("xxxxxx");
    uint32_t format = text("%d-%d");
    EXPECT_EQ(call_cdecl(kPrint, {s, format, 12, 34}), 5u);
    EXPECT_EQ(text_of(s), "12-34");
    uint32_t t = make_string("xxx");
    EXPECT_LT(int32_t(call_cdecl(kPrint, {t, format, 12, 34})), 0);
    EXPECT_EQ(text_of(t), "12-");
    uint32_t exact = make_string("xxxxx");
    EXPECT_EQ(call_cdecl(kPrint, {exact, format, 12, 34}), 5u);
    EXPECT_EQ(text_of(exact), "12-34");
    uint32_t list = guest_alloc(ctx, 8);
    put32(list, 7);
    put32(list + 4, 8);
    // The arguments lie in guest memory as consecutive words and are passed by address. The answer
    // is again the number of characters written, 3 for 7-8.
    EXPECT_EQ(call_thiscall(0x11001230, exact, {format, list}), 3u);  // the argument-list form
    EXPECT_EQ(text_of(exact), "7-8");
}

TEST_F(Strings, NumberConversionsStoreTheEndIndexFromTheBeginning) {
    uint32_t s = make_string("ab 42z");
    uint32_t end = guest_alloc(ctx, 4);
    // Conversion starts at the blank at index 2, skips it and stops at the z. The stored end is 5,
    // counted from the beginning and not from the start position.
    EXPECT_EQ(call_thiscall(kToInteger, s, {2, end, 10}), 42u);
    EXPECT_EQ(read32(ctx, end), 5u);
    put32(end, 77);
    // An end address of 0 means that the index isn't wanted; the 77 put there before shows that
    // nothing was stored.
    EXPECT_EQ(call_thiscall(kToInteger, s, {2, 0, 10}), 42u);
    EXPECT_EQ(read32(ctx, end), 77u);

    uint32_t d = make_string("v=2.5;");
    call_thiscall(kToDouble, d, {2, end});
    // The double is returned on the x87 stack, so it is popped before the next check. The end
    // index 5 is that of the semicolon.
    EXPECT_EQ(fpu_pop(ctx), 2.5);
    EXPECT_EQ(read32(ctx, end), 5u);
}

TEST_F(Strings, StrdupAndInPlaceConversion) {
    uint32_t copy = call_cdecl(kStrdup, {text("dup")});
    EXPECT_EQ(get_cstr(copy), "dup");
    // The duplicate is a heap block of three characters and the terminator.
    EXPECT_EQ(heap_log().allocated, (std::vector<uint32_t>{4}));
    uint32_t s = make_string("MiXeD");
    // Works on the string's own text and turns the lower-case letters into capitals; the others
    // stay.
    call_thiscall(kConvertA, s, {});
    EXPECT_EQ(text_of(s), "MIXED");
}

}  // namespace
}  // namespace recomp::test
