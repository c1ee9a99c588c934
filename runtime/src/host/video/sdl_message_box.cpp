// The error message box of the failure hook and the start-up, shown through SDL when the library loads.
#include <SDL3/SDL.h>

#include <cstdlib>
#include <string>

#include "host/video/message_box.h"
#include "host/video/sdl_message_box.h"
#include "host/video/sdl_api.h"

namespace recomp {
namespace {

void sdl_message_box(std::string_view title, std::string_view text) {
    // Without a window there is no message box either.
    if (std::getenv("RECOMP_HEADLESS")) return;
    void* lib = sdl_library();
    if (!lib) return;
    auto ShowSimpleMessageBox = SDL_ENTRY(lib, SDL_ShowSimpleMessageBox);
    std::string t(title), m(text);
    ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), nullptr);
}

}  // namespace

void use_sdl_message_box() { set_message_box_presenter(sdl_message_box); }

}  // namespace recomp
