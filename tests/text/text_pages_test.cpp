// Text pages: parsing a text file into lines, drawing them with their limits, and the current text page with its
// readers, frames, queue and close.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "cpu/registration.h"
#include "text/text_fixture.h"

namespace recomp::test {
namespace {

constexpr uint32_t kParse = 0x43d820, kFindSection = 0x43dda0, kSectionField = 0x43de90, kRelease = 0x43e530,
                   kShowOnPanel = 0x43e030, kHideAll = 0x43e010, kDraw = 0x43e0a0, kDrawOnPanel = 0x43dfb0,
                   kReadA = 0x43e740, kReadB = 0x43e850, kReadC = 0x43e980, kReadD = 0x43eab0, kQueueAdd = 0x43ec20,
                   kShow = 0x43ecf0, kClose = 0x43f130, kReset = 0x43f250;
// A page record is 513 bytes. From 0x12d it holds 100 two-byte line starts, then at 0x1f5 the
// first line's number, at 0x1f9 the line count and at 0x1fd the tab position. The template has the
// same layout.
constexpr uint32_t kPages = 0x50a440, kPageSize = 513, kTemplate = 0x50b2b4, kHeightOut = 0x50b4b8,
                   kActive = 0x50b2b0, kStyle = 0x50b4c0, kChoice = 0x50b554, kQueue = 0x50b558,
                   kRevealLines = 0x50b4cc, kCaption = 0x50b4d4, kWordsSounded = 0x50b298,
                   kPageSamples = 0x50b2a0;
// The glyph and the sound doubles sit where the two routines are registered, typed under their own names.
constexpr uint32_t kBitmapFontDrawGlyph = 0x4399c0, kSoundSamplePlay = 0x436ef0;
constexpr uint32_t kCharWidth = 0x439b10, kLineHeight = 0x439b80, kFontGet = 0x439e20, kTint = 0x43f2b0,
                   kOutline = 0x43f4c0, kDarken = 0x43f430;
constexpr uint32_t kOut = 0x2F200000, kBuffer = 0x2E000000;

std::string g_file;  // what the data-file open finds, whatever the path

uint32_t page(uint32_t p) { return kPages + kPageSize * p; }

class TextPages : public TextTest {
protected:
    TextPages() {
        g_file.clear();
        // The parse gets its text block from the tracked allocator and release gives it back, so
        // the tests can count the frees.
        use_tracked_doubles();
        stand_in<0x4389e0>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), 0x150);
            return 1u;
        };
        stand_in<0x438b90>(2).effect = [](CpuContext& c) {
            write32(c, arg(c, 1), static_cast<uint32_t>(g_file.size()));
            return 1u;
        };
        // Copies exactly the file's bytes and adds no terminator, so the size query alone tells
        // where the text ends.
        stand_in<0x438bd0>(3).effect = [](CpuContext& c) {
            copy_to_guest(c, arg(c, 1), g_file.data(), static_cast<uint32_t>(g_file.size()));
            return 1u;
        };
        // The decoder is doubled to do nothing, so the text reaches the parse as the test wrote
        // it.
        stand_in<0x438e30>(4, 1);
        stand_in<0x4041c0>(1);
        // Characters are 10 wide, the space 5; line height 15; font n is 7 + n.
        stand_in<kCharWidth>(2).effect = [](CpuContext& c) {
            uint32_t ch = arg(c, 1) & 0xff;
            return ch < 32 ? 0u : ch == 32 ? 5u : 10u;
        };
        stand_in<kLineHeight>(1, 15);
        stand_in<kFontGet>(1).effect = [](CpuContext& c) { return 7 + arg(c, 0); };
        stand_in<0x439be0>(3);
        stand_in<0x447b20>(4);
        // Moves the pen 10 to the right through the pointer in the first argument, as the drawing
        // code takes the next position from there. Argument 3 is the character and arguments 4 to
        // 7 are its colours.
        stand_in<kBitmapFontDrawGlyph>(8).effect = [](CpuContext& c) {
            write32(c, arg(c, 0), read32(c, arg(c, 0)) + 10);
            return 0u;
        };
        stand_in<kSoundSamplePlay>(2);
        // A width of 58 leaves 50 for the text, which is the measure used by the line-breaking
        // tests.
        put_template(100, 50, 58, 200);
    }
    void put_template(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        put_words(kTemplate + 8, {x, y, width, height, 7});
        // Four little-endian 16-bit colours: 0xffff, 0x632c, 0 and 0.
        put_bytes(kTemplate + 0x1c, {0xff, 0xff, 0x2c, 0x63, 0, 0, 0, 0});
        put_cstr(kTemplate + 0x24, "text.lcl");
        put32(kTemplate + 0x1fd, 100);
    }
    // Parses into page 2. The default letters '#' and '#' take the whole file instead of a
    // section.
    uint32_t parse(const std::string& file, char a = '#', char b = '#') {
        g_file = file;
        return call_cdecl(kParse, {2, kTemplate, kHeightOut, static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
    }
    std::vector<uint32_t> line_starts() {
        std::vector<uint32_t> out;
        // Only the counted starts are returned; entries past the count may hold other values.
        uint32_t n = read32(ctx, page(2) + 0x1f9);
        for (uint32_t i = 0; i < n; ++i) out.push_back(read16(ctx, page(2) + 0x12d + 2 * i));
        return out;
    }
    // The bytes drawn, in order.
    std::string drawn() {
        std::string s;
        for (const TextCall& c : calls_to(kBitmapFontDrawGlyph)) s.push_back(static_cast<char>(c.args[3]));
        return s;
    }
};

TEST_F(TextPages, TheWholeFileBreaksAtBlanksThatFollowAWord) {
    // the box is 50 wide: "aaa bb" is 30 + 5 + 20 = 55
    ASSERT_EQ(parse("aaa bb cc"), 1u);
    // The second line starts at the word that did not fit, after its blank. "bb cc" is 20 + 5 + 20
    // = 45 and fits, so there are two lines of 15, 30 high.
    EXPECT_EQ(line_starts(), (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(read32(ctx, page(2) + 0x1f5), 0u);
    EXPECT_EQ(read32(ctx, kHeightOut), 30u);
    EXPECT_EQ(read32(ctx, page(2)), 1u);
    EXPECT_EQ(read32(ctx, kWordsSounded), 0u);
}

TEST_F(TextPages, ASectionStartsAfterItsMarkerAndStopsAtTheEndMark) {
    ASSERT_EQ(parse("intro{:AB}\r\nxy@z{*}more", 'A', 'B'), 1u);
    // For a section the first line to show is number 1, since entry 0 always holds offset 0.
    EXPECT_EQ(read32(ctx, page(2) + 0x1f5), 1u);
    // The marker "{:AB}" fills offsets 5 to 9, so the section starts at 10. The '@' at 14 begins
    // the next line at its own offset, and the end mark stands at 16.
    EXPECT_EQ(line_starts(), (std::vector<uint32_t>{0, 10, 14}));
    EXPECT_EQ(read16(ctx, page(2) + 0x12d + 2 * 3), 16u);  // the end mark's line start, not counted
    // The height counts all three starts, entry 0 included: 3 times 15.
    EXPECT_EQ(read32(ctx, kHeightOut), 45u);
}

TEST_F(TextPages, AMissingSectionFreesTheTextSilently) {
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = parse("{:AB}x", 'C', 'D'); }), (std::vector<uint32_t>{}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(read32(ctx, page(2)), 0u);
    // The text was already allocated when the search failed, so the block has to go back exactly
    // once.
    EXPECT_EQ(calls_to(0x44b070).size(), 1u);
}

TEST_F(TextPages, AWordWiderThanTheBoxIsBrokenWhereItOverflows) {
    ASSERT_EQ(parse("abcdefghijkl"), 1u);  // 5 characters fit in 50
    EXPECT_EQ(line_starts(), (std::vector<uint32_t>{0, 5, 11}));
}

TEST_F(TextPages, AnEmptyFileIsAnEmptyPage) {
    // The real decoder, and a text block whose stale bytes look like a marked text: a marker, then letters.
    for (const GuestFunctionEntry& f : registered_guest_functions())
        if (f.address == 0x438e30) register_function(f.address, f.fn);
    // Replaces the allocator double with one whose block is full of letters. If the parse looked
    // past the file's size of 0, it would find text to measure.
    stand_in<0x44af30>(3).effect = [this](CpuContext& c) {
        uint32_t block = guest_alloc(c, 0x1000);
        write8(c, block, 0xFE);
        for (uint32_t i = 1; i < 0x1000; ++i) write8(c, block + i, 'x');
        put_tracked(10, block, arg(c, 1));
        write32(c, arg(c, 0), 10);
        return 1u;
    };
    ASSERT_EQ(parse(""), 1u);
    EXPECT_EQ(read32(ctx, page(2)), 1u);
    // Even an empty page has one line, at offset 0, and so a height of 15.
    EXPECT_EQ(line_starts(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(read32(ctx, kHeightOut), 15u);
    EXPECT_TRUE(calls_to(kCharWidth).empty());  // nothing measured: no byte of the block is text
}

TEST_F(TextPages, NoMoreThanOneHundredLines) {
    std::string file;
    for (int i = 0; i < 150; ++i) file += "x@";
    ASSERT_EQ(parse(file), 1u);
    // The 150 breaks would overrun the table of starts, which has room for 100 entries before the
    // fields behind it.
    EXPECT_EQ(read32(ctx, page(2) + 0x1f9), 100u);
    EXPECT_EQ(read32(ctx, page(2) + 0x1fd), 100u);  // tab_x after the starts is untouched
}

TEST_F(TextPages, FontMarkupChangesTheRecordsFont) {
    // The literal is split so that the hex escape ends before the digit. Font 1 comes back from
    // the double as 7 + 1 = 8.
    ASSERT_EQ(parse("{\xa7" "1}ab"), 1u);
    EXPECT_EQ(read32(ctx, page(2) + 0x18), 8u);
}

TEST_F(TextPages, RefusalsAndTheSectionField) {
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kParse, {3, kTemplate, kHeightOut, '#', '#'}); }),
              (std::vector<uint32_t>{2000}));
    // "{:AB}" ends at offset 5, so the field is "name", up to the bar. The second marker starts at
    // 14 and its section at 19, followed by 200 letters without a bar.
    ASSERT_EQ(parse("{:AB}name|rest{:CD}" + std::string(200, 'q')), 1u);
    // Page 2 is still in use, so a second parse into it is refused until it is released.
    EXPECT_EQ(reports_of([&] { result = parse("x"); }), (std::vector<uint32_t>{2006}));
    EXPECT_EQ(call_cdecl(kSectionField, {2, 'A', 'B', kOut}), 1u);
    EXPECT_EQ(get_cstr(kOut), "name");
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kSectionField, {2, 'C', 'D', kOut}); }),
              (std::vector<uint32_t>{2557}));
    EXPECT_EQ(result, 0u);
    // A stale value, so that the check shows a failed lookup writing 0xFFFFFFFF instead of leaving
    // the word alone.
    put32(kOut, 5);
    EXPECT_EQ(call_cdecl(kFindSection, {2, kOut, '#', 'x'}), 0u);
    EXPECT_EQ(read32(ctx, kOut), 0xFFFFFFFFu);
    EXPECT_EQ(call_cdecl(kFindSection, {2, kOut, 'C', 'D'}), 1u);
    EXPECT_EQ(read32(ctx, kOut), 19u);
    EXPECT_EQ(call_cdecl(kShowOnPanel, {2}), 1u);
    EXPECT_EQ(call_cdecl(kRelease, {2}), 1u);
    EXPECT_EQ(read32(ctx, page(2) + 4), 1u);  // on_panel survives the release
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kRelease, {2}); }), (std::vector<uint32_t>{3098}));
    // A released page cannot be marked for the panel, although a mark set earlier remains until
    // all pages are hidden.
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kShowOnPanel, {2}); }), (std::vector<uint32_t>{2653}));
    call_cdecl(kHideAll, {});
    EXPECT_EQ(read32(ctx, page(2) + 4), 0u);
}

