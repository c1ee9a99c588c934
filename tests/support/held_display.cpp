#include "support/held_display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace recomp::test {

std::string hold_display() {
    static std::mutex guard;
    // Never destroyed: a connection stays reachable from it to the program's very end, where the leak checker
    // looks, after the static objects are gone.
    static auto* const held = new std::map<std::string, void*>;
    const char* name = std::getenv("DISPLAY");
    if (!name) return "no DISPLAY";
    std::lock_guard lock(guard);
    if (held->count(name)) return {};
    static void* const x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return {};
    auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    if (!open_display) return {};
    // A reset takes the server a moment; a display that turns every one of these tries away is not resetting.
    constexpr int kTries = 500;
    int last_error = 0;
    for (int i = 0; i < kTries; ++i) {
        errno = 0;
        if (void* connection = open_display(name)) {
            (*held)[name] = connection;
            return {};
        }
        last_error = errno;
        ::usleep(10000);
    }
    return "the display " + std::string(name) + " took no connection in " + std::to_string(kTries) +
           " tries (last: " + (last_error ? std::strerror(last_error) : "no error named") + ")";
}

}  // namespace recomp::test
