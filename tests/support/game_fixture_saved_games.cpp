/*
 * Writes the texts, the list origin and the switch tables that the saved games and mission result
 * code reads into guest memory at fixed addresses. The tables hold block addresses from the
 * header's arrays, so a test can tell which case was chosen by the address reached.
 */
#include "support/game_fixture.h"
#include "support/game_fixture_saved_games.h"

namespace recomp::test {

void GameTest::put_saved_games_data() {
    using namespace saved_games_data;
    put_text(0x4c5e58, kPrefix);
    put_text(0x4c5e60, kPrefixAddOn);
    put_text(0x4c5e24, kNameFormat);
    put_text(0x4c5e30, kNameFormatLoad);
    put_text(0x4c5e40, kNameFormatSides);
    put_text(shared_texts::kCopyFormat, kTextFormat);
    put_text(0x4c5e1c, kLabelFormat);
    put_text(shared_texts::kEntryCursor, kCursorMark);
    put_text(shared_texts::kEntryCancelled, kCancelMark);
    put_text(shared_texts::kNoPassword, kNoPassword);
    put_text(0x4fa524, "");
    put32(0x4c5be0, static_cast<uint32_t>(kOriginX));
    put32(0x4c5be4, static_cast<uint32_t>(kOriginY));
    for (uint32_t i = 0; i < 5; ++i) {
        put32(0x449304 + 4 * i, kClickBlocks[i]);
        put32(0x448410 + 4 * i, kTitleBlocks[i]);
        put32(0x448758 + 4 * i, kButtonBlocks[i]);
    }
    for (uint32_t i = 0; i < 6; ++i) put32(0x45dc3c + 4 * i, kKeyBlocks[i]);
    // These bytes start right after the six words above (0x45dc3c + 24). Class 2 holds action 3,
    // which selects block 0x45da30.
    for (uint32_t i = 0; i < 12; ++i) write8(ctx, 0x45dc54 + i, kKeyActionOfClass[i]);
    for (uint32_t i = 0; i < 4; ++i) put32(0x45ddf4 + 4 * i, kKindBlocks[i]);
    for (uint32_t i = 0; i < 6; ++i) put32(0x45de04 + 4 * i, kStatusBlocks[i]);
    for (uint32_t i = 0; i < 4; ++i) put32(0x45ea50 + 4 * i, kChoiceBlocks[i]);
    // Entry i serves status i + 1.
    for (uint32_t i = 0; i < 5; ++i) put32(0x45eafc + 4 * i, kStatusLabelBlocks[i]);
}

}  // namespace recomp::test
