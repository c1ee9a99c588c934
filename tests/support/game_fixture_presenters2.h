// The test values of the game data that the third group of event presenters reads: their sample name texts.
// This file and game_fixture_presenters2.cpp are the one place that knows them.
#pragma once

#include <cstdint>
#include <string>

#include "cpu/context.h"

namespace recomp::test::presenters2_data {

// The sample name texts, each laid down as "w" and its address's hex digits.
inline constexpr uint32_t kApproachSample = 0x4c15e4, kRainSample = 0x4c13a8, kShotSample = 0x4c1630,
                          kLandSample = 0x4c1620, kBurstSample = 0x4c1124, kSceneSample = 0x4c1640,
                          kCellSampleI = 0x4c1188, kCellSampleJ = 0x4c166c;

// Lays down every text above.
void put_presenters2_data(CpuContext& ctx);

// The mission flyover's texts: the mission name format "%s" and the picture name "flyover.bmp".
inline constexpr uint32_t kFlyoverNameFormat = 0x4c1710, kFlyoverPicture = 0x4c16ec;
void put_flyover_data(CpuContext& ctx);

// The script-check dialog's game data: the script path format "%s.scr", the command line format "edit %s", the
// delete question "Delete?" with its caption "Script", the reset text "0", the shared empty string, and the
// command table: 0x560 edit, 0x561 create, 0x562 close, 0x563 delete, over blocks laid in the order close,
// edit, delete, create.
inline constexpr uint32_t kScriptPathFormat = 0x4c18e0, kCommandLineFormat = 0x4c58fc, kDeleteQuestion = 0x4c58d0,
                          kDeleteCaption = 0x4c58e4, kResetText = 0x4c11d0, kEmptyString = 0x4fa524,
                          kScriptCheckTable = 0x444de8;
void put_script_check_data(CpuContext& ctx);

// The script notes file's format texts: each distinct address holds a short code and a line end ("00\n",
// "01\n", ... by rising address), the path line "P%s\n", the date line "D%s\n"; the open mode "w".
inline constexpr uint32_t kNotesPathFormat = 0x4c4f60, kNotesDateFormat = 0x4c4f30, kNotesMode = 0x4c4fe8;
void put_script_notes_data(CpuContext& ctx);
// The code laid down at a format address.
std::string notes_code(uint32_t address);

}  // namespace recomp::test::presenters2_data