// Section letters are signed characters and the text's bytes are read as 0..255: a letter from 0x80 up can
// never equal a byte of the text, so the marker with that byte names no section. The letters reach the parse as
// a pushed byte or as the sign-extended word alike.
TEST_F(TextPages, ALetterFromEightyUpNamesNoSection) {
    struct Case {
        std::string file;
        uint32_t a, b;
        int32_t marker;  // offset of the marker that matches, -1 for none
    };
    // The marker offset is 5 after "intro", and 6 in the last case, where a five-byte marker and
    // one letter come first. The text starts five bytes after the marker's offset.
    const std::vector<Case> cases = {
        {"intro{:\xC4x}body", 0xC4, 'x', -1},
        {"intro{:\xC4x}body", 0xFFFFFFC4u, 'x', -1},
        {"intro{:x\xC4}body", 'x', 0xC4, -1},
        {"intro{:\x80x}body", 0x80, 'x', -1},
        {"intro{:\xFF\xFF}body", 0xFF, 0xFF, -1},
        {"intro{:\x7Fx}body", 0x7F, 'x', 5},  // the highest letter that can match
        {"{:\xC4x}a{:Dx}b", 'D', 'x', 6},     // a marker of high bytes is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        g_file = c.file;
        clear_calls();
        // Neither 0 nor 1, so the check below needs an answer from the call itself.
        uint32_t result = 9;
        EXPECT_EQ(reports_of([&] { result = call_cdecl(kParse, {2, kTemplate, kHeightOut, c.a, c.b}); }),
                  (std::vector<uint32_t>{}));
        EXPECT_EQ(result, c.marker < 0 ? 0u : 1u);
        EXPECT_EQ(read32(ctx, page(2)), result);
        if (c.marker < 0) {
            EXPECT_EQ(calls_to(0x44b070).size(), 1u);  // the block given back
        } else {
            EXPECT_EQ(read32(ctx, page(2) + 0x1f5), 1u);
            EXPECT_EQ(line_starts()[1], static_cast<uint32_t>(c.marker) + 5);
            ASSERT_EQ(call_cdecl(kRelease, {2}), 1u);
        }
        // The lookup over the whole file as a page.
        ASSERT_EQ(parse(c.file), 1u);
        put32(kOut, 5);
        EXPECT_EQ(call_cdecl(kFindSection, {2, kOut, c.a, c.b}), c.marker < 0 ? 0u : 1u);
        EXPECT_EQ(read32(ctx, kOut), c.marker < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(c.marker) + 5);
        EXPECT_EQ(call_cdecl(kSectionField, {2, c.a, c.b, kOut}), c.marker < 0 ? 0u : 1u);
        ASSERT_EQ(call_cdecl(kRelease, {2}), 1u);
    }
}

