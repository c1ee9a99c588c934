/*
 * Opens the library once, even with concurrent callers; a failed opening is not retried.
 */
#include "host/video/sdl_api.h"

#include <mutex>

namespace recomp {

void* sdl_library() {
    static std::once_flag once;
    static void* handle = nullptr;
    std::call_once(once, [] { handle = sdl_library_open(); });
    return handle;
}

}  // namespace recomp
