// The data-file open with the German text fallback.
#include <gtest/gtest.h>

#include "mods/german_text.h"
#include "support/game_fixture_mods.h"

namespace recomp::test {
namespace {

using recomp::mods::english_path_of;
using recomp::mods::line_id;
using recomp::mods::merge_german_text;

// Checks how a German text is completed from its English counterpart, first on bytes in memory,
// then through the game's file open. The merge tests give merge_german_text two byte vectors and
// compare the result as text; the entry numbers and the English path it builds on are tested
// apart. The later tests put files in the fixture's folder, open a German path and look at the
// handle: merged or substituted bytes come from memory, while a text that lacks nothing is opened
// from disk.
std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
// Gives a text in the inverted storage form. For example "%" (0x25) becomes 0xDA, so a file of
// entries starts FE DA. Once flipped back, the mark is an extra 0x01 at the head of the first
// line.
std::vector<uint8_t> inverted(std::string_view text) {
    std::vector<uint8_t> out;
    out.push_back(0xFE);  // the mark: 0x01 inverted
    for (char c : text) out.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
    return out;
}
std::string text_of(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

constexpr std::string_view kGerman = "%:1 eins\r\n%:2 zwei\r\n[END]\r\n";
constexpr std::string_view kEnglish = "%:1 one\r\n%:2 two\r\n%:3 three\r\n   and more\r\n[END]\r\n";

TEST(GermanTextMerge, AddsTheEntryLinesOnlyEnglishHasBeforeTheEndLine) {
    struct Case {
        const char* what;
        std::string_view german, english, merged;
    } cases[] = {
        {"the continuation line stays out", kGerman, kEnglish, "%:1 eins\r\n%:2 zwei\r\n%:3 three\r\n[END]\r\n"},
        {"two end lines: before the second", "%:1 eins\r\n[END]\r\n%:2 zwei\r\n[END]\r\n", kEnglish,
         "%:1 eins\r\n[END]\r\n%:2 zwei\r\n%:3 three\r\n[END]\r\n"},
        {"no end line and no final LF", "%:1 eins\r\n%:2 zwei", kEnglish,
         "%:1 eins\r\n%:2 zwei\r\n%:3 three\r\n"},
        {"an English last line without LF", kGerman, "%:1 one\r\n%:2 two\r\n%:5 five",
         "%:1 eins\r\n%:2 zwei\r\n%:5 five\r\n[END]\r\n"},
        {"an indented end line", "%:1 eins\r\n \t[END]\r\n", "%:1 one\n%:2 two\n", "%:1 eins\r\n%:2 two\n \t[END]\r\n"},
        {"leading zeros name the same id", "%:0042 x\r\n", "%:42 y\r\n%:7 z\r\n", "%:0042 x\r\n%:7 z\r\n"},
    };
    for (const Case& c : cases) {
        // Lines are matched by entry number and copied with their own ending: "%:2 two\n" stays LF
        // in a CRLF text. A last line without an ending is given CRLF, or the next line would run
        // on from it.
        std::optional<std::vector<uint8_t>> merged = merge_german_text(bytes(c.german), bytes(c.english));
        ASSERT_TRUE(merged) << c.what;
        EXPECT_EQ(text_of(*merged), c.merged) << c.what;
    }
}

TEST(GermanTextMerge, KeepsTheGermanStorage) {
    std::optional<std::vector<uint8_t>> merged = merge_german_text(inverted(kGerman), bytes(kEnglish));
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, inverted("%:1 eins\r\n%:2 zwei\r\n%:3 three\r\n[END]\r\n"));
    EXPECT_EQ((*merged)[0], 0xFE);

    // The other way round: the English lines are flipped to plain bytes, because the result keeps
    // the form of the German text.
    merged = merge_german_text(bytes(kGerman), inverted(kEnglish));
    ASSERT_TRUE(merged);
    EXPECT_EQ(text_of(*merged), "%:1 eins\r\n%:2 zwei\r\n%:3 three\r\n[END]\r\n");

    // An inverted English text whose first line is missing: copied with its 0x01 byte.
    merged = merge_german_text(bytes("%:2 zwei\r\n"), inverted("%:1 one\r\n%:2 two\r\n"));
    ASSERT_TRUE(merged);
    EXPECT_EQ(text_of(*merged), "%:2 zwei\r\n\x01%:1 one\r\n");
}

TEST(GermanTextMerge, NothingMissingGivesNothing) {
    // The entries' order does not matter, and the heading has no number, so it does not count as
    // missing.
    EXPECT_FALSE(merge_german_text(bytes(kGerman), bytes("%:2 two\r\nheading\r\n%:1 one\r\n")));
    EXPECT_FALSE(merge_german_text(bytes(kGerman), bytes("")));
}

TEST(GermanTextMerge, LineIds) {
    struct Case {
        std::string_view line;
        std::optional<uint32_t> id;
    } cases[] = {
        {"%:0042 x", 42u},      {"  \t%:7\r", 7u},          {"\x01%:3 a", 3u},      {"%:4294967295", 4294967295u},
        {"%:4294967296", {}},  {"%:x1", {}},                {"%:", {}},             {"x%:1", {}},
        {"%", {}},             {"\x01\x01%:1", {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> line = bytes(c.line);
        // Blanks and one 0x01 may stand before "%:", but not an "x" or a second 0x01. 4294967295
        // is the largest id that fits 32 bits; one more has no id instead of wrapping to 0.
        EXPECT_EQ(line_id(line), c.id) << c.line;
    }
}

TEST(GermanTextMerge, EnglishPathOfAGermanTextFolder) {
    EXPECT_EQ(english_path_of("TXT\\GERMAN\\GUI\\a.lcl"), "TXT\\English\\GUI\\a.lcl");
    EXPECT_EQ(english_path_of("txt\\german\\a.lcl"), "txt\\English\\a.lcl");
    // The folder must match as a whole name, in either case, with a separator after it.
    EXPECT_FALSE(english_path_of("TXT\\germanx\\a.lcl"));
    EXPECT_FALSE(english_path_of("TXT\\german"));
}

using GermanTextOpen = ModsTest;

TEST_F(GermanTextOpen, ServesTheMergedTextFromMemory) {
    folder.make_file("TXT/German/GUI/a.lcl", kGerman);
    folder.make_file("TXT/English/GUI/a.lcl", kEnglish);
    uint32_t esp = ctx.esp;
    auto [eax, handle] = open("TXT\\GERMAN\\GUI\\A.LCL");
    EXPECT_EQ(ctx.esp, esp);
    EXPECT_EQ(eax, 1u);
    EXPECT_TRUE(in_memory(handle));
    EXPECT_EQ(text_of(contents(handle)), "%:1 eins\r\n%:2 zwei\r\n%:3 three\r\n[END]\r\n");
}

TEST_F(GermanTextOpen, OtherFoldersAndCompleteTextsOpenFromDisk) {
    folder.make_file("TXT/germanx/a.lcl", kGerman);
    folder.make_file("TXT/English/a.lcl", kEnglish);
    folder.make_file("TXT/German/b.lcl", kGerman);
    // With the same text on both sides there is no entry to add. The other pair does differ by
    // entry 3, but its folder is not the German one.
    folder.make_file("TXT/English/b.lcl", kGerman);
    for (const char* path : {"TXT\\germanx\\a.lcl", "TXT\\German\\b.lcl"}) {
        auto [eax, handle] = open(path);
        EXPECT_EQ(eax, 1u) << path;
        EXPECT_FALSE(in_memory(handle)) << path;
        EXPECT_EQ(text_of(contents(handle)), kGerman) << path;
    }
}

TEST_F(GermanTextOpen, AMissingGermanFileServesTheEnglishBytes) {
    folder.make_file("TXT/English/a.lcl", text_of(inverted(kEnglish)));
    folder.make_file("TXT/English/c.dat", "plain data");
    auto [eax, handle] = open("TXT\\german\\a.lcl");
    EXPECT_EQ(eax, 1u);
    EXPECT_TRUE(in_memory(handle));
    // Byte for byte as on disk, mark included: without a German text there is no other form to
    // convert to.
    EXPECT_EQ(contents(handle), inverted(kEnglish));
    auto [eax2, handle2] = open("TXT\\german\\c.dat");  // the ".lcl" test comes after the reads
    EXPECT_EQ(eax2, 1u);
    EXPECT_EQ(text_of(contents(handle2)), "plain data");
}

TEST_F(GermanTextOpen, WithoutAnEnglishFileTheGameOpensOnItsOwn) {
    auto [eax, handle] = open("TXT\\german\\none.lcl");
    EXPECT_EQ(eax, 1u);
    // The answer 1 does not mean that a file was opened; the failure shows in the handle.
    EXPECT_EQ(handle, 0xFFFFFFFFu);
}

TEST_F(GermanTextOpen, APathOutOfTheGameFolderIsTheGamesToRefuse) {
    folder.make_file("TXT/English/a.lcl", kEnglish);
    // Read as text, the path has a german folder in it; resolved, it ends two levels above the
    // game folder.
    auto [eax, handle] = open("..\\..\\TXT\\german\\..\\..\\a.lcl");
    EXPECT_EQ(eax, 1u);
    EXPECT_EQ(handle, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace recomp::test
