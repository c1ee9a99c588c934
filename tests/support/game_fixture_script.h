// The test values of the script interpreter's and the progress record's data, laid down by
// GameTest::put_script_data() (game_fixture_script.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::script_data {

// Command keyword of compare position 1 to 94: an upper-case letter and two digits of the position ("A01" to
// "V94"), the letters rising with the position so that the letter entry table starts each letter at its first
// keyword.
std::string command_keyword(int position);
// Condition keyword 1 to 14: "c01" to "c14".
std::string condition_keyword(int n);

// The end word, the default text of an argument slot, the no-password text.
inline constexpr const char* kEndWord = shared_texts::kEndWordText;
inline constexpr const char* kDefaultText = "-";
inline constexpr const char* kNoPassword = shared_texts::kNoPasswordText;
// The fixed mission names of campaign choices 1 and 2, the message format, the list line format.
inline constexpr const char* kFirstMissionA = shared_texts::kFirstMissionBaseText;
inline constexpr const char* kFirstMissionB = shared_texts::kFirstMissionAddOnText;
inline constexpr const char* kMessageFormat = "%d";
inline constexpr const char* kListLineFormat = "%s=%s";

// Item classes of the run loop: '#' comment, '.' end mark, '&' '|' '>' '?' condition, '^' invert, '*' reset,
// ':' label; every other character starts a command.
// Token classes: '"' quote; blank, tab, CR, LF, ',' and '(' separator; '\'' drop-or-stall; '$' drop; '%'
// drop-or-keep; everything else plain (';' and ')' too).
// Blanks: tab, LF, CR and space (three targets of the table); the other characters from 9 to 32 are not blank.
// The state bonus table: state 1 gives 100, 2 gives 0, 3 gives -100, 4 gives 200, 5 gives 300.

}  // namespace recomp::test::script_data
