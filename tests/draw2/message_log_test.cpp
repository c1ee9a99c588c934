// The message log: adding, the status line, clearing, drawing, and messages too long for a line.
#include <gtest/gtest.h>

#include <string>

#include "support/draw_fixture.h"
#include "host/mod/guest_string.h"

namespace recomp::test {
namespace {

constexpr uint32_t kClear = 0x45f3b0, kAdd = 0x45f420, kStatus = 0x45f4c0, kDraw = 0x45f530;
constexpr uint32_t kLogWord = 0x511f60, kLine0 = 0x511f64, kStatusLine = 0x512126, kEmpty = 0x4fa524;
constexpr uint32_t kFormat = 0x20005000, kValue = 0x20006000;

class MessageLog : public DrawTest {
protected:
    // The string and formatting imports are bound to the real services, so the tests see true
    // formatting and cutting; the text drawing alone is a recording double.
    MessageLog() {
        put_text(kEmpty, "");
        bind_service(0x525574, "kernel32.dll", "lstrcpyA");
        bind_service(0x52558c, "kernel32.dll", "lstrlenA");
        bind_service(0x5257c4, "user32.dll", "wvsprintfA");
        game_double<0x439610>("bitmap_font_draw_text", 10);
    }
    std::string line(uint32_t k) const { return read_guest_cstr(ctx, kLine0 + 90 * k); }
    // The text is itself the format string and no values follow it, so it must not contain a
    // percent sign.
    void add(const std::string& text) {
        put_text(kFormat, text);
        call_cdecl(kAdd, {kFormat});
    }
};

TEST_F(MessageLog, NewMessagesScrollInAtLineZero) {
    call_cdecl(kClear, {});
    for (const char* m : {"0", "1", "A", "B", "C"}) add(m);
    EXPECT_EQ(line(0), "C");
    EXPECT_EQ(line(1), "B");
    EXPECT_EQ(line(2), "A");
    EXPECT_EQ(line(3), "1");
    EXPECT_EQ(line(4), "0");
    add("D");
    EXPECT_EQ(line(4), "1");
    add("E");
    EXPECT_EQ(line(4), "A");
    add("F");  // the fifth message after A pushes it out
    EXPECT_EQ(line(4), "B");
}

TEST_F(MessageLog, ValuesAreFormattedTheWindowsWay) {
    put_text(kFormat, "turn %d of %s");
    put_text(kValue, "nine");
    call_cdecl(kAdd, {kFormat, 3, kValue});
    EXPECT_EQ(line(0), "turn 3 of nine");
}

TEST_F(MessageLog, TheStatusLineAloneChanges) {
    call_cdecl(kClear, {});
    add("kept");
    put_text(kFormat, "status %d");
    call_cdecl(kStatus, {kFormat, 7});
    EXPECT_EQ(read_guest_cstr(ctx, kStatusLine), "status 7");
    EXPECT_EQ(line(0), "kept");
    EXPECT_EQ(line(1), "");
}

TEST_F(MessageLog, ClearBlanksEveryLine) {
    add("x");
    put_text(kFormat, "y");
    call_cdecl(kStatus, {kFormat});
    // The word in front of the lines gets a nonzero value first, so the final check proves that
    // clearing resets it as well.
    put32(kLogWord, 5);
    call_cdecl(kClear, {});
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(line(k), "");
    EXPECT_EQ(read_guest_cstr(ctx, kStatusLine), "");
    EXPECT_EQ(read32(ctx, kLogWord), 0u);
}

TEST_F(MessageLog, LongMessagesAreCutToTheLine) {
    call_cdecl(kClear, {});
    put32(kStatusLine + 90, 0xCAFEF00D);  // the word after the log
    // 89 characters plus the terminator fill a line exactly, 90 is the first length that must be
    // cut, and 5000 is far beyond the 1024 bytes that wvsprintfA writes at most.
    for (size_t length : {89u, 90u, 300u, 5000u}) {
        put_text(kValue, std::string(length, 'm'));
        put_text(kFormat, "%s");
        call_cdecl(kAdd, {kFormat, kValue});
        EXPECT_EQ(line(0), std::string(89, 'm')) << length;
        call_cdecl(kStatus, {kFormat, kValue});
        EXPECT_EQ(read_guest_cstr(ctx, kStatusLine), std::string(89, 'm')) << length;
    }
    EXPECT_EQ(line(3), std::string(89, 'm'));
    EXPECT_EQ(read32(ctx, kStatusLine + 90), 0xCAFEF00Du);
}

TEST_F(MessageLog, LinesAreDrawnOldestFirstTenPixelsApart) {
    call_cdecl(kClear, {});
    call_cdecl(kDraw, {2, 10, 100, 0x9CD3, 0, 0, 0, 0});
    auto draws = calls_named("bitmap_font_draw_text");
    ASSERT_EQ(draws.size(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t k = 4 - i;
        EXPECT_EQ(draws[i].args,
                  (std::vector<uint32_t>{2, kLine0 + 90 * k, 10, 100 + 10 * (i + 1), 0, 0x9CD3, 0, 0, 0, 0}));
        EXPECT_EQ(read_guest_cstr(ctx, draws[i].args[1]), "");
    }
}

}  // namespace
}  // namespace recomp::test
