// The launcher on the main thread before any game code: settings, window, input, the chosen path from the
// file dialogs and dropped files, disc unpacking with progress, and what goes back to the start-up.
#pragma once

#include <SDL3/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/launcher/launcher_window.h"
#include "loader/game_description.h"
#include "loader/startup.h"

namespace recomp {

LauncherOutcome launcher_run(const GameDescription& description, const LaunchChoices& choices,
                             const std::vector<std::string>& args);

// The chosen-path slot shared by the dialogs' callback (any thread), the drop handler and the loop.
void put_chosen_path(std::string path);
std::optional<std::string> take_chosen_path();
void SDLCALL launcher_dialog_callback(void* userdata, const char* const* filelist, int filter);

// Where a file dialog opens: the folder (or the folder holding the file), else the program's folder; "/" at
// the end.
std::string dialog_default_location(const std::string& folder);

// The folder a chosen path gives: a folder or a readable disc image as it is, else its parent folder.
std::string folder_from_chosen_path(const std::string& path);

struct UnpackProgress {
    LauncherSdl* sdl = nullptr;
    std::string title, version;
    uint64_t last_percent = UINT64_MAX;
};
void disc_unpack_progress(UnpackProgress& progress, uint64_t done, uint64_t total);

// Called at the start of every frame of the loop with the open window (tests push their events here).
using LauncherFrameHook = void (*)(LauncherSdl& sdl, int frame);
void set_launcher_frame_hook(LauncherFrameHook hook);

// Makes the launcher's picture when the automation script asks for one ("launcher:NAME").
void launcher_prepare(const GameDescription& description, const LaunchChoices& choices);
// The picture's name from the script text, or none without a request word.
std::optional<std::string> launcher_picture_request(std::string_view script);

}  // namespace recomp