// The map objects' reader falls back to the section "**" when the object's letters name none: a letter from 0x80
// up does not find the marker written with it, and the page shows the "**" section.
TEST_F(TextPages, ReaderBFallsBackToTheStarSectionForALetterFromEightyUp) {
    stand_in<0x4632b0>(2, 0x513f3b);
    put_text(0x513f3b, "data");
    put_text(0x4c4688, "%s|%s|%s");
    bind_host_import(0x52584c, "user32.dll", "wsprintfA");
    put_text(0x20300000, "objects");
    put_text(0x20300100, "Title");
    // The first section takes offsets 0 to 10 with its end mark, and "{:**}" takes 11 to 15, so
    // the fallback text starts at 16. The literal is split to keep '0' out of the hex escape.
    g_file = "{:\xC4" "0}own{*}{:**}star{*}";
    clear_calls();
    ASSERT_EQ(call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, 0xC4, '0', 0x20300100}), 1u);
    EXPECT_EQ(read32(ctx, page(2)), 1u);
    EXPECT_EQ(read32(ctx, page(2) + 0x1f5), 1u);
    EXPECT_EQ(line_starts()[1], 16u);  // after "{:**}"
    EXPECT_EQ(read32(ctx, kActive), 1u);
    EXPECT_EQ(get_cstr(kCaption), "Title");
    // The same file with a letter below 0x80 finds its own section.
    ASSERT_EQ(call_cdecl(kClose, {}), 1u);
    g_file = "{:D0}own{*}{:**}star{*}";
    ASSERT_EQ(call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, 'D', '0', 0x20300100}), 1u);
    // The object's own marker is at offset 0, so its text starts at 5 and the "**" section is not
    // used.
    EXPECT_EQ(line_starts()[1], 5u);
}

