/*
 * Checks the C runtime's printf family by formatting in guest memory and comparing both the text
 * and the returned count. Tables of cases go through run_vsprintf, which lays out the argument
 * words itself; further tests call sprintf, _snprintf, _vsnprintf and printf directly. The tests
 * share fixed guest addresses for the format, a string argument, the argument words and the
 * output, so each writes what it needs before its calls.
 */
#include <cmath>
#include <cstring>

#include "crt/crt_fixture.h"

namespace recomp::test {
namespace {

using CrtPrintfTest = CrtTest;

// kOut is the highest of these, so an output of more than 1 MiB runs upward from it and doesn't
// overwrite the format or the arguments.
constexpr uint32_t kFormat = 0x1000, kText = 0x1800, kOut = 0x4000, kArgs = 0x3000;

// Lays the argument words at kArgs and formats with vsprintf.
std::string run_vsprintf(CpuContext& ctx, uint32_t vsprintf, const char* format,
                         std::vector<uint32_t> words) {
    // On 32-bit x86 a va_list is a pointer to consecutive argument words, so writing them in a row
    // at kArgs is enough.
    for (size_t i = 0; i < words.size(); ++i) write32(ctx, kArgs + 4 * uint32_t(i), words[i]);
    std::memcpy(ctx.mem + kFormat, format, std::strlen(format) + 1);
    uint32_t n = call_guest_cdecl(ctx, vsprintf, {kOut, kFormat, kArgs});
    std::string out(reinterpret_cast<const char*>(ctx.mem + kOut));
    // The text is read up to its first zero byte, so this checks at once that the terminator is
    // there and that the count leaves it out.
    EXPECT_EQ(n, out.size()) << format;
    return out;
}

// Gives the two words of a double, low word first, as they lie in an argument list.
std::vector<uint32_t> dbl(double v) {
    uint32_t w[2];
    std::memcpy(w, &v, 8);
    return {w[0], w[1]};
}

TEST_F(CrtPrintfTest, Formats) {
    put_cstr(kText, "text");
    // Some rows show how arguments are taken: %hd keeps the low 16 bits, so 0x12345 becomes
    // 0x2345, or 9029; %I64d takes two words, low first, so {0, 1} is 2^32; a * takes its width
    // from the word before the value, and a negative one would be a different case from the "-"
    // flag used here. Zero padding applies to strings and characters too.
    struct Case {
        const char* format;
        std::vector<uint32_t> args;
        const char* out;
    } cases[] = {
        {"%d|%i|%u", {static_cast<uint32_t>(-5), 7, 0xFFFFFFFFu}, "-5|7|4294967295"},
        {"%5d|%-5d|%05d", {42, 42, static_cast<uint32_t>(-42)}, "   42|42   |-0042"},
        {"%x %X %#x %o %#o", {255, 255, 255, 8, 8}, "ff FF 0xff 10 010"},
        {"%+d % d %.3d", {3, 3, 3}, "+3  3 003"},
        {"%s|%.2s|%6s|%-6s|", {kText, kText, kText, kText}, "text|te|  text|text  |"},
        {"%s", {0}, "(null)"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%*d|%-*d", {4, 7, 3, 1}, "   7|1  "},
        {"%p", {0x4494C0}, "004494C0"},
        {"100%%", {}, "100%"},
        {"%hd", {0x12345}, "9029"},
        {"%ld", {static_cast<uint32_t>(-1)}, "-1"},
        {"%I64d", {0, 1}, "4294967296"},
        {"%.0d", {0}, ""},
        {"%05s|%03c|%05.2d", {kText, 'x', 7}, "0text|00x|   07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_vsprintf(ctx, fn("vsprintf"), c.format, c.args), c.out) << c.format;
}

// Doubles take two stack words; exponents have three digits as the C runtime writes them.
TEST_F(CrtPrintfTest, FloatingFormats) {
    struct Case {
        const char* format;
        double v;
        const char* out;
    } cases[] = {
        {"%f", 1.5, "1.500000"},         {"%.2f", -3.14159, "-3.14"},   {"%8.3f", 2.5, "   2.500"},
        {"%e", 12345.678, "1.234568e+004"}, {"%E", 0.0, "0.000000E+000"}, {"%g", 1e10, "1e+010"},
        {"%g", 0.5, "0.5"},              {"%010.2f", -1.5, "-000001.50"}, {"%.0f", 2.5, "2"},
        {"%+.1f", 1.0, "+1.0"},
        {"%f", INFINITY, "1.#INF00"},    {"%.2f", INFINITY, "1.#J"},   {"%.1f", -INFINITY, "-1.$"},
        {"%e", INFINITY, "1.#INF00e+000"}, {"%f", -NAN, "-1.#IND00"}, {"%f", NAN, "1.#QNAN0"},
        {"%g", INFINITY, "1.#INF"},      {"%8.0f", INFINITY, "       1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_vsprintf(ctx, fn("vsprintf"), c.format, dbl(c.v)), c.out) << c.format;
    // The double stands between two integers: if %.2f took one word instead of two, the last %d
    // would not print 9.
    std::vector<uint32_t> args = {7};
    auto d = dbl(0.25);
    args.insert(args.end(), d.begin(), d.end());
    args.push_back(9);
    EXPECT_EQ(run_vsprintf(ctx, fn("vsprintf"), "%d %.2f %d", args), "7 0.25 9");
}

// A width or precision taken from an argument makes at most 1 MiB of characters.
TEST_F(CrtPrintfTest, WidthAndPrecisionFromArgumentsStopAtOneMebibyte) {
    // Puts the width or precision word ahead of the two words of the double, the order in which
    // the format takes them.
    auto with_double = [](uint32_t first, double v) {
        std::vector<uint32_t> words = {first};
        auto d = dbl(v);
        words.insert(words.end(), d.begin(), d.end());
        return words;
    };
    // Each request is 0x100001, one more than the limit of 0x100000. The limit is on the digits or
    // the padding, so the sign, "1." and the exponent come on top of it: 0x100002 characters for
    // %.*f.
    struct Case {
        const char* format;
        std::vector<uint32_t> args;
        size_t length;
    } cases[] = {
        {"%*d", {0x100001, 7}, 0x100000},
        {"%.*d", {0x100001, 7}, 0x100000},
        {"%.*x", {0x100001, 0xAB}, 0x100000},
        {"%.*f", with_double(0x100001, INFINITY), 2 + 0x100000},       // "1." and the digits
        {"%.*e", with_double(0x100001, -INFINITY), 1 + 2 + 0x100000 + 5},  // sign, "1.", digits, "e+000"
    };
    for (const Case& c : cases) {
        std::string out = run_vsprintf(ctx, fn("vsprintf"), c.format, c.args);
        EXPECT_EQ(out.size(), c.length) << c.format;
    }
}

TEST_F(CrtPrintfTest, SprintfTakesItsArgumentsFromTheStack) {
    put_cstr(kFormat, "%s=%d");
    put_cstr(kText, "n");
    // The values follow the format directly on the stack here, where vsprintf is given the address
    // of a block.
    EXPECT_EQ(call_cdecl(fn("sprintf"), {kOut, kFormat, kText, 12}), 4u);
    EXPECT_EQ(get_cstr(kOut), "n=12");
}

TEST_F(CrtPrintfTest, PercentNWritesTheCountSoFar) {
    // %n stores 3, the length of "abc", at the address given and prints nothing itself, so the
    // total is 4 with the "!".
    put_cstr(kFormat, "abc%n!");
    EXPECT_EQ(call_cdecl(fn("sprintf"), {kOut, kFormat, 0x5000}), 4u);
    EXPECT_EQ(read32(ctx, 0x5000), 3u);
}

// _vsnprintf: -1 and no terminator when the text does not fit; count and no terminator when it fits exactly.
TEST_F(CrtPrintfTest, BoundedFormattingWhenTheBufferIsFull) {
    // "hello" needs 6 bytes with its terminator. A count of 6 holds all of it, 5 holds the text
    // alone, and 3 keeps "hel" and answers -1.
    struct Case {
        uint32_t count;
        int32_t result;
        const char* bytes;  // what the buffer holds afterwards (it starts as "########")
    } cases[] = {
        {8, 5, "hello\0##"}, {6, 5, "hello\0##"}, {5, 5, "hello###"}, {3, -1, "hel#####"}, {0, -1, "########"},
    };
    put_cstr(kFormat, "%s");
    put_cstr(kText, "hello");
    write32(ctx, kArgs, kText);
    for (const Case& c : cases) {
        // Refilled before each call, so that a byte written past the count, or a terminator that
        // should not be there, shows up.
        put_bytes(kOut, "########", 8);
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(fn("_vsnprintf"), {kOut, c.count, kFormat, kArgs})), c.result)
            << c.count;
        // Compares all 8 bytes by length, since a comparison as C strings would stop at the zero
        // inside "hello\0##".
        EXPECT_EQ(get_bytes(kOut, 8), std::vector<uint8_t>(c.bytes, c.bytes + 8)) << c.count;
        put_bytes(kOut, "########", 8);
        // _snprintf takes the string's address itself, while _vsnprintf above takes the block at
        // kArgs that holds it. Both must agree.
        EXPECT_EQ(static_cast<int32_t>(call_cdecl(fn("_snprintf"), {kOut, c.count, kFormat, kText})), c.result);
        EXPECT_EQ(get_bytes(kOut, 8), std::vector<uint8_t>(c.bytes, c.bytes + 8)) << c.count;
    }
}

TEST_F(CrtPrintfTest, PrintfWritesToStandardOutput) {
    put_cstr(kFormat, "line %d\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_cdecl(fn("printf"), {kFormat, 3}), 7u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line 3\n");
}

}  // namespace
}  // namespace recomp::test
