/*
 * Runs wsprintfA and wvsprintfA against guest memory and compares the stored text and returned
 * count with the expected formatting. The format, the argument dwords and string arguments sit at
 * fixed guest addresses. Most checks go through vformat, which writes the inputs, calls the
 * function and reads the buffer back. The remaining tests pass values on the stack, force output
 * past 1023 characters, or place buffers at the very end of the address space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/user32/wsprintf.h"
#include "window/window_support.h"

namespace recomp::test {
namespace {

constexpr uint32_t kBuffer = 0x20000, kFormat = 0x30000, kArgs = 0x31000, kText = 0x32000;

class Wsprintf : public WindowTest {
protected:
    // Formats through wvsprintfA with the given argument dwords; answers the stored text and checks the count.
    std::string vformat(const std::string& format, std::vector<uint32_t> values) {
        put_cstr(kFormat, format);
        // One dword per value, 4 bytes apart, is the 32-bit argument list the function walks. A
        // string argument is the guest address of its text.
        for (size_t k = 0; k < values.size(); ++k) put32(kArgs + 4 * static_cast<uint32_t>(k), values[k]);
        uint32_t n = user32("wvsprintfA", {kBuffer, kFormat, kArgs});
        std::string out = get_cstr(kBuffer);
        EXPECT_EQ(n, out.size());
        return out;
    }
};

TEST_F(Wsprintf, FormatTable) {
    put_cstr(kText, "abcdef");
    put_cstr(kText + 16, "\xE4");
    struct Case {
        const char* format;
        std::vector<uint32_t> values;
        std::string want;
    };
    // The unusual rows fix these rules: zero padding goes before the sign (00-42), + # and space
    // flags print nothing, a precision does not shorten %s, and h does not cut to 16 bits (70000
    // is 0x11170). An unknown conversion such as %q takes no argument, so the following %d still
    // gets the 7.
    const std::vector<Case> cases = {
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%05d", {uint32_t(-42)}, "00-42"},
        {"%-05d|", {42}, "42   |"},
        {"%x %X", {255, 255}, "ff FF"},
        {"%u", {0xFFFFFFFF}, "4294967295"},
        {"%d", {0xFFFFFFFF}, "-1"},
        {"%i", {0x80000000}, "-2147483648"},
        {"%+d %#x % d", {5, 255, 7}, "5 ff 7"},
        {"%.2s", {kText}, "abcdef"},
        {"%hd %ld %lu %hx", {70000, 70000, 70000, 70000}, "70000 70000 70000 11170"},
        {"%c%c", {0x141, 0x42}, "AB"},
        {"[%s]", {0}, "[]"},
        {"%s", {kText + 16}, "\xE4"},
        {"%q%d", {7}, "7"},
        {"%3q|%d", {7}, "   |7"},
        {"%*d", {7}, "d"},
        {"100%%", {}, "100%"},
        {"%5%", {}, "    %"},
        {"end %", {}, "end "},
        {"end %4", {}, "end     "},
        {"%08X", {0xBEEF}, "0000BEEF"},
        {"%s/%s", {kText, kText + 3}, "abcdef/def"},
    };
    for (const Case& c : cases) EXPECT_EQ(vformat(c.format, c.values), c.want) << c.format;
}

TEST_F(Wsprintf, WsprintfTakesItsValuesFromTheStackAndRemovesOnlyTheReturnAddress) {
    put_cstr(kFormat, "%d-%s-%x");
    put_cstr(kText, "mid");
    uint32_t n = call_cdecl(add_service("user32.dll!wsprintfA", resolve_host_import("user32.dll", "wsprintfA")),
                            {kBuffer, kFormat, uint32_t(-7), kText, 0xAB});
    EXPECT_EQ(get_cstr(kBuffer), "-7-mid-ab");
    EXPECT_EQ(n, 9u);
}

TEST_F(Wsprintf, OutputStopsAtTheWindowsLimit) {
    std::string long_text(2000, 'x');
    put_cstr(kText, long_text);
    // The 0xEE pattern makes a write beyond the terminator at offset 1023 visible at offset 1024.
    fill_guest(ctx, kBuffer, 0xEE, 4096);
    struct Case {
        const char* format;
        uint32_t value;
    };
    // The last two widths do not fit in 32 and 64 bits, yet they must still fill the output to the
    // limit.
    for (Case c : {Case{"%s", kText}, Case{"ab%s", kText}, Case{"%2000d", 5}, Case{"%-4000000000s", kText},
                   Case{"%99999999999999999999d", 1}}) {
        std::string out = vformat(c.format, {c.value});
        EXPECT_EQ(out.size(), 1023u) << c.format;
        EXPECT_EQ(read8(ctx, kBuffer + 1023), 0) << c.format;
        EXPECT_EQ(read8(ctx, kBuffer + 1024), 0xEE) << c.format;
    }
    EXPECT_EQ(vformat(std::string(1022, 'y') + "%d", {5}), std::string(1022, 'y') + "5");
    // Only one place is left after 1022 characters, so the second digit is dropped.
    EXPECT_EQ(vformat(std::string(1022, 'y') + "%d", {55}), std::string(1022, 'y') + "5");
    std::string plain(1500, 'z');
    EXPECT_EQ(vformat(plain, {}), plain.substr(0, 1023));
}

TEST_F(Wsprintf, NeverReadsOrWritesPastTheTopOfGuestMemory) {
    // A string argument running into the top of the address space ends there.
    fill_guest(ctx, 0xFFFFFFF0u, 'q', 16);
    EXPECT_EQ(vformat("%s", {0xFFFFFFF0u}), std::string(16, 'q'));
    // A buffer close to the top gets what fits.
    put_cstr(kFormat, "0123456789");
    // Four bytes remain from 0xFFFFFFFC, so 0 to 3 are stored without a terminator, while the
    // count is still the full 10.
    EXPECT_EQ(windows_format_to_guest(ctx, 0xFFFFFFFCu, kFormat, kArgs), 10u);
    EXPECT_EQ(read8(ctx, 0xFFFFFFFFu), '3');
}

}  // namespace
}  // namespace recomp::test
