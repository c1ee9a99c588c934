/*
 * Calls the kernel32 string services by name, as the guest would, and checks their answers and the
 * guest memory they write. Text is handled byte by byte: widening keeps a byte's value, and
 * narrowing keeps the low byte. Buffers are often filled with 0xAA first, so a byte that still
 * reads 0xAA was not written. Several tests aim at the top of the 32-bit space, where a write must
 * stop instead of wrapping round to address 0.
 */
#include "host/kernel32/paths.h"
#include "kernel32/kernel_fixture.h"

namespace recomp::test {
namespace {

using CodePageTest = KernelTest;

TEST_F(CodePageTest, MultiByteToWideChar) {
    uint32_t s = text("h\xE9llo"), w = room(32);
    fill_guest(ctx, w, 0xAA, 32);
    // A length of 0xFFFFFFFF means up to and including the terminator, five characters and one
    // more; a target size of 0 asks for the count and writes nothing.
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 0xFFFFFFFFu, w, 0}), 6u);
    EXPECT_EQ(read16(ctx, w), 0xAAAAu);
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 0xFFFFFFFFu, w, 16}), 6u);
    EXPECT_EQ(read16(ctx, w + 2), 0x00E9u);
    EXPECT_EQ(read16(ctx, w + 10), 0u);
    // With a length given, just that many characters count and no terminator is added.
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 2, w, 16}), 2u);
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 0, w, 16}), 0u);
    // Too small a target: the part that fits is written and the call fails, as on Windows.
    fill_guest(ctx, w, 0xAA, 32);
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 0xFFFFFFFFu, w, 3}), 0u);
    EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(read16(ctx, w + 4), 'l');
    EXPECT_EQ(read16(ctx, w + 6), 0xAAAAu);
    // A guest-supplied length never carries the write past the top of the space.
    EXPECT_EQ(k32("MultiByteToWideChar", {1252, 0, s, 0x10000u, 0xFFFFFFF0u, 0x10000u}), 0x10000u);
    // From 0xFFFFFFF0 there is room for 8 wide characters, so the last one written is source byte
    // 7, while the answer is still the full count.
    EXPECT_EQ(read16(ctx, 0xFFFFFFFEu), read8(ctx, s + 7));
}

TEST_F(CodePageTest, WideCharToMultiByte) {
    uint32_t w = room(16), b = room(16);
    write16(ctx, w, 'a');
    write16(ctx, w + 2, 0x20AC);
    write16(ctx, w + 4, 0);
    fill_guest(ctx, b, 0xAA, 16);
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 0xFFFFFFFFu, b, 0, 0, 0}), 3u);
    EXPECT_EQ(read8(ctx, b), 0xAA);
    uint32_t used = room(4);
    put32(used, 0x77);
    // The euro sign 0x20AC becomes its low byte 0xAC. The default character is not put in, and the
    // flag for its use keeps its old 0x77.
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 0xFFFFFFFFu, b, 16, text("?"), used}), 3u);
    EXPECT_EQ(get_bytes(b, 4), (std::vector<uint8_t>{'a', 0xAC, 0, 0xAA}));
    EXPECT_EQ(read32(ctx, used), 0x77u);
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 0, b, 16, 0, 0}), 0u);
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 2, b, 16, 0, 0}), 2u);
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 3, b, 1, 0, 0}), 0u);
    EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
    // Four bytes are left below the top, yet the answer is the length asked for.
    EXPECT_EQ(k32("WideCharToMultiByte", {1252, 0, w, 0x7FFFFFFFu, 0xFFFFFFFCu, 0x7FFFFFFFu, 0, 0}), 0x7FFFFFFFu);
}

TEST_F(CodePageTest, CompareString) {
    // Answers are 1 for less, 2 for equal and 3 for greater; flag 1 ignores case.
    EXPECT_EQ(k32("CompareStringA", {1033, 1, text("abc"), 0xFFFFFFFFu, text("ABD"), 0xFFFFFFFFu}), 1u);
    // Order goes by byte value, not by dictionary: 'a' is 0x61 and 'B' is 0x42.
    EXPECT_EQ(k32("CompareStringA", {1033, 0, text("a"), 0xFFFFFFFFu, text("B"), 0xFFFFFFFFu}), 3u);
    // Folding case covers the accented letters as well: 0xC4 and 0xE4 are one letter.
    EXPECT_EQ(k32("CompareStringA", {1033, 1, text("\xC4x"), 2, text("\xE4X"), 2}), 2u);
    EXPECT_EQ(k32("CompareStringA", {1033, 0, text("ab"), 0xFFFFFFFFu, text("abc"), 0xFFFFFFFFu}), 1u);
    EXPECT_EQ(k32("CompareStringA", {1033, 0, text("abc"), 2, text("abd"), 2}), 2u);
    // Bytes compare as unsigned; as a signed char 0xE9 would be negative and sort before 'z'.
    EXPECT_EQ(k32("CompareStringA", {1033, 0, text("\xE9"), 1, text("z"), 1}), 3u);
}

