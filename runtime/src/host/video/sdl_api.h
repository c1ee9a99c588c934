// Typed access to SDL3 entry points for the video output. The library is loaded at run time (sys/sdl_library.h);
// each entry point is looked up by name and cast to the signature the SDL3 headers declare.
#pragma once

#include "sys/sdl_library.h"

namespace recomp {

// The SDL3 library, opened once and kept, or nullptr when none can be opened.
void* sdl_library();

template <typename Fn>
Fn sdl_entry(void* library, const char* name) {
    return reinterpret_cast<Fn>(sdl_require(library, name));
}

}  // namespace recomp

// Entry point NAME with its declared SDL3 signature; a loaded SDL3 without it stops the run with
// "this SDL3 has no NAME".
#define SDL_ENTRY(library, name) ::recomp::sdl_entry<decltype(&::name)>((library), #name)
