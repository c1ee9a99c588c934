/*
 * Runs the launcher window from the stored settings to a decision to start or quit. Each frame
 * turns SDL events into LauncherInput, lets apply_row_input change the choices, then takes up a
 * newly chosen path and draws. Paths from dialogs and from drops both pass through one locked
 * slot, which the loop empties once a frame. A start with a disc image first unpacks it and can
 * still fall back to the launcher. The settings are saved only when the game is to start.
 */
#include "host/launcher/launcher_run.h"

#include <filesystem>
#include <mutex>

#include "host/disc/disc.h"
#include "host/launcher/launcher_settings.h"
#include "host/mod/guest_string.h"
#include "sys/program_folder.h"

namespace recomp {
namespace {

// Guards g_slot, because SDL may call the dialog callback on another thread.
std::mutex g_slot_mutex;
std::optional<std::string> g_slot;
LauncherFrameHook g_frame_hook = nullptr;

// The two warnings are kept apart because they age differently: the files warning changes with the
// folder, the checks warning after any row's action as well.
struct LoopState {
    LauncherPage page;
    FilesStatus status;
    std::optional<LauncherWarning> files_warning;
    std::optional<LauncherWarning> checks_warning;
};

// Follow this with a new main_page, as launcher_run does, so that the selection fits the new
// status.
void judge_folder(const GameDescription& d, const LaunchChoices& c, LoopState& s) {
    s.status = game_files_status(d, c.folder);
    s.files_warning = game_files_warnings(c.folder);
    s.checks_warning = run_checks(d, c);
}

std::optional<LauncherInput> key_input(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_SPACE:
            return LauncherInput::activate;
        case SDLK_ESCAPE:
            return LauncherInput::cancel;
        case SDLK_RIGHT:
            return LauncherInput::right;
        case SDLK_LEFT:
            return LauncherInput::left;
        case SDLK_DOWN:
            return LauncherInput::down;
        case SDLK_UP:
            return LauncherInput::up;
        default:
            return std::nullopt;
    }
}

std::optional<LauncherInput> pad_input(uint8_t button) {
    switch (button) {
        case SDL_GAMEPAD_BUTTON_SOUTH:
            return LauncherInput::activate;
        case SDL_GAMEPAD_BUTTON_EAST:
            return LauncherInput::cancel;
        case SDL_GAMEPAD_BUTTON_START:
            return LauncherInput::start;
        case SDL_GAMEPAD_BUTTON_DPAD_UP:
            return LauncherInput::up;
        case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
            return LauncherInput::down;
        case SDL_GAMEPAD_BUTTON_DPAD_LEFT:
            return LauncherInput::left;
        case SDL_GAMEPAD_BUTTON_DPAD_RIGHT:
            return LauncherInput::right;
        default:
            return std::nullopt;
    }
}

// The constructor registers the launcher during static initialisation, before main runs.
struct InstallLauncher {
    InstallLauncher() { set_launcher(Launcher{&launcher_prepare, &launcher_run}); }
} install_launcher;

}  // namespace

// A path not yet taken is replaced: of two files dropped in one frame, the later wins.
void put_chosen_path(std::string path) {
    std::lock_guard lock(g_slot_mutex);
    g_slot = std::move(path);
}

std::optional<std::string> take_chosen_path() {
    std::lock_guard lock(g_slot_mutex);
    std::optional<std::string> path = std::move(g_slot);
    // A moved-from optional still holds a value, so without the reset the next frame would take an
    // empty path.
    g_slot.reset();
    return path;
}

void SDLCALL launcher_dialog_callback(void*, const char* const* filelist, int) {
    // SDL passes null on an error and an empty list when the user cancels; both leave the current
    // folder alone.
    if (!filelist || !filelist[0]) return;
    put_chosen_path(utf8_encode(utf8_decode(filelist[0])));
}