TEST_F(TextPages, LineLimitKDrawsKMinusOneLines) {
    ASSERT_EQ(parse("ab@cd@ef"), 1u);
    struct Case {
        uint32_t limit;
        std::string drawn;
    };
    // The last argument limits the lines: 3 draws "ab" and "cd". 0xFFFFFFFF sets no limit.
    for (Case c : {Case{1, ""}, Case{2, "ab"}, Case{3, "abcd"}, Case{0xFFFFFFFFu, "abcdef"}}) {
        clear_calls();
        EXPECT_EQ(call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, c.limit}), 1u);
        EXPECT_EQ(drawn(), c.drawn) << c.limit;
    }
}

TEST_F(TextPages, TheBoxBottomAndTheEndMarkStopTheDrawing) {
    put_template(100, 50, 58, 31);  // two lines of 15 below the top: the second's pen y is 80, the bottom 81
    ASSERT_EQ(parse("ab@cd@ef"), 1u);
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    ASSERT_EQ(drawn(), "abcd");
    // The pen of the first line is one line height below the top, 50 + 15. The third line's pen
    // would be at 95, past the bottom at 81.
    EXPECT_EQ(calls_to(kBitmapFontDrawGlyph)[0].args[1], 65u);
    call_cdecl(kRelease, {2});
    put_template(100, 50, 200, 200);
    // "{#2}" switches to the red set without drawing anything itself, and "{*}" ends the section,
    // so 'd' is not drawn.
    ASSERT_EQ(parse("{:AB}a{#2}bc{*}d", 'A', 'B'), 1u);
    clear_calls();
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    ASSERT_EQ(drawn(), "abc");
    EXPECT_EQ(calls_to(kBitmapFontDrawGlyph)[0].args[4], 0xffffu);
    EXPECT_EQ(calls_to(kBitmapFontDrawGlyph)[1].args[4], 0xf800u);
}

// Each new word sounds the page screen's third sample (slot 2 of the four) with 0 as the second argument.
TEST_F(TextPages, WordsRevealWithASoundForEachNewWord) {
    put_template(100, 50, 200, 200);
    put_words(kPageSamples, {0x70, 0x71, 0x72, 0x73});
    ASSERT_EQ(parse("ab cd ef"), 1u);
    clear_calls();
    // The fifth argument limits the words the way the last one limits the lines: a limit of n
    // shows n - 1 words, so 1 shows nothing.
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 1, 0xFFFFFFFFu});
    EXPECT_EQ(drawn(), "");
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 2, 0xFFFFFFFFu});
    EXPECT_EQ(drawn(), "ab ");
    // The first word appears without a sound; the second one is the first to play a sample.
    EXPECT_TRUE(calls_to(kSoundSamplePlay).empty());
    clear_calls();
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 3, 0xFFFFFFFFu});
    EXPECT_EQ(drawn(), "ab cd ");
    ASSERT_EQ(calls_to(kSoundSamplePlay).size(), 1u);
    EXPECT_EQ(calls_to(kSoundSamplePlay)[0].args, (std::vector<uint32_t>{0x72, 0}));
    EXPECT_EQ(read32(ctx, kWordsSounded), 1u);
    // the same limit again: the count of sounds catches up with the words drawn, then stays silent
    clear_calls();
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 3, 0xFFFFFFFFu});
    EXPECT_EQ(calls_to(kSoundSamplePlay).size(), 1u);
    clear_calls();
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 3, 0xFFFFFFFFu});
    EXPECT_TRUE(calls_to(kSoundSamplePlay).empty());
    EXPECT_EQ(read32(ctx, kWordsSounded), 2u);
}

