#include "support/game_fixture.h"
#include "support/game_fixture_main_menu.h"
#include "support/game_fixture_main_menu2.h"

namespace recomp::test {

void GameTest::put_main_menu_data() {
    using namespace main_menu_data;
    for (uint32_t page = 0; page < 17; ++page) put32(0x44fb7c + 4 * page, kPageHandlers[page]);
    for (uint32_t item = 0; item < 6; ++item) put32(0x44fc04 + 4 * item, kMainActions[item]);
    for (uint32_t item = 0; item < 8; ++item) {
        put32(0x44fbc0 + 4 * item, kProviderActions[item]);
        put32(0x44fc1c + 4 * item, kSessionActions[item]);
    }
    // The set-up page's routing, as the main menu's second part has it.
    for (uint32_t i = 0; i < 14; ++i) put32(0x44fc3c + 4 * i, main_menu2_data::kSetupTargets[i]);
    for (uint32_t item = 0; item < 23; ++item) write8(ctx, 0x44fc74 + item, main_menu2_data::kSetupItemTarget[item]);
    for (uint32_t i = 0; i < 6; ++i) put32(0x44fbe0 + 4 * i, kRosterTargets[i]);
    constexpr uint8_t kRosterIndex[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
    for (uint32_t item = 0; item < 12; ++item) write8(ctx, 0x44fbf8 + item, kRosterIndex[item]);
    for (uint32_t item = 0; item < 12; ++item) put32(0x44fc9c + 4 * item, kSidesActions[item]);

    // Key actions: six entries over four blocks (previous, next, activate, nothing in ascending order); class
    // 3 reaches activate through the sixth entry.
    put_words(0x44bc0c, {0x7E100000, 0x7E100010, 0x7E100020, 0x7E100030, 0x7E100030, 0x7E100020});
    constexpr uint8_t kEntryOfAction[4] = {0, 1, 2, 4};
    for (uint32_t key_class = 0; key_class < 12; ++key_class) {
        uint8_t entry = kEntryOfAction[static_cast<uint32_t>(kKeyActions[key_class])];
        if (key_class == 3) entry = 5;
        write8(ctx, 0x44bc24 + key_class, entry);
    }
    // Buttons 0x201 to 0x205: left down, left up, the double click's block, right down, right up.
    put_words(0x44bc30, {0x7E100100, 0x7E100110, 0x7E100140, 0x7E100120, 0x7E100130});
    // Credits styles '0' to '4': two rules, one rule, plain, nothing, plain.
    put_words(0x44c03c, {0x7E100200, 0x7E100210, 0x7E100220, 0x7E100230, 0x7E100220});

    put_text(0x4fa524, "");
    put_text(shared_texts::kEntryCursor, kCaret);
    put_text(0x4c3c04, kChatFormat);
    put_text(0x4ca1e0, kMenuTracks);
    put_text(shared_texts::number_text(kCreditsTracksNumber), shared_texts::number_text_value(kCreditsTracksNumber));
    put_text(shared_texts::kCopyFormat, kCreditsFormat);
    put_text(shared_texts::kEndWord, kCreditsEnd);
    put_text(0x4ca524, kMarkerPathFormat);
    put_text(0x4ca51c, kOptionStart);
    put_text(shared_texts::kVersionStart, kVersionStart);
    put_text(0x4ca514, kCommonPiece);
    put_text(0x4ca504, kNumberFormat);
    constexpr uint32_t kSuffixAddresses[3] = {0x4ca500, 0x4ca4fc, 0x4ca4f8};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t language = kStartupWordLanguages[i];
        put_text(shared_texts::kLanguageTexts[language], shared_texts::kLanguageTextValues[language]);
        put_text(kSuffixAddresses[i], kSuffixes[i]);
    }
    put_text(0x4ca4f0, kLineFormat);
}

}  // namespace recomp::test
