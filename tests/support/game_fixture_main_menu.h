// The test values of the main menu's data, laid down by GameTest::put_main_menu_data()
// (game_fixture_main_menu.cpp): its jump tables, the texts its routines format and compare, and the track lists.
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::main_menu_data {

// The page table, by page 0 to 16: the handler each page reaches. Pages 9, 14 and 16 have none; the campaign
// choice sits at page 8, the one-button handlers at pages 11 (back to the network games) and 13 (the splash page,
// back to the main page).
inline constexpr uint32_t kPageHandlers[17] = {
    0x44e8a5, 0x44dcef, 0x44dda4, 0x44de53, 0x44e337, 0x44e9aa, 0x44eaaa, 0x44e15e, 0x44e6f9,
    0x44fb6d, 0x44eb52, 0x44eb31, 0x44f62b, 0x44f60a, 0x44fb6d, 0x44f56f, 0x44fb6d};
// The main page's items 0 to 5: campaign, network game, game against the computer, load, saved games, credits.
inline constexpr uint32_t kMainActions[6] = {0x44e8bc, 0x44e8de, 0x44e924, 0x44e94a, 0x44e968, 0x44e995};
// The connection types' items 0 to 7: rows 0 to 4, up, down, and a sixth row.
inline constexpr uint32_t kProviderActions[8] = {0x44dd06, 0x44dd06, 0x44dd06, 0x44dd06,
                                                 0x44dd06, 0x44dd43, 0x44dd6c, 0x44dd06};
// The network games' items 0 to 7: rows 0 to 4, up, down, and a sixth row.
inline constexpr uint32_t kSessionActions[8] = {0x44e9c1, 0x44e9c1, 0x44e9c1, 0x44e9c1,
                                                0x44e9c1, 0x44ea49, 0x44ea72, 0x44e9c1};
// The network players' items: 0 to 3 the player lines, 4 the chat line, 5 set-up, 6 leave, 7 start, the rest leave.
inline constexpr uint32_t kRosterTargets[6] = {0x44e356, 0x44e39e, 0x44e496, 0x44e550, 0x44e5c0, 0x44e550};
// The sides page's items: 0 to 3 the side names, 4 to 7 and 11 the number of sides, 8 the kind switch, 9 saved
// games, 10 start.
inline constexpr uint32_t kSidesActions[12] = {0x44f642, 0x44f642, 0x44f642, 0x44f642, 0x44f745, 0x44f745,
                                               0x44f745, 0x44f745, 0x44f8e1, 0x44f994, 0x44f9e3, 0x44f745};

// The key classes 0 to 11 and their actions: 0 focus previous, 1 focus next, 2 and 3 activate, the others
// nothing.
enum class KeyAction { previous, next, activate, nothing };
inline constexpr KeyAction kKeyActions[12] = {KeyAction::previous, KeyAction::next,    KeyAction::activate,
                                              KeyAction::activate, KeyAction::nothing, KeyAction::nothing,
                                              KeyAction::nothing,  KeyAction::nothing, KeyAction::nothing,
                                              KeyAction::nothing,  KeyAction::nothing, KeyAction::nothing};

// Texts.
inline constexpr const char* kCaret = shared_texts::kEntryCursorText;
inline constexpr const char* kChatFormat = "%d: %s";
inline constexpr const char* kMenuTracks = "02 03 04 05";  // 12 bytes with its NUL
// The credits' track list: the text of the number 8.
inline constexpr uint32_t kCreditsTracksNumber = 8;
inline constexpr const char* kCreditsFormat = shared_texts::kCopyFormatText;
inline constexpr const char* kCreditsEnd = shared_texts::kEndWordText;
// The version texts: the marker file's path format, the option and version starts, the common piece, the
// number format, the start-up words with their suffixes, the display line's format.
inline constexpr const char* kMarkerPathFormat = "%sstamp.dat";
inline constexpr const char* kOptionStart = "Opt";
inline constexpr const char* kVersionStart = shared_texts::kVersionStartText;
inline constexpr const char* kCommonPiece = "-";
inline constexpr const char* kNumberFormat = "%d.%d.%d";
// The start-up words are the first, second and fifth languages' texts.
inline constexpr uint32_t kStartupWordLanguages[3] = {0, 1, 4};
inline constexpr const char* kSuffixes[3] = {"e", "g", "f"};
inline constexpr const char* kLineFormat = "%s %s";

}  // namespace recomp::test::main_menu_data
