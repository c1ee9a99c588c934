/*
 * Turns the launcher's choices into key=value text and back, and picks the file that holds it.
 * Loading and saving both ask for the portable path first and turn to the preference folder when
 * that path gives no text or can't be written. The loaded text is applied line by line over
 * choices the caller has already filled, so a key that is absent leaves its choice alone. Saving
 * builds the whole text afresh and swaps it in by a rename, so lines the launcher doesn't know are
 * not carried over.
 */
#include "host/launcher/launcher_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL3/SDL.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/disc/disc.h"
#include "host/mod/guest_string.h"
#include "host/video/sdl_api.h"
#include "sys/program_folder.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

// SDL_GetPrefPath builds the folder from this and the game's title, so changing either makes the
// launcher look in another folder and miss settings saved before.
constexpr const char* kOrganisation = "Vadurorezi Rozur";

// A fixed ASCII set instead of isspace, which depends on the locale and is undefined for the
// negative char values that UTF-8 bytes can have.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// lstat doesn't follow links, so a dangling symbolic link counts as existing and its name is not
// taken for a free one.
bool exists_at_all(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void report_unreadable(const std::string& path) {
    std::fprintf(stderr, "launcher: couldn't read the settings file %s\n", path.c_str());
    std::fflush(stderr);
}

// The first option whose label or command-line word equals the value, ignoring ASCII case.
std::optional<size_t> find_option(const std::vector<RendererOption>& options, std::string_view value) {
    for (size_t i = 0; i < options.size(); ++i)
        if (equals_ignoring_case(value, options[i].name) || equals_ignoring_case(value, options[i].switch_)) return i;
    // With no match the callers leave the choice as it was, so a renamed or removed option does no
    // harm.
    return std::nullopt;
}

// The limits passed are one less than the prefix length: "--renderer=" has 11 characters and is
// passed 10, so the bare prefix with an empty value counts as given too.
bool has_argument(const std::vector<std::string>& args, std::string_view prefix, size_t longer_than) {
    for (const std::string& arg : args)
        if (arg.size() > longer_than && arg.starts_with(prefix)) return true;
    return false;
}

}  // namespace

std::optional<std::string> read_settings_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A result that tests true means the read failed; the bytes are used only otherwise.
    if (read_regular_file(path, kLargestSettingsFile, bytes)) return std::nullopt;
    std::string text(bytes.begin(), bytes.end());
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::optional<std::string> portable_settings_in(const std::optional<std::string>& folder) {
    if (!folder) return std::nullopt;
    std::string path = (std::filesystem::path(*folder) / "settings.ini").string();
    if (auto text = read_settings_file(path)) {
        // The size test comes first so that the index after the marker is in range. The newline
        // must follow directly, so a longer first line that merely begins with the marker leaves
        // the file to its owner.
        if (text->size() >= kSettingsMarker.size() + 1 && text->starts_with(kSettingsMarker) &&
            (*text)[kSettingsMarker.size()] == '\n')
            return path;
        return std::nullopt;
    }
    // Reached only when no text could be read: a free name may be used and will be created by the
    // first save, while an existing file is reported and left untouched.
    if (!exists_at_all(path)) return path;
    report_unreadable(path);
    return std::nullopt;
}

std::optional<std::string> read_portable_settings() { return portable_settings_in(program_folder()); }

std::optional<std::string> pref_settings_path(const std::string& title) {
    void* lib = sdl_library();
    if (!lib) return std::nullopt;
    auto get_pref_path = SDL_ENTRY(lib, SDL_GetPrefPath);
    auto sdl_free = SDL_ENTRY(lib, SDL_free);
    char* folder = get_pref_path(kOrganisation, title.c_str());
    if (!folder) return std::nullopt;
    // SDL returns the folder with a separator at its end, so the name is appended directly. The
    // string is copied before sdl_free releases SDL's buffer.
    std::string path = std::string(folder) + "launcher.ini";
    sdl_free(folder);
    return path;
}

std::string absolute_folder_text(const std::string& folder) {
    if (folder.empty()) return folder;
    char resolved[PATH_MAX];
    // realpath fails for a folder that doesn't exist, and the text is then kept as the user gave
    // it.
    if (::realpath(folder.c_str(), resolved)) return resolved;
    return folder;
}

