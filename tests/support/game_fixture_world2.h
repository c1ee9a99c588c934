// The test values of the world tables' texts of their second part, laid down by GameTest::put_world2_data()
// (game_fixture_world2.cpp).
#pragma once

#include <cstdint>

namespace recomp::test::world2_data {

// The scenery text file: its delimiters (space, tab, new line, carriage return), the end keyword "END_FILE",
// the record keyword "OBJCT", the block tag, and the file-name format "<set>_<scene>.sce".
inline constexpr uint32_t kDelimiters = 0x4c0508, kEndKeyword = 0x4c04fc, kRecordKeyword = 0x4c04f4,
                          kBlockTag = 0x4c051c, kSceneryNameFormat = 0x4c058c;
inline constexpr const char* kEnd = "END_FILE";
inline constexpr const char* kRecord = "OBJCT";
// Table B model names: the suffix "_OBJ" (compared after the text is made upper case), the name of a code
// with its low byte 100..129 "X<high>", and of any other code "<letter><high><low as a letter><set>".
inline constexpr uint32_t kModelSuffix = 0x4c04a0, kSpecialFormat = 0x4c04b8, kCodeFormat = 0x4c04a8;
inline constexpr const char* kSuffix = "_OBJ";
// The report format of a table E model the engine lacks.
inline constexpr uint32_t kTableEModelFormat = 0x4c03ec;

}  // namespace recomp::test::world2_data
