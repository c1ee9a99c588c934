// The real window: SDL3 under a display (a virtual one in the test run), OpenGL through Mesa. Skipped when there
// is no display (DISPLAY unset) or no SDL3; a display that does not answer, or a window that does not open, fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cpu/context.h"
#include "host/video/input_sink.h"
#include "host/video/picture_source.h"
#include "host/video/present_gl.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"
#include "support/death_test_style.h"
#include "support/held_display.h"
#include "support/video_test_support.h"

namespace recomp {
namespace {

using test::close_video;
using test::sdl_error;
using test::ScopedEnv;

// A 640 x 480 picture: top half green, bottom half red, with a blue right quarter.
std::vector<uint16_t> known_picture() {
    std::vector<uint16_t> pixels(640 * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = x >= 480 ? 0x001F : (y < 240 ? 0x07E0 : 0xF800);
    }
    return pixels;
}

bool known_source(CpuContext&, PictureView& view) {
    static std::vector<uint16_t> pixels = known_picture();
    view = PictureView{pixels.data(), 640, 480, 1280, pixels.size() * 2};
    return true;
}

std::vector<std::string> sink_log;
void sink_key(CpuContext& ctx, uint32_t scancode, uint32_t keycode, bool down, MonoClock::time_point) {
    sink_log.push_back("key " + std::to_string(scancode) + " " + std::to_string(keycode) + (down ? " down" : " up"));
    ctx.host_state().messages.push_back({down ? WM_KEYDOWN : WM_KEYUP, keycode, 0});
}
void sink_motion(CpuContext&, float x, float y, float&, float&, MonoClock::time_point) {
    sink_log.push_back("motion " + std::to_string(int(x * 10)) + " " + std::to_string(int(y * 10)));
}

// Whether SDL's video starts, which it does not when DISPLAY names no server that answers. SDL counts its starts;
// this one is never undone, and the output's own start comes after it.
bool display_answers() {
    static const bool answers = SDL_ENTRY(sdl_library(), SDL_Init)(SDL_INIT_VIDEO);
    return answers;
}

// The blocks SDL allocates for itself while an object of this class lives, and which of them are still held. SDL's
// own allocator stays underneath: blocks from before pass through it unchanged, and so do those freed after.
class SdlBlocks {
public:
    SdlBlocks() {
        auto get = SDL_ENTRY(sdl_library(), SDL_GetMemoryFunctions);
        get(&own_malloc, &own_calloc, &own_realloc, &own_free);
        held_blocks().clear();
        SDL_ENTRY(sdl_library(), SDL_SetMemoryFunctions)(counted_malloc, counted_calloc, counted_realloc, counted_free);
    }
    ~SdlBlocks() { SDL_ENTRY(sdl_library(), SDL_SetMemoryFunctions)(own_malloc, own_calloc, own_realloc, own_free); }
    SdlBlocks(const SdlBlocks&) = delete;
    SdlBlocks& operator=(const SdlBlocks&) = delete;

