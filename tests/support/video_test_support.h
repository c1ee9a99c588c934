// Helpers shared by the video tests: a clock the test drives, environment variables set for one test, an
// input sink that records what reaches it, and the closing of a window a test opened.
#pragma once

#include "support/scoped_env.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/video/frame_pacing.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "host/video/video_state.h"

namespace recomp::test {

struct FakeClock {
    static inline MonoClock::time_point now_value = MonoClock::time_point(std::chrono::seconds(1000));
    static inline std::vector<Nanos> sleeps;
    static MonoClock::time_point now() { return now_value; }
    static void sleep_for(Nanos d) {
        sleeps.push_back(d);
        now_value += d;
    }
};

// Replaces the pacing clock for the life of the object.
class DrivenClock {
public:
    explicit DrivenClock(MonoClock::time_point start) : saved_(pacing_clock()) {
        FakeClock::now_value = start;
        FakeClock::sleeps.clear();
        pacing_clock() = PacingClock{FakeClock::now, FakeClock::sleep_for};
    }
    ~DrivenClock() { pacing_clock() = saved_; }
    void advance(Nanos d) { FakeClock::now_value += d; }
    MonoClock::time_point now() const { return FakeClock::now_value; }

private:
    PacingClock saved_;
};

// What SDL last reported as its error, for the message of a test whose window did not open.
inline std::string sdl_error() {
    const char* error = SDL_ENTRY(sdl_library(), SDL_GetError)();
    return error && *error ? std::string(error) : std::string("(SDL names no error)");
}

// Why a test that needs OpenGL output cannot run on the opening of its window, or nothing where the output has
// OpenGL. Only this machine's lack of OpenGL 3.3 (no window with OpenGL, or no context) skips the test; anything
// else that kept OpenGL away fails it: no window on the display there is, or an OpenGL 3.3 that ours failed on (an
// entry point missing, the present shader, the overlay). The message gives the line the opening printed for it,
// and for a failure what the opening printed on standard output.
struct NoGlOutput {
    bool skip = false;
    std::string message;
};
inline std::optional<NoGlOutput> no_gl_output(bool has_gl, VideoSetback setback, const std::string& line,
                                              const std::string& printed) {
    if (has_gl) return std::nullopt;
    if (setback == VideoSetback::no_opengl) return NoGlOutput{true, "no OpenGL 3.3 here: " + line};
    const char* display = std::getenv("DISPLAY");
    return NoGlOutput{false, "no OpenGL output on " + std::string(display ? display : "no display") + ": " + line +
                                 "\n" + printed};
}

// Gives up everything open_video made for the output, which the game's own run keeps until the process ends:
// the OpenGL context, the renderer (the overlay's, or the processor drawing's with its texture), the overlay
// surface and the window.
inline void close_video(std::unique_ptr<VideoState>& video) {
    if (!video) return;
    void* lib = sdl_library();
    if (video->gl) {
        if (SDL_GLContext context = SDL_ENTRY(lib, SDL_GL_GetCurrentContext)()) {
            SDL_ENTRY(lib, SDL_GL_DestroyContext)(context);
        }
    }
    if (video->renderer) SDL_ENTRY(lib, SDL_DestroyRenderer)(video->renderer);
    if (video->gl && video->gl->overlay_surface) SDL_ENTRY(lib, SDL_DestroySurface)(video->gl->overlay_surface);
    if (video->window) SDL_ENTRY(lib, SDL_DestroyWindow)(video->window);
    video.reset();
}

}  // namespace recomp::test
