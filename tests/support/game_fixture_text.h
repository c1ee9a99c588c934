// The test values of the text, font, button and page code's data, laid down by GameTest::put_text_data()
// (game_fixture_text.cpp).
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::text_data {

// The double-byte language's name (0x4c4144) and another language.
inline constexpr const char* kDoubleByteName = shared_texts::kLanguageTextValues[4];
inline constexpr const char* kOtherName = "english";

// The text entry's key classes 1 to 12, by the case they reach: 0 clear, 1 delete, 2 first ending, 3 second
// ending, 4 typed.
inline constexpr uint8_t kEntryKeyCases[12] = {2, 3, 4, 1, 4, 4, 4, 0, 4, 4, 4, 4};
inline constexpr uint8_t kClassClear = 8, kClassDelete = 4, kClassAccept = 1, kClassCancel = 2;
// The outcomes by action 0 to 3: 0 show, 1 cancel, 2 accept.
inline constexpr uint8_t kEntryOutcomes[4] = {0, 2, 1, 0};
// The suffix shown while typing and the text that replaces the saved one on cancel.
inline constexpr const char* kEntrySuffix = shared_texts::kEntryCursorText;
inline constexpr const char* kEntryCancelled = shared_texts::kEntryCancelledText;

// The tint letters 'B' to 'Y' by the colour case they reach (RGB565: 0 red, 1 green, 2 blue, 3 cyan, 4 yellow,
// 5 magenta, 6 unchanged; RGB555: 0 red, 1 green, 2 cyan, 3 yellow, 4 magenta, 5 unchanged).
inline constexpr uint8_t kTint565Cases[24] = {2, 3, 6, 6, 6, 1, 6, 6, 6, 6, 6, 5,
                                             6, 6, 6, 6, 0, 6, 6, 6, 6, 6, 6, 4};
inline constexpr uint8_t kTint555Cases[24] = {5, 2, 5, 5, 5, 1, 5, 5, 5, 5, 5, 4,
                                             5, 5, 5, 5, 0, 5, 5, 5, 5, 5, 5, 3};

}  // namespace recomp::test::text_data