    // The blocks still held that hold an SDL surface of width x height: a surface is one block that begins with
    // SDL's own record of it (its pixels may lie elsewhere).
    size_t surfaces_held(int width, int height) const {
        std::lock_guard lock(guard());
        size_t surfaces = 0;
        for (const auto& [block, size] : held_blocks()) {
            if (size < sizeof(SDL_Surface)) continue;
            const auto* surface = static_cast<const SDL_Surface*>(block);
            if (surface->w == width && surface->h == height) ++surfaces;
        }
        return surfaces;
    }

private:
    static inline SDL_malloc_func own_malloc = nullptr;
    static inline SDL_calloc_func own_calloc = nullptr;
    static inline SDL_realloc_func own_realloc = nullptr;
    static inline SDL_free_func own_free = nullptr;
    static std::mutex& guard() {
        static std::mutex m;
        return m;
    }
    static std::map<void*, size_t>& held_blocks() {
        static std::map<void*, size_t> blocks;
        return blocks;
    }
    static void* note(void* block, size_t size) {
        if (block) {
            std::lock_guard lock(guard());
            held_blocks()[block] = size;
        }
        return block;
    }
    static void* SDLCALL counted_malloc(size_t size) { return note(own_malloc(size), size); }
    static void* SDLCALL counted_calloc(size_t n, size_t size) { return note(own_calloc(n, size), n * size); }
    static void* SDLCALL counted_realloc(void* block, size_t size) {
        bool counted = false;
        if (block) {
            std::lock_guard lock(guard());
            counted = held_blocks().erase(block) > 0;
        }
        void* moved = own_realloc(block, size);
        // A block from before the count stays out of it wherever it moves; a new one counts.
        return counted || !block ? note(moved, size) : moved;
    }
    static void SDLCALL counted_free(void* block) {
        if (block) {
            std::lock_guard lock(guard());
            held_blocks().erase(block);
        }
        own_free(block);
    }
};

// A watch on SDL's surface records once they are freed: while an object of this class lives, each block of a
// surface record's size (SDL's own record, larger than the public part; learnt from a surface made for it) that SDL
// allocates lies on a page of its own, and its free makes the page unreadable
// instead of giving it back. A read of the record after its free (a second SDL_DestroySurface of it, which SDL's
// own allocator lets pass unseen, or lets touch the next surface made in its place) then traps: the trap is
// counted, and the page made readable again with the record as it was freed, so the read goes on as it would
// have. The allocator is installed once for the process and stays (a block it made may be freed by SDL at any
// later time); outside a watch it passes every call to SDL's own.
class FreedSurfaceWatch {
public:
    FreedSurfaceWatch() {
        Layer& l = layer();
        if (!l.installed) {
            SDL_ENTRY(sdl_library(), SDL_GetMemoryFunctions)(&l.own_malloc, &l.own_calloc, &l.own_realloc, &l.own_free);
            SDL_ENTRY(sdl_library(), SDL_SetMemoryFunctions)(watched_malloc, watched_calloc, watched_realloc,
                                                             watched_free);
            l.installed = true;
        }
        if (l.surface_size.load() == 0) {
            // The record's size: that of the block SDL allocates at the address of a surface it makes.
            l.learning.store(true);
            uint32_t pixel = 0;
            SDL_Surface* sample = SDL_ENTRY(sdl_library(), SDL_CreateSurfaceFrom)(1, 1, SDL_PIXELFORMAT_ABGR8888,
                                                                                   &pixel, 4);
            l.learning.store(false);
            std::lock_guard lock(l.guard);
            for (const auto& [block, size] : l.learnt)
                if (block == sample) l.surface_size.store(size);
            SDL_ENTRY(sdl_library(), SDL_DestroySurface)(sample);
        }
        struct sigaction trap{};
        trap.sa_sigaction = on_fault;
        trap.sa_flags = SA_SIGINFO;
        sigemptyset(&trap.sa_mask);
        sigaction(SIGSEGV, &trap, &l.previous);
        l.reads_after_free.store(0);
        l.watching.store(true);
    }
    ~FreedSurfaceWatch() {
        Layer& l = layer();
        l.watching.store(false);
        sigaction(SIGSEGV, &l.previous, nullptr);
    }
    FreedSurfaceWatch(const FreedSurfaceWatch&) = delete;
    FreedSurfaceWatch& operator=(const FreedSurfaceWatch&) = delete;