// The colour markup "{#" d "}": '1' the grey set, '2' the red set, '0' the page's own four colours again, and any
// other byte in the digit's place leaves the colours as they are. Each letter is drawn with the four current ones.
TEST_F(TextPages, ColourMarkupSwitchesSetsRestoresThePagesOwnAndIgnoresOtherDigits) {
    put_template(100, 50, 200, 200);
    put_bytes(kTemplate + 0x1c, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42});
    ASSERT_EQ(parse("a{#2}b{#0}c{#1}d{#9}e{#0}f{#2}g{#x}h"), 1u);
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    using Colours = std::vector<uint32_t>;
    // The page's own colours are the template's byte pairs read low byte first, so 0x11, 0x12
    // gives 0x1211.
    const Colours own{0x1211, 0x2221, 0x3231, 0x4241}, grey{0x94b2, 0x528a, 0x0841, 0}, red{0xf800, 0x6000, 0x0800, 0};
    struct Case {
        char letter;
        Colours colours;
    };
    const Case cases[] = {{'a', own},  {'b', red},  {'c', own}, {'d', grey},  // '0' after red: the page's own again
                          {'e', grey}, {'f', own},  {'g', red}, {'h', red}};  // '9' and 'x' change nothing
    auto glyphs = calls_to(kBitmapFontDrawGlyph);
    // One glyph for each of the eight letters: none of the markup, known or not, is drawn as text.
    ASSERT_EQ(glyphs.size(), std::size(cases));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].args[3], static_cast<uint32_t>(cases[i].letter)) << i;
        EXPECT_EQ(Colours(glyphs[i].args.begin() + 4, glyphs[i].args.end()), cases[i].colours) << cases[i].letter;
    }
}

TEST_F(TextPages, AOneLinePageIsDrawnWhateverTheUnusedLineStartsHold) {
    put_template(100, 50, 200, 200);
    ASSERT_EQ(parse("ab cd"), 1u);
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    EXPECT_EQ(drawn(), "ab cd");
}

TEST_F(TextPages, AFailedWordSoundStopsTheDrawing) {
    put_template(100, 50, 200, 200);
    ASSERT_EQ(parse("ab cd ef"), 1u);
    // The word sound answers failure. It is due at the second word, so "ab " is already drawn and
    // nothing of "cd" follows.
    text_doubles().plans[kSoundSamplePlay].result = 0;
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 5, 0xFFFFFFFFu}); }),
              (std::vector<uint32_t>{3044}));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(drawn(), "ab ");
}

