// The launcher's window: SDL3's 2D renderer at a logical 320 x 240, letterboxed into a resizable window, drawn
// with filled rectangles, outlines and SDL's 8 x 8 debug font.
#pragma once

#include <SDL3/SDL.h>

#include <optional>
#include <string>
#include <utility>

#include "host/launcher/launcher_rows.h"
#include "host/launcher/launcher_status.h"
#include "host/launcher/launcher_style.h"

namespace recomp {

#define RECOMP_LAUNCHER_SDL(X)                                                                                 \
    X(SDL_SetRenderDrawColor) X(SDL_RenderClear) X(SDL_RenderFillRect) X(SDL_RenderRect) X(SDL_RenderDebugText) \
    X(SDL_RenderPresent) X(SDL_PollEvent) X(SDL_ConvertEventToRenderCoordinates) X(SDL_ShowOpenFolderDialog)    \
    X(SDL_ShowOpenFileDialog) X(SDL_SetRenderScale) X(SDL_OpenGamepad) X(SDL_Delay) X(SDL_DestroyRenderer)       \
    X(SDL_DestroyWindow) X(SDL_RenderReadPixels) X(SDL_ConvertSurface) X(SDL_DestroySurface)

struct LauncherSdl {
#define RECOMP_LAUNCHER_MEMBER(name) decltype(&::name) name = nullptr;
    RECOMP_LAUNCHER_SDL(RECOMP_LAUNCHER_MEMBER)
#undef RECOMP_LAUNCHER_MEMBER
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool drawing_picture = false;  // the launcher's picture is drawn: nothing is presented
};

// The word naming the runtime in the window title and the header.
inline constexpr const char* kRuntimeTag = "Recomp";

// The window scale for the primary display's usable bounds (none when they cannot be had): 1 to 4, 2 without
// usable bounds.
int launcher_window_scale(std::optional<std::pair<int, int>> usable);

// Opens the window and its renderer; none without SDL3, video, a window or a renderer.
std::optional<LauncherSdl> launcher_window_open(const GameDescription& description);
void launcher_window_close(LauncherSdl& sdl);

void launcher_text(const LauncherSdl& sdl, std::string_view text, LauncherColour colour, float x, float y);
void draw_launcher_background(const LauncherSdl& sdl);
void draw_launcher_header(const LauncherSdl& sdl, const std::string& title, const std::string& version);
void draw_bevel_panel(const LauncherSdl& sdl, float x, float y, float w, float h, LauncherColour colour);

struct LauncherView {
    const FilesStatus* status = nullptr;
    const std::optional<LauncherWarning>* warning = nullptr;
    const LauncherPage* page = nullptr;
};
void launcher_draw(const LauncherSdl& sdl, const GameDescription& description, const LaunchChoices& choices,
                   const LauncherView& view);

// The folder as shown in the box: up to two lines of at most 48 characters ("..." and the last 93 characters
// when longer than 96).
std::pair<std::string, std::string> folder_lines(const std::string& folder);

// The status as the files row shows it, in its room of 36 characters: a longer text as "..." and its last 33
// characters, which keeps the names a status ends with (the game files', a disc image's).
std::string files_status_line(const std::string& status);

}  // namespace recomp
