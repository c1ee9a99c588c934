#include "host/launcher/launcher_status.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <vector>

#include "host/disc/disc.h"
#include "host/mod/guest_string.h"
#include "loader/game_files.h"

namespace recomp {
namespace {

std::vector<std::string> split(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

// Unicode lower case through the C library's UTF-8 locale (ASCII only when the system has none).
std::string lower_name(std::string_view name) {
    static locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::u32string chars = utf8_decode(name);
    for (char32_t& c : chars) {
        if (utf8) c = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), utf8));
        else if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    }
    return utf8_encode(chars);
}

std::string join(const std::string& folder, const char* name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The row's text for a line of files that are there but cannot be read ("Can't be read (reason): A, B"): what is
// wrong and the first name, then the reason in parentheses where the whole has room in the row; "..." at the end
// where anything is left out (the reason, further names, the end of a long name), so the window never cuts it.
std::string unreadable_text(const std::string& line) {
    const size_t colon = line.find(": ");
    std::string what = line.substr(0, colon), reason;
    const size_t open = what.find(" (");
    if (open != std::string::npos && what.ends_with(")")) {
        reason = what.substr(open + 2, what.size() - open - 3);
        what.resize(open);
    }
    std::u32string text = utf8_decode(what);
    bool left_out = false;
    if (colon != std::string::npos) {
        const std::vector<std::string> names = split(line.substr(colon + 2), ", ");
        text += U": " + utf8_decode(names.front());
        left_out = names.size() > 1;
    }
    if (!reason.empty()) {
        const std::u32string with_reason = text + U" (" + utf8_decode(reason) + U")";
        if (with_reason.size() + (left_out ? 3 : 0) <= kFilesRowRoom) text = with_reason;
        else left_out = true;
    }
    if (!left_out && text.size() <= kFilesRowRoom) return utf8_encode(text);
    if (text.size() > kFilesRowRoom - 3) text.resize(kFilesRowRoom - 3);
    return utf8_encode(text) + "...";
}

}  // namespace

std::string shorten_files_failure(const std::string& message) {
    for (const std::string& line : split(message, "\n")) {
        // A folder that cannot be read has no files to name: its line, with the system's reason, is the text.
        if (line.starts_with("This folder can't be read")) return line;
        // Missing files and files of another version: the line names one or two, a summary more; the window cuts
        // a long text at its start, so the names stay in sight.
        if (line.starts_with("Missing") || line.starts_with("From a different")) {
            const size_t colon = line.find(": ");
            if (colon == std::string::npos || split(line.substr(colon + 2), ", ").size() <= 2) return line;
            return line.starts_with("Missing") ? "Game files are missing" : "Game files are from a different version";
        }
        if (line.starts_with("Can't be read")) return unreadable_text(line);
    }
    return "Game files not found";
}

FilesStatus game_files_status(const GameDescription& description, const std::string& folder) {
    const std::string label = description.modules.empty() ? "" : description.modules.front().release_label;
    // An image's name that is no file, said as the start-up says it.
    if (auto refused = refused_disc_image(folder)) return {*refused, false};
    if (find_disc_image(folder)) {
        auto checked = check_disc_image(description, folder);
        if (!checked) return {checked.message, false};
        if (!label.empty()) return {"Found: " + label + ", disc image", true};
        return {"Disc image found, unpacked at start", true};
    }
    if (auto failure = verify_game_files(description, folder)) return {shorten_files_failure(*failure), false};
    if (!label.empty()) return {"Found: " + label, true};
    return {"Game files found", true};
}

std::optional<LauncherWarning> game_files_warnings(const std::string& folder) {
    // The chosen folder itself may be a link to the folder; only links met in the walk are left alone.
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    size_t total = 0;
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        std::string current = std::move(pending.back());
        pending.pop_back();
        DIR* dir = ::opendir(current.c_str());
        if (!dir) continue;
        std::vector<std::string> names, children;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            names.push_back(lower_name(name));
            std::string path = join(current, entry->d_name);
            bool is_dir = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat child;
                is_dir = ::lstat(path.c_str(), &child) == 0 && S_ISDIR(child.st_mode);
            }
            if (is_dir) children.push_back(std::move(path));
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        size_t dropped = names.size() - static_cast<size_t>(std::unique(names.begin(), names.end()) - names.begin());
        if (dropped > 0) {
            std::fprintf(stderr, "launcher: %s has names that differ only in case\n", current.c_str());
            std::fflush(stderr);
            total += dropped;
        }
        // Depth first, in listing order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(std::move(*it));
    }
    if (total == 0) return std::nullopt;
    if (total == 1) return LauncherWarning{"Warning: 1 file is there twice", "Patch not copied over the old one?"};
    return LauncherWarning{"Warning: " + std::to_string(total) + " files are there twice",
                           "Patch not copied over the old ones?"};
}

std::optional<LauncherWarning> launcher_warning(const GameDescription& description, const LaunchChoices& choices) {
    if (auto warning = run_checks(description, choices)) return warning;
    return game_files_warnings(choices.folder);
}

}  // namespace recomp
