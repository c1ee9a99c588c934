// The video output: the one SDL window that shows the game's 640 x 480 picture, and what it keeps between
// window updates.
#pragma once

#include <SDL3/SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/mod/host_state.h"
#include "host/video/gl_functions.h"

namespace recomp {

// The SDL entry points the output keeps for the other graphics services, in the order they are looked up.
#define RECOMP_SDL_KEPT(X)                                                                                        \
    X(SDL_GetDisplayForWindow) X(SDL_GetCurrentDisplayMode) X(SDL_SetWindowRelativeMouseMode)                     \
    X(SDL_RenderCoordinatesToWindow) X(SDL_WarpMouseInWindow) X(SDL_CreateTexture) X(SDL_UpdateTexture)           \
    X(SDL_RenderClear) X(SDL_RenderTexture) X(SDL_SetTextureBlendMode) X(SDL_DestroyTexture) X(SDL_RenderPresent) \
    X(SDL_PollEvent) X(SDL_ConvertEventToRenderCoordinates) X(SDL_SetWindowFullscreen) X(SDL_OpenGamepad)         \
    X(SDL_SetRenderDrawBlendMode) X(SDL_SetRenderDrawColor) X(SDL_RenderFillRect) X(SDL_RenderLine)               \
    X(SDL_RenderDebugText) X(SDL_SetRenderScale) X(SDL_ShowCursor) X(SDL_HideCursor)

struct SdlVideoApi {
#define RECOMP_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    RECOMP_SDL_KEPT(RECOMP_SDL_MEMBER)
#undef RECOMP_SDL_MEMBER
};

// OpenGL output: the context belongs to the window for the rest of the run.
struct GlOutput {
    GlFunctions functions;
    decltype(&::SDL_GL_SwapWindow) SDL_GL_SwapWindow = nullptr;
    decltype(&::SDL_GetWindowSize) SDL_GetWindowSize = nullptr;
    decltype(&::SDL_GetWindowSizeInPixels) SDL_GetWindowSizeInPixels = nullptr;
    decltype(&::SDL_FlushRenderer) SDL_FlushRenderer = nullptr;
    PresentShader shader;
    SDL_Surface* overlay_surface = nullptr;  // 640 x 480 ABGR8888, drawn by the software renderer
    uint32_t picture_texture = 0;            // linear filtering; receives uploaded pictures
    uint32_t overlay_texture = 0;            // nearest filtering; receives the overlay surface
    uint32_t current_texture = 0;            // last presented, 0 = none yet
    bool overlay_drawn = false;
};

struct ScreenNote {
    std::string text;
    MonoClock::time_point set_at;
};

inline constexpr size_t kRecentFrameTimes = 120;

struct VideoState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // OpenGL output: software renderer of the overlay surface
    SDL_Texture* texture = nullptr;    // processor drawing only
    std::optional<GlOutput> gl;        // none: processor drawing
    SdlVideoApi sdl;

    // Presentation.
    MonoClock::time_point last_present{};
    uint8_t last_source = 2;  // 0 DirectDraw flips, 1 Glide picture changes, 2 nothing presented yet
    uint64_t last_count = 0;
    float present_ms = 0.0f;

    // Timing overlay and note.
    std::deque<float> recent_frame_times;  // oldest first, at most kRecentFrameTimes
    std::optional<ScreenNote> note;
    bool overlay_on = false;

    // Window and input.
    bool fullscreen = false;
    bool vsync = false;
    bool relative_mouse = false;
    float motion_remainder[2] = {0.0f, 0.0f};
    uint32_t button_mask = 0;
};

// Pushes a frame time in ms onto the ring, dropping the oldest when full.
inline void push_frame_time(VideoState& video, float ms) {
    if (video.recent_frame_times.size() >= kRecentFrameTimes) video.recent_frame_times.pop_front();
    video.recent_frame_times.push_back(ms);
}

// The host state's video output: absent until the game creates its window, and for the whole run when no
// output could be opened.
struct VideoOutputGroup {
    std::unique_ptr<VideoState> output;
    bool opened = false;  // open_video ran for this run
};

inline std::unique_ptr<VideoState>& video_output(HostState& host) { return host.group<VideoOutputGroup>().output; }

}  // namespace recomp
