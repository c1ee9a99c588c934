// Glide tests that open Glide through its services, with or without a real OpenGL window (one window for the
// whole test program, lent to each test's host state).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include <string>
#include <thread>
#include <vector>

#include "support/glide_fixture.h"
#include "support/held_display.h"
#include "host/glide_gl/gl_drawer.h"
#include "host/glide_gl/glide_lfb.h"
#include "host/glide_gl/glide_window.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "support/video_test_support.h"

namespace recomp::test {

// The process's threads that carry its own name: those started without one (pool workers among them), not
// the named helper threads of the graphics libraries, which come and go on their own.
inline std::string thread_name(const std::string& task) {
    std::ifstream in("/proc/self/task/" + task + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}
inline int thread_count() {
    const std::string own = thread_name(std::to_string(::getpid()));
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.' && thread_name(e->d_name) == own) ++n;
        }
        closedir(d);
    }
    return n;
}
// The process's thread count once it has come down to `expected`, or what it still is after ten seconds: a
// joined thread's entry can stay in /proc a moment after the join returns, until the kernel has reaped it.
inline int thread_count_after_joins(int expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int n = thread_count();
    while (n != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = thread_count();
    }
    return n;
}

// What a write lock of the back buffer gives of a picture of width x height at the scale, by the rule itself:
// each pixel the top-left pixel of its block in RGB565, its blue one step towards the middle when the block's
// pixels are not all of that RGB565 value; and where that is what the LFB held at the last write unlock of the
// back buffer or at the one before (`last`, `before`, empty before any), its green's lowest bit turned, and where
// that is too, its red's lowest bit turned instead.
inline std::vector<uint16_t> given_of(const std::vector<uint32_t>& picture, uint64_t scale,
                                      const std::vector<uint16_t>& last = {},
                                      const std::vector<uint16_t>& before = {}) {
    const uint64_t width = 640 * scale;
    std::vector<uint16_t> given(307200);
    for (uint64_t y = 0; y < 480; ++y)
        for (uint64_t x = 0; x < 640; ++x) {
            const uint16_t v = to_rgb565(picture[y * scale * width + x * scale]);
            bool one = true;
            for (uint64_t r = 0; r < scale; ++r)
                for (uint64_t c = 0; c < scale; ++c)
                    one = one && to_rgb565(picture[(y * scale + r) * width + x * scale + c]) == v;
            const uint16_t blue = v & 31;
            const uint16_t first = uint16_t((v & ~31u) | (blue < 16 ? blue + 1 : blue - 1));
            auto held = [&](uint16_t m) {
                return (!last.empty() && last[y * 640 + x] == m) || (!before.empty() && before[y * 640 + x] == m);
            };
            uint16_t mark = first;
            if (held(mark)) mark = uint16_t(first ^ 0x0020);
            if (held(mark)) mark = uint16_t(first ^ 0x0800);
            given[y * 640 + x] = one ? v : mark;
        }
    return given;
}

class GlideWindowTest : public GlideTest {
protected:
    // Opens Glide through grSstWinOpen; answers what it printed on standard output.
    std::string open_glide() {
        testing::internal::CaptureStdout();
        EXPECT_EQ(glide("_grSstWinOpen@28", {0, 7, 0, 2, 0, 2, 1}), 1u);
        last_written.clear();
        before_written.clear();
        return testing::internal::GetCapturedStdout();
    }
    uint16_t* lfb() { return reinterpret_cast<uint16_t*>(guest_ptr(ctx, state().lfb_address)); }
    void lock(uint32_t type, uint32_t buffer, uint32_t info = 0x2000) {
        EXPECT_EQ(glide("_grLfbLock@24", {type, buffer, 0, 0, 0, info}), 1u);
    }
    void unlock(uint32_t type, uint32_t buffer) {
        if ((type & 1) != 0 && buffer != 0 && glide_state(ctx)) {
            before_written = last_written;
            last_written.assign(lfb(), lfb() + 307200);
        }
        EXPECT_EQ(glide("_grLfbUnlock@8", {type, buffer}), 1u);
    }
    // The LFB as it stood at the last write unlock of the back buffer since Glide was opened, and at the one
    // before (given_of).
    std::vector<uint16_t> last_written, before_written;

    ScopedEnv scale_env{"RECOMP_SCALE", "1"};
    ScopedEnv threads_env{"RECOMP_THREADS", "1"};
    ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
};

// The shared OpenGL window: opened at the first use, kept to the end of the program.
std::unique_ptr<VideoState>& shared_gl_video();
SDL_GLContext& shared_gl_context();
// How the opening of the shared window went: what stood in the way of OpenGL output, the line it printed for that,
// and what it printed on standard output.
struct SharedGlOpening {
    VideoSetback setback = VideoSetback::none;
    std::string line;
    std::string output;
};
const SharedGlOpening& shared_gl_opening();

class GlideGlTest : public GlideWindowTest {
protected:
    void SetUp() override {
        GlideWindowTest::SetUp();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        if (std::string why = hold_display(); !why.empty()) FAIL() << why;
        std::unique_ptr<VideoState>& video = shared_gl_video();
        // Only a machine without OpenGL 3.3 skips; a window that does not open on a display that is there, or an
        // OpenGL that ours failed on, is a fault.
        const SharedGlOpening& opening = shared_gl_opening();
        if (auto no = no_gl_output(video && video->gl, opening.setback, opening.line, opening.output)) {
            if (no->skip) GTEST_SKIP() << no->message;
            FAIL() << no->message;
        }
        // Another test's window may have made its own context current.
        SDL_ENTRY(sdl_library(), SDL_GL_MakeCurrent)(video->window, shared_gl_context());
        video->last_source = 2;  // nothing presented yet in this test
        video_output(ctx.host_state()) = std::move(video);
        lent = true;
    }
    void TearDown() override {
        if (lent) {
            close_glide(ctx);
            shared_gl_video() = std::move(video_output(ctx.host_state()));
        }
        GlideWindowTest::TearDown();
    }
    GlDrawer& drawer() { return *state().gl; }
    const GlFunctions& gl() { return drawer().gl; }
    // Target [index] as 0x00RRGGBB words.
    std::vector<uint32_t> picture(uint64_t index) {
        std::vector<uint32_t> words = gl_read_picture(drawer(), index);
        for (uint32_t& w : words) w &= 0xFFFFFF;
        return words;
    }
    bool lent = false;
};

}  // namespace recomp::test
