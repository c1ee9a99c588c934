// The single-line text entry.
#include <gtest/gtest.h>

#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kMessage = 0x4392e0, kKey = 0x4390d0;
// The edit buffer and the saved text lie 162 bytes apart, which leaves room for 161 characters and
// a terminator.
constexpr uint32_t kActive = 0x5057f0, kMaxWidth = 0x505800, kMaxLength = 0x505804, kFont = 0x505808,
                   kEdit = 0x50580c, kSaved = 0x5058ae, kDigitsOnly = 0x505950;
constexpr uint32_t kShown = 0x2F000000, kAction = 0x2F001000;
constexpr uint32_t kWmChar = 258, kWmKeyDown = 256;

class TextEntry : public TextTest {
protected:
    TextEntry() {
        // Every character measures 5 pixels; the key classes are the characters themselves except the controls.
        stand_in<0x439c60>(3).effect = [](CpuContext& c) {
            uint32_t n = 0;
            while (read8(c, arg(c, 1) + n) != 0) ++n;
            write32(c, arg(c, 2), 5 * n);
            return 1u;
        };
        stand_in<0x47efa0>(3).effect = [](CpuContext& c) {
            uint32_t ch = arg(c, 0);
            uint8_t key = ch == 8 ? text_data::kClassDelete : ch == 13 ? text_data::kClassAccept
                        : ch == 27 ? text_data::kClassCancel : ch == 1 ? text_data::kClassClear
                        : static_cast<uint8_t>(ch);
            write8(c, arg(c, 2), key);
            return 1u;
        };
        open("ab", 100, 20);
    }
    // Sets up by hand the state of an open entry. Edit and saved text start out equal; typing
    // changes only the edit text, and cancel goes back to the saved one.
    void open(const std::string& text, uint32_t width, uint32_t length) {
        put32(kActive, 1);
        put32(kMaxWidth, width);
        put32(kMaxLength, length);
        put32(kFont, 0);
        put32(kDigitsOnly, 0);
        put_cstr(kSaved, text);
        put_cstr(kEdit, text);
    }
    uint32_t type(uint32_t ch, uint32_t message = kWmChar) { return call_cdecl(kMessage, {message, ch, 0, kShown}); }
};

TEST_F(TextEntry, TypedCharactersAreShownWithTheSuffix) {
    EXPECT_EQ(type('c'), 1u);
    EXPECT_EQ(get_cstr(kEdit), "abc");
    // The underscore at the end belongs to the shown text only and is not stored in the edit text.
    EXPECT_EQ(get_cstr(kShown), "abc_");
    EXPECT_EQ(read32(ctx, kActive), 1u);
}

TEST_F(TextEntry, TheLengthLimitHoldsEvenWhenTheTextWouldFit) {
    // Twenty characters measure 100 pixels of the 1000 allowed, so only the length limit can
    // refuse the next one.
    open("", 1000, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(type('a' + i % 26), 1u);
    EXPECT_EQ(type('z'), 0u);
    EXPECT_EQ(get_cstr(kEdit).size(), 20u);
}

TEST_F(TextEntry, TheWidthLimitRefusesUntilADeletion) {
    open("abcd", 25, 20);  // 5 characters are 25 pixels
    EXPECT_EQ(type('e'), 1u);
    // A sixth character would make 30 pixels. Deleting one brings the text back to 20, and there
    // is room again.
    EXPECT_EQ(type('f'), 0u);
    EXPECT_EQ(type(8), 1u);
    EXPECT_EQ(get_cstr(kShown), "abcd_");
    EXPECT_EQ(type('f'), 1u);
    EXPECT_EQ(get_cstr(kEdit), "abcdf");
}

TEST_F(TextEntry, AnUnderscoreIsNeitherTypedNorDeleted) {
    EXPECT_EQ(type('_'), 0u);
    open("a_", 100, 20);
    EXPECT_EQ(type(8), 0u);
    EXPECT_EQ(get_cstr(kEdit), "a_");
}

TEST_F(TextEntry, OnlyCharMessagesOfAnOpenEntryEdit) {
    EXPECT_EQ(type('c', kWmKeyDown), 0u);
    EXPECT_EQ(type('c', 0x10000 | kWmChar), 1u);  // only the low 16 bits are compared
    put32(kActive, 0);
    // With the entry closed even a char message is refused, and the edit text stays as it was.
    EXPECT_EQ(type('d'), 0u);
    EXPECT_EQ(get_cstr(kEdit), "abc");
}

TEST_F(TextEntry, DigitsOnlyAndControlCharacters) {
    put32(kDigitsOnly, 1);
    EXPECT_EQ(type('x'), 0u);
    EXPECT_EQ(type('7'), 1u);
    EXPECT_EQ(get_cstr(kEdit), "ab7");
    // A stale 9 goes in first, so the 0 read back shows that the action was written although the
    // key was refused.
    put_bytes(kAction, {9});
    EXPECT_EQ(call_cdecl(kKey, {31, kAction}), 0u);
    EXPECT_EQ(read8(ctx, kAction), 0u);  // the typed case writes its action first
}

TEST_F(TextEntry, DeletingAnEmptyTextSucceeds) {
    open("", 100, 20);
    // There is nothing to remove, but the key still answers 1 and gives the delete action 3.
    EXPECT_EQ(call_cdecl(kKey, {text_data::kClassDelete, kAction}), 1u);
    EXPECT_EQ(read8(ctx, kAction), 3u);
}

TEST_F(TextEntry, ClearKeepsAnUnderscoreAfterTheFirstCharacter) {
    open("a_bc", 100, 20);
    EXPECT_EQ(call_cdecl(kKey, {text_data::kClassClear, kAction}), 1u);
    // An underscore in second place survives together with the character before it; without one
    // there, the whole text goes.
    EXPECT_EQ(get_cstr(kEdit), "a_");
    open("abc", 100, 20);
    EXPECT_EQ(call_cdecl(kKey, {text_data::kClassClear, kAction}), 1u);
    EXPECT_EQ(get_cstr(kEdit), "");
}

TEST_F(TextEntry, AcceptShowsTheTextAndCloses) {
    type('c');
    EXPECT_EQ(type(13), 1u);
    // On accept the text is shown without the trailing underscore.
    EXPECT_EQ(get_cstr(kShown), "abc");
    EXPECT_EQ(read32(ctx, kActive), 0u);
}

TEST_F(TextEntry, CancelRestoresTheOpeningTextAndReplacesTheSavedOne) {
    type('c');
    EXPECT_EQ(type(27), 1u);
    EXPECT_EQ(get_cstr(kShown), "ab");
    EXPECT_EQ(get_cstr(kEdit), "ab");
    // The saved text is first used to restore the edit text and then overwritten with the cancel
    // mark, so it no longer holds the opening text.
    EXPECT_EQ(get_cstr(kSaved), text_data::kEntryCancelled);
    EXPECT_EQ(read32(ctx, kActive), 0u);
}

TEST_F(TextEntry, ALongLimitStillEndsInsideTheEditBuffer) {
    open(std::string(160, 'a'), 100000, 500);
    // Neither limit can refuse here: 161 characters measure 805 pixels. The 162-byte edit buffer
    // does, since one more character would push the terminator into the saved text.
    EXPECT_EQ(type('b'), 1u);
    EXPECT_EQ(type('c'), 0u);
    EXPECT_EQ(get_cstr(kEdit).size(), 161u);
}

}  // namespace
}  // namespace recomp::test
