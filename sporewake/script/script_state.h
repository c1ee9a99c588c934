// The script interpreter's globals and the pieces its translations share: the variable banks and argument
// lists, the script blocks of the tracked-block table, and the character at a position of a script's text.
#pragma once

#include <cstdint>

#include "sporewake/shell/shell_module.h"

namespace sporewake::script {

// --- The interpreter's globals ---------------------------------------------------------------------------------
inline constexpr uint32_t kScriptVars = 0x50b850;  // s32[28], the script's own variables
inline constexpr uint32_t kArgTexts = 0x50b8c0;    // char[11][100]
inline constexpr uint32_t kArgVars = 0x50bea0;     // s32[21], variable indices
inline constexpr uint32_t kArgNumbers = 0x50bef8;  // s32[21]
inline constexpr uint32_t kGameVars = 0x50bf70;    // s32[28], set by the game before a run
inline constexpr uint32_t kVariableCount = 28, kArgWords = 21, kUsableArgs = 20, kTextSlots = 11,
                          kUsableTexts = 10, kTextSize = 100;
// The part of script_vars saved with a game.
inline constexpr uint32_t kSavedStateSize = 109;

inline uint32_t arg_text(uint32_t k) { return kArgTexts + kTextSize * k; }
inline int32_t number(const recomp::CpuContext& ctx, uint32_t k) { return read_i32(ctx, kArgNumbers + 4 * k); }
inline int32_t var_operand(const recomp::CpuContext& ctx, uint32_t k) { return read_i32(ctx, kArgVars + 4 * k); }
inline bool is_variable(int32_t index) { return index >= 0 && index < static_cast<int32_t>(kVariableCount); }
inline uint32_t script_var(int32_t index) { return kScriptVars + 4 * static_cast<uint32_t>(index); }
inline uint32_t game_var(int32_t index) { return kGameVars + 4 * static_cast<uint32_t>(index); }

// --- Script blocks ---------------------------------------------------------------------------------------------
// A script is a tracked block (the table at 0x50de50, records of 74 bytes: +0 used, +4 pointer, +8 size). Its
// recorded size is the file's size plus 1; the loader ends the text with a NUL inside the block.
inline constexpr uint32_t kTrackedTable = 0x50de50, kTrackedRecordSize = 74, kLastTrackedHandle = 100;

struct ScriptBlock {
    uint32_t text = 0;  // guest address of the text
    uint32_t size = 0;  // the recorded size
};

// The block of a handle 0 to 100 whose record is in use; false otherwise.
bool script_block(const recomp::CpuContext& ctx, int32_t handle, ScriptBlock& block);

// The character at pos: the text ends at its first NUL, and never later than the block's last byte.
inline constexpr int kEndOfText = -1;
int script_char(const recomp::CpuContext& ctx, const ScriptBlock& block, int32_t pos);

// A position the readers still accept: at most the recorded size.
inline bool position_accepted(const ScriptBlock& block, int32_t pos) {
    return pos >= 0 && static_cast<uint32_t>(pos) <= block.size;
}

// The interpreter's reports: the report hook with the game's format and one value (a size, a line, an index).
inline void script_report(recomp::CpuContext& ctx, uint32_t return_to, uint32_t value) {
    report(ctx, return_to, {kReportFormat, 0, value, 0});
}

// Guest texts compared as C strings, at most `limit` bytes: true when equal up to and including the NUL.
bool texts_equal(const recomp::CpuContext& ctx, uint32_t a, uint32_t b, uint32_t limit = 256);

// --- Functions the interpreter calls by address -----------------------------------------------------------------
inline constexpr uint32_t kGameScriptRun = 0x43f6e0, kGameScriptCondition = 0x444820,
                          kGameScriptCommand = 0x442de0, kReadArgs = 0x43fc90, kReadToken = 0x43ff00,
                          kSkipLine = 0x440130, kLineOf = 0x4401a0, kSkipBlanks = 0x440200,
                          kArgsReset = 0x43fc10, kVarsReset = 0x43fc70;
// The C runtime's atoi.
inline constexpr uint32_t kAtoiSlot = 0x5256c4;

}  // namespace sporewake::script
