/*
 * Writes into guest memory the texts and jump tables by which script text is classified and its
 * keywords matched. Two small generators derive each keyword from its number, so a test can spell
 * a command by position and get exactly the text laid down. put_script_data runs them over the
 * address arrays, derives the letter entry table from the generated first letters, then lays pairs
 * of tables in which a character picks a class byte and the class picks a target address.
 */
#include <cstdio>
#include <utility>

#include "support/game_fixture.h"
#include "support/game_fixture_script.h"

namespace recomp::test {
namespace script_data {

// The integer division spreads 94 positions over 22 letters without skipping one: position 5 gives
// 88 / 94 = 0 and "A05", position 6 gives 110 / 94 = 1 and "B06", position 94 gives 2046 / 94 = 21
// and "V94".
std::string command_keyword(int position) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d", 'A' + (position - 1) * 22 / 94, position);
    return text;
}

std::string condition_keyword(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "c%02d", n);
    return text;
}

}  // namespace script_data

namespace {

// Keyword texts of the 94 command positions and the 14 conditions.
constexpr uint32_t kCommandTexts[94] = {
    0x4c57f8, 0x4c57e8, 0x4c57d0, 0x4c57c8, 0x4c57c0, 0x4c57b0, 0x4c57a4, 0x4c5798, 0x4c5788, 0x4c5774, 0x4c576c,
    0x4c5760, 0x4c5754, 0x4c5740, 0x4c5734, 0x4c5728, 0x4c571c, 0x4c5710, 0x4c5708, 0x4c56fc, 0x4c56ec, 0x4c56dc,
    0x4c56d4, 0x4c56c8, 0x4c56bc, 0x4c56ac, 0x4c56a0, 0x4c5694, 0x4c5684, 0x4c5678, 0x4c5668, 0x4c565c, 0x4c5648,
    0x4c5634, 0x4c5628, 0x4c5618, 0x4c5604, 0x4c55f8, 0x4c55e8, 0x4c55d8, 0x4c55c8, 0x4c55b4, 0x4c55a8, 0x4c5598,
    0x4c5584, 0x4c5578, 0x4c5564, 0x4c3ff8, 0x4c5558, 0x4c554c, 0x4c553c, 0x4c5530, 0x4c5524, 0x4c5514, 0x4c5508,
    0x4c54fc, 0x4c54f0, 0x4c54e0, 0x4c54d4, 0x4c54d0, 0x4c54c0, 0x4c54b0, 0x4c54a4, 0x4c5498, 0x4c5488, 0x4c547c,
    0x4c546c, 0x4c545c, 0x4c5450, 0x4c5444, 0x4c5438, 0x4c5428, 0x4c5418, 0x4c5408, 0x4c53f8, 0x4c53e8, 0x4c53dc,
    0x4c53d0, 0x4c53c0, 0x4c53b0, 0x4c53a0, 0x4c5390, 0x4c5380, 0x4c5370, 0x4c536c, 0x4c5360, 0x4c5358, 0x4c5350,
    0x4c5348, 0x4c5338, 0x4c532c, 0x4c5320, 0x4c5314, 0x4c5308};
// The address of each position's compare.
constexpr uint32_t kCompareAt[94] = {
    0x442df9, 0x442e3f, 0x442e85, 0x442ecb, 0x442f11, 0x442f57, 0x442f9d, 0x442fe3, 0x443029, 0x44306f, 0x4430b5,
    0x4430fb, 0x443141, 0x443187, 0x4431cd, 0x443213, 0x443259, 0x44329f, 0x4432e5, 0x443333, 0x443379, 0x4433bf,
    0x443405, 0x44344b, 0x443491, 0x4434d7, 0x44351d, 0x443563, 0x4435a9, 0x4435ef, 0x443635, 0x44367b, 0x4436c1,
    0x443707, 0x44374d, 0x443793, 0x4437d9, 0x44381f, 0x443865, 0x4438ab, 0x4438f1, 0x443937, 0x44397d, 0x4439c3,
    0x443a09, 0x443a4f, 0x443a95, 0x443adb, 0x443b21, 0x443b67, 0x443bad, 0x443bf3, 0x443c39, 0x443c7f, 0x443cc5,
    0x443d0b, 0x443d51, 0x443d97, 0x443ddd, 0x443e23, 0x443e69, 0x443eaf, 0x443ef5, 0x443f3b, 0x443f81, 0x443fc7,
    0x44400d, 0x444053, 0x444099, 0x4440df, 0x444125, 0x44416b, 0x4441b1, 0x4441f7, 0x44423d, 0x444283, 0x4442c9,
    0x44430f, 0x444355, 0x44439b, 0x4443e1, 0x444427, 0x44446d, 0x4444b3, 0x4444f9, 0x44453f, 0x444585, 0x4445cb,
    0x444611, 0x444657, 0x44469d, 0x4446e3, 0x444729, 0x44476f};
constexpr uint32_t kConditionTexts[14] = {0x4c58c0, 0x4c58b0, 0x4c589c, 0x4c5890, 0x4c5884, 0x4c5870, 0x4c5864,
                                          0x4c5854, 0x4c5840, 0x4c5834, 0x4c5824, 0x4c5818, 0x4c580c, 0x4c57fc};

}  // namespace

