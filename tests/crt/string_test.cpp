/*
 * Calls the C runtime's string, memory and heap routines by name and checks both the value
 * returned and the bytes left in guest memory. Texts sit at fixed guest addresses such as 0x1000
 * or in blocks from the guest heap, and their addresses are passed as 32-bit cdecl arguments. The
 * steps of a test build on one another, as later calls work on what earlier ones left, so their
 * order matters. Results that can be negative are cast to int32_t before they are compared.
 */
#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtStringTest = CrtTest;

TEST_F(CrtStringTest, CopiesConcatenatesAndCompares) {
    put_cstr(0x1000, "abc");
    EXPECT_EQ(call_cdecl(fn("strcpy"), {0x2000, 0x1000}), 0x2000u);
    EXPECT_EQ(get_cstr(0x2000), "abc");
    put_cstr(0x1100, "def");
    call_cdecl(fn("strcat"), {0x2000, 0x1100});
    EXPECT_EQ(get_cstr(0x2000), "abcdef");
    // A count of 1 takes only the 'd' of "def", and a terminator must follow it: "abcdef" becomes
    // "abcdefd".
    call_cdecl(fn("strncat"), {0x2000, 0x1100, 1});
    EXPECT_EQ(get_cstr(0x2000), "abcdefd");
    // The exact values -1 and 1 are expected here, where the C standard promises only the sign.
    EXPECT_EQ(static_cast<int32_t>(call_cdecl(fn("strcmp"), {0x1000, 0x1100})), -1);
    EXPECT_EQ(static_cast<int32_t>(call_cdecl(fn("strcmp"), {0x1100, 0x1000})), 1);
    EXPECT_EQ(call_cdecl(fn("strcmp"), {0x1000, 0x1000}), 0u);
    EXPECT_EQ(call_cdecl(fn("strncmp"), {0x2000, 0x1000, 3}), 0u);
    // 0x2000 holds "abcdefd": three characters match "abc", but the fourth compares 'd' with the
    // terminator.
    EXPECT_NE(call_cdecl(fn("strncmp"), {0x2000, 0x1000, 4}), 0u);
}

// strncpy of a text as long as the count writes no terminator and keeps the bytes after it.
TEST_F(CrtStringTest, StrncpyPadsShortTextsAndLeavesLongOnesUnterminated) {
    put_cstr(0x1000, "ab");
    put_cstr(0x2000, "XXXXXX");
    call_cdecl(fn("strncpy"), {0x2000, 0x1000, 4});
    EXPECT_EQ(get_bytes(0x2000, 6), (std::vector<uint8_t>{'a', 'b', 0, 0, 'X', 'X'}));
    put_cstr(0x1000, "abcdef");
    put_cstr(0x2000, "XXXXXX");
    call_cdecl(fn("strncpy"), {0x2000, 0x1000, 3});
    EXPECT_EQ(get_cstr(0x2000), "abcXXX");
}

// The C runtime compares case-blind by lower case: '_' (0x5F) sorts before 'a' (0x61), so "_x" < "Ax" (an
// upper-case fold would put it after 'A', 0x41).
TEST_F(CrtStringTest, CaseBlindComparisonFoldsToLowerCase) {
    put_cstr(0x1000, "_x");
    put_cstr(0x1100, "Ax");
    EXPECT_LT(static_cast<int32_t>(call_cdecl(fn("_stricmp"), {0x1000, 0x1100})), 0);
    put_cstr(0x1200, "HeLLo");
    put_cstr(0x1300, "hello");
    EXPECT_EQ(call_cdecl(fn("_stricmp"), {0x1200, 0x1300}), 0u);
    // A count of 0 compares nothing, so even "HeLLo" and "_x" are equal.
    EXPECT_EQ(call_cdecl(fn("_strnicmp"), {0x1200, 0x1000, 0}), 0u);
    call_cdecl(fn("_strupr"), {0x1200});
    EXPECT_EQ(get_cstr(0x1200), "HELLO");
    // The byte 0xC4 lies outside ASCII and must come through the lower-casing unchanged.
    put_cstr(0x1400, "MiXeD \xC4");
    EXPECT_EQ(call_cdecl(fn("_strlwr"), {0x1400}), 0x1400u);
    EXPECT_EQ(get_cstr(0x1400), "mixed \xC4");
}

