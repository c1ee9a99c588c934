#include "support/held_display.h"

#include <dlfcn.h>
#include <sys/socket.h>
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
    // Connections to servers that ended, kept reachable for the same reason; never closed, since closing one
    // whose server is gone ends the program through the X library's error handler.
    static auto* const ended = new std::map<std::string, void*>;
    const char* name = std::getenv("DISPLAY");
    if (!name) return "no DISPLAY";
    std::lock_guard lock(guard);
    static void* const x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return {};
    auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto connection_number = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XConnectionNumber"));
    if (!open_display || !connection_number) return {};
    if (auto it = held->find(name); it != held->end()) {
        // A test's own server can end and another start under the same number: the connection held to the
        // first holds nothing of the second, whose socket then reads as closed.
        char byte = 0;
        if (::recv(connection_number(it->second), &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0) return {};
        (*ended)[std::string(name) + "#" + std::to_string(ended->size())] = it->second;
        held->erase(it);
    }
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
