// The real error message box: SDL_ShowSimpleMessageBox when the SDL3 library loads. The program installs it at
// start; test programs leave it out, so that a failure under a display never waits for a click.
#pragma once

namespace recomp {

void use_sdl_message_box();

}  // namespace recomp
