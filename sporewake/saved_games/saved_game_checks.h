// The saved-game file's layout as save_game writes it, the version rule, and the judging of a file before a load
// changes anything (saved_game_checks.cpp): the reasons a load did not happen, on standard output and for the
// player's note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpu/guest_calls.h"
#include "sporewake/progress/progress_record.h"
#include "sporewake/turn_screen/turn_screen_parts.h"

namespace sporewake::saved {

// The version rule: a file whose version byte is not the game's version number loads only while that number is
// below 150, or when the game it holds is of kind 1.
inline constexpr int32_t kVersionRuleFrom = 150;
inline constexpr uint8_t kCampaign = 1;

// The file's parts as save_game writes them.
inline constexpr uint32_t kTextPart = 261, kProgressPart = progress::kRecordSize,
                          kTurnStatePart = turn::kTurnStateSize, kEntityStorePart = 5460,
                          kHeaderPart = 864, kCellSize = 23, kMissionFixedPart = 204688, kTailParts = 12 + 109 + 28;
inline constexpr uint32_t kProgressOffset = kTextPart,
                          kMissionOffset = kTextPart + kProgressPart + kTurnStatePart + kEntityStorePart;
// Everything up to the end of the mission header: enough to judge the file.
inline constexpr uint32_t kHeadBytes = kMissionOffset + kHeaderPart;
inline constexpr uint32_t kMapHeightField = 0x357, kMapWidthField = 0x35b, kMaxCells = 1764;
// The file is read into memory through a buffer of this many bytes on the guest's stack.
inline constexpr uint32_t kReadChunk = kHeadBytes;
// The progress record's game kind and the version byte its writer stores (its saved setting), from the record's start.
inline constexpr uint32_t kGameKindField = progress::kGameKind - progress::kRecord,
                          kVersionField = progress::kSavedSetting - progress::kRecord;

bool version_accepted(uint32_t version_number, uint8_t kind, uint8_t version_byte);

// One line on standard output: "saved game <path> <what>".
void say(recomp::CpuContext& ctx, uint32_t path, const std::string& what);
// Why the load under way did not happen, for the player's note ("" when it came through).
void fail_load(recomp::CpuContext& ctx, const char* why);

// Reads the bytes of the open file that the parts take into `bytes` and judges them, looking at the head (the
// parts up to the mission header) before it reads the rest. False after a line naming the reason.
bool read_acceptable(recomp::CpuContext& ctx, uint32_t handle, uint32_t path, std::vector<uint8_t>& bytes,
                     uint32_t return_to);

}  // namespace sporewake::saved
