// SDL3 is not linked: it is loaded when a service first needs it, and every entry point is looked up by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace recomp {

// The places tried, in order: libSDL3.so.0 in the program's own folder (when that is known), then
// "libSDL3.so.0" and "libSDL3.so" through the system's library search. This loader was asked to try
// "./libSDL3.so.0" first, a path relative to the current directory; we do not search the current directory at
// all. The current directory is wherever the player happens to start the program from (a download folder, the
// game's own folder, a shared drive), and a library found there is code loaded into the program and run: anyone
// who can leave a file in that folder would have it run. The program's own folder, where a packaged program keeps
// the SDL3 it brings, is tried first instead.
std::vector<std::string> sdl_library_candidates(const std::optional<std::string>& own_folder);

// The first candidate that opens (all symbols bound at once), or nullptr. Never closed; each call answers the
// same library. A candidate given as a path (the program's folder's) is loaded only where it is a regular file (a
// link followed to one): anything else of that name is passed over, with a line on standard error that says what
// it is ("/opt/game/libSDL3.so.0 can't be loaded: Is a named pipe"), and the search goes on. The plain load of a
// named pipe there held the start in its open, without a word, until something wrote to it.
void* sdl_library_open();
void* sdl_library_open_from(const std::vector<std::string>& candidates);

// The entry point's address, or nullptr.
void* sdl_symbol(void* library, const char* name);

// The entry point's address; a missing one stops the run with "this SDL3 has no {name}".
void* sdl_require(void* library, const char* name);

}  // namespace recomp