TEST_F(TextPages, DoubleByteCharactersAreTwelveWideAndEachIsABreakPoint) {
    set_double_byte(true);
    // five glyphs of 12 in a box of 50: four fit, the fifth begins the second line
    ASSERT_EQ(parse("\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"), 1u);
    // Line starts are byte offsets. Four glyphs take 48 of the 50 pixels and two bytes each, so
    // the fifth starts at 8.
    EXPECT_EQ(line_starts(), (std::vector<uint32_t>{0, 8}));
    stand_in<0x439890>(5).effect = [](CpuContext& c) {
        write32(c, arg(c, 0), read32(c, arg(c, 0)) + 12);
        return 0u;
    };
    call_cdecl(kDraw, {2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    auto glyphs = calls_to(0x439890);
    ASSERT_EQ(glyphs.size(), 5u);
    // The last argument is the address of the glyph's data, entry 210 in a table of 24 bytes an
    // entry.
    EXPECT_EQ(glyphs[0].args[4], 0x4ce090u + 24 * 210);
    EXPECT_EQ(glyphs[4].args[1], 50u + 30);  // the second line
    EXPECT_EQ(glyphs[4].args[3], 0xffffu);
    EXPECT_TRUE(calls_to(kBitmapFontDrawGlyph).empty());
}

TEST_F(TextPages, OnlyPagesInUseAndMarkedAreDrawnOnThePanel) {
    // The page drawing itself is replaced, so only the choice of pages and the arguments handed on
    // are tested.
    stand_in<kDraw>(6);
    call_cdecl(kDrawOnPanel, {});
    EXPECT_TRUE(calls_to(kDraw).empty());
    ASSERT_EQ(parse("ab"), 1u);
    call_cdecl(kShowOnPanel, {2});
    // Page 0 is marked for the panel but not in use, so of the two marked pages only page 2 may be
    // drawn.
    put32(page(0) + 4, 1);
    // The panel's buffer is reached through a handle: the word at 0x50aa54 names entry 5, whose
    // block is the address that the drawing must receive. The pitch is 1280 bytes, 640 pixels of
    // two bytes.
    put_tracked(5, 0x2D000000, 640 * 480 * 2);
    put32(0x50aa54, 5);
    put32(0x50aa60, 1280);
    call_cdecl(kDrawOnPanel, {});
    ASSERT_EQ(calls_to(kDraw).size(), 1u);
    EXPECT_EQ(calls_to(kDraw)[0].args,
              (std::vector<uint32_t>{2, 0x2D000000, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

// The current text page: readers over a parse double.
class CurrentTextPage : public TextTest {
protected:
    CurrentTextPage() {
        // Stands for a successful parse: it marks page 2 as in use and reports a text height of
        // 60, which the frames are sized from. The release double clears the mark again, so
        // opening and closing see a consistent page.
        stand_in<0x43d820>(5).effect = [](CpuContext& c) {
            write32(c, 0x50a440 + 513 * 2, 1);
            write32(c, arg(c, 2), 60);
            return 1u;
        };
        stand_in<0x43e530>(1).effect = [](CpuContext& c) {
            write32(c, 0x50a440 + 513 * 2, 0);
            return 1u;
        };
        stand_in<0x43e0a0>(6);
        stand_in<kFontGet>(1).effect = [](CpuContext& c) { return 7 + arg(c, 0); };
        stand_in<0x4632b0>(2, 0x513f3b);
        stand_in<0x463150>(2, 0x513e00);
        put_text(0x513f3b, "data");
        put_text(0x513e00, "lang");
        put_text(0x4c4688, "%s|%s|%s");
        bind_host_import(0x52584c, "user32.dll", "wsprintfA");
        stand_in<0x447b20>(4);
        stand_in<0x4402a0>(2);
        stand_in<0x43f6e0>(1);
        stand_in<kTint>(7);
        stand_in<kOutline>(7);
        stand_in<kDarken>(6);
        stand_in<0x439be0>(3);
        stand_in<0x439610>(10);
        // The script handle that closing a page with a choice is expected to run.
        put32(0x4fd223, 44);
        put_text(0x4fa524, "");
        put_text(0x20300000, "story");
        put_text(0x20300100, "Title");
    }
    uint32_t read_a(uint32_t style = 0) {
        return call_cdecl(kReadA, {0x20300000, 100, 50, 200, 100, 'A', 'B', style});
    }
    // Queues a page with the small rectangle 1, 2, 3, 4, so a test can tell from the template that
    // the page came from the queue.
    void queue(uint32_t slot, char a) {
        ASSERT_EQ(call_cdecl(kQueueAdd, {slot, 0x20300000, 1, 2, 3, 4, static_cast<uint8_t>(a), 'x', 0}), 1u);
    }
};

TEST_F(CurrentTextPage, ReaderAParsesIntoPageTwoAndRevealsByLine) {
    EXPECT_EQ(read_a(2), 1u);
    auto parse = calls_to(0x43d820)[0];
    EXPECT_EQ(parse.args, (std::vector<uint32_t>{2, kTemplate, kHeightOut, 'A', 'B'}));
    EXPECT_EQ(get_cstr(kTemplate + 0x24), "data|" + std::string(text_data::kOtherName) + "|story");
    EXPECT_EQ(read32(ctx, kTemplate + 0x18), 7u);
    // Reader A starts the line reveal at 1, and as a limit of 1 draws no line, the text appears
    // line by line from nothing.
    EXPECT_EQ(read32(ctx, kRevealLines), 1u);
    EXPECT_EQ(read8(ctx, kStyle), 2u);
    EXPECT_EQ(read32(ctx, kActive), 1u);
}

TEST_F(CurrentTextPage, AStyleThreePageClosedWithAChoiceRunsTheMissionScript) {
    ASSERT_EQ(call_cdecl(kReadC, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300100, 7}), 1u);
    EXPECT_EQ(get_cstr(kCaption), "Title");
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    // The section's first letter and the choice are passed on before the mission script is run.
    EXPECT_EQ(calls_to(0x4402a0)[0].args, (std::vector<uint32_t>{'A', 7}));
    EXPECT_EQ(calls_to(0x43f6e0)[0].args, (std::vector<uint32_t>{44}));
    EXPECT_EQ(read32(ctx, kActive), 0u);
    // closed by the script command instead: the choice is -1 and no script runs
    ASSERT_EQ(call_cdecl(kReadC, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300100, 7}), 1u);
    // The page is opened with choice 7 again and the word is then changed to -1, so the missing
    // script run is due to the choice alone.
    put32(kChoice, 0xFFFFFFFFu);
    clear_calls();
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_TRUE(calls_to(0x43f6e0).empty());
    // No page is open any more, so there is nothing to close and the answer is 0.
    EXPECT_EQ(call_cdecl(kClose, {}), 0u);
}

TEST_F(CurrentTextPage, QueuedPagesOpenLowestSlotFirst) {
    ASSERT_EQ(read_a(), 1u);
    // Slot 3 is filled before slot 1, so the order of opening below can only come from the slot
    // numbers.
    queue(3, 'C');
    queue(1, 'D');
    clear_calls();
    // Closing one page opens the next from the queue in the same call, and each queued page is
    // used once. The last close finds the queue empty and parses nothing.
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_EQ(calls_to(0x43d820)[0].args[3], uint32_t{'D'});
    EXPECT_EQ(read32(ctx, kTemplate + 8), 1u);
    clear_calls();
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_EQ(calls_to(0x43d820)[0].args[3], uint32_t{'C'});
    clear_calls();
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    EXPECT_TRUE(calls_to(0x43d820).empty());
    uint32_t result = 1;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kQueueAdd, {5, 0x20300000, 1, 2, 3, 4, 'a', 'b', 0}); }),
              (std::vector<uint32_t>{577}));
    EXPECT_EQ(result, 0u);
}

TEST_F(CurrentTextPage, AQueuedNameIsKeptWithinItsField) {
    std::string name(300, 'n');
    put_cstr(0x20300200, name);
    ASSERT_EQ(call_cdecl(kQueueAdd, {0, 0x20300200, 1, 2, 3, 4, 'a', 'b', 0}), 1u);
    // The name field has 128 bytes, from offset 4 up to 0x84, so 300 characters are cut to 127 and
    // a terminator. The x value behind the field must still be 1.
    EXPECT_EQ(get_cstr(kQueue + 4), std::string(127, 'n'));
    EXPECT_EQ(read32(ctx, kQueue + 0x84), 1u);
}

