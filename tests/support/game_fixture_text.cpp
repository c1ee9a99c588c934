#include "support/game_fixture.h"
#include "support/game_fixture_text.h"

namespace recomp::test {
namespace {

// The non-kanji runs of the double-byte glyph tables: first code and count.
struct Run {
    uint16_t first, count;
};
constexpr Run kNonkanjiRuns[19] = {{0x8140, 63}, {0x8180, 45}, {0x81b8, 8},  {0x81c8, 7},  {0x81da, 15},
                                   {0x81f0, 8},  {0x81fc, 1},  {0x824f, 10}, {0x8260, 26}, {0x8281, 26},
                                   {0x829f, 83}, {0x8340, 63}, {0x8380, 23}, {0x839f, 24}, {0x83bf, 24},
                                   {0x8440, 33}, {0x8470, 15}, {0x8480, 18}, {0x849f, 32}};

}  // namespace

void GameTest::put_text_data() {
    using namespace text_data;
    put_text(shared_texts::kLanguageTexts[4], kDoubleByteName);
    put_text(0x510780, kOtherName);

    // The glyph piece tables: runs in code order, each first index the count of the codes before it.
    uint32_t index = 0;
    for (uint32_t k = 0; k < 19; ++k) {
        put32(0x4f6578 + 4 * k, kNonkanjiRuns[k].first | (index << 16));
        index += kNonkanjiRuns[k].count;
    }
    // Level 1: 0x889f..0x88fc, then per lead byte 0x89..0x97 two runs, then 0x9840..0x9872.
    index = 0;
    uint32_t k = 0;
    auto level = [&](uint32_t pieces, uint32_t first, uint32_t count) {
        put32(pieces + 4 * k, first | (index << 16));
        index += count;
        ++k;
    };
    level(0x4f65c8, 0x889f, 94);
    for (uint32_t lead = 0x89; lead <= 0x97; ++lead) {
        level(0x4f65c8, lead << 8 | 0x40, 63);
        level(0x4f65c8, lead << 8 | 0x80, 125);
    }
    level(0x4f65c8, 0x9840, 51);
    // Level 2: 0x989f..0x98fc, lead bytes 0x99..0x9f and 0xe0..0xe9 two runs each, then 0xea40 and 0xea80..0xeaa4.
    index = 0;
    k = 0;
    level(0x4f6648, 0x989f, 94);
    for (uint32_t lead = 0x99; lead <= 0x9f; ++lead) {
        level(0x4f6648, lead << 8 | 0x40, 63);
        level(0x4f6648, lead << 8 | 0x80, 125);
    }
    for (uint32_t lead = 0xe0; lead <= 0xea; ++lead) {
        level(0x4f6648, lead << 8 | 0x40, 63);
        level(0x4f6648, lead << 8 | 0x80, lead == 0xea ? 37 : 125);
    }

    // The text entry's switch tables.
    for (uint32_t c = 0; c < 5; ++c) put32(0x4392bc + 4 * c, 0x7e100000 + 0x10 * c);
    put_bytes(0x4392d0, kEntryKeyCases, 12);
    for (uint32_t a = 0; a < 4; ++a) put32(0x439428 + 4 * a, 0x7e100100 + 0x10 * kEntryOutcomes[a]);
    put_text(shared_texts::kEntryCursor, kEntrySuffix);
    put_text(shared_texts::kEntryCancelled, kEntryCancelled);

    // The page picture's ways by display path: copy, copy, convert, convert.
    put_words(0x43ccac, {0x7e100400, 0x7e100400, 0x7e100410, 0x7e100410});
    // The page labels' colour codes 1 to 8, in the order of their blocks.
    for (uint32_t c = 0; c < 8; ++c) put32(0x43e6c4 + 4 * c, 0x7e100500 + 0x10 * c);

    // The tint's letter tables: the jump tables name each case once (the unchanged case twice in RGB555).
    for (uint32_t c = 0; c < 7; ++c) put32(0x43f3f8 + 4 * c, 0x7e100200 + 0x10 * c);
    for (uint32_t c = 0; c < 7; ++c) put32(0x43f3c4 + 4 * c, 0x7e100300 + 0x10 * (c < 6 ? c : 5));
    put_bytes(0x43f414, kTint565Cases, 24);
    put_bytes(0x43f3e0, kTint555Cases, 24);
}

}  // namespace recomp::test
