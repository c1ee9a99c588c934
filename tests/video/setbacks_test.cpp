// What the opening of the output leaves behind when something on its way fails, and what it tells the player: a
// window that cannot show anything is not left open, an overlay that cannot be drawn gives its surface up, a texture
// that cannot be made is named, and a RECOMP_GLIDE value that chooses nothing says so.
//
// The openings under SDL's dummy video driver run in a process of their own (SDL takes the driver only when its
// video starts, once a process), so they need no display; the OpenGL one runs on the test run's display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "support/held_display.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

using test::ScopedEnv;

// SDL's allocator with one allocation refused on the thread that made the object: the first of a size in
// [low, high) (`Refuse::that_block`), or the first after it (`Refuse::the_next`). The blocks of that size it let
// through are followed until they are freed. SDL's own allocator stays underneath, so blocks from before pass
// through it unchanged, and so do those freed after.
class RefusedSdlAllocation {
public:
    enum class Refuse { that_block, the_next };

    RefusedSdlAllocation(size_t low, size_t high, Refuse refuse) {
        State& s = state();
        std::lock_guard lock(s.guard);
        s.owner = std::this_thread::get_id();
        s.low = low;
        s.high = high;
        s.refuse = refuse;
        s.seen = s.refused = false;
        s.sized.clear();
        auto get = SDL_ENTRY(sdl_library(), SDL_GetMemoryFunctions);
        get(&s.own_malloc, &s.own_calloc, &s.own_realloc, &s.own_free);
        SDL_ENTRY(sdl_library(), SDL_SetMemoryFunctions)(counted_malloc, counted_calloc, counted_realloc, counted_free);
    }
    ~RefusedSdlAllocation() {
        State& s = state();
        SDL_ENTRY(sdl_library(), SDL_SetMemoryFunctions)(s.own_malloc, s.own_calloc, s.own_realloc, s.own_free);
    }
    RefusedSdlAllocation(const RefusedSdlAllocation&) = delete;
    RefusedSdlAllocation& operator=(const RefusedSdlAllocation&) = delete;

    bool refused() const {
        std::lock_guard lock(state().guard);
        return state().refused;
    }
    // Blocks of the size let through and not freed since.
    size_t sized_blocks_held() const {
        std::lock_guard lock(state().guard);
        return state().sized.size();
    }

private:
    struct State {
        std::mutex guard;
        std::thread::id owner;
        size_t low = 0, high = 0;
        Refuse refuse = Refuse::that_block;
        bool seen = false, refused = false;
        std::set<void*> sized;
        SDL_malloc_func own_malloc = nullptr;
        SDL_calloc_func own_calloc = nullptr;
        SDL_realloc_func own_realloc = nullptr;
        SDL_free_func own_free = nullptr;
    };
    static State& state() {
        static State s;
        return s;
    }
    // Whether this allocation of `size` is the one refused; one of the size is followed once made.
    static bool refuse_now(size_t size, bool& sized) {
        State& s = state();
        std::lock_guard lock(s.guard);
        sized = false;
        if (s.refused || std::this_thread::get_id() != s.owner) return false;
        if (s.refuse == Refuse::the_next && s.seen) return s.refused = true;
        if (size < s.low || size >= s.high) return false;
        if (s.refuse == Refuse::that_block) return s.refused = true;
        s.seen = sized = true;
        return false;
    }
    static void* follow(void* block, bool sized) {
        if (block && sized) {
            std::lock_guard lock(state().guard);
            state().sized.insert(block);
        }
        return block;
    }
    static void* SDLCALL counted_malloc(size_t size) {
        bool sized = false;
        if (refuse_now(size, sized)) return nullptr;
        return follow(state().own_malloc(size), sized);
    }
    static void* SDLCALL counted_calloc(size_t n, size_t size) {
        bool sized = false;
        if (refuse_now(n * size, sized)) return nullptr;
        return follow(state().own_calloc(n, size), sized);
    }
    static void* SDLCALL counted_realloc(void* block, size_t size) {
        bool sized = false;
        if (refuse_now(size, sized)) return nullptr;
        if (block) {
            std::lock_guard lock(state().guard);
            state().sized.erase(block);
        }
        return follow(state().own_realloc(block, size), sized);
    }
    static void SDLCALL counted_free(void* block) {
        if (block) {
            std::lock_guard lock(state().guard);
            state().sized.erase(block);
        }
        state().own_free(block);
    }
};

