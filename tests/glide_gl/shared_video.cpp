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
    }
    return video;
}

}  // namespace recomp::test
