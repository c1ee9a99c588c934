// The process services' shared pieces: module lookup by name and the guest command line and environment.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "cpu/context.h"
#include "host/mod/host_state.h"

namespace recomp {

// The index in host.modules of the module a LoadLibraryA-style name names (path and case ignored, ".dll"
// assumed when the name has no extension).
std::optional<size_t> find_loaded_module(const HostState& host, std::string_view name);

// Builds the guest command line and the empty environment block once.
void build_command_line(CpuContext& ctx);

// The game ends the process: the line is printed, standard output flushed, and the process exits with code.
[[noreturn]] void end_process(std::string_view line, uint32_t code);
// What end_process does after its line, before the process exits (the functions-run record of a measured run).
void set_process_end_report(std::function<void()> report);

}  // namespace recomp
