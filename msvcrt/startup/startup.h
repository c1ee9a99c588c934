// The executable's C start-up and the C runtime's exit.
#pragma once

#include <cstdint>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/context.h"

namespace recomp::crt {

// The game's WinMain.
inline constexpr uint32_t kGameWinMain = 0x4494C0u;

// Entered at the executable's entry point: runs the executable's initializer tables, calls WinMain with
// (instance, 0, command line after the program name, 1) and ends the run through crt_exit with its result.
void crt_exe_startup(CpuContext& ctx);

// The C runtime's exit: runs the exit list, last registered first, then ends the run with code.
[[noreturn]] void crt_exit(CpuContext& ctx, uint32_t code);

// The command line after the program name, as the start-up hands it to WinMain.
std::string command_tail(std::string_view command_line);

// The ranges (first, end) that the executable's start-up code hands to _initterm, found in its code at the
// entry point: each "push end; push first; call" whose call reaches the C runtime's _initterm.
std::vector<std::pair<uint32_t, uint32_t>> find_initializer_tables(const CpuContext& ctx, uint32_t entry,
                                                                   uint32_t initterm);

}  // namespace recomp::crt