TEST_F(CrtStringTest, Searches) {
    put_cstr(0x1000, "a_b_c");
    put_cstr(0x1100, "b_");
    EXPECT_EQ(call_cdecl(fn("strchr"), {0x1000, '_'}), 0x1001u);
    EXPECT_EQ(call_cdecl(fn("strrchr"), {0x1000, '_'}), 0x1003u);
    // Searching for 0 finds the terminator, five bytes into "a_b_c".
    EXPECT_EQ(call_cdecl(fn("strchr"), {0x1000, 0}), 0x1005u);
    EXPECT_EQ(call_cdecl(fn("strchr"), {0x1000, 'z'}), 0u);
    EXPECT_EQ(call_cdecl(fn("strstr"), {0x1000, 0x1100}), 0x1002u);
    put_cstr(0x1200, "");
    // An empty text to look for matches at the very start.
    EXPECT_EQ(call_cdecl(fn("strstr"), {0x1000, 0x1200}), 0x1000u);
}

TEST_F(CrtStringTest, StrtokKeepsItsPlaceAcrossCalls) {
    put_cstr(0x1000, ",,one, two,,three,");
    put_cstr(0x1100, ", ");
    // Leading separators are skipped, so the first token is "one" and not an empty text.
    uint32_t t = call_cdecl(fn("strtok"), {0x1000, 0x1100});
    EXPECT_EQ(get_cstr(t), "one");
    t = call_cdecl(fn("strtok"), {0, 0x1100});
    EXPECT_EQ(get_cstr(t), "two");
    // The separators may change between calls: the rest is now ",three,", and the comma before the
    // word is skipped as well.
    put_cstr(0x1200, ",");
    t = call_cdecl(fn("strtok"), {0, 0x1200});
    EXPECT_EQ(get_cstr(t), "three");
    EXPECT_EQ(call_cdecl(fn("strtok"), {0, 0x1200}), 0u);
    // Once the text is used up, further calls keep answering 0.
    EXPECT_EQ(call_cdecl(fn("strtok"), {0, 0x1200}), 0u);
    // A new text starts over.
    put_cstr(0x1300, "x y");
    EXPECT_EQ(get_cstr(call_cdecl(fn("strtok"), {0x1300, 0x1100})), "x");
}

TEST_F(CrtStringTest, MemoryRoutines) {
    put_cstr(0x1000, "0123456789");
    // "0123" lands two bytes further on and gives "0101236789"; a plain forward byte copy would
    // read its own output and give "0101016789".
    call_cdecl(fn("memcpy"), {0x1002, 0x1000, 4});  // overlapping copies move as memmove does
    EXPECT_EQ(get_cstr(0x1000), "0101236789");
    EXPECT_EQ(call_cdecl(fn("memset"), {0x1000, 'z', 3}), 0x1000u);
    EXPECT_EQ(get_cstr(0x1000), "zzz1236789");
    EXPECT_EQ(call_cdecl(fn("memcmp"), {0x1000, 0x1000, 10}), 0u);
    EXPECT_EQ(call_cdecl(fn("memchr"), {0x1000, '6', 10}), 0x1006u);
}