// Tries the folder itself, then the folder around a chosen file, then the program's own. If none
// applies, the slash added at the end makes it the root.
std::string dialog_default_location(const std::string& folder) {
    std::error_code error;
    std::string location;
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
        location = absolute_folder_text(folder);
    } else if (!folder.empty() && std::filesystem::is_regular_file(folder, error)) {
        std::string parent = std::filesystem::path(folder).parent_path().string();
        location = absolute_folder_text(parent.empty() ? "." : parent);
    } else if (auto own = program_folder()) {
        location = *own;
    }
    if (!location.ends_with('/')) location += '/';
    return location;
}

// A folder or an image that opens is kept as it is. Any other file stands for the folder around
// it, so "games/setup.exe" gives "games", while a bare file name has no parent and comes back
// unchanged.
std::string folder_from_chosen_path(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path;
    if (find_disc_image(path)) {
        auto image = open_disc_image(path);
        if (image) return path;  // the image's file is closed with it
    }
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? path : parent;
}

void set_launcher_frame_hook(LauncherFrameHook hook) { g_frame_hook = hook; }

// Called over and over during unpacking, and draws only when the whole percent changes, so drawing
// does not slow the copying. A total of 0 counts as 1 to avoid dividing by zero.
void disc_unpack_progress(UnpackProgress& p, uint64_t done, uint64_t total) {
    if (total == 0) total = 1;
    // Counts too large to multiply by 100 are scaled down first.
    const uint64_t percent = done <= UINT64_MAX / 100 ? done * 100 / total : done / (total / 100 == 0 ? 1 : total / 100);
    if (percent == p.last_percent || !p.sdl) return;
    p.last_percent = percent;
    LauncherSdl& sdl = *p.sdl;
    SDL_Event event;
    // Emptying the queue keeps the window responding to the system; input given while unpacking is
    // dropped.
    while (sdl.SDL_PollEvent(&event)) {
    }
    draw_launcher_background(sdl);
    draw_launcher_header(sdl, utf8_encode(utf8_decode(p.title)), p.version);
    const LauncherStyle& st = launcher_style();
    const std::string text = "Unpacking the disc: " + std::to_string(percent) + "%";
    // Centres the text at 8 pixels a character: with "50%" at the end it has 23, so it begins at
    // (320 - 184) / 2 = 68.
    launcher_text(sdl, text, st.text, static_cast<float>(static_cast<int>(320 - 8 * text.size()) / 2), 108);
    const float shown = static_cast<float>(std::min<uint64_t>(percent, 100));
    sdl.SDL_SetRenderDrawColor(sdl.renderer, st.panel.r, st.panel.g, st.panel.b, 255);
    SDL_FRect bar{12, 124, 296, 10};
    sdl.SDL_RenderFillRect(sdl.renderer, &bar);
    sdl.SDL_SetRenderDrawColor(sdl.renderer, st.border.r, st.border.g, st.border.b, 255);
    // The filled part is drawn over the full panel, so 50 percent is 148 of 296 pixels.
    bar.w = 296 * shown / 100;
    sdl.SDL_RenderFillRect(sdl.renderer, &bar);
    sdl.SDL_RenderPresent(sdl.renderer);
}

