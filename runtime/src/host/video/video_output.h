// Opening the video output and the window update that feeds it: SDL events become the game's input, and the
// game's current picture is shown when a new one is due.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "cpu/context.h"
#include "host/video/video_state.h"

namespace recomp {

// What stood in the way of the output asked for, where something did.
enum class VideoSetback : uint8_t {
    none,          // the output as asked: OpenGL, or the processor by choice or on a software OpenGL (or, headless
                   // or without SDL3, no output at all)
    no_opengl,     // this machine has no OpenGL 3.3: no window with OpenGL, or no context; the processor draws
    opengl_fault,  // OpenGL 3.3 is here but ours failed on it (an entry point missing, the present shader, the
                   // overlay); the processor draws
    no_output,     // SDL's video did not start, or no window or renderer opened: nothing is shown
};

struct VideoOpening {
    std::unique_ptr<VideoState> video;  // none: no output for the run
    VideoSetback setback = VideoSetback::none;
    std::string line;  // the line printed for the setback (the last, where two were met), empty for none
};

// Opens the window of 1280 x 960 with OpenGL 3.3 output or, failing that, an SDL renderer. Nothing when
// RECOMP_HEADLESS is set, SDL3 cannot be loaded or no window can be made. Each failure on the way prints one line
// that names it, with SDL's error, the missing entry point or the shader's log.
VideoOpening open_video_output(const std::string& title, const std::vector<uint8_t>& icon);
// The output of open_video_output alone.
std::unique_ptr<VideoState> open_video(const std::string& title, const std::vector<uint8_t>& icon);

// The lookup of OpenGL entry points the output uses: SDL_GL_GetProcAddress of the loaded SDL3, once the OpenGL
// window is made. Tests replace it (and may call the one they replaced).
GlProcLookup& video_gl_lookup();

// What a RECOMP_GLIDE value chooses, in any letter case (as the renderer and language names are taken): "cpu"
// the processor's drawing without OpenGL, "gpu" OpenGL even where it is software; none for anything else, an empty
// value and no value (OpenGL is tried). (The letter case ignored is a change: "CPU" once chose nothing.)
enum class GlideChoice { none, processor, opengl };
GlideChoice glide_choice(const char* value);

// The line for a RECOMP_GLIDE value that chooses nothing (neither "cpu" nor "gpu" in any case, set and not empty),
// which leaves the choice as if it were unset; none for the values that choose, for an empty one and for none. The
// start-up says it on standard error, in every mode: with a window, that OpenGL is tried; headless (RECOMP_HEADLESS
// set, where no window opens and nothing is drawn by OpenGL at all), that the processor draws.
std::optional<std::string> glide_choice_line(const char* value, bool headless);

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
