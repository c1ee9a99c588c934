// SDL3 is not linked: it is loaded when a service first needs it, and every entry point is looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// link followed to one), and as the very file looked at, with /proc mounted or without it. Anything else of that
// name, and a file there that does not load, is passed over with a line on standard error that says why, and the
// search goes on: what the name is ("/opt/game/libSDL3.so.0 can't be loaded: Is a named pipe", "Is a link to
// nothing"), the loader's own error ("file too short", "wrong ELF class: ELFCLASS32", "invalid ELF header"), or,
// for a library file cut short of the segments it maps, "file too short (N bytes, where its contents need M)",
// which the loader would map and the program die of at the first read beyond the file's end. The plain load of a
// named pipe there held the start in its open, without a word, until something wrote to it. None there at all is
// passed over without a word.
void* sdl_library_open();
void* sdl_library_open_from(const std::vector<std::string>& candidates);

// Reads size bytes at offset of a file into `into`; false where the file does not hold them all or cannot be read.
using ElfReadAt = std::function<bool(uint64_t offset, void* into, size_t size)>;

// The length a shared library file of this machine's word size and byte order must have at least: the end of the
// last of the bytes its loadable segments map from it, as its program headers give them. None for a file that is
// no such file, or whose header or program headers cannot be read whole (the loader refuses those itself, and says
// why).
std::optional<uint64_t> elf_mapped_length(const ElfReadAt& read_at);

// The entry point's address, or nullptr.
void* sdl_symbol(void* library, const char* name);

// The entry point's address; a missing one stops the run with "this SDL3 has no {name}".
void* sdl_require(void* library, const char* name);

}  // namespace recomp
