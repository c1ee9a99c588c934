#include "host/video/sdl_api.h"

#include <dlfcn.h>

#include <mutex>

#include "cpu/failure.h"
#include "sys/sdl_library.h"

namespace recomp {
namespace {

void* open_sdl() { return sdl_library_open(); }

}  // namespace

void* sdl_library() {
    static std::once_flag once;
    static void* handle = nullptr;
    std::call_once(once, [] { handle = open_sdl(); });
    return handle;
}

void* sdl_lookup(void* library, const char* name) {
    if (!library) return nullptr;
    return ::dlsym(library, name);
}

void* sdl_require(void* library, const char* name) {
    void* entry = sdl_lookup(library, name);
    if (!entry) fail(std::string("this SDL3 has no ") + name);
    return entry;
}

}  // namespace recomp
