/*
 * Opens one GL-choosing video output on first use and keeps it, with the opening's text and
 * result, for every later caller in the process.
 */
#include "glide_gl/glide_gl_fixture.h"

namespace recomp::test {

namespace {
struct SharedWindow {
    std::unique_ptr<VideoState> video;
    SharedGlOpening opening;
    bool tried = false;
};
SharedWindow& shared_window() {
    static SharedWindow window;
    if (!window.tried) {
        // Set before the attempt, so an opening that yields no video is remembered and not
        // repeated.
        window.tried = true;
        ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
        ScopedEnv choice{"RECOMP_GLIDE", "gpu"};
        ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
        testing::internal::CaptureStdout();
        VideoOpening opening = open_video_output("Glide test", {});
        window.opening.output = testing::internal::GetCapturedStdout();
        window.video = std::move(opening.video);
        window.opening.setback = opening.setback;
        window.opening.line = opening.line;
        if (window.video && window.video->gl)
            shared_gl_context() = SDL_ENTRY(sdl_library(), SDL_GL_GetCurrentContext)();
    }
    return window;
}
}  // namespace

// Emptying this pointer does not bring a new opening, since tried stays true.
std::unique_ptr<VideoState>& shared_gl_video() { return shared_window().video; }

const SharedGlOpening& shared_gl_opening() { return shared_window().opening; }

// Opens nothing itself: null until shared_window() has stored the context current after a GL
// opening.
SDL_GLContext& shared_gl_context() {
    static SDL_GLContext context = nullptr;
    return context;
}

}  // namespace recomp::test
