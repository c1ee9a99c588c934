#include "host/video/sdl_api.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>

#include "cpu/failure.h"

namespace recomp {
namespace {

std::string program_folder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* open_sdl() {
    static const char* const names[] = {"libSDL3.so.0", "libSDL3.so"};
    std::string folder = program_folder();
    if (!folder.empty()) {
        for (const char* name : names) {
            std::string path = folder + "/" + name;
            if (void* handle = ::dlopen(path.c_str(), RTLD_NOW)) return handle;
        }
    }
    for (const char* name : names) {
        if (void* handle = ::dlopen(name, RTLD_NOW)) return handle;
    }
    return nullptr;
}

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
