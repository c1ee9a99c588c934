// The automation script's runner: the message poll calls script_step first at every poll, and it runs the due
// steps (keys, mouse, gamepad, guest memory, pictures, expectations, reports) up to the next wait that lies in
// the future. Game thread only; the deadlines of "frames" and "until" are also kept by the script's watchdog
// (script_watchdog.h), for a game that stops polling.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"
#include "host/ddraw/ddraw_state.h"
#include "host/script/script_state.h"

namespace recomp {

void script_step(CpuContext& ctx);

// The script's first step (after its leading ones), when it is "frames" or "until", begins as the game starts,
// before its first instruction (the game's start-up then runs under it), rather than at the game's first poll:
// its deadline counts from there, and the watchdog keeps it for a game held in its start-up before it ever polls
// (inside a file that never answers, say), which would otherwise hold the run for ever however short the step's
// seconds. Its frames count from the game's first turn of its loop, as they would from the first poll. The run's
// start calls it once the game is placed in guest memory (an "until" reads its word).
void begin_script_at_game_start(CpuContext& ctx);

// Runs one step word (name, or name:argument) now.
void run_script_word(CpuContext& ctx, const std::string& word);

// The fraction of pixels that differ; 1.0 when the sizes differ or either picture is empty.
double frame_difference(const RgbPicture& a, const RgbPicture& b);

// The pictures saved by "shot", by name, for "changed".
struct ScriptPictures {
    std::map<std::string, RgbPicture> remembered;
};

// Argument forms: malformed text reads as 0 (none for script_real).
uint32_t script_decimal(std::string_view text);
uint32_t script_hex(std::string_view text);
ScriptAddress script_address(std::string_view text);
uint32_t resolve(const CpuContext& ctx, const ScriptAddress& address);
std::optional<double> script_real(std::string_view text);

// The frames the game has shown, every present as the player sees it: its flips, its blits onto the primary
// surface, and Glide's buffer swaps in the 3dfx build. The "fps" report counts these. The report's own count is
// the flips and the swaps alone; we count the blits onto the primary surface besides, because the software
// build's menus and the unit screen's progress page present by such a blit and never flip, and a count without
// them reads 0.0 frames a second on screens the player sees moving.
uint64_t frames_shown(CpuContext& ctx);
// The frames the game has run: the turns of its message loop that found no message ("frames").
uint64_t frames_run(CpuContext& ctx);

// The performance, profiling and memory reports ("fps", "audio", "profile", "hits", "memory").
void report_fps(CpuContext& ctx);
void report_audio(CpuContext& ctx);
void start_profile(CpuContext& ctx);
void report_hits(CpuContext& ctx, std::string_view base);
// "memory": the guest heap's top and free blocks, the VirtualAlloc top, the game's open files, and the process's
// resident memory and open file descriptors (Linux /proc; 0 where it cannot be read).
void report_memory(CpuContext& ctx);

// A frame-time figure: the entry at fraction f of the sorted times, the index computed in single precision.
float frame_time_at(const std::vector<float>& sorted, float fraction);

// Prints a line on standard output (line feed added) and flushes it.
void script_print(const std::string& line);

}  // namespace recomp