    // Whether the watch knows the size of SDL's surface records, which it watches.
    bool knows_the_record() const { return layer().surface_size.load() != 0; }
    // Reads of a freed surface record while the watch lived.
    size_t reads_after_free() const { return layer().reads_after_free.load(); }

private:
    static constexpr size_t kPages = 4096;
    struct Layer {
        std::mutex guard;
        bool installed = false;
        std::atomic<bool> watching{false};
        SDL_malloc_func own_malloc = nullptr;
        SDL_calloc_func own_calloc = nullptr;
        SDL_realloc_func own_realloc = nullptr;
        SDL_free_func own_free = nullptr;
        struct sigaction previous{};
        // The pages made so far (each once: a freed one is never reused) and which of them are freed; the trap
        // reads them without a lock.
        std::array<std::atomic<uintptr_t>, kPages> pages{};
        std::array<std::atomic<bool>, kPages> freed{};
        std::atomic<size_t> made{0};
        std::atomic<size_t> reads_after_free{0};
        std::atomic<size_t> surface_size{0};
        std::atomic<bool> learning{false};
        std::vector<std::pair<void*, size_t>> learnt;  // the blocks allocated while learning, under the guard
    };
    static Layer& layer() {
        static Layer l;
        return l;
    }
    static size_t page_size() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    static long page_of(const void* block) {
        const Layer& l = layer();
        const auto at = reinterpret_cast<uintptr_t>(block);
        for (size_t i = 0, n = l.made.load(); i < n; ++i)
            if (l.pages[i].load() == at) return static_cast<long>(i);
        return -1;
    }
    static void* on_a_page(size_t size) {
        Layer& l = layer();
        if (size != l.surface_size.load() || !l.watching.load() || l.made.load() >= kPages) return nullptr;
        void* page = mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return nullptr;
        std::lock_guard lock(l.guard);
        const size_t i = l.made.load();
        l.pages[i].store(reinterpret_cast<uintptr_t>(page));
        l.freed[i].store(false);
        l.made.store(i + 1);
        return page;
    }
    static void on_fault(int signal, siginfo_t* info, void* context) {
        Layer& l = layer();
        const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr) & ~(uintptr_t(page_size()) - 1);
        for (size_t i = 0, n = l.made.load(); i < n; ++i) {
            if (l.pages[i].load() != at || !l.freed[i].load()) continue;
            l.reads_after_free.fetch_add(1);
            mprotect(reinterpret_cast<void*>(at), page_size(), PROT_READ | PROT_WRITE);
            return;
        }
        // Not one of ours: the fault is handled as it would have been without the watch.
        sigaction(SIGSEGV, &l.previous, nullptr);
        (void)signal;
        (void)context;
    }
    static void* learnt(void* block, size_t size) {
        Layer& l = layer();
        if (block && l.learning.load()) {
            std::lock_guard lock(l.guard);
            l.learnt.emplace_back(block, size);
        }
        return block;
    }
    static void* SDLCALL watched_malloc(size_t size) {
        if (void* block = on_a_page(size)) return block;
        return learnt(layer().own_malloc(size), size);
    }
    static void* SDLCALL watched_calloc(size_t n, size_t size) {
        if (n == 1 || size == 1)
            if (void* block = on_a_page(n * size)) return block;  // a fresh page is zeroed
        return learnt(layer().own_calloc(n, size), n * size);
    }
    static void* SDLCALL watched_realloc(void* block, size_t size) {
        const long page = block ? page_of(block) : -1;
        if (page < 0) return layer().own_realloc(block, size);
        void* moved = layer().own_malloc(size);
        if (moved) {
            std::memcpy(moved, block, std::min(size, layer().surface_size.load()));
            watched_free(block);
        }
        return moved;
    }
    static void SDLCALL watched_free(void* block) {
        const long page = block ? page_of(block) : -1;
        if (page < 0) return layer().own_free(block);
        layer().freed[size_t(page)].store(true);
        mprotect(block, page_size(), PROT_NONE);
    }
};

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before any skip: TearDown puts them back whether or not the test ran.
        saved_sources = picture_sources();
        saved_sink = input_sink();
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
        if (std::string why = test::hold_display(); !why.empty()) FAIL() << why;
        if (!display_answers())
            FAIL() << "SDL cannot open the display " << std::getenv("DISPLAY") << ": " << sdl_error();
        picture_sources() = PictureSources{};
        picture_sources().current_picture = known_source;
        input_sink() = InputSink{};
        input_sink().keyboard_key_event = sink_key;
        input_sink().mouse_motion = sink_motion;
        sink_log.clear();
    }
    void TearDown() override {
        picture_sources() = saved_sources;
        input_sink() = saved_sink;
        close_video(video_output(ctx.host_state()));
    }

    // Opens the output into the host state, answering what it printed on standard output; what stood in the way
    // of the output asked for is kept in `opened_setback` and `opened_line`.
    std::string open(std::vector<uint8_t> icon = std::vector<uint8_t>(16384, 0x80)) {
        testing::internal::CaptureStdout();
        VideoOpening opening = open_video_output("Output test", icon);
        video_output(ctx.host_state()) = std::move(opening.video);
        opened_setback = opening.setback;
        opened_line = opening.line;
        return testing::internal::GetCapturedStdout();
    }
    bool has_gl() { return video_output(ctx.host_state()) && video().gl; }
    VideoState& video() { return *video_output(ctx.host_state()); }

    void resize(int w, int h) {
        void* lib = sdl_library();
        SDL_ENTRY(lib, SDL_SetWindowSize)(video().window, w, h);
        SDL_ENTRY(lib, SDL_SyncWindow)(video().window);
    }

    CpuContext ctx;
    ScopedEnv headless{"RECOMP_HEADLESS", std::nullopt};
    ScopedEnv no_vsync{"RECOMP_NO_VSYNC", ""};
    ScopedEnv fullscreen{"RECOMP_FULLSCREEN", std::nullopt};
    PictureSources saved_sources;
    InputSink saved_sink;
    VideoSetback opened_setback = VideoSetback::none;
    std::string opened_line;
};