// A block of the pixels of a 640 x 480 picture of `bytes` a pixel, as SDL asks for it (with room to align it).
constexpr size_t picture_block(size_t bytes) { return 640 * 480 * bytes; }
constexpr size_t kAlignmentRoom = 256;

size_t sdl_windows() {
    int count = 0;
    SDL_Window** windows = SDL_ENTRY(sdl_library(), SDL_GetWindows)(&count);
    SDL_ENTRY(sdl_library(), SDL_free)(windows);
    return size_t(count);
}

// Runs `child` in a process of its own (the test program run again for this test alone), under SDL's dummy video
// driver with processor drawing asked for; the child exits 0 when what it checks holds, else it says what it saw.
template <typename Child>
void in_own_process(Child child, const std::string& said) {
    if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScopedEnv headless("RECOMP_HEADLESS", std::nullopt);
            ScopedEnv driver("SDL_VIDEO_DRIVER", "dummy");
            ScopedEnv fullscreen("RECOMP_FULLSCREEN", std::nullopt);
            child();
        },
        testing::ExitedWithCode(0), said);
    GTEST_FLAG_SET(death_test_style, style);
}

void exit_with(bool holds, const std::string& seen) {
    std::fprintf(stderr, "%s\n", seen.c_str());
    std::fflush(stderr);
    std::exit(holds ? 0 : 1);
}

// No renderer for the window: nothing can be shown, and the window made for it is closed again rather than left
// open, empty, for the rest of the run. (Where the window stayed open, the player saw a window that never drew.)
TEST(OutputSetbacks, AWindowWithoutARendererIsClosedAgain) {
    in_own_process(
        [] {
            ScopedEnv glide("RECOMP_GLIDE", "cpu");
            ScopedEnv renderer("SDL_RENDER_DRIVER", "nosuchrenderer");
            VideoOpening opening = open_video_output("Setback test", std::vector<uint8_t>(16384, 0x80));
            const std::string what = "no renderer for the window, so nothing is shown: ";
            const size_t windows = sdl_windows();
            exit_with(!opening.video && opening.setback == VideoSetback::no_output &&
                          opening.line.rfind(what, 0) == 0 && opening.line.size() > what.size() && windows == 0,
                      "windows left open: " + std::to_string(windows));
        },
        "no renderer for the window, so nothing is shown: [^\n]+\nwindows left open: 0\n");
}

// A texture for the game's pictures that cannot be made (here SDL's allocation of its pixels is refused): the
// window stays, as the question dialog and Glide can still draw in it, and the player is told why the game's
// pictures do not show, with SDL's reason.
TEST(OutputSetbacks, ATextureThatCannotBeMadeIsNamedWithSdlsReason) {
    in_own_process(
        [] {
            ScopedEnv glide("RECOMP_GLIDE", "cpu");
            ScopedEnv renderer("SDL_RENDER_DRIVER", "software");
            // The first texture of 16-bit pixels (or the buffer SDL converts them in) is the one the output makes.
            std::optional<RefusedSdlAllocation> refused;
            refused.emplace(picture_block(2), picture_block(2) + kAlignmentRoom,
                            RefusedSdlAllocation::Refuse::that_block);
            testing::internal::CaptureStderr();
            VideoOpening opening = open_video_output("Setback test", {});
            const std::string err = testing::internal::GetCapturedStderr();
            const bool was_refused = refused->refused();
            refused.reset();
            const std::string what = "no texture for the window, so the game's pictures are not shown: ";
            const size_t at = err.find(what);
            exit_with(was_refused && opening.video && opening.video->renderer && !opening.video->texture &&
                          at != std::string::npos && err.find('\n', at) > at + what.size(),
                      "refused: " + std::string(was_refused ? "yes" : "no") + "\n" + err);
        },
        "refused: yes\n[^\n]*no texture for the window, so the game's pictures are not shown: [^\n]+\n");
}

// A RECOMP_GLIDE value that is neither cpu nor gpu chooses nothing: OpenGL is tried, as without one (the start-up
// has named the value; the opening says nothing of it again). "CPU", in capitals, is the processor's drawing, which
// tries no OpenGL.
TEST(OutputSetbacks, ARecompGlideValueThatChoosesNothingTriesOpenGlAndCpuInCapitalsDoesNot) {
    in_own_process(
        [] {
            ScopedEnv glide("RECOMP_GLIDE", "gl");
            testing::internal::CaptureStderr();
            VideoOpening opening = open_video_output("Setback test", {});
            const std::string err = testing::internal::GetCapturedStderr();
            // The dummy driver has no OpenGL: that it was tried shows in the line that says so.
            exit_with(opening.setback == VideoSetback::no_opengl && opening.video, err);
        },
        "^no OpenGL 3.3 window, so the processor draws");
    in_own_process(
        [] {
            ScopedEnv glide("RECOMP_GLIDE", "CPU");
            testing::internal::CaptureStderr();
            VideoOpening opening = open_video_output("Setback test", {});
            const std::string err = testing::internal::GetCapturedStderr();
            exit_with(err.empty() && opening.setback == VideoSetback::none && opening.video, "said: " + err);
        },
        "^said: \n$");
}