TEST_F(CodePageTest, MapStrings) {
    uint32_t s = text("Caf\xE9 x"), t = room(16);
    fill_guest(ctx, t, 0xAA, 16);
    EXPECT_EQ(k32("LCMapStringA", {1033, 0x200, s, 0xFFFFFFFFu, t, 16}), 7u);
    EXPECT_EQ(get_cstr(t), "CAF\xE9 X");
    // Flag 0x100 lowers and 0x200 raises case. Six characters leave out the terminator, so
    // get_cstr relies on the one written by the call before.
    EXPECT_EQ(k32("LCMapStringA", {1033, 0x100, s, 6, t, 16}), 6u);
    EXPECT_EQ(get_cstr(t), "caf\xE9 x");
    EXPECT_EQ(k32("LCMapStringA", {1033, 0, s, 3, t, 0}), 3u);
    EXPECT_EQ(k32("LCMapStringA", {1033, 0, s, 6, t, 2}), 0u);
    EXPECT_EQ(last_error(), ERROR_INSUFFICIENT_BUFFER);
    uint32_t w = room(16), wt = room(16);
    write16(ctx, w, 'a');
    // The low byte 0x62 is 'b', which is why raising the case gives 'B'; with no flag the
    // character is copied whole.
    write16(ctx, w + 2, 0x0162);
    write16(ctx, w + 4, 0);
    EXPECT_EQ(k32("LCMapStringW", {1033, 0x200, w, 0xFFFFFFFFu, wt, 8}), 3u);
    EXPECT_EQ(read16(ctx, wt), 'A');
    EXPECT_EQ(read16(ctx, wt + 2), 'B');  // the high byte is dropped
    EXPECT_EQ(k32("LCMapStringW", {1033, 0, w, 2, wt, 8}), 2u);
    EXPECT_EQ(read16(ctx, wt + 2), 0x0162u);
}

TEST_F(CodePageTest, CharacterTypes) {
    uint32_t s = text(" f\xE9\t"), types = room(16);
    EXPECT_EQ(k32("GetStringTypeA", {1033, 1, s, 4, types}), 1u);
    // The bits add up: 0x200 defined, 0x40 blank and 0x08 space. For 'f' they are defined, 0x100
    // letter, 0x80 hex digit and 0x02 lower case.
    EXPECT_EQ(read16(ctx, types), 0x248u);
    EXPECT_EQ(read16(ctx, types + 2), 0x382u);
    // An accented letter is marked as defined but not as a letter.
    EXPECT_EQ(read16(ctx, types + 4), 0x200u);
    EXPECT_EQ(read16(ctx, types + 6), 0x228u);
    uint32_t w = room(8);
    write16(ctx, w, 0x0141);  // low byte 'A'
    write16(ctx, w + 2, '!');
    // The wide form takes no locale, so its arguments start with the kind of information.
    EXPECT_EQ(k32("GetStringTypeW", {1, w, 2, types}), 1u);
    EXPECT_EQ(read16(ctx, types), 0x381u);
    EXPECT_EQ(read16(ctx, types + 2), 0x210u);
}

TEST_F(CodePageTest, LocaleAndCodePageInfo) {
    uint32_t info = room(20);
    fill_guest(ctx, info, 0xAA, 20);
    EXPECT_EQ(k32("GetCPInfo", {1252, info}), 1u);
    EXPECT_EQ(read32(ctx, info), 1u);
    EXPECT_EQ(get_bytes(info + 4, 14), (std::vector<uint8_t>{'?', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The fields end after 4 + 2 + 12 = 18 bytes, and the padding behind them is left alone.
    EXPECT_EQ(read8(ctx, info + 18), 0xAA);
    uint32_t data = room(8);
    put32(data, 0x12345678);
    EXPECT_EQ(k32("GetLocaleInfoA", {1033, 2, data, 8}), 0u);
    EXPECT_EQ(last_error(), 1u);
    EXPECT_EQ(read32(ctx, data), 0x12345678u);
    // Cleared so that the error seen next comes from the wide call and not from the one before.
    ctx.host->last_error = 0;
    EXPECT_EQ(k32("GetLocaleInfoW", {1033, 2, data, 8}), 0u);
    EXPECT_EQ(last_error(), 1u);
}

TEST_F(CodePageTest, SmallStringServices) {
    uint32_t s = room(16);
    put_cstr(s, "\xE9");
    EXPECT_EQ(k32("lstrlenA", {s}), 1u);
    // A null pointer counts as an empty string.
    EXPECT_EQ(k32("lstrlenA", {0}), 0u);
    EXPECT_EQ(k32("lstrcatA", {s, text("x")}), s);
    EXPECT_EQ(get_bytes(s, 3), (std::vector<uint8_t>{0xE9, 'x', 0}));
    uint32_t t = room(16);
    fill_guest(ctx, t, 0xAA, 16);
    EXPECT_EQ(k32("lstrcpyA", {t, s}), t);
    EXPECT_EQ(get_bytes(t, 4), (std::vector<uint8_t>{0xE9, 'x', 0, 0xAA}));
    // Near the top of the space the copy stops there.
    EXPECT_EQ(k32("lstrcpyA", {0xFFFFFFFEu, text("long text")}), 0xFFFFFFFEu);
    // Only 'l' and 'o' fit, so the copy at the top has no terminator.
    EXPECT_EQ(read8(ctx, 0xFFFFFFFFu), 'o');
}

}  // namespace
}  // namespace recomp::test
