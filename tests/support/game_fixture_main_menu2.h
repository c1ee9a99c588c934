// The test values of the main menu's second part, laid down by GameTest::put_main_menu2_data()
// (game_fixture_main_menu2.cpp): the set-up page's routing, the sides page's count targets, the back targets by
// game kind, the mission list's rules by mission kind, and the texts that name missions and sides.
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::main_menu2_data {

// The set-up page's targets, and which item reaches which: rows 0 to 9, 10 up, 11 down, 12 to 18 the value
// records 12 to 18, 19 back, 20 start, 21 the mission's text, 22 back.
inline constexpr uint32_t kSetupTargets[14] = {0x44eb71, 0x44ec5a, 0x44ec85, 0x44ecbc, 0x44ed25, 0x44eebd, 0x44ef0e,
                                               0x44efda, 0x44f071, 0x44f32a, 0x44f224, 0x44f3bf, 0x44f456, 0x44ecbc};
inline constexpr uint8_t kSetupItemTarget[23] = {0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  1, 2,
                                                 6, 7, 8, 9, 10, 11, 12, 3, 4, 5, 13};
// The back targets by game kind 1 to 4: main page, network players, main page, main page.
inline constexpr uint32_t kBackTargets[4] = {0x44ecea, 0x44ecd8, 0x44ecea, 0x44ecea};
// The mission list's rule blocks by mission kind 1 to 5: A, B, C, not listed, A.
inline constexpr uint32_t kRuleBlocks[5] = {0x44d583, 0x44d596, 0x44d5bb, 0x44d5d6, 0x44d583};

// The network players page's message handlers: the nine addresses of the handler table (the seven handlers,
// then two other blocks of the routine), and the handler each subtype 3 to 30 reaches: 3 set-up complete, 21
// start, 22 set-up, 23 leave, 24 another block, 25 version check, 26 set-up missing, 27 version, the rest the
// second other block.
inline constexpr uint32_t kRosterHandlers[9] = {0x44fe55, 0x44fe8a, 0x44feb8, 0x44ff75, 0x4500c0,
                                                0x4500fe, 0x45013e, 0x4501a0, 0x4501c0};
inline constexpr uint8_t kRosterHandlerOfSubtype[28] = {0, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
                                                        8, 8, 8, 8, 2, 3, 1, 7, 6, 4, 5, 8, 8, 8};

// Texts.
inline constexpr const char* kMissionPathFormat = "%s.msn";  // applied to the directory's path and the stem
inline constexpr const char* kMissionPattern = "*.msn";
inline constexpr const char* kFirstMissionBase = shared_texts::kFirstMissionBaseText;
inline constexpr const char* kFirstMissionAddOn = shared_texts::kFirstMissionAddOnText;
inline constexpr const char* kDefaultSideName = "Commander";
inline constexpr const char* kNumberedFormat = "Player %d";
inline constexpr const char* kSessionNameFormat = "%s %02d:%02d";

}  // namespace recomp::test::main_menu2_data
