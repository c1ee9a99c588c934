// Run-time access to the SDL3 library. The program never links against SDL3: the library is opened by name when
// something first needs it, and every entry point is looked up by name and cast to its SDL3 signature.
#pragma once

#include <string>

namespace recomp {

// The SDL3 library, or nullptr when none can be opened (sdl_library_open of sys/sdl_library.h: the program's
// own folder, then the system's library search). The handle is kept for the run.
void* sdl_library();

// The entry point's address in the library, or nullptr.
void* sdl_lookup(void* library, const char* name);

// The entry point, which must exist: a loaded SDL3 without it stops the run with "this SDL3 has no {name}".
void* sdl_require(void* library, const char* name);

template <typename Fn>
Fn sdl_entry(void* library, const char* name) {
    return reinterpret_cast<Fn>(sdl_require(library, name));
}

}  // namespace recomp

// Looks up SDL entry point NAME with its declared SDL3 signature (the SDL3 headers supply the declarations).
#define SDL_ENTRY(library, name) ::recomp::sdl_entry<decltype(&::name)>((library), #name)
