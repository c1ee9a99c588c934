// The process services' shared pieces: module lookup by name and the guest command line and environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

// The index in host.modules of the module a LoadLibraryA-style name names (path and case ignored, ".dll"
// assumed when the name has no extension).
std::optional<size_t> find_loaded_module(const HostState& host, std::string_view name);

// Builds the guest command line and the empty environment block once.
void build_command_line(CpuContext& ctx);

// The game ends the process: the line is printed, standard output flushed, and the process exits with code. The
// process ends once: a thread that comes to its end while another one ends it waits for that exit, unheard.
[[noreturn]] void end_process(std::string_view line, uint32_t code);
// The process ended from a thread other than the game's, which may still be running: as end_process, without the
// process end report, which reads what the game thread keeps changing, and flushing standard output only, and
// only when no thread stays inside it for a second (the line then goes unsaid): the game's thread may be held
// inside a write to it that does not come back, with the stream's lock (a pipe nobody reads, a terminal whose
// output is stopped).
[[noreturn]] void end_process_elsewhere(std::string_view line, uint32_t code);
// The run was stopped by SIGINT or SIGTERM: as end_process without a line (the process end report written, the
// streams flushed), then the process ends by that signal with the system's own action for it, so that whoever
// started it sees it stopped by that signal. The process ends once, as in end_process.
[[noreturn]] void end_process_by_signal(int signal);
// The run was stopped by SIGINT or SIGTERM from a thread other than the game's, whose thread is stuck (the quit's
// watch): as end_process_elsewhere without a line, then ended by that signal as in end_process_by_signal. The end
// claimed already by the stuck thread (held inside its own end) does not hold it back.
[[noreturn]] void end_process_by_signal_elsewhere(int signal);
// An exit code as the game's own code gives it, for the lines that say it: the int its WinMain answers, so that
// the code -1 of a game that gave up reads "-1", not the word's 4294967295.
std::string exit_code_text(uint32_t code);

// What end_process does after its line, before the process exits (the functions-run record of a measured run).
void set_process_end_report(std::function<void()> report);

// How a run ends that the game ended itself with its exit code. A game that ran at least one turn of its message
// loop ended as it meant to: the status is its code and nothing more is said. One that ended before its loop ran
// a frame gave up while starting, though its code may be 0 (the game says why only to its empty debug report):
// the player is told so, with the last file it could not open (its guest path, where that lies, and the folder
// of that path that is a file, when one is, or else what the name is where it is there but no file: "a named
// pipe", or else the link on that path for which it was refused, the name's own or a folder's, and what that link
// is: "a link to nothing", "a link out of the game folder"), and the status is not 0. The link is given as the
// part of the path that names it. A copy that found the game already running on its folder (its single-instance
// mutex held by another process) ended for that: the report says so in place of any file, with what the run said
// of it ("the game already runs on this game folder (/g), in process 12").
struct GameEnd {
    uint32_t status = 0;
    std::string report;  // empty: nothing to tell
};
GameEnd game_end(std::string_view title, uint32_t code, uint64_t frames_run, std::string_view failed_open,
                 std::string_view failed_open_host, std::string_view not_a_folder,
                 std::string_view what_it_is = {}, std::string_view link = {}, std::string_view what_link = {},
                 std::string_view already_running = {});

}  // namespace recomp
