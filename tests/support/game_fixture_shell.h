// The test values of the game shell's data, laid down by GameTest::put_shell_data() (game_fixture_shell.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "support/game_fixture_shared_texts.h"

namespace recomp::test::shell_data {

// The random generators' constants, chosen so that v * scale * 1024 is v exactly.
inline constexpr double kRandomMultiplier = 75.0, kRandomModulus = 1021.0, kRandomScale = 1.0 / 1024.0;
// The scale of a plane's normal (which the map's zones read too).
inline constexpr double kNormalScale = shared_texts::kPlaneScaleValue;
// Directory n's text ("dir<n>\"); directory 7 has none.
std::string directory_text(int n);
// Every report text of the shell reads "@" and its own address in lower-case hexadecimal ("@4c2b28"), so a
// trace line names the texts it shows; the processor and registry names are "386", "486", "Pentium", "unknown",
// "Yes" and "No".
std::string report_text(uint32_t address);

// The screen-mode switch's request table, by request code 4 to 17: the block each code selects, as the mode it
// enters (1 to 8), 0 for the restore block and -1 for the unserved block.
inline constexpr int kModeRequestBlocks[14] = {1, 5, -1, 3, 2, 6, 0, 5, 8, -1, -1, 4, 2, 8};

// The key-class tables: virtual keys 16 (class 3), 17 (4), 18 (6), 27 (7), 32 (8), 33 to 37 (9 to 13) and 46
// (30) have a class block; the other keys from 16 to 46 take the default block. Control codes 8 (class 0),
// 9 (1), 13 (2), 27 (4) and 10 (5) have a class block; the others from 8 to 27 take the default.

}  // namespace recomp::test::shell_data
