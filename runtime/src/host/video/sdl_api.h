// Typed access to SDL3 entry points for the video services, over the shared SDL3 loader (sys/sdl_library.h):
// the library is opened by name when first needed and every entry point is looked up by name.
#pragma once

#include "sys/sdl_library.h"

namespace recomp {

// The SDL3 library, or nullptr when none can be opened.
inline void* sdl_library() {
    static void* const library = sdl_library_open();
    return library;
}
inline void* sdl_lookup(void* library, const char* name) { return library ? sdl_symbol(library, name) : nullptr; }

template <typename Fn>
Fn sdl_entry(void* library, const char* name) {
    return reinterpret_cast<Fn>(sdl_require(library, name));
}

}  // namespace recomp

// Looks up SDL entry point NAME with its declared SDL3 signature (the SDL3 headers supply the declarations).
#define SDL_ENTRY(library, name) ::recomp::sdl_entry<decltype(&::name)>((library), #name)
