// The script text reader: blanks, lines, tokens, argument lists and line numbers.
#include <gtest/gtest.h>

#include "game_script/script_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kSkipBlanks = 0x440200, kSkipLine = 0x440130, kReadToken = 0x43ff00, kReadArgs = 0x43fc90,
                   kLineOf = 0x4401a0;
// Scratch words in guest memory. The reader functions take the position by address and move it as
// they read.
constexpr uint32_t kPos = 0x7E001000, kKind = 0x7E001004, kLine = 0x7E001008, kOut = 0x7E001100;
// Must differ from handle 9, which the bad-handle test expects to be free.
constexpr uint32_t kHandle = 5;

class ScriptReader : public ScriptTest {
protected:
    // Reads the argument list of `text` from position 0.
    uint32_t read_args(const std::string& text) {
        // put_script comes first because it fills the record that supplies both text and size; the
        // reader needs the two to agree.
        put_script(kHandle, text);
        put32(kPos, 0);
        return call_cdecl(kReadArgs, {kHandle, kPos});
    }
    // A result of 1 means a token was read. Its text is then at kOut, the new position at kPos,
    // and kKind holds 1 if the token had a quote, else 0.
    uint32_t read_token(const std::string& text, uint32_t from = 0) {
        put_script(kHandle, text);
        put32(kPos, from);
        return call_cdecl(kReadToken, {kHandle, kPos, kOut, kKind});
    }
};

std::string repeated(const std::string& item, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += item;
    return s;
}

// The limits are counted for each kind separately, and one item more fails the list.
TEST_F(ScriptReader, ListLimitsTwentyNumbersTwentyVariablesTenTexts) {
    const struct {
        std::string list;
        uint32_t result;
    } cases[] = {
        {repeated("7 ", 20) + ";", 1}, {repeated("7 ", 21) + ";", 0}, {repeated("_B ", 20) + ";", 1},
        {repeated("_B ", 21) + ";", 0}, {repeated("word ", 10) + ";", 1}, {repeated("word ", 11) + ";", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_args(c.list), c.result) << c.list;
        // After success the position is just behind the semicolon, which here is the length of the
        // list. After a failure it is back at 0, where the list began.
        EXPECT_EQ(read32(ctx, kPos), c.result == 1 ? c.list.size() : 0u) << "a failed list leaves the position";
    }
    EXPECT_EQ(text(9), "word");
    EXPECT_EQ(text(10), "word") << "slot 10 holds the eleventh text";
}

// Each kind fills its own bank in the order of appearance, whatever stands between: -5 is number 1
// although a variable precedes it. Entries the list does not reach keep their reset values, -1 or
// the default text.
TEST_F(ScriptReader, ArgumentsAreClassifiedByKindAndFirstByte) {
    ASSERT_EQ(read_args("12 _C -5 hello \"42\" #3 _\\ _[ x9 ;"), 1u);
    EXPECT_EQ(number(0), 12);
    EXPECT_EQ(number(1), -5);
    EXPECT_EQ(number(2), 0) << "'#' is below '9': a number, atoi gives 0";
    EXPECT_EQ(number(3), -1);
    EXPECT_EQ(var_operand(0), 2);
    EXPECT_EQ(var_operand(1), 27);
    EXPECT_EQ(var_operand(2), 26);
    EXPECT_EQ(var_operand(3), -1);
    EXPECT_EQ(text(0), "hello");
    EXPECT_EQ(text(1), "42") << "a quoted token is a text even of digits";
    EXPECT_EQ(text(2), "x9");
    EXPECT_EQ(text(3), script_data::kDefaultText);
}

