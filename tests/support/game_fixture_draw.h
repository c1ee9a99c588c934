// The test values of the drawing and input layer's data, laid down by GameTest::put_draw_data()
// (game_fixture_draw.cpp): its switch tables with blocks of made-up addresses in the assumed order.
#pragma once

#include <cstdint>

namespace recomp::test::draw_data {

// display_init's index table, by mode 0 to 11: the set-up (0 to 4 for A to E) or 5 for the refusal.
inline constexpr uint8_t kSetupByMode[12] = {0, 1, 5, 2, 5, 5, 5, 3, 5, 5, 5, 4};
inline constexpr uint32_t kModeA = 0, kModeB = 1, kModeC = 3, kModeD = 7, kModeE = 11, kModeRefused = 2;

// line_draw's directions 0 to 3: left, right, up, down.
// The options panel's button messages 0x201 to 0x206: the forward handler for 0x201 (left button down), the
// backward handler for 0x204 (right button down), the plain return for the others.
// The control tables and the help table: column c takes block c.

}  // namespace recomp::test::draw_data
