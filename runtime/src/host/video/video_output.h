// Opening the video output and the window update that feeds it: SDL events become the game's input, and the
// game's current picture is shown when a new one is due.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "cpu/context.h"
#include "host/video/video_state.h"

namespace recomp {

// Opens the window of 1280 x 960 with OpenGL 3.3 output or, failing that, an SDL renderer. Nothing when
// RECOMP_HEADLESS is set, SDL3 cannot be loaded or no window can be made.
std::unique_ptr<VideoState> open_video(const std::string& title, const std::vector<uint8_t>& icon);

// Whether an OpenGL renderer text names a software rasterizer (llvmpipe, softpipe, swrast, software; any case).
bool is_software_renderer(const std::string& renderer);

// The output window of the run: opened from the game's first window, once; later calls do nothing.
void open_output_window(CpuContext& ctx);

// Polls every pending SDL event and presents the current picture when one is due. Nothing without an output.
void update_window(CpuContext& ctx);

// One SDL event: keys, mouse, gamepad, quit. Expects the output in the host state.
void handle_sdl_event(CpuContext& ctx, SDL_Event& event);

// Maps the position (and relative motion) of a mouse event in a window of w x h to the 640 x 480 picture.
void map_mouse_event_to_picture(SDL_Event& event, int w, int h);

}  // namespace recomp