// The index is the character after the underscore minus 'A', so a backslash gives 27, the last
// script variable. A refused token leaves the reset value -1 in the bank.
TEST_F(ScriptReader, VariableTokensOutsideAToBackslashFail) {
    const struct {
        const char* list;
        uint32_t result;
        int32_t index;
    } cases[] = {{"_A ;", 1, 0}, {"_\\ ;", 1, 27}, {"_a ;", 0, -1}, {"_@ ;", 0, -1}, {"_ ;", 0, -1},
                 {"_] ;", 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(read_args(c.list), c.result) << c.list;
        EXPECT_EQ(var_operand(0), c.index) << c.list;
    }
}

// The comma ends a token before it has any characters. The empty token counts as a number, and
// atoi turns it into 0.
TEST_F(ScriptReader, ASeparatorWhereAnArgumentStartsGivesNumberZero) {
    ASSERT_EQ(read_args(" , ;"), 1u);
    EXPECT_EQ(number(0), 0);
    EXPECT_EQ(number(1), -1);
}

TEST_F(ScriptReader, AClosingBracketBeforeTheSemicolonEndsTheList) {
    ASSERT_EQ(read_args("4  ) ;rest"), 1u) << "blanks before ')'";
    // The semicolon is byte 5, so reading goes on at 6. In the second list it is byte 3, which
    // gives 4.
    EXPECT_EQ(read32(ctx, kPos), 6u);
    EXPECT_EQ(number(1), 0) << "the blank after ')' is read as an empty token";
    ASSERT_EQ(read_args("4 );rest"), 1u);
    EXPECT_EQ(read32(ctx, kPos), 4u);
    EXPECT_EQ(number(0), 4);
}

// The output takes 99 characters and a NUL. A failed token does not restore the position, unlike a
// failed argument list.
TEST_F(ScriptReader, TokenLengthAndQuotes) {
    EXPECT_EQ(read_token(std::string(99, 'k') + " "), 1u);
    EXPECT_EQ(get_cstr(kOut).size(), 99u);
    EXPECT_EQ(read_token(std::string(100, 'k') + " "), 0u);
    EXPECT_EQ(read32(ctx, kPos), 100u) << "the position stays where the reading stopped";
    EXPECT_EQ(get_cstr(kOut), "") << "out holds the empty text after a failure";

    // Quotes can open and close within one token. Blanks and commas inside them are kept, the
    // quote characters are removed, and the d between the two quoted parts joins them.
    EXPECT_EQ(read_token("\"a b,c\"d\"e f\" next"), 1u);
    EXPECT_EQ(get_cstr(kOut), "a b,cde f");
    EXPECT_EQ(read32(ctx, kKind), 1u);
    EXPECT_EQ(read_token("x$y%z next"), 1u);
    EXPECT_EQ(get_cstr(kOut), "xyz") << "drop and drop-or-keep are dropped in a plain token";
    EXPECT_EQ(read32(ctx, kKind), 0u);
    EXPECT_EQ(read_token("\"x$y%z\" next"), 1u);
    EXPECT_EQ(get_cstr(kOut), "xy%z") << "drop-or-keep is kept after a quote";
}

// The apostrophe is dropped from a plain token. After a quote the reader stops at it and fails:
// the quote is byte 0, a is byte 1, so the position stays at 2.
TEST_F(ScriptReader, ADropOrStallCharacterAfterAQuoteFailsInsteadOfLooping) {
    EXPECT_EQ(read_token("a'b next"), 1u);
    EXPECT_EQ(get_cstr(kOut), "ab");
    EXPECT_EQ(read_token("\"a'b\" next"), 0u);
    EXPECT_EQ(read32(ctx, kPos), 2u);
}

// A token may end with the text, but skipping blanks must find something after them: from 2 in a
// 4-byte text it moves to 4 and answers 0.
TEST_F(ScriptReader, TheEndOfTheTextEndsTokensAndStopsSkipping) {
    EXPECT_EQ(read_token("end"), 1u);
    EXPECT_EQ(get_cstr(kOut), "end");
    EXPECT_EQ(read32(ctx, kPos), 3u);
    put32(kPos, 3);
    EXPECT_EQ(call_cdecl(kSkipBlanks, {kHandle, kPos}), 0u);
    put_script(kHandle, "ab  ");
    put32(kPos, 2);
    EXPECT_EQ(call_cdecl(kSkipBlanks, {kHandle, kPos}), 0u);
    EXPECT_EQ(read32(ctx, kPos), 4u);
    put32(kPos, 9);
    EXPECT_EQ(call_cdecl(kReadToken, {kHandle, kPos, kOut, kKind}), 0u) << "a position past the size";
    EXPECT_EQ(read_args("1 2"), 0u) << "a list cut by the end of the text";
}

TEST_F(ScriptReader, SkipLineNeedsCrLf) {
    put_script(kHandle, "ab\ncd\r\nef");
    put32(kPos, 0);
    EXPECT_EQ(call_cdecl(kSkipLine, {kHandle, kPos}), 1u);
    // The CR LF pair is at bytes 5 and 6, so the next line starts at 7. That line has no CR LF of
    // its own, which makes the second call fail.
    EXPECT_EQ(read32(ctx, kPos), 7u) << "a lone LF does not end the line";
    EXPECT_EQ(call_cdecl(kSkipLine, {kHandle, kPos}), 0u);
    put_script(kHandle, "ab\r");
    put32(kPos, 0);
    EXPECT_EQ(call_cdecl(kSkipLine, {kHandle, kPos}), 0u);
}

TEST_F(ScriptReader, LineOfAPosition) {
    put_script(kHandle, "a\r\nb\r\nc");
    const struct {
        uint32_t pos, result, line;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {3, 1, 2}, {6, 1, 3}, {7, 1, 3}, {9, 0, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(call_cdecl(kLineOf, {kHandle, c.pos, kLine}), c.result) << c.pos;
        // The output word is not reset between cases. Position 9 follows one that stored 3, so the
        // failing call wrote the 2 itself.
        EXPECT_EQ(read32(ctx, kLine), c.line) << c.pos;
    }
    EXPECT_EQ(call_cdecl(kLineOf, {101, 3, kLine}), 0u) << "a bad handle is refused";
    EXPECT_EQ(call_cdecl(kLineOf, {0xFFFFFFFF, 3, kLine}), 0u);
}

// One handle beyond the table, one that is negative when read as signed, and one within the table
// whose record is not in use.
TEST_F(ScriptReader, BadHandlesAreRefused) {
    put32(kPos, 0);
    for (uint32_t handle : {101u, 0xFFFFFFFFu, 9u /* free */}) {
        EXPECT_EQ(call_cdecl(kSkipBlanks, {handle, kPos}), 0u);
        EXPECT_EQ(call_cdecl(kSkipLine, {handle, kPos}), 0u);
        EXPECT_EQ(call_cdecl(kReadToken, {handle, kPos, kOut, kKind}), 0u);
        EXPECT_EQ(call_cdecl(kReadArgs, {handle, kPos}), 0u);
    }
}

}  // namespace
}  // namespace recomp::test
