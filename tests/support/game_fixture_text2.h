// The test values of the interface drawing's data, laid down by GameTest::put_text2_data()
// (game_fixture_text2.cpp).
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::text2_data {

// Made-up block addresses of the card's mode icons (frames 21, 22, 23 in that order) and the entries of its
// table by mode - 1: modes 1 to 5 draw frames 21, 22, 23, 21, 22.
inline constexpr uint32_t kModeIconBlocks[3] = {0x474700, 0x474710, 0x474720};
inline constexpr uint32_t kModeIconFrames[5] = {21, 22, 23, 21, 22};

// Made-up block addresses of the stat row's first frames (frames 5, 1, 2, 0, 3, 4 in that order); kind k goes to
// block 5 - k, so kinds 0 to 5 take frames 4, 3, 0, 2, 1, 5.
inline constexpr uint32_t kStatRowBlocks[6] = {0x473f00, 0x473f10, 0x473f20, 0x473f30, 0x473f40, 0x473f50};
inline constexpr uint32_t kStatRowFrames[6] = {4, 3, 0, 2, 1, 5};

// The offers: kind k (0 to 22) selects table entry k, whose code is the k-th body in ascending address order;
// kinds 23 to 44 select entry 23, the common end.
inline constexpr uint32_t kOfferBodies[23] = {
    0x476360, 0x476469, 0x47656c, 0x47665f, 0x47677a, 0x476833, 0x4768c9, 0x47695d, 0x4769f1, 0x476a82, 0x476b42, 0x476c22,
    0x476cef, 0x476dd6, 0x476edc, 0x476f56, 0x47705a, 0x477140, 0x4771fa, 0x4772da, 0x477390, 0x477447, 0x4774fe};
inline constexpr uint32_t kOfferCommonEnd = 0x477600, kOfferCommonEntry = 23;

// The chat line's texts: the formats of a line (out with recipients, out, with recipients, plain, a player
// left), the status copy, the label format, the initial name and status, the entry's suffix and the four slot
// markers.
inline constexpr const char *kOutRecipientsFormat = "%s%s>%s: %s", *kOutFormat = "%s%s: %s",
                             *kRecipientsFormat = "%s>%s: %s", *kPlainFormat = "%s: %s", *kLeftFormat = "%s %s",
                             *kStatusFormat = shared_texts::kCopyFormatText, *kLabelFormat = "F%d", *kInitialName = "?",
                             *kInitialStatus = "ready", *kEntrySuffix = shared_texts::kEntryCursorText;
// The chat markers: the texts of the numbers 1 to 4.
inline constexpr const char* kMarkers[4] = {"1", "2", "3", "4"};
// Made-up blocks of the chat colours (red, blue, yellow, white in that order); sides 1 to 4 reach red, white, blue
// and yellow.
inline constexpr uint32_t kChatColourBlocks[4] = {0x480d00, 0x480d10, 0x480d20, 0x480d30};

// The game events of kind 4: made-up blocks (player event, table request, player left, event flag, unit order,
// none, in that order); subkinds 25 and 32 reach the player event, 27 the table request, 29 the player left, 30
// the event flag, 42 the unit order, the others none.
inline constexpr uint32_t kNetEventBlocks[6] = {0x481200, 0x481210, 0x481220, 0x481230, 0x481240, 0x481250};
inline constexpr uint32_t kSubkindPlayerLeft = 29, kSubkindEventFlag = 30;

// The voices: made-up blocks of the rules A to G and none, event kinds 0 to 6 reaching rules A to G and 7 to 9
// none (the table at kVoiceRuleTable); made-up blocks of the ten name pairs, voice set s reaching pair (s - 1) mod 10
// (the table at kVoicePairTable). That is the game's data as the synthetic game lays it. The pairs' strings are
// "f<n>" and the text of the number n + 1, "s9" for pair 9 (the first strings of pairs 0 and 1 are one text, "f0";
// the second strings of pairs 0 to 3 are the chat markers "1" to "4"), the path format "%s|%s%s-%d-%d".
inline constexpr uint32_t kVoiceRuleTable = 0x47bc00, kVoicePairTable = 0x47bc28;
inline constexpr uint32_t kVoiceRuleBlocks[8] = {0x47b900, 0x47b910, 0x47b920, 0x47b930,
                                                 0x47b940, 0x47b950, 0x47b960, 0x47b970};
inline constexpr uint32_t kVoicePairBlocks[10] = {0x47ba00, 0x47ba10, 0x47ba20, 0x47ba30, 0x47ba40,
                                                  0x47ba50, 0x47ba60, 0x47ba70, 0x47ba80, 0x47ba90};
// The two tables as the voice tests lay them over that, away from the listing's order: kind 0 none, 1 C, 2 F, 3 A,
// 4 G, 5 D, 6 none, 7 B, 8 E, 9 none (the rule block of each kind, 7 standing for none); voice set s reaching pair
// (s + 2) mod 10.
inline constexpr uint32_t kVoiceRuleOfKind[10] = {7, 2, 5, 0, 6, 3, 7, 1, 4, 7};
inline constexpr uint32_t voice_pair_of_set(uint32_t set) { return (set + 2) % 10; }
inline constexpr const char* kVoicePathFormat = "%s|%s%s-%d-%d";

}  // namespace recomp::test::text2_data
