// The test values of the movement and combat rules' data, laid down by GameTest::put_rules_data()
// (game_fixture_rules.cpp): the one place that pairs the rules' codes with their blocks and values.
#pragma once

#include <cstdint>

namespace recomp::test::rules_data {

// The diagonal step check's side pairs (0x4305d0, index d - 4), with the direction steps of game_fixture_map.h:
// 4 (x - 1, y + 1) -> (0, 1), 5 (x - 1, y - 1) -> (0, 3), 6 (x + 1, y - 1) -> (2, 3), 7 (x + 1, y + 1) -> (2, 1).
inline constexpr uint32_t kDiagonalSidesTable = 0x4305d0;
inline constexpr uint32_t kSidesBlock01 = 0x43041d, kSidesBlock03 = 0x43045e, kSidesBlock21 = 0x43049f,
                          kSidesBlock23 = 0x4304dd;

}  // namespace recomp::test::rules_data