// Strings and lengths that run to the top of the address space stay inside it.
TEST_F(CrtStringTest, StaysInsideGuestMemoryAtTheTop) {
    // These four bytes fill the last addresses with no terminator, so strlen has to stop at the
    // end of the address space.
    put_bytes(0xFFFFFFFCu, {'a', 'b', 'c', 'd'});
    EXPECT_EQ(call_cdecl(fn("strlen"), {0xFFFFFFFCu}), 4u);
    put_bytes(0xFFFFFFF0u, {'x', 'y', 0});
    call_cdecl(fn("strcpy"), {0xFFFFFFF0u, 0xFFFFFFFCu});
    EXPECT_EQ(get_bytes(0xFFFFFFF0u, 4), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    // Only two of the 100 bytes exist, at 0xFFFFFFFE and 0xFFFFFFFF.
    call_cdecl(fn("memset"), {0xFFFFFFFEu, 0x55, 100});
    EXPECT_EQ(read8(ctx, 0xFFFFFFFFu), 0x55);
    // Nothing is read back after this call or the next two: they only have to return.
    call_cdecl(fn("memcpy"), {0xFFFFFFF8u, 0x1000, 0xFFFFFFFFu});
    call_cdecl(fn("strncpy"), {0xFFFFFFF8u, 0x1000, 0xFFFFFFFFu});
    call_cdecl(fn("_strupr"), {0xFFFFFFFCu});
    EXPECT_EQ(call_cdecl(fn("strcmp"), {0xFFFFFFFCu, 0xFFFFFFFCu}), 0u);
}

TEST_F(CrtStringTest, StrdupAndHeap) {
    put_cstr(0x1000, "copy me");
    uint32_t p = call_cdecl(fn("_strdup"), {0x1000});
    EXPECT_EQ(get_cstr(p), "copy me");
    uint32_t a = call_cdecl(fn("??2@YAPAXI@Z"), {24});
    EXPECT_GE(a, 0x20000000u);
    call_cdecl(fn("??3@YAXPAX@Z"), {a});
    // Deleting address 0 is allowed and does nothing.
    call_cdecl(fn("??3@YAXPAX@Z"), {0});
    uint32_t b = call_cdecl(fn("malloc"), {8});
    put_cstr(b, "1234567");
    // The block may move, so only c is used and freed from here on.
    uint32_t c = call_cdecl(fn("realloc"), {b, 64});
    EXPECT_EQ(get_cstr(c), "1234567");
    uint32_t z = call_cdecl(fn("calloc"), {4, 4});
    EXPECT_EQ(get_bytes(z, 16), std::vector<uint8_t>(16, 0));
    // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits; the product must be refused, not
    // served as a tiny block.
    EXPECT_EQ(call_cdecl(fn("calloc"), {0x10000, 0x10000}), 0u);
    call_cdecl(fn("free"), {c});
}

TEST_F(CrtStringTest, ASizeTheHeapCouldNeverHoldIsRefusedWithZero) {
    // The heap spans 1 GiB: larger requests answer 0 and ENOMEM, as the C runtime refuses what it cannot give;
    // a refused realloc keeps the old block.
    uint32_t b = call_cdecl(fn("malloc"), {8});
    put_cstr(b, "kept");
    struct Case {
        const char* name;
        std::vector<uint32_t> args;
    };
    // Exactly 1 GiB (0x40000000) is refused too. The calloc product is 0x80000000, too large
    // although it doesn't overflow, and realloc of address 0 acts as malloc.
    const Case cases[] = {{"malloc", {0x7FFFFFFFu}},       {"malloc", {0x40000000u}},       {"??2@YAPAXI@Z", {0xF0000000u}},
                          {"??_U@YAPAXI@Z", {0x50000000u}}, {"calloc", {0x10, 0x08000000u}}, {"realloc", {0, 0x7FFFFFFFu}},
                          {"realloc", {b, 0x7FFFFFFFu}}};
    for (const Case& c : cases) {
        uint32_t result = c.args.size() == 1 ? call_cdecl(fn(c.name), {c.args[0]})
                                             : call_cdecl(fn(c.name), {c.args[0], c.args[1]});
        EXPECT_EQ(result, 0u) << c.name << " " << c.args.back();
        // _errno answers the address of the error number, so the value takes a second read.
        EXPECT_EQ(read32(ctx, call_cdecl(fn("_errno"), {})), 12u) << c.name;
    }
    EXPECT_EQ(get_cstr(b), "kept");
    EXPECT_NE(call_cdecl(fn("malloc"), {0x1000000}), 0u);  // 16 MiB is served
}

}  // namespace
}  // namespace recomp::test