struct Rgb {
    int r, g, b;
};
Rgb pixel(const WindowPicture& p, int x, int y) {
    const uint8_t* at = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    return Rgb{at[0], at[1], at[2]};
}

class GlWindowTest : public RealWindowTest {
protected:
    void SetUp() override {
        RealWindowTest::SetUp();
        if (IsSkipped()) return;
        std::string out = open();
        if (auto no = test::no_gl_output(has_gl(), opened_setback, opened_line, out)) {
            if (no->skip) GTEST_SKIP() << no->message;
            FAIL() << no->message;
        }
        EXPECT_EQ(out.rfind("OpenGL ", 0), 0u) << out;
        EXPECT_NE(out.find(" on "), std::string::npos) << out;
    }
    ScopedEnv glide{"RECOMP_GLIDE", "gpu"};
};

TEST_F(GlWindowTest, PresentsTheKnownPictureUpright) {
    EXPECT_FALSE(video().vsync);
    EXPECT_FALSE(video().fullscreen);
    update_window(ctx);
    EXPECT_EQ(video().gl->current_texture, video().gl->picture_texture);
    auto shot = read_window_picture(video());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 1280);
    ASSERT_EQ(shot->height, 960);
    ASSERT_EQ(shot->rgb.size(), 1280u * 960 * 3);
    Rgb top = pixel(*shot, 100, 100), bottom = pixel(*shot, 100, 900), right = pixel(*shot, 1200, 100);
    EXPECT_EQ(top.r, 0);
    EXPECT_EQ(top.g, 255);
    EXPECT_EQ(bottom.r, 255);
    EXPECT_EQ(bottom.g, 0);
    EXPECT_EQ(right.b, 255);
    EXPECT_EQ(right.r, 0);
}

TEST_F(GlWindowTest, WideWindowIsLetterboxed) {
    resize(1600, 900);
    update_window(ctx);
    auto shot = read_window_picture(video());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 1600);
    ASSERT_EQ(shot->height, 900);
    for (int y : {0, 450, 899}) {
        for (int x : {0, 199, 1400, 1599}) {
            Rgb bar = pixel(*shot, x, y);
            EXPECT_EQ(bar.r + bar.g + bar.b, 0) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(*shot, 210, 10).g, 255);
    EXPECT_EQ(pixel(*shot, 210, 890).r, 255);
    EXPECT_EQ(pixel(*shot, 1390, 10).b, 255);
}

TEST_F(GlWindowTest, KeepBeforeAnyPictureIsBlack) {
    auto shot = read_window_picture(video());
    ASSERT_TRUE(shot);
    Rgb centre = pixel(*shot, 640, 480);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
}

TEST_F(GlWindowTest, OverlayIsCompositedOverThePicture) {
    video().overlay_on = true;
    for (int i = 0; i < 120; ++i) push_frame_time(video(), 20.0f);
    update_window(ctx);
    EXPECT_TRUE(video().gl->overlay_drawn);
    auto shot = read_window_picture(video());
    ASSERT_TRUE(shot);
    // Inside the dark box (picture 150, 30 is past the bars and the text): the green shows through only dimly.
    Rgb boxed = pixel(*shot, 300, 60);
    EXPECT_LT(boxed.g, 60);
    // A green bar of 20 ms at picture x 10, y 70.
    Rgb bar = pixel(*shot, 20, 140);
    EXPECT_GT(bar.g, 150);
    // Outside the box the picture is untouched.
    EXPECT_EQ(pixel(*shot, 600, 300).g, 255);
}

