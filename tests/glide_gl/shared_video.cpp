#include "glide_gl/glide_gl_fixture.h"

namespace recomp::test {

std::unique_ptr<VideoState>& shared_gl_video() {
    static std::unique_ptr<VideoState> video;
    static bool tried = false;
    if (!tried) {
        tried = true;
        ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
        ScopedEnv choice{"RECOMP_GLIDE", "gpu"};
        ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
        testing::internal::CaptureStdout();
        video = open_video("Glide test", {});
        testing::internal::GetCapturedStdout();
        if (video && video->gl) shared_gl_context() = SDL_ENTRY(sdl_library(), SDL_GL_GetCurrentContext)();
    }
    return video;
}

SDL_GLContext& shared_gl_context() {
    static SDL_GLContext context = nullptr;
    return context;
}

}  // namespace recomp::test
