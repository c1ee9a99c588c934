// The test values of the saved games and the mission result screen, laid down by
// GameTest::put_saved_games_data() (game_fixture_saved_games.cpp): the file-name texts and formats, the list's
// origin, the editor's marks, and the switch tables of both screens with blocks of the tests' own.
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::saved_games_data {

// File names: prefix, then the format by use applied to (prefix, slot). Each text fits the room the game's data
// leaves it before the next.
inline constexpr const char* kPrefix = "base";
inline constexpr const char* kPrefixAddOn = "add";
inline constexpr const char* kNameFormat = "%sg%02d.sv";       // uses 0, 1 and the rest
inline constexpr const char* kNameFormatLoad = "%sl%02d.sv";   // uses 2 and 3
inline constexpr const char* kNameFormatSides = "%ss%02d.sv";  // use 4
inline constexpr const char* kTextFormat = shared_texts::kCopyFormatText;  // a text copied
inline constexpr const char* kLabelFormat = "%d%c%s";         // slot, 95 ('_'), text
inline constexpr const char* kCursorMark = shared_texts::kEntryCursorText;
inline constexpr const char* kCancelMark = shared_texts::kEntryCancelledText;
inline constexpr const char* kNoPassword = shared_texts::kNoPasswordText;
inline constexpr int32_t kOriginX = 200, kOriginY = 100;

// The click actions by use 0 to 4: name entry, load, continue (first block), name entry, continue (second).
inline constexpr uint32_t kClickBlocks[5] = {0x449154, 0x44925e, 0x44928e, 0x449154, 0x4492b7};
// The title blocks by use 0 to 4 (ascending addresses choose entries 10, 11, 12, 13, 18).
inline constexpr uint32_t kTitleBlocks[5] = {0x448300, 0x448310, 0x448320, 0x448330, 0x448340};
// The button blocks by message 0x201 to 0x205: press, release, the double click's other block, secondary press
// and release.
inline constexpr uint32_t kButtonBlocks[5] = {0x448600, 0x448610, 0x448640, 0x448620, 0x448630};

// The result screen's key actions: six blocks (menu, previous, next, activation, nothing, nothing with 0) and
// the action of each key class 0 to 11.
inline constexpr uint32_t kKeyBlocks[6] = {0x45da00, 0x45da10, 0x45da20, 0x45da30, 0x45da40, 0x45da50};
inline constexpr uint8_t kKeyActionOfClass[12] = {4, 0, 3, 1, 2, 5, 4, 4, 4, 4, 4, 4};
// The results page by game kind 1 to 4: the single-player block, then three times the block that does nothing.
inline constexpr uint32_t kKindBlocks[4] = {0x45dd00, 0x45dd80, 0x45dd80, 0x45dd80};
// By status 0 to 5: one block each, ascending.
inline constexpr uint32_t kStatusBlocks[6] = {0x45dd10, 0x45dd20, 0x45dd30, 0x45dd40, 0x45dd50, 0x45dd60};
// The results page's choices by record 0 to 3.
inline constexpr uint32_t kChoiceBlocks[4] = {0x45e950, 0x45e960, 0x45e970, 0x45e980};
// The status labels by status 1 to 5.
inline constexpr uint32_t kStatusLabelBlocks[5] = {0x45eaa0, 0x45eab0, 0x45eac0, 0x45ead0, 0x45eae0};

}  // namespace recomp::test::saved_games_data
