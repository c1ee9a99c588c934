// The interface drawing's switch tables, with the test values of game_fixture_text2.h.
#include "support/game_fixture.h"
#include "support/game_fixture_text2.h"

#include <string>

namespace recomp::test {

// Most switches here are a table of block addresses; the offers and net events also have a byte
// table that turns a kind into an entry number, so both tables must agree.
void GameTest::put_text2_data() {
    using namespace text2_data;
    put_words(0x474830, {kModeIconBlocks[0], kModeIconBlocks[1], kModeIconBlocks[2], kModeIconBlocks[0],
                         kModeIconBlocks[1]});
    put_words(0x474068, {kStatRowBlocks[5], kStatRowBlocks[4], kStatRowBlocks[3], kStatRowBlocks[2],
                         kStatRowBlocks[1], kStatRowBlocks[0]});
    // The byte table starts right after the 24 address words: 0x477648 + 4 * 24 is 0x4776a8. Kind
    // 5 stores 5, and kind 30 stores 23, the common end.
    for (uint32_t kind = 0; kind <= 44; ++kind) write8(ctx, 0x4776a8 + kind, kind < 23 ? kind : kOfferCommonEntry);
    for (uint32_t n = 0; n < 23; ++n) write32(ctx, 0x477648 + 4 * n, kOfferBodies[n]);
    write32(ctx, 0x477648 + 4 * kOfferCommonEntry, kOfferCommonEnd);
    put_text(0x4fa524, "");
    put_text(0x4f6748, kOutRecipientsFormat);
    put_text(0x4f673c, kOutFormat);
    put_text(0x4f6730, kRecipientsFormat);
    put_text(0x4cb054, kPlainFormat);
    put_text(0x4ca4f0, kLeftFormat);
    put_text(shared_texts::kCopyFormat, kStatusFormat);
    put_text(0x4f66e8, kLabelFormat);
    put_text(0x4f6758, kInitialName);
    put_text(0x4f66dc, kInitialStatus);
    // put_shell2_data and put_text_data write this address from the same shared text, so the order
    // of the calls does not change it.
    put_text(shared_texts::kEntryCursor, kEntrySuffix);
    for (uint32_t i = 0; i < 4; ++i) put_text(shared_texts::number_text(i + 1), kMarkers[i]);
    // The chat colours: sides 1 to 4 reach the red, white, blue and yellow blocks.
    put_words(0x481454, {kNetEventBlocks[0], kNetEventBlocks[1], kNetEventBlocks[2], kNetEventBlocks[3],
                         kNetEventBlocks[4], kNetEventBlocks[5], kNetEventBlocks[5]});
    // Bytes are indexed by subkind - 25, so 29 lands at offset 4 and holds entry 2. Entries 5 and
    // 6 both lead to the none block; unlisted subkinds use 6.
    for (uint32_t subkind = 25; subkind <= 42; ++subkind) {
        uint8_t entry = subkind == 25 || subkind == 32 ? 0
                        : subkind == 27                ? 1
                        : subkind == kSubkindPlayerLeft ? 2
                        : subkind == kSubkindEventFlag  ? 3
                        : subkind == 42                 ? 4
                                                        : 6;
        write8(ctx, 0x481470 + subkind - 25, entry);
    }
    put_text(0x4f66ec, "%s %d");
    put_text(0x4cd014, "%s %s %d");
    // Ten words fill 0x28 bytes, exactly up to kVoicePairTable.
    for (uint32_t kind = 0; kind < 10; ++kind) write32(ctx, kVoiceRuleTable + 4 * kind, kVoiceRuleBlocks[kind < 7 ? kind : 7]);
    // Sets 11 and 12 wrap round to pairs 0 and 1.
    for (uint32_t set = 1; set <= 12; ++set)
        write32(ctx, kVoicePairTable + 4 * (set - 1), kVoicePairBlocks[(set - 1) % 10]);
    const uint32_t firsts[10] = {0x4ccef0, 0x4ccef0, 0x4ccee8, 0x4ccee0, 0x4ccedc,
                                 0x4cced4, 0x4ccecc, 0x4ccec4, 0x4ccec0, 0x4cceb8};
    // Pairs 0 and 1 share an address, so counting down makes "f0" the last write there; counting
    // up would leave "f1".
    for (int i = 9; i >= 0; --i) put_text(firsts[i], "f" + std::to_string(i));
    // The second strings of pairs 0 to 8 are the texts of the numbers 1 to 9 (pairs 0 to 3 the chat markers).
    for (uint32_t i = 4; i < 9; ++i) put_text(shared_texts::number_text(i + 1), shared_texts::number_text_value(i + 1));
    put_text(0x4c18b8, "s9");
    put_text(0x4cce9c, kVoicePathFormat);
    put_words(0x480d5c, {kChatColourBlocks[0], kChatColourBlocks[3], kChatColourBlocks[1], kChatColourBlocks[2]});
}

}  // namespace recomp::test