TEST_F(GlWindowTest, EventsReachTheInputSinkInPictureUnits) {
    // The first motion switches to relative mouse mode, which drops the motion events still queued: let the
    // window's own events arrive and switch before pushing ours.
    SDL_Event first{};
    first.type = SDL_EVENT_MOUSE_MOTION;
    handle_sdl_event(ctx, first);
    update_window(ctx);
    sink_log.clear();
    ctx.host_state().messages.clear();
    void* lib = sdl_library();
    auto push = SDL_ENTRY(lib, SDL_PushEvent);
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_A;
    key.key.key = SDLK_A;
    key.key.down = true;
    ASSERT_TRUE(push(&key));
    update_window(ctx);
    ASSERT_EQ(ctx.host_state().messages.size(), 1u);
    EXPECT_EQ(ctx.host_state().messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(ctx.host_state().messages[0].wParam, 0x61u);
    EXPECT_EQ(sink_log.front(), "key 4 97 down");

    // SDL settles relative mode when the window gains focus and drops the motion queued until then, so the
    // motion is offered again until it arrives: on a busy machine the display may take its time to give the window
    // its focus, and the test fails only as hung, after thirty seconds.
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.x = 640;
    motion.motion.y = 480;
    motion.motion.xrel = 10;
    motion.motion.yrel = -4;
    bool saw_motion = false;
    const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!saw_motion && std::chrono::steady_clock::now() < hung) {
        sink_log.clear();
        ASSERT_TRUE(push(&motion));
        update_window(ctx);
        for (const std::string& line : sink_log) saw_motion |= line == "motion 50 -20";  // the window is twice the picture
        if (!saw_motion) SDL_ENTRY(lib, SDL_Delay)(20);
    }
    EXPECT_TRUE(saw_motion);
    EXPECT_TRUE(video().relative_mouse);
}

TEST_F(RealWindowTest, SoftwareOpenGlFallsBackToTheProcessor) {
    ScopedEnv glide("RECOMP_GLIDE", std::nullopt);
    std::string out = open();
    ASSERT_TRUE(video_output(ctx.host_state()));
    if (out.find("OpenGL here is software (") == 0) {
        EXPECT_NE(out.find("), so the processor draws\n"), std::string::npos) << out;
        EXPECT_FALSE(video().gl);
        EXPECT_TRUE(video().texture);
    }
}

TEST_F(RealWindowTest, ProcessorDrawingWhenAsked) {
    ScopedEnv glide("RECOMP_GLIDE", "cpu");
    ScopedEnv full("RECOMP_FULLSCREEN", "true");
    std::string out = open(std::vector<uint8_t>(16383, 0x80));  // an icon one byte short is not used
    EXPECT_EQ(out, "");
    ASSERT_TRUE(video_output(ctx.host_state()));
    EXPECT_FALSE(video().gl);
    EXPECT_FALSE(video().fullscreen);
    EXPECT_FALSE(video().vsync);
    ASSERT_TRUE(video().texture);
    EXPECT_EQ(video().texture->w, 640);
    EXPECT_EQ(video().texture->h, 480);
    update_window(ctx);
    EXPECT_EQ(video().last_source, 0);
    EXPECT_GT(ctx.host_state().present_seconds, 0.0);
    EXPECT_FALSE(read_window_picture(video()));
}

TEST_F(RealWindowTest, FullscreenOnlyForOne) {
    ScopedEnv glide("RECOMP_GLIDE", "cpu");
    ScopedEnv full("RECOMP_FULLSCREEN", "1");
    open();
    ASSERT_TRUE(video_output(ctx.host_state()));
    EXPECT_TRUE(video().fullscreen);
}