TEST_F(CurrentTextPage, ResetDropsThePageAndTheQueueWithoutAScript) {
    ASSERT_EQ(call_cdecl(kReadC, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300100, 7}), 1u);
    queue(2, 'C');
    EXPECT_EQ(call_cdecl(kReset, {}), 1u);
    EXPECT_EQ(read32(ctx, kActive), 0u);
    // Queue entries are 152 bytes apart. The first word of slot 2 is its in-use flag, and reset
    // clears it.
    EXPECT_EQ(read32(ctx, kQueue + 152 * 2), 0u);
    EXPECT_TRUE(calls_to(0x43f6e0).empty());
}

TEST_F(CurrentTextPage, ShowDrawsTheFrameOfTheStyleAndRaisesTheLimits) {
    // the style table: styles 0 to 3 name the four frame routines in order
    put_words(0x43f100, {0x43ed47, 0x43ee2b, 0x43eec2, 0x43efbe});
    EXPECT_EQ(call_cdecl(kShow, {kBuffer, 1280, 1}), 1u);  // no page: only the clip
    EXPECT_EQ(text_doubles().calls.size(), 1u);
    ASSERT_EQ(read_a(1), 1u);
    clear_calls();
    EXPECT_EQ(call_cdecl(kShow, {kBuffer, 1280, 1}), 1u);
    auto tints = calls_to(kTint);
    ASSERT_EQ(tints.size(), 2u);
    // The frame is wider than the text box: it starts 6 left of x = 100 and is 206 wide, so both
    // end at 300.
    EXPECT_EQ(tints[0].args, (std::vector<uint32_t>{kBuffer, 1280, 94, 47, 206, 20, 'R'}));
    EXPECT_EQ(tints[1].args, (std::vector<uint32_t>{kBuffer, 1280, 94, 66, 206, 40, 'B'}));
    EXPECT_EQ(calls_to(kOutline)[0].args[6], 0xc800u);
    // The text is drawn with the reveal limit as it was, 1, and the limit is raised to 2 only for
    // the next show.
    EXPECT_EQ(calls_to(0x43e0a0)[0].args, (std::vector<uint32_t>{2, kBuffer, 1280, 0xFFFFFFFFu, 0xFFFFFFFFu, 1}));
    EXPECT_EQ(read32(ctx, kRevealLines), 2u);
    // a captioned style without a caption draws no frame
    put_bytes(kStyle, {0});
    put_text(kCaption, "");
    clear_calls();
    call_cdecl(kShow, {kBuffer, 1280, 1});
    EXPECT_TRUE(calls_to(kTint).empty());
    EXPECT_EQ(calls_to(0x43e0a0).size(), 1u);
}

TEST_F(CurrentTextPage, TheCaptionedFramesAndTheUnshadedBoxDrawTheirRectanglesAndCaption) {
    // The table in another order than the routines' addresses: the style picks a routine by its entry.
    put_words(0x43f100, {0x43eec2, 0x43efbe, 0x43ee2b, 0x43ed47});
    ASSERT_EQ(call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300100}), 1u);  // text height 60
    // With the shade word at 0 the box style tints its rectangle; with it set, the same style
    // darkens instead.
    put32(0x50b4bc, 0);  // the shade word of the box style
    struct Rect { uint32_t x, y, w, h, colour; };
    struct Case { uint8_t style; Rect tint, outline; bool caption; uint32_t cx, cy; };
    // Through the reordered table style 3 reaches the routine listed first for style 0 in the
    // usual order, style 0 the third and style 1 the fourth, so a choice fixed by style number
    // would fail here.
    const Case cases[] = {{3, {94, 26, 206, 80, 'G'}, {95, 26, 204, 79, 0x0320}, true, 100, 42},
                          {0, {94, 48, 206, 54, 'B'}, {94, 48, 206, 54, 0x0013}, true, 95, 45},
                          {1, {94, 46, 202, 56, 'R'}, {94, 46, 202, 56, 0x6000}, false, 0, 0}};
    for (const Case& c : cases) {
        put_bytes(kStyle, {c.style});
        clear_calls();
        EXPECT_EQ(call_cdecl(kShow, {kBuffer, 1280, 1}), 1u);
        ASSERT_EQ(calls_to(kTint).size(), 1u) << int(c.style);
        EXPECT_EQ(calls_to(kTint)[0].args,
                  (std::vector<uint32_t>{kBuffer, 1280, c.tint.x, c.tint.y, c.tint.w, c.tint.h, c.tint.colour}))
            << int(c.style);
        ASSERT_EQ(calls_to(kOutline).size(), 1u) << int(c.style);
        EXPECT_EQ(calls_to(kOutline)[0].args, (std::vector<uint32_t>{kBuffer, 1280, c.outline.x, c.outline.y,
                                                                     c.outline.w, c.outline.h, c.outline.colour}))
            << int(c.style);
        EXPECT_TRUE(calls_to(kDarken).empty());
        if (c.caption) {
            ASSERT_EQ(calls_to(0x439be0).size(), 1u);
            EXPECT_EQ(calls_to(0x439be0)[0].args, (std::vector<uint32_t>{8, kBuffer, 1280}));
            ASSERT_EQ(calls_to(0x439610).size(), 1u);
            EXPECT_EQ(calls_to(0x439610)[0].args,
                      (std::vector<uint32_t>{8, kCaption, c.cx, c.cy, 0, 0xffff, 0x632c, 0, 0, 0}));
        } else {
            EXPECT_TRUE(calls_to(0x439610).empty()) << int(c.style);
        }
        EXPECT_EQ(calls_to(0x43e0a0).size(), 1u);
    }
    // Without the frame only the text is drawn.
    clear_calls();
    call_cdecl(kShow, {kBuffer, 1280, 0});
    EXPECT_TRUE(calls_to(kTint).empty());
    EXPECT_TRUE(calls_to(kOutline).empty());
    EXPECT_EQ(calls_to(0x43e0a0).size(), 1u);
}

