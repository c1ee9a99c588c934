#include "sys/sdl_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cpu/failure.h"

#include "sys/program_folder.h"
#include "sys/regular_file.h"

namespace recomp {

namespace {

// A candidate given as a path (the program's folder's): only a regular file (a link followed to one) is loaded,
// and the very file looked at, through the descriptor of its open, so that nothing put at the name in between is
// loaded. The folder is the game folder where the player puts the program, and anything may stand at the name: a
// named pipe would hold the load in its open without a word until something wrote to it. Anything there that is no
// regular file is passed over, said on standard error; none there at all is the common case, and passed over
// without a word.
void* open_library_file(const std::string& path) {
    const OpenedFile file = open_regular_file(path, O_RDONLY);
    if (file.fd < 0) {
        if (file.refusal.error != ENOENT)
            std::fprintf(stderr, "%s can't be loaded: %s\n", path.c_str(), file.refusal.text().c_str());
        return nullptr;
    }
    const std::string same_file = "/proc/self/fd/" + std::to_string(file.fd);
    void* handle = ::dlopen(same_file.c_str(), RTLD_NOW);
    ::close(file.fd);
    return handle;
}

}  // namespace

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
    for (const std::string& name : candidates) {
        // A name without a folder is looked for in the system's library places, which are the system's own.
        void* handle = name.find('/') == std::string::npos ? ::dlopen(name.c_str(), RTLD_NOW) : open_library_file(name);
        if (handle) return handle;
    }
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