// The surface the icon was handed to SDL in is given up once the window has the icon: after a window with the
// icon is opened and closed, no surface of the icon's 64 x 64 pixels that SDL made meanwhile is still held. The
// test looks at that surface alone, not at all that SDL keeps: SDL keeps blocks of its own whose number depends on
// the renderers it tries (on a display without GLX, its other renderers' saved properties and the vsync hint's
// value stay).
//
// And it is given up once: no surface record SDL freed while the window opened and closed is read after its free
// (a second SDL_DestroySurface of the icon's surface reads it, and would destroy whatever surface SDL had made in
// its place since).
TEST_F(RealWindowTest, TheIconIsNotKeptOnceTheWindowHasIt) {
    ScopedEnv glide("RECOMP_GLIDE", "cpu");
    FreedSurfaceWatch freed;
    ASSERT_TRUE(freed.knows_the_record()) << "no surface made to learn the size of SDL's surface records";
    SdlBlocks blocks;
    ASSERT_EQ(open(), "");
    ASSERT_TRUE(video_output(ctx.host_state()));
    close_video(video_output(ctx.host_state()));
    EXPECT_EQ(blocks.surfaces_held(64, 64), 0u);
    EXPECT_EQ(freed.reads_after_free(), 0u) << "a surface SDL had freed was read again";
}

TEST_F(RealWindowTest, OpensOncePerRun) {
    ScopedEnv glide("RECOMP_GLIDE", "cpu");
    open_output_window(ctx);
    ASSERT_TRUE(video_output(ctx.host_state()));
    VideoState* first = video_output(ctx.host_state()).get();
    open_output_window(ctx);
    EXPECT_EQ(video_output(ctx.host_state()).get(), first);
}


// The lookup of OpenGL entry points replaced for the life of the object by `lookup`, which may call the one it
// replaced through `replaced`.
GlProcLookup replaced = nullptr;
class GlLookupSwap {
public:
    explicit GlLookupSwap(GlProcLookup lookup) {
        replaced = video_gl_lookup();
        video_gl_lookup() = lookup;
    }
    ~GlLookupSwap() { video_gl_lookup() = replaced; }
    GlLookupSwap(const GlLookupSwap&) = delete;
    GlLookupSwap& operator=(const GlLookupSwap&) = delete;
};

// glShaderSource that hands every shader over with the `;` of the first statement of its main dropped: a shader
// of ours that does not compile.
decltype(GlFunctions::glShaderSource) own_shader_source = nullptr;
void GLAPIENTRY shader_source_one_short(GLuint shader, GLsizei, const GLchar* const* texts, const GLint* lengths) {
    std::string source = lengths ? std::string(texts[0], size_t(lengths[0])) : std::string(texts[0]);
    const size_t body = source.find("main()");
    if (body != std::string::npos && source.find(';', body) != std::string::npos)
        source.erase(source.find(';', body), 1);
    const GLchar* text = source.c_str();
    const GLint length = GLint(source.size());
    own_shader_source(shader, 1, &text, &length);
}
void* lookup_with_broken_shaders(const char* name) {
    void* entry = replaced(name);
    if (std::string_view(name) != "glShaderSource" || !entry) return entry;
    own_shader_source = reinterpret_cast<decltype(own_shader_source)>(entry);
    return reinterpret_cast<void*>(&shader_source_one_short);
}
void* lookup_without_blit(const char* name) {
    return std::string_view(name) == "glBlitFramebuffer" ? nullptr : replaced(name);
}

// Where OpenGL 3.3 is here, a present shader of ours that does not compile is a fault of ours, not this machine's
// lack: the processor draws, the shader's log is printed, and a test that needs OpenGL fails with it.
TEST_F(RealWindowTest, APresentShaderThatDoesNotCompileIsOurFaultWithItsLog) {
    ScopedEnv glide("RECOMP_GLIDE", "gpu");
    std::string out = open();
    if (opened_setback == VideoSetback::no_opengl) GTEST_SKIP() << "no OpenGL 3.3 here: " << opened_line;
    ASSERT_TRUE(has_gl()) << opened_line;
    close_video(video_output(ctx.host_state()));

    GlLookupSwap swap(lookup_with_broken_shaders);
    out = open();
    ASSERT_TRUE(video_output(ctx.host_state())) << opened_line;
    EXPECT_FALSE(video().gl);
    EXPECT_TRUE(video().texture) << "the processor draws";
    EXPECT_EQ(opened_setback, VideoSetback::opengl_fault);
    const std::string said = "OpenGL can't be used, so the processor draws: ";
    ASSERT_EQ(opened_line.rfind(said, 0), 0u) << opened_line;
    EXPECT_GT(opened_line.size(), said.size()) << "the compiler's log";
    EXPECT_NE(out.find(opened_line + "\n"), std::string::npos) << out;
    std::optional<test::NoGlOutput> no = test::no_gl_output(has_gl(), opened_setback, opened_line, out);
    ASSERT_TRUE(no);
    EXPECT_FALSE(no->skip);
    EXPECT_NE(no->message.find(opened_line), std::string::npos) << no->message;
}

