// Loading the game: the modules read, rebased to their fixed bases and placed in guest memory, their imports
// bound to each other's exports or to host services, then the DLL entry points and the game's entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cpu/context.h"
#include "loader/game_description.h"
#include "pe/pe_image.h"
#include "sys/guest_memory.h"

namespace recomp {

struct LoadedModule {
    std::string name;  // the file name's part after the last "/", in lower case
    PeImage pe;        // every address already at the module's fixed base
};

// The modules of the description, read from the folder, parsed and rebased, in table order. Fails the run with
// "{file} is missing from {folder}", "a game file can't be read: {error}", "a game file isn't a 32-bit
// Windows program", or "a game file doesn't fit in the game's memory at its base" when its image would reach
// the next module's base, the guest heap or the end of the address space.
std::vector<LoadedModule> load_modules(const GameDescription& description, const std::string& folder);

// Moves the image to base: every relocated word that lies inside the image and every address of the image.
// Fails the run when the image would reach past 4 GiB at that base.
void rebase_image(PeImage& pe, uint32_t base);

// The lower-case file name of a module path.
std::string module_name(const std::string& file);

// Takes the script's leading steps off the front of the step list (host/script/script_state.h): "errors:" with a
// hexadecimal address, then "watch:" with a module's file name, then "clock:frames", each optional, in that order.
void take_script_setup(CpuContext& ctx, std::deque<std::string>& steps, const std::vector<LoadedModule>& modules);

// Copies every image to its base and binds every import slot (inside its own image) to an export of a loaded
// module or to a host service, one service per display name.
void place_and_bind(CpuContext& ctx, const std::vector<LoadedModule>& modules);

// The line printed once the game is bound: "{m} modules loaded, {f} functions, {i} imports for the runtime",
// each noun in the singular for a count of one.
std::string load_summary(size_t modules, size_t functions, size_t imports);

// One loaded run, ready to start: its guest memory and context, with the HostState filled.
struct GameRun {
    std::unique_ptr<GuestMemory> memory;
    std::unique_ptr<CpuContext> ctx;
};

// Everything before the first guest code: loading, the guest memory, the function table, the host state,
// tracing, the script's set-up steps, placing and binding, the add-on marks, the thread block, the summary
// line, the unserved-imports file, the host state's copies of the description, the registry, the options,
// the module list, the module-loaded hooks, and the script's first step when it is "frames" or "until".
GameRun load_game(const GameDescription& description, const std::string& folder, const std::vector<bool>& add_ons,
                  const std::vector<uint64_t>& option_values, const std::string& command_line);

// The entry points of the description's start DLLs, then the game's entry point; prints "the game's entry
// point returned" when that returns.
void start_game(CpuContext& ctx, const GameDescription& description);

// The body of the game thread: load_game, then start_game.
void run_game(const GameDescription& description, const std::string& folder, const std::vector<bool>& add_ons,
              const std::vector<uint64_t>& option_values, const std::string& command_line);

// Writes text and a line feed to standard output at once.
void print_line(const std::string& text);

}  // namespace recomp
