#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "host/kernel32/text_case.h"
#include "host/video/frame_pacing.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

void print_line(std::FILE* stream, const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}
void output_line(const std::string& text) { print_line(stdout, text); }
void error_line(const std::string& text) { print_line(stderr, text); }

}  // namespace

bool is_software_renderer(const std::string& renderer) {
    std::string lower;
    for (char c : renderer) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    for (std::string_view word : {"llvmpipe", "softpipe", "swrast", "software"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

namespace {

// SDL_GL_GetProcAddress of the loaded library, reachable through a plain function pointer.
decltype(&::SDL_GL_GetProcAddress) gl_get_proc_address = nullptr;
void* sdl_gl_lookup(const char* name) { return reinterpret_cast<void*>(gl_get_proc_address(name)); }

// The opening met a setback: `line` names what failed and why, and the player reads it on standard error unless
// it was printed already (by load_gl_functions, or on standard output as the shader's failure). Every failure on
// the way is told so, also those after which a quieter output would have gone on without a word: SDL's video that
// does not start, a window (with OpenGL or without) or renderer that does not open, an overlay that cannot be made.
void met(VideoOpening& opening, VideoSetback setback, std::string line, bool print = true) {
    if (print) error_line(line);
    opening.setback = setback;
    opening.line = std::move(line);
}

// What failed, with SDL's error of the call that failed; where SDL names none, what failed alone says it.
std::string with_sdl_error(void* lib, const std::string& what) {
    const char* error = SDL_ENTRY(lib, SDL_GetError)();
    return what + ": " + (error && *error ? error : "SDL names no reason");
}

// OpenGL output in the window made for it: the record's window, overlay renderer, vertical sync and `gl`, or, with
// the setback in the opening, nothing (the context is given up again, the window is the caller's).
void open_gl_output(void* lib, SDL_Window* window, bool software_too, bool no_vsync, VideoState& video,
                    VideoOpening& opening) {
    auto GL_CreateContext = SDL_ENTRY(lib, SDL_GL_CreateContext);
    auto GL_DestroyContext = SDL_ENTRY(lib, SDL_GL_DestroyContext);
    gl_get_proc_address = SDL_ENTRY(lib, SDL_GL_GetProcAddress);
    auto GL_SetSwapInterval = SDL_ENTRY(lib, SDL_GL_SetSwapInterval);
    auto CreateSurface = SDL_ENTRY(lib, SDL_CreateSurface);
    auto CreateSoftwareRenderer = SDL_ENTRY(lib, SDL_CreateSoftwareRenderer);
    auto DestroySurface = SDL_ENTRY(lib, SDL_DestroySurface);

    SDL_GLContext context = GL_CreateContext(window);
    if (!context) {
        output_line("no OpenGL 3.3 here, so the processor draws");
        met(opening, VideoSetback::no_opengl, with_sdl_error(lib, "no OpenGL 3.3 context, so the processor draws"));
        return;
    }
    auto loaded = load_gl_functions(video_gl_lookup());
    if (auto* missing = std::get_if<std::string>(&loaded)) {
        met(opening, VideoSetback::opengl_fault, *missing, false);
        GL_DestroyContext(context);
        return;
    }
    GlOutput out;
    out.functions = std::get<GlFunctions>(loaded);
    std::string renderer = gl_string(out.functions, GL_RENDERER);
    std::string version = gl_string(out.functions, GL_VERSION);
    if (!software_too && is_software_renderer(renderer)) {
        output_line("OpenGL here is software (" + renderer + "), so the processor draws");
        GL_DestroyContext(context);
        return;
    }
    output_line("OpenGL " + version + " on " + renderer);
    auto shader = present_shader(out.functions);
    if (auto* log = std::get_if<std::string>(&shader)) {
        const std::string said = "OpenGL can't be used, so the processor draws: " + *log;
        output_line(said);
        met(opening, VideoSetback::opengl_fault, said, false);
        GL_DestroyContext(context);
        return;
    }
    SDL_Surface* surface = CreateSurface(640, 480, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* overlay = surface ? CreateSoftwareRenderer(surface) : nullptr;
    if (!overlay) {
        met(opening, VideoSetback::opengl_fault,
            with_sdl_error(lib, "no overlay for the OpenGL window, so the processor draws"));
        // The surface made for the overlay has no other owner: the processor's output draws without it.
        if (surface) DestroySurface(surface);
        GL_DestroyContext(context);
        return;
    }
    out.shader = std::get<PresentShader>(shader);
    out.overlay_surface = surface;
    out.picture_texture = gl_new_texture(out.functions, GL_LINEAR);
    out.overlay_texture = gl_new_texture(out.functions, GL_NEAREST);
    out.SDL_GL_SwapWindow = SDL_ENTRY(lib, SDL_GL_SwapWindow);
    out.SDL_GetWindowSize = SDL_ENTRY(lib, SDL_GetWindowSize);
    out.SDL_GetWindowSizeInPixels = SDL_ENTRY(lib, SDL_GetWindowSizeInPixels);
    out.SDL_FlushRenderer = SDL_ENTRY(lib, SDL_FlushRenderer);
    if (!no_vsync) {
        video.vsync = GL_SetSwapInterval(1);
    } else {
        GL_SetSwapInterval(0);
        video.vsync = false;
    }
    video.window = window;
    video.renderer = overlay;
    video.gl = std::move(out);
}

}  // namespace

GlideChoice glide_choice(const char* value) {
    if (!value) return GlideChoice::none;
    if (ascii_iequal(value, "cpu")) return GlideChoice::processor;
    if (ascii_iequal(value, "gpu")) return GlideChoice::opengl;
    return GlideChoice::none;
}

std::optional<std::string> glide_choice_line(const char* value, bool headless) {
    // Unset and empty alike leave the choice to this machine's OpenGL: an empty value is how a shell clears it.
    if (!value || !*value || glide_choice(value) != GlideChoice::none) return std::nullopt;
    const std::string named = "RECOMP_GLIDE=" + std::string(value) + " is neither cpu nor gpu, ";
    // Headless no window opens (open_video_output), so OpenGL is never tried: Glide is drawn by the processor.
    return named + (headless ? "and headless the processor draws" : "so OpenGL is tried");
}

GlProcLookup& video_gl_lookup() {
    static GlProcLookup lookup = sdl_gl_lookup;
    return lookup;
}

VideoOpening open_video_output(const std::string& title, const std::vector<uint8_t>& icon) {
    VideoOpening opening;
    if (std::getenv("RECOMP_HEADLESS")) return opening;
    void* lib = sdl_library();
    if (!lib) return opening;

    auto Init = SDL_ENTRY(lib, SDL_Init);
    auto CreateWindow = SDL_ENTRY(lib, SDL_CreateWindow);
    auto CreateRenderer = SDL_ENTRY(lib, SDL_CreateRenderer);
    auto SetRenderLogicalPresentation = SDL_ENTRY(lib, SDL_SetRenderLogicalPresentation);
    auto CreateTexture = SDL_ENTRY(lib, SDL_CreateTexture);
    auto HideCursor = SDL_ENTRY(lib, SDL_HideCursor);
    auto SetHint = SDL_ENTRY(lib, SDL_SetHint);
    // Where nothing can be shown the game still runs, unseen; the line tells the player why. A window made for the
    // output that cannot show anything (no renderer opened for it) is closed again rather than left open and
    // empty for the rest of the run, which a player would take for a game that hangs.
    auto no_output = [&](const std::string& what) {
        met(opening, VideoSetback::no_output, with_sdl_error(lib, what + ", so nothing is shown"));
        if (opening.video && opening.video->window) SDL_ENTRY(lib, SDL_DestroyWindow)(opening.video->window);
        opening.video.reset();
        return std::move(opening);
    };

    SetHint("SDL_MOUSE_RELATIVE_SYSTEM_SCALE", "1");
    if (!Init(SDL_INIT_VIDEO)) return no_output("SDL's video did not start");
    Init(SDL_INIT_GAMEPAD);

    // A value that chooses nothing was said at the start of the run.
    const GlideChoice glide = glide_choice(std::getenv("RECOMP_GLIDE"));
    const bool no_vsync = std::getenv("RECOMP_NO_VSYNC") != nullptr;

    opening.video = std::make_unique<VideoState>();
    VideoState* video = opening.video.get();

    if (glide != GlideChoice::processor) {
        auto GL_SetAttribute = SDL_ENTRY(lib, SDL_GL_SetAttribute);
        auto DestroyWindow = SDL_ENTRY(lib, SDL_DestroyWindow);
        GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // A window with OpenGL that does not open (a display without GLX, a driver without OpenGL) is this
        // machine's lack of OpenGL as much as a context that cannot be made, and is told of as such rather than
        // passed over in silence.
        SDL_Window* window = CreateWindow(title.c_str(), 1280, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!window) {
            met(opening, VideoSetback::no_opengl,
                with_sdl_error(lib, "no OpenGL 3.3 window, so the processor draws"));
        } else {
            open_gl_output(lib, window, glide == GlideChoice::opengl, no_vsync, *video, opening);
            if (!video->gl) DestroyWindow(window);
        }
    }

    if (!video->gl) {
        video->window = CreateWindow(title.c_str(), 1280, 960, SDL_WINDOW_RESIZABLE);
        if (!video->window) return no_output("no window opened");
    }

    if (icon.size() == 64 * 64 * 4) {
        auto CreateSurfaceFrom = SDL_ENTRY(lib, SDL_CreateSurfaceFrom);
        auto SetWindowIcon = SDL_ENTRY(lib, SDL_SetWindowIcon);
        auto DestroySurface = SDL_ENTRY(lib, SDL_DestroySurface);
        // SDL only reads the bytes, and the window keeps its own copy of the icon: the surface over the caller's
        // bytes is given up as soon as the icon is set.
        SDL_Surface* surface =
            CreateSurfaceFrom(64, 64, SDL_PIXELFORMAT_ABGR8888, const_cast<uint8_t*>(icon.data()), 256);
        if (surface) {
            SetWindowIcon(video->window, surface);
            DestroySurface(surface);
        }
    }

    if (!video->gl) {
        video->renderer = CreateRenderer(video->window, nullptr);
        if (!video->renderer) return no_output("no renderer for the window");
        auto SetRenderVSync = SDL_ENTRY(lib, SDL_SetRenderVSync);
        video->vsync = no_vsync ? false : SetRenderVSync(video->renderer, 1);
        SetRenderLogicalPresentation(video->renderer, 640, 480, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        video->texture =
            CreateTexture(video->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 640, 480);
        // Without the texture the window stays black until Glide makes one of its own; the game runs on, and the
        // player is told why nothing of it shows.
        if (!video->texture)
            error_line(with_sdl_error(lib, "no texture for the window, so the game's pictures are not shown"));
    }

    HideCursor();

    auto SetWindowFullscreen = SDL_ENTRY(lib, SDL_SetWindowFullscreen);
    const char* fullscreen = std::getenv("RECOMP_FULLSCREEN");
    if (fullscreen && std::string_view(fullscreen) == "1") {
        SetWindowFullscreen(video->window, true);
        video->fullscreen = true;
    }

    video->last_present = pacing_now();
#define RECOMP_SDL_KEEP(name) video->sdl.name = SDL_ENTRY(lib, name);
    RECOMP_SDL_KEPT(RECOMP_SDL_KEEP)
#undef RECOMP_SDL_KEEP
    return opening;
}

std::unique_ptr<VideoState> open_video(const std::string& title, const std::vector<uint8_t>& icon) {
    return open_video_output(title, icon).video;
}

void open_output_window(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    VideoOutputGroup& group = host.group<VideoOutputGroup>();
    if (group.opened) return;
    group.opened = true;
    video_output(host) = open_video(host.title, host.icon);
}

}  // namespace recomp
