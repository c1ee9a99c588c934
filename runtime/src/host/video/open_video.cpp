#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/video/frame_pacing.h"
#include "host/video/sdl_api.h"
#include "host/video/video_output.h"

namespace recomp {
namespace {

void output_line(const std::string& text) {
    std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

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
void* gl_lookup(const char* name) { return reinterpret_cast<void*>(gl_get_proc_address(name)); }

}  // namespace

std::unique_ptr<VideoState> open_video(const std::string& title, const std::vector<uint8_t>& icon) {
    if (std::getenv("RECOMP_HEADLESS")) return nullptr;
    void* lib = sdl_library();
    if (!lib) return nullptr;

    auto Init = SDL_ENTRY(lib, SDL_Init);
    auto CreateWindow = SDL_ENTRY(lib, SDL_CreateWindow);
    auto CreateRenderer = SDL_ENTRY(lib, SDL_CreateRenderer);
    auto SetRenderLogicalPresentation = SDL_ENTRY(lib, SDL_SetRenderLogicalPresentation);
    auto CreateTexture = SDL_ENTRY(lib, SDL_CreateTexture);
    auto HideCursor = SDL_ENTRY(lib, SDL_HideCursor);
    auto SetHint = SDL_ENTRY(lib, SDL_SetHint);

    SetHint("SDL_MOUSE_RELATIVE_SYSTEM_SCALE", "1");
    if (!Init(SDL_INIT_VIDEO)) return nullptr;
    Init(SDL_INIT_GAMEPAD);

    const char* glide_choice = std::getenv("RECOMP_GLIDE");
    std::string_view glide = glide_choice ? glide_choice : "";
    const bool no_vsync = std::getenv("RECOMP_NO_VSYNC") != nullptr;

    auto video = std::make_unique<VideoState>();

    if (glide != "cpu") {
        auto GL_SetAttribute = SDL_ENTRY(lib, SDL_GL_SetAttribute);
        auto DestroyWindow = SDL_ENTRY(lib, SDL_DestroyWindow);
        GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window = CreateWindow(title.c_str(), 1280, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (window) {
            auto GL_CreateContext = SDL_ENTRY(lib, SDL_GL_CreateContext);
            auto GL_DestroyContext = SDL_ENTRY(lib, SDL_GL_DestroyContext);
            gl_get_proc_address = SDL_ENTRY(lib, SDL_GL_GetProcAddress);
            auto GL_SetSwapInterval = SDL_ENTRY(lib, SDL_GL_SetSwapInterval);
            auto CreateSurface = SDL_ENTRY(lib, SDL_CreateSurface);
            auto CreateSoftwareRenderer = SDL_ENTRY(lib, SDL_CreateSoftwareRenderer);
            auto give_up = [&](SDL_GLContext context) {
                if (context) GL_DestroyContext(context);
                DestroyWindow(window);
                window = nullptr;
            };

            SDL_GLContext context = GL_CreateContext(window);
            std::optional<GlFunctions> functions;
            if (!context) {
                output_line("no OpenGL 3.3 here, so the processor draws");
                give_up(nullptr);
            } else if (!(functions = load_gl_functions(gl_lookup))) {
                give_up(context);
            } else {
                std::string renderer = gl_string(*functions, GL_RENDERER);
                std::string version = gl_string(*functions, GL_VERSION);
                if (glide != "gpu" && is_software_renderer(renderer)) {
                    output_line("OpenGL here is software (" + renderer + "), so the processor draws");
                    give_up(context);
                } else {
                    output_line("OpenGL " + version + " on " + renderer);
                    auto shader = present_shader(*functions);
                    if (auto* log = std::get_if<std::string>(&shader)) {
                        output_line("OpenGL can't be used, so the processor draws: " + *log);
                        give_up(context);
                    } else {
                        SDL_Surface* surface = CreateSurface(640, 480, SDL_PIXELFORMAT_ABGR8888);
                        SDL_Renderer* overlay = surface ? CreateSoftwareRenderer(surface) : nullptr;
                        if (!overlay) {
                            give_up(context);
                        } else {
                            GlOutput out;
                            out.functions = *functions;
                            out.shader = std::get<PresentShader>(shader);
                            out.overlay_surface = surface;
                            out.picture_texture = gl_new_texture(out.functions, GL_LINEAR);
                            out.overlay_texture = gl_new_texture(out.functions, GL_NEAREST);
                            out.SDL_GL_SwapWindow = SDL_ENTRY(lib, SDL_GL_SwapWindow);
                            out.SDL_GetWindowSize = SDL_ENTRY(lib, SDL_GetWindowSize);
                            out.SDL_GetWindowSizeInPixels = SDL_ENTRY(lib, SDL_GetWindowSizeInPixels);
                            out.SDL_FlushRenderer = SDL_ENTRY(lib, SDL_FlushRenderer);
                            if (!no_vsync) {
                                video->vsync = GL_SetSwapInterval(1);
                            } else {
                                GL_SetSwapInterval(0);
                                video->vsync = false;
                            }
                            video->window = window;
                            video->renderer = overlay;
                            video->gl = std::move(out);
                        }
                    }
                }
            }
        }
    }

    if (!video->gl) {
        video->window = CreateWindow(title.c_str(), 1280, 960, SDL_WINDOW_RESIZABLE);
        if (!video->window) return nullptr;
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
        if (!video->renderer) return nullptr;
        auto SetRenderVSync = SDL_ENTRY(lib, SDL_SetRenderVSync);
        video->vsync = no_vsync ? false : SetRenderVSync(video->renderer, 1);
        SetRenderLogicalPresentation(video->renderer, 640, 480, SDL_LOGICAL_PRESENTATION_LETTERBOX);
        video->texture =
            CreateTexture(video->renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 640, 480);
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
    return video;
}

void open_output_window(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    VideoOutputGroup& group = host.group<VideoOutputGroup>();
    if (group.opened) return;
    group.opened = true;
    video_output(host) = open_video(host.title, host.icon);
}

}  // namespace recomp