// An OpenGL 3.3 without one of the entry points ours needs is our fault too, told by the missing name.
TEST_F(RealWindowTest, AMissingEntryPointIsOurFaultNamedOnStandardError) {
    ScopedEnv glide("RECOMP_GLIDE", "gpu");
    GlLookupSwap swap(lookup_without_blit);
    testing::internal::CaptureStderr();
    open();
    const std::string err = testing::internal::GetCapturedStderr();
    if (opened_setback == VideoSetback::no_opengl) GTEST_SKIP() << "no OpenGL 3.3 here: " << opened_line;
    ASSERT_TRUE(video_output(ctx.host_state())) << opened_line;
    EXPECT_FALSE(video().gl);
    EXPECT_EQ(opened_setback, VideoSetback::opengl_fault);
    EXPECT_EQ(opened_line, "this OpenGL has no glBlitFramebuffer");
    EXPECT_EQ(err, "this OpenGL has no glBlitFramebuffer\n");
    std::optional<test::NoGlOutput> no = test::no_gl_output(has_gl(), opened_setback, opened_line, "");
    ASSERT_TRUE(no);
    EXPECT_FALSE(no->skip);
}

// The opening in a process of its own, under the video driver named: SDL starts its video once per process, so
// the driver is taken only by an SDL whose video has not started. Exits 0 when the opening has the setback, gave
// an output or none as `shown` says, and its line is `what` with a reason after it (SDL's error, which the test's
// pattern checks in what the line printed on standard error).
void open_under_driver(const char* driver, VideoSetback expected, bool shown, const std::string& what) {
    test::ScopedEnv headless("RECOMP_HEADLESS", std::nullopt);
    test::ScopedEnv video_driver("SDL_VIDEO_DRIVER", driver);
    test::ScopedEnv glide("RECOMP_GLIDE", std::nullopt);
    VideoOpening opening = open_video_output("Driver test", {});
    const bool said = opening.line.rfind(what + ": ", 0) == 0 && opening.line.size() > what.size() + 2;
    std::exit(opening.setback == expected && bool(opening.video) == shown && said ? 0 : 1);
}

// SDL's video that does not start shows nothing, and the player is told why, with SDL's error (which names the
// driver that is not there).
TEST(OpenVideoAlone, SdlsVideoThatDoesNotStartSaysWhyOnStandardError) {
    if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
    test::ScopedDeathTestStyle style("threadsafe");
    EXPECT_EXIT(open_under_driver("nosuchdriver", VideoSetback::no_output, false,
                                  "SDL's video did not start, so nothing is shown"),
                testing::ExitedWithCode(0), "SDL's video did not start, so nothing is shown: [^\n]*nosuchdriver");
}

// A video driver without OpenGL (as a display without GLX) opens no window with OpenGL: that is this machine's
// lack, the processor draws, and the line gives SDL's reason, which a test that needs OpenGL skips with.
TEST(OpenVideoAlone, AWindowWithoutOpenGlIsTheMachinesLackWithSdlsReason) {
    if (!sdl_library()) GTEST_SKIP() << "no SDL3 library";
    test::ScopedDeathTestStyle style("threadsafe");
    EXPECT_EXIT(open_under_driver("dummy", VideoSetback::no_opengl, true,
                                  "no OpenGL 3.3 window, so the processor draws"),
                testing::ExitedWithCode(0), "no OpenGL 3.3 window, so the processor draws: [^\n]+");
    const std::optional<test::NoGlOutput> no =
        test::no_gl_output(false, VideoSetback::no_opengl, "no OpenGL 3.3 window, so the processor draws: why", "");
    ASSERT_TRUE(no);
    EXPECT_TRUE(no->skip);
    EXPECT_EQ(no->message, "no OpenGL 3.3 here: no OpenGL 3.3 window, so the processor draws: why");
}

}  // namespace
}  // namespace recomp