void GameTest::put_script_data() {
    // A byte table of class indices for the characters first to last.
    auto put_index_table = [&](uint32_t table, int first, int last, uint8_t fallback,
                               std::initializer_list<std::pair<int, uint8_t>> classes) {
        // The fallback must go in first, or it would overwrite the listed classes. Listed
        // characters have to lie from first to last, because the offset c - first is not checked
        // and would land outside the table.
        for (int c = first; c <= last; ++c) write8(ctx, table + static_cast<uint32_t>(c - first), fallback);
        for (auto [c, index] : classes) write8(ctx, table + static_cast<uint32_t>(c - first), index);
    };
    // Keywords must stay at three characters: position 1 at 0x4c57f8 has only four bytes,
    // terminator included, before condition 14 at 0x4c57fc.
    for (int k = 1; k <= 94; ++k) put_text(kCommandTexts[k - 1], script_data::command_keyword(k));
    for (int n = 1; n <= 14; ++n) put_text(kConditionTexts[n - 1], script_data::condition_keyword(n));
    // The letter entry table: each letter A to V starts at its first keyword.
    for (int letter = 0; letter < 22; ++letter) {
        // Walking down from 94 leaves the lowest matching position. Letter B covers positions 6 to
        // 9, so first ends at 6 and the entry at 0x4447c0 gets kCompareAt[5], 0x442f57.
        int first = 94;
        for (int k = 94; k >= 1; --k)
            if (script_data::command_keyword(k)[0] == 'A' + letter) first = k;
        put32(0x4447bc + 4 * static_cast<uint32_t>(letter), kCompareAt[first - 1]);
    }

    put_text(shared_texts::kEndWord, script_data::kEndWord);
    put_text(0x4c4884, script_data::kDefaultText);
    put_text(0x4fa524, "");
    put_text(0x4c46f4, "script");
    // put_saved_games_data writes the same value here, so the order of the two calls does not
    // matter for this text.
    put_text(shared_texts::kNoPassword, script_data::kNoPassword);
    put_text(shared_texts::kFirstMissionBase, script_data::kFirstMissionA);
    put_text(shared_texts::kFirstMissionAddOn, script_data::kFirstMissionB);
    put_text(0x4c11cc, script_data::kMessageFormat);
    put_text(shared_texts::kScriptPathFormat, shared_texts::kScriptPathFormatText);
    put_text(0x4c52fc, script_data::kListLineFormat);

    // Item classes: targets comment, end mark, condition, invert, reset, label, command (three times).
    put_words(0x43fb90, {0x43f78e, 0x43f7a9, 0x43f819, 0x43f8a0, 0x43f8b8, 0x43f8cb, 0x43f8f6, 0x43f8f6, 0x43f8f6});
    // '>' is at offset 62 - 35 = 27 and holds class 2, so it leads to the third word, 0x43f819. No
    // character gets class 7 or 8.
    put_index_table(0x43fbb4, '#', '|', 6,
                    {{'#', 0}, {'.', 1}, {'&', 2}, {'|', 2}, {'>', 2}, {'?', 2}, {'^', 3}, {'*', 4}, {':', 5}});
    // Token classes: quote, separator, drop-or-stall, drop, drop-or-keep, then plain (five entries).
    put_words(0x4400a4, {0x43ffe2, 0x44000f, 0x440027, 0x440033, 0x440035, 0x440041, 0x440041, 0x440041, 0x440041,
                         0x440041});
    // '%' is at offset 37 - 9 = 28 and holds class 4, the fifth word, 0x440035.
    put_index_table(0x4400cc, 9, ']', 5,
                    {{'"', 0}, {' ', 1}, {'\t', 1}, {'\r', 1}, {'\n', 1}, {',', 1}, {'(', 1}, {'\'', 2}, {'$', 3},
                     {'%', 4}});
    // Blanks: three skipping targets below the one that ends the skipping.
    put_words(0x440274, {0x440230, 0x440238, 0x440240, 0x440250});
    // Space shares class 0 with tab, which is why four blanks need only three targets.
    put_index_table(0x440284, 9, 32, 3, {{'\t', 0}, {'\n', 1}, {'\r', 2}, {' ', 0}});

    // The state bonus table, states 1 to 5.
    put_words(0x43bbb8, {0x43ba7e, 0x43ba7a, 0x43ba73, 0x43ba85, 0x43ba8c});
}

}  // namespace recomp::test