TEST_F(CurrentTextPage, ReaderBShowsItsCaptionAtOnceAndFallsBackToTheStarSection) {
    // The parse finds only the section "**".
    stand_in<0x43d820>(5).effect = [](CpuContext& c) {
        if (arg(c, 3) != '*' || arg(c, 4) != '*') return 0u;
        write32(c, 0x50a440 + 513 * 2, 1);
        write32(c, arg(c, 2), 60);
        return 1u;
    };
    // Both words get values of their own first, so the checks can tell "left alone" from
    // "cleared".
    put32(0x50b4bc, 9);   // the shade word: reader b leaves it
    put32(kChoice, 4);    // and the choice
    uint32_t result = 0;
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300100}); }),
              (std::vector<uint32_t>{}));
    EXPECT_EQ(result, 1u);
    auto parses = calls_to(0x43d820);
    ASSERT_EQ(parses.size(), 2u);
    EXPECT_EQ(parses[0].args, (std::vector<uint32_t>{2, kTemplate, kHeightOut, 'A', 'B'}));
    EXPECT_EQ(parses[1].args, (std::vector<uint32_t>{2, kTemplate, kHeightOut, '*', '*'}));
    EXPECT_EQ(get_cstr(kTemplate + 0x24), "data|" + std::string(text_data::kOtherName) + "|story");
    EXPECT_EQ(read32(ctx, kTemplate + 8), 100u);
    EXPECT_EQ(read32(ctx, kTemplate + 20), 100u);
    EXPECT_EQ(read8(ctx, kStyle), 2u);
    // All four reveal limits are set to no limit, so the text appears in full at the first show.
    for (uint32_t word : {0x50b4c4u, 0x50b4c8u, 0x50b4ccu, 0x50b4d0u}) EXPECT_EQ(read32(ctx, word), 0xFFFFFFFFu);
    EXPECT_EQ(get_cstr(kCaption), "Title");
    EXPECT_EQ(read32(ctx, 0x50b4bc), 9u);
    EXPECT_EQ(read32(ctx, kChoice), 4u);
    EXPECT_EQ(read32(ctx, kActive), 1u);
    // Found at the first try: one parse.
    clear_calls();
    // The letters are already the fallback's, so a single parse is enough.
    ASSERT_EQ(call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, '*', '*', 0x20300100}), 1u);
    EXPECT_EQ(calls_to(0x43d820).size(), 1u);
    // Neither section: 0, no report, the closed page stays closed and its look as it was.
    EXPECT_EQ(call_cdecl(kClose, {}), 1u);
    // A different style, reveal limit and caption address are set up so that any write made before
    // the parse succeeds would show. A failed read must change none of them.
    put_bytes(kStyle, {1});
    put32(kRevealLines, 3);
    put_text(0x20300200, "Other");
    stand_in<0x43d820>(5, 0);
    clear_calls();
    EXPECT_EQ(reports_of([&] { result = call_cdecl(kReadB, {0x20300000, 100, 50, 200, 100, 'A', 'B', 0x20300200}); }),
              (std::vector<uint32_t>{}));
    EXPECT_EQ(result, 0u);
    // Both the section asked for and "**" were tried before giving up.
    EXPECT_EQ(calls_to(0x43d820).size(), 2u);
    EXPECT_EQ(read32(ctx, kActive), 0u);
    EXPECT_EQ(read8(ctx, kStyle), 1u);
    EXPECT_EQ(read32(ctx, kRevealLines), 3u);
    EXPECT_EQ(get_cstr(kCaption), "Title");
}

TEST_F(CurrentTextPage, ReaderDWithShadeDarkensTheBox) {
    put_words(0x43f100, {0x43ed47, 0x43ee2b, 0x43eec2, 0x43efbe});
    put_text(0x4c4000, "%s/%s/%s");
    stand_in<0x438980>(1, 1);
    ASSERT_EQ(call_cdecl(kReadD, {0x20300000, 100, 50, 200, 100, 1, 'A', 'B'}), 1u);
    EXPECT_EQ(read8(ctx, kStyle), 1u);
    // Reader D chose style 1, so the test switches to style 3, the box style in this table order,
    // which looks at the shade word set by the reader's sixth argument.
    put_bytes(kStyle, {3});
    clear_calls();
    call_cdecl(kShow, {kBuffer, 1280, 1});
    // The darkened box has the page's full height of 100, not the text height of 60.
    EXPECT_EQ(calls_to(kDarken)[0].args, (std::vector<uint32_t>{kBuffer, 1280, 94, 66, 206, 100}));
}

}  // namespace
}  // namespace recomp::test
