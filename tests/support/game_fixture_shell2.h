// The test values of the game shell's data used by its window, WinMain, shutdown, password screen and unit
// panel, laid down by GameTest::put_shell2_data() (game_fixture_shell2.cpp). Report texts read as in
// game_fixture_shell.h: "@" and their own address.
#pragma once

#include <cstdint>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::shell2_data {

// The ten command-line switches, in the order of the game's table (after the case conversion to capitals).
inline constexpr const char* kSwitches[10] = {"-SETUP",   "-3DFX",   "-DIRECTX", "-GDI",     "-ENGLISH",
                                             "-GERMAN",  "-FRENCH", "-SPANISH", "-ITALIAN", "-DUTCH"};
// The delimiter of the command line's tokens, the copy's format and the texts the start-up passes on.
inline constexpr const char* kDelimiter = " ";
inline constexpr const char* kCopyFormat = shared_texts::kCopyFormatText;
inline constexpr const char* kMutexName = "mutex";
inline constexpr const char* kProgram = "setup.exe";
inline constexpr const char* kEngine3dfx = "HOLMRIK.DLL";
inline constexpr const char* kEngineSoftware = "Pyrvane.dll";
// The string tables' files.
inline constexpr const char* kStringTable3 = "text3.txt";
inline constexpr const char* kStringTable4 = "text4.txt";
inline constexpr const char* kClassName = "Sporewake";
// The six language texts, and the check text.
inline constexpr const char* const* kLanguageTexts = shared_texts::kLanguageTextValues;
inline constexpr const char* kLanguageCheck = "check";
// The language table, by language code 1 to 9: the text block (1 to 6) or 0 for the check block.
inline constexpr int kLanguageBlocks[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
// The display table, by display option 0 to 3: the display mode it sets up.
inline constexpr uint32_t kDisplayModes[4] = {0, 3, 7, 11};

// The window procedure's screen table, by mode 1 to 8: the screen whose handler runs, 0 for none (mode 7).
inline constexpr int kWindowScreens[8] = {1, 2, 3, 4, 5, 6, 0, 8};
// The per-frame table, by mode 1 to 8: the screen whose step runs, 0 for none (mode 7).
inline constexpr int kStepScreens[8] = {1, 2, 3, 4, 5, 6, 0, 8};
// The action tables by next value: the request made (with the extra screen left, for screen 5), 0 for none.
struct Action {
    uint32_t next, request, other_leave_screen;
};
inline constexpr Action kScreen3Actions[5] = {{11, 11, 0}, {17, 17, 0}, {4, 4, 0}, {9, 9, 0}, {16, 16, 0}};
inline constexpr Action kScreen5Actions[9] = {{10, 10, 0}, {16, 16, 1}, {4, 4, 0},  {7, 7, 1},  {17, 7, 3},
                                              {18, 5, 3},  {5, 5, 1},   {19, 5, 4}, {20, 7, 4}};
inline constexpr Action kScreen6Actions[5] = {{17, 17, 0}, {9, 9, 0}, {7, 7, 0}, {5, 5, 0}, {4, 4, 0}};

// The password screen's texts: the initial entry text, the two texts that restart the entry.
inline constexpr const char* kEntryStart = shared_texts::kEntryCursorText;
inline constexpr const char* kEntryRestartA = shared_texts::kNoPasswordText;
inline constexpr const char* kEntryRestartB = shared_texts::kEntryCancelledText;

}  // namespace recomp::test::shell2_data
