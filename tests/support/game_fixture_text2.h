// The test values of the interface drawing's data, laid down by GameTest::put_text2_data()
// (game_fixture_text2.cpp).
#pragma once

#include <cstdint>

namespace recomp::test::text2_data {

// Made-up block addresses of the card's mode icons (frames 21, 22, 23 in that order) and the entries of its
// table by mode - 1: modes 1 to 5 draw frames 21, 22, 23, 21, 22.
inline constexpr uint32_t kModeIconBlocks[3] = {0x474700, 0x474710, 0x474720};
inline constexpr uint32_t kModeIconFrames[5] = {21, 22, 23, 21, 22};

// Made-up block addresses of the stat row's first frames (frames 5, 1, 2, 0, 3, 4 in that order); kind k goes to
// block 5 - k, so kinds 0 to 5 take frames 4, 3, 0, 2, 1, 5.
inline constexpr uint32_t kStatRowBlocks[6] = {0x473f00, 0x473f10, 0x473f20, 0x473f30, 0x473f40, 0x473f50};
inline constexpr uint32_t kStatRowFrames[6] = {4, 3, 0, 2, 1, 5};

}  // namespace recomp::test::text2_data
