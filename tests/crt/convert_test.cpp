/*
 * Calls the C runtime layer's number conversions and character functions as guest code would,
 * through the export addresses that fn gives, and compares the results with fixed tables. Text to
 * parse goes into guest memory at 0x1000, end pointers come back at 0x2000 and formatted digits at
 * 0x3000. The cases of a test reuse these addresses, so each result is checked before the next
 * call overwrites it.
 */
#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtConvertTest = CrtTest;

struct AtoiCase {
    const char* text;
    int32_t value;
};

TEST_F(CrtConvertTest, AtoiReadsLeadingNumbersOfJunk) {
    // A sign must touch its digits, so "- 5" reads as 0. Overflow wraps modulo 2^32 instead of
    // clamping: 4294967297 gives 1.
    const AtoiCase cases[] = {
        {"42", 42},   {"  -12abc", -12}, {"+7", 7},          {"abc", 0},        {"", 0},
        {"\t\n9", 9}, {"- 5", 0},        {"0x1F", 0},        {"12 34", 12},     {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},       {"4294967297", 1},  {"-2147483648", INT32_MIN},
    };
    for (const AtoiCase& c : cases) {
        put_cstr(0x1000, c.text);
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(fn("atoi"), {0x1000})), c.value) << c.text;
    }
}

struct StrtolCase {
    const char* text;
    int32_t base;
    uint32_t value;
    // Characters from the start of the text to the end pointer, leading blanks and sign included;
    // 0 when no number was found.
    uint32_t consumed;
    bool is_unsigned;
};

TEST_F(CrtConvertTest, StrtolAndStrtoul) {
    // Unlike atoi, these clamp on overflow, yet the end pointer still passes all the digits. Base
    // 0 goes by the prefix: 0777 is octal, 511. A bare "0x" yields only its zero, so one character
    // is consumed.
    const StrtolCase cases[] = {
        {"123xyz", 10, 123, 3, false},      {"  -0x1A", 0, static_cast<uint32_t>(-26), 7, false},
        {"0777", 0, 511, 4, false},         {"zz", 36, 1295, 2, false},
        {"99999999999", 10, 0x7FFFFFFFu, 11, false}, {"-99999999999", 10, 0x80000000u, 12, false},
        {"junk", 10, 0, 0, false},          {"ff", 16, 255, 2, false},
        {"-1", 10, 0xFFFFFFFFu, 2, true},   {"4294967296", 10, 0xFFFFFFFFu, 10, true},
        {"0x", 16, 0, 1, false},
    };
    for (const StrtolCase& c : cases) {
        put_cstr(0x1000, c.text);
        uint32_t v = call_cdecl(fn(c.is_unsigned ? "strtoul" : "strtol"), {0x1000, 0x2000, uint32_t(c.base)});
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(read32(ctx, 0x2000) - 0x1000, c.consumed) << c.text;
    }
}

TEST_F(CrtConvertTest, StrtodAcceptsTheRuntimesSyntaxOnly) {
    struct Case {
        const char* text;
        double value;
        uint32_t consumed;
    } cases[] = {{"1.5e2x", 150.0, 5}, {" -2.25", -2.25, 6}, {"3d2", 300.0, 3}, {".5", 0.5, 2},
                 {"inf", 0.0, 0},      {"0x10", 0.0, 1},     {"7e", 7.0, 1},   {"abc", 0.0, 0}};
    for (const Case& c : cases) {
        put_cstr(0x1000, c.text);
        // The result comes back on the x87 stack, so popping it must bring the top back to this
        // value.
        uint32_t top = ctx.fpu_top;
        call_cdecl(fn("strtod"), {0x1000, 0x2000});
        EXPECT_EQ(fpu_pop(ctx), c.value) << c.text;
        EXPECT_EQ(ctx.fpu_top, top);
        EXPECT_EQ(read32(ctx, 0x2000) - 0x1000, c.consumed) << c.text;
    }
}

TEST_F(CrtConvertTest, ItoaRadixes) {
    // Only radix 10 writes a minus sign; the others print the 32-bit pattern, so -1 in radix 16 is
    // ffffffff. Radix 1 leaves an empty string.
    struct Case {
        int32_t value;
        uint32_t radix;
        const char* text;
    } cases[] = {{0, 10, "0"},     {-10, 10, "-10"},        {255, 16, "ff"},       {-1, 16, "ffffffff"},
                 {5, 2, "101"},    {-5, 8, "37777777773"},  {35, 36, "z"},         {INT32_MIN, 10, "-2147483648"},
                 {123, 1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(call_cdecl(fn("_itoa"), {static_cast<uint32_t>(c.value), 0x3000, c.radix}), 0x3000u);
        EXPECT_EQ(get_cstr(0x3000), c.text) << c.value << " radix " << c.radix;
    }
}

TEST_F(CrtConvertTest, AbsAndCharacterClasses) {
    EXPECT_EQ(call_cdecl(fn("abs"), {static_cast<uint32_t>(-7)}), 7u);
    // The most negative value has no positive counterpart in 32 bits and comes back unchanged.
    EXPECT_EQ(call_cdecl(fn("abs"), {0x80000000u}), 0x80000000u);
    EXPECT_NE(call_cdecl(fn("isdigit"), {'7'}), 0u);
    EXPECT_EQ(call_cdecl(fn("isdigit"), {'a'}), 0u);
    EXPECT_NE(call_cdecl(fn("isspace"), {'\t'}), 0u);
    EXPECT_EQ(call_cdecl(fn("toupper"), {'q'}), uint32_t('Q'));
    EXPECT_EQ(call_cdecl(fn("tolower"), {0xC4}), 0xC4u);
}

}  // namespace
}  // namespace recomp::test