// The line says what happens in each mode: with a window OpenGL is tried; headless no window opens, OpenGL is
// never tried and the processor draws.
TEST(OutputSetbacks, OnlyAValueThatChoosesNothingGetsTheGlideLine) {
    struct Case {
        const char* value;
        GlideChoice choice;
        std::optional<std::string> line;  // the line with a window; headless its end reads as below
    };
    const std::string tried = ", so OpenGL is tried", headless = ", and headless the processor draws";
    const Case cases[] = {
        {nullptr, GlideChoice::none, std::nullopt},
        {"", GlideChoice::none, std::nullopt},  // an empty value is how a shell clears one: the same as none
        {"cpu", GlideChoice::processor, std::nullopt},
        {"gpu", GlideChoice::opengl, std::nullopt},
        {"CPU", GlideChoice::processor, std::nullopt},  // any letter case, as the renderer and language names
        {"Gpu", GlideChoice::opengl, std::nullopt},
        {"gl", GlideChoice::none, "RECOMP_GLIDE=gl is neither cpu nor gpu"},
        {"GL", GlideChoice::none, "RECOMP_GLIDE=GL is neither cpu nor gpu"},
        {" cpu", GlideChoice::none, "RECOMP_GLIDE= cpu is neither cpu nor gpu"},
        {"cpus", GlideChoice::none, "RECOMP_GLIDE=cpus is neither cpu nor gpu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(glide_choice(c.value), c.choice);
        EXPECT_EQ(glide_choice_line(c.value, false), c.line ? std::optional(*c.line + tried) : std::nullopt);
        EXPECT_EQ(glide_choice_line(c.value, true), c.line ? std::optional(*c.line + headless) : std::nullopt);
    }
}

// OpenGL output whose overlay renderer cannot be made (here SDL's first allocation after the overlay surface's
// pixels, which is the software renderer's, is refused): the processor draws, and the overlay's surface, which
// nothing else owns, is given up rather than kept for the rest of the run.
TEST(OutputSetbacks, AnOverlayThatCannotBeDrawnGivesItsSurfaceUp) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
    if (std::string why = test::hold_display(); !why.empty()) FAIL() << why;
    ScopedEnv headless("RECOMP_HEADLESS", std::nullopt);
    ScopedEnv no_vsync("RECOMP_NO_VSYNC", "");
    ScopedEnv fullscreen("RECOMP_FULLSCREEN", std::nullopt);
    ScopedEnv glide("RECOMP_GLIDE", "gpu");
    {
        testing::internal::CaptureStdout();
        VideoOpening opening = open_video_output("Setback test", {});
        const std::string out = testing::internal::GetCapturedStdout();
        const bool has_gl = opening.video && opening.video->gl;
        test::close_video(opening.video);
        if (auto no = test::no_gl_output(has_gl, opening.setback, opening.line, out)) {
            if (no->skip) GTEST_SKIP() << no->message;
            FAIL() << no->message;
        }
    }
    std::optional<RefusedSdlAllocation> refused;
    refused.emplace(picture_block(4), picture_block(4) + kAlignmentRoom, RefusedSdlAllocation::Refuse::the_next);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    VideoOpening opening = open_video_output("Setback test", {});
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const bool was_refused = refused->refused();
    const size_t held = refused->sized_blocks_held();
    refused.reset();
    const bool drawn = opening.video && !opening.video->gl && opening.video->texture;
    test::close_video(opening.video);

    ASSERT_TRUE(was_refused);
    EXPECT_TRUE(drawn) << "the processor draws: " << opening.line;
    EXPECT_EQ(opening.setback, VideoSetback::opengl_fault);
    const std::string what = "no overlay for the OpenGL window, so the processor draws: ";
    EXPECT_EQ(opening.line.rfind(what, 0), 0u) << opening.line;
    EXPECT_NE(err.find(opening.line + "\n"), std::string::npos) << err;
    EXPECT_EQ(held, 0u) << "the overlay surface's pixels are still held";
}

}  // namespace
}  // namespace recomp