void apply_launcher_settings(const GameDescription& description, const std::vector<std::string>& args,
                             std::string_view text, LaunchChoices& choices) {
    bool folder_argument = false;
    // Any argument that doesn't start with "--" counts as a folder and makes the saved one be
    // ignored.
    for (const std::string& arg : args) folder_argument |= !arg.starts_with("--");
    const bool renderer_argument = has_argument(args, "--renderer=", 10);
    const bool language_argument = has_argument(args, "--language=", 10);

    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only the first '=' splits the line, so "folder = /a=b" gives the key "folder" and the
        // value "/a=b". Lines without one, such as the marker, are skipped.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = trim(line.substr(0, equals));
        std::string_view value = trim(line.substr(equals + 1));

        if (key == "scale") {
            // Clamped to 1 to 6: a saved 0 becomes 1 and 9 becomes 6. Text that doesn't parse
            // changes nothing.
            if (auto scale = parse_unsigned(value, UINT32_MAX))
                choices.scale = *scale < 1 ? 1 : *scale > 6 ? 6 : static_cast<uint32_t>(*scale);
        } else if (key == "folder") {
            if (folder_argument || value.empty()) continue;
            std::string path(value);
            std::error_code error;
            std::filesystem::path as_path(path);
            // A saved path to an ordinary file stands for the folder holding it, but a disc image
            // is itself a valid choice and is kept. The error_code overload keeps a bad path from
            // throwing.
            if (std::filesystem::is_regular_file(as_path, error) && !find_disc_image(path) && as_path.has_parent_path())
                choices.folder = as_path.parent_path().string();
            else
                choices.folder = path;
        } else if (key == "drawing") {
            if (has_argument(args, "--drawing=", 9)) continue;
            choices.processor_drawing = value == "processor";
        } else if (key == "renderer") {
            if (renderer_argument) continue;
            if (auto index = find_option(description.renderers, value)) choices.renderer = *index;
        } else if (key == "language") {
            if (language_argument) continue;
            if (auto index = find_option(description.languages, value)) choices.language = *index;
        } else if (key == "fullscreen") {
            choices.fullscreen = value == "1";
        } else {
            // Add-on choices run parallel to the description's list; both sizes are checked
            // because the vectors may differ in length.
            for (size_t i = 0; i < description.add_ons.size() && i < choices.add_ons.size(); ++i)
                if (key == description.add_ons[i].flag) choices.add_ons[i] = value == "1";
            if (key.size() > 3 && key.starts_with("mod.")) {
                std::string_view name = key.substr(4);
                for (size_t i = 0; i < description.settings.size(); ++i) {
                    const GameSetting& setting = description.settings[i];
                    if (setting.key != name) continue;
                    // An argument for this setting wins over the file. A value that doesn't parse
                    // resets the choice to the setting's default rather than keeping the current
                    // one.
                    if (i < choices.option_values.size() && !find_mod_argument(setting, args))
                        choices.option_values[i] = parse_setting_choice(setting, value).value_or(setting.default_choice);
                    break;
                }
            }
        }
    }
}

std::string launcher_settings_text(const GameDescription& description, const LaunchChoices& choices) {
    std::string text(kSettingsMarker);
    text += '\n';
    text += "folder=" + absolute_folder_text(choices.folder) + "\n";
    text += "scale=" + std::to_string(choices.scale) + "\n";
    text += std::string("fullscreen=") + (choices.fullscreen ? "1" : "0") + "\n";
    text += std::string("drawing=") + (choices.processor_drawing ? "processor" : "card") + "\n";
    // The name is written rather than the index, so a saved choice survives a reordered list. An
    // index out of range writes no line.
    if (choices.renderer < description.renderers.size())
        text += "renderer=" + description.renderers[choices.renderer].name + "\n";
    if (choices.language < description.languages.size())
        text += "language=" + description.languages[choices.language].name + "\n";
    for (size_t i = 0; i < description.add_ons.size() && i < choices.add_ons.size(); ++i)
        text += description.add_ons[i].flag + "=" + (choices.add_ons[i] ? "1" : "0") + "\n";
    for (size_t i = 0; i < description.settings.size() && i < choices.option_values.size(); ++i)
        text += "mod." + description.settings[i].key + "=" + std::to_string(choices.option_values[i]) + "\n";
    return text;
}

void load_launcher_settings(const GameDescription& description, const std::vector<std::string>& args,
                            LaunchChoices& choices) {
    std::optional<std::string> text;
    // The portable path is also returned when no such file exists yet; the read then gives nothing
    // and the preference folder is tried.
    if (auto portable = read_portable_settings()) text = read_settings_file(*portable);
    if (!text) {
        if (auto pref = pref_settings_path(description.title)) {
            text = read_settings_file(*pref);
            if (!text && exists_at_all(*pref)) report_unreadable(*pref);
        }
    }
    if (text) apply_launcher_settings(description, args, *text, choices);
}

void save_launcher_settings(const GameDescription& description, const LaunchChoices& choices) {
    std::string text = launcher_settings_text(description, choices);
    if (auto portable = read_portable_settings())
        if (replace_file_contents(*portable, text)) return;
    if (auto pref = pref_settings_path(description.title)) replace_file_contents(*pref, text);
}

bool replace_file_contents(const std::string& path, std::string_view text, RenameFn rename_fn) {
    // mkostemp overwrites the six X's in place with a unique ending. Staying in the target's
    // folder keeps both names on one file system, which rename needs.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp creates the file readable by its owner only; this gives the usual mode for a
    // settings file.
    bool ok = ::fchmod(fd, 0644) == 0;
    // A write may take only part of the text, so the loop goes on from the bytes done. An
    // interrupted call is repeated, and a write of zero bytes counts as failure, which keeps the
    // loop from running forever.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write_regular(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    const RegularFileCall finishing;  // the sync, the close and the rename, as the disk allows
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands before the && so that the descriptor is released even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && (rename_fn ? rename_fn : ::rename)(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace recomp
