#include "sys/sdl_library.h"

#include <dlfcn.h>

#include "cpu/failure.h"

#include "sys/program_folder.h"

namespace recomp {

// Never "./libSDL3.so.0": a library in the current directory would be run from whatever folder the player starts
// in (see the header).
std::vector<std::string> sdl_library_candidates(const std::optional<std::string>& own_folder) {
    std::vector<std::string> names;
    if (own_folder) names.push_back(*own_folder + "/libSDL3.so.0");
    names.emplace_back("libSDL3.so.0");
    names.emplace_back("libSDL3.so");
    return names;
}

void* sdl_library_open_from(const std::vector<std::string>& candidates) {
    for (const std::string& name : candidates)
        if (void* handle = ::dlopen(name.c_str(), RTLD_NOW)) return handle;
    return nullptr;
}

void* sdl_library_open() { return sdl_library_open_from(sdl_library_candidates(program_folder())); }

void* sdl_symbol(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void* sdl_require(void* library, const char* name) {
    void* entry = sdl_symbol(library, name);
    if (!entry) fail(std::string("this SDL3 has no ") + name);
    return entry;
}

}  // namespace recomp