LauncherOutcome launcher_run(const GameDescription& d, const LaunchChoices& given, const std::vector<std::string>& args) {
    LauncherOutcome outcome{LauncherOutcome::start, given};
    // Refers into the outcome, so each change made below is in what the caller gets, also after a
    // quit or without a window.
    LaunchChoices& c = outcome.choices;
    load_launcher_settings(d, args, c);
    use_launcher_style(d.launcher_style);
    std::optional<LauncherSdl> opened = launcher_window_open(d);
    if (!opened) {
        outcome.tag = LauncherOutcome::no_window;
        return outcome;
    }
    LauncherSdl& sdl = *opened;

    LoopState s;
    judge_folder(d, c, s);
    s.page = main_page(d, s.status.ok);
    RowResult::Outcome decided = RowResult::proceed;

    for (int frame = 0; decided == RowResult::proceed; ++frame) {
        // Runs before the events are polled, so an event the hook pushes is handled in the same
        // frame.
        if (g_frame_hook) g_frame_hook(sdl, frame);
        SDL_Event event;
        // Stops at the first decision, so events queued behind it cannot change the choices any
        // more.
        while (decided == RowResult::proceed && sdl.SDL_PollEvent(&event)) {
            // Mouse positions arrive in window coordinates, but row_at and mouse_press compare
            // them with the logical picture.
            sdl.SDL_ConvertEventToRenderCoordinates(sdl.renderer, &event);
            std::optional<LauncherInput> input;
            switch (event.type) {
                case SDL_EVENT_QUIT:
                    input = LauncherInput::close;
                    break;
                case SDL_EVENT_KEY_DOWN:
                    input = key_input(event.key.key);
                    break;
                case SDL_EVENT_MOUSE_MOTION:
                    // Pointing at a row only selects it; no input is set, so nothing acts.
                    if (auto row = row_at(s.page, event.motion.x, event.motion.y)) s.page.selection = *row;
                    break;
                case SDL_EVENT_MOUSE_BUTTON_DOWN:
                    if (auto press = mouse_press(d, c, s.page, event.button.x, event.button.y)) {
                        // Must come before apply_row_input, which acts on the selected row.
                        s.page.selection = press->first;
                        input = press->second;
                    }
                    break;
                case SDL_EVENT_GAMEPAD_ADDED:
                    // SDL sends button events only for gamepads that have been opened.
                    sdl.SDL_OpenGamepad(event.gdevice.which);
                    break;
                case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
                    input = pad_input(event.gbutton.button);
                    break;
                case SDL_EVENT_DROP_FILE:
                    if (event.drop.data) put_chosen_path(event.drop.data);
                    break;
                default:
                    break;
            }
            if (!input) continue;
            RowResult result = apply_row_input(d, s.page, *input, s.status.ok, c);
            decided = result.outcome;
            // The dialogs return at once; the answer comes through launcher_dialog_callback and is
            // picked up from the slot in a later frame.
            if (result.dialog != RowResult::none) {
                const std::string location = dialog_default_location(c.folder);
                if (result.dialog == RowResult::folder)
                    sdl.SDL_ShowOpenFolderDialog(launcher_dialog_callback, nullptr, sdl.window, location.c_str(), false);
                else
                    sdl.SDL_ShowOpenFileDialog(launcher_dialog_callback, nullptr, sdl.window, nullptr, 0,
                                               location.c_str(), false);
            }
            if (result.row_acted) s.checks_warning = run_checks(d, c);
        }

        // Taken after the events, so a start pressed in the same frame is judged against the new
        // folder and called off if its files are not usable.
        if (auto path = take_chosen_path()) {
            c.folder = folder_from_chosen_path(*path);
            judge_folder(d, c, s);
            s.page = main_page(d, s.status.ok);
            if (decided == RowResult::start && !s.status.ok) decided = RowResult::proceed;
        }

        // The game needs a folder, so an image is unpacked first and c.folder then names the
        // result, which is also what gets saved.
        if (decided == RowResult::start && find_disc_image(c.folder)) {
            UnpackProgress progress{&sdl, d.title, d.version};
            auto prepared = prepare_disc_folder(d, c.folder, [&progress](uint64_t done, uint64_t total) {
                disc_unpack_progress(progress, done, total);
            });
            if (prepared) {
                c.folder = *prepared.value;
            } else {
                // The message takes the place of the files status, and ok = false keeps Start from
                // acting until another path is judged. Selection 0 is the game files row.
                s.status = FilesStatus{prepared.message, false};
                decided = RowResult::proceed;
                s.page.selection = 0;
            }
        }
        if (decided != RowResult::proceed) break;

        // Only one warning is shown, and one from the checks hides one about the files.
        const std::optional<LauncherWarning>& warning = s.checks_warning ? s.checks_warning : s.files_warning;
        launcher_draw(sdl, d, c, LauncherView{&s.status, &warning, &s.page});
        // Limits the loop to about 60 frames a second instead of keeping the processor busy.
        sdl.SDL_Delay(16);
    }

    launcher_window_close(sdl);
    if (decided == RowResult::quit) {
        outcome.tag = LauncherOutcome::quit;
        return outcome;
    }
    save_launcher_settings(d, c);
    outcome.tag = LauncherOutcome::start;
    return outcome;
}

}  // namespace recomp
