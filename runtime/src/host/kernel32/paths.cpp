/*
 * Turns the paths the game uses into host paths, finding each component without regard to ASCII
 * case and refusing a result that leaves the folder it belongs to. map_with_root does the work: it
 * cuts the guest's prefix, resolves the rest against the game folder or, for the disc drive, the
 * folder beside it, and has the result checked for links that lead out. The refusal travels beside
 * the path in HostPath, so a caller must look at it before using the path. The last two functions
 * map the leading parts of a path again to tell why it failed. The record of case warnings is
 * shared by the whole process under its own lock.
 */
#include "host/kernel32/paths.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "host/kernel32/text_case.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

struct CaseWarnings {
    std::mutex lock;
    // Holds directories, not file names: each directory is warned about once in the process,
    // whichever of its names clashed first.
    std::set<std::string> warned;
};

CaseWarnings& case_warnings() {
    static CaseWarnings w;
    return w;
}

std::string join(const std::string& base, std::string_view name) {
    std::string out = base;
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

// Drops what doubled separators leave, ".", and a drive such as "d:", which map_with_root leaves
// in the text.
bool skipped_component(std::string_view c) { return c.empty() || c == "." || c.back() == ':'; }

// Empty components are passed on too: "a//b" gives "a", "" and "b", and an empty text gives one
// "". Each callback has to skip them itself.
template <typename F>
void for_each_component(std::string_view rest, F&& f) {
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string_view::npos) slash = rest.size();
        f(rest.substr(start, slash - start));
        start = slash + 1;
    }
}

// The entries of a host directory (without "." and ".."); empty when it cannot be listed.
std::vector<std::string> list_directory(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    closedir(d);
    return names;
}

// A host name as text: bytes that are not valid UTF-8 become U+FFFD.
std::string name_as_text(const std::string& raw) {
    if (is_valid_utf8(raw)) return raw;
    return utf8_encode(utf8_decode(raw));
}

// Answers the raw name on disk, since only that opens the file; the form as text serves for
// comparing. With no match the guest's own spelling comes back, so a file to be created gets the
// name the game gave it.
std::string pick_candidate(const std::string& dir, std::string_view component) {
    std::vector<std::string> candidates;
    for (std::string& name : list_directory(dir))
        if (ascii_iequal(name_as_text(name), component)) candidates.push_back(std::move(name));
    if (candidates.empty()) return std::string(component);
    if (candidates.size() == 1) return candidates.front();
    // Sorting makes the choice independent of the order in which the directory lists its names.
    // Asked for "save.dat" where "Save.dat" and "SAVE.DAT" exist, the answer is "SAVE.DAT"; an
    // exact match would win over it.
    std::sort(candidates.begin(), candidates.end());
    {
        CaseWarnings& w = case_warnings();
        std::lock_guard<std::mutex> guard(w.lock);
        if (w.warned.insert(dir).second) {
            std::string line = "warning: " + dir + " has files that differ only in case: ";
            for (size_t i = 0; i < candidates.size(); ++i) line += (i ? ", " : "") + candidates[i];
            line += "; keep one of them\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
    }
    for (const std::string& c : candidates)
        if (c == component) return c;
    return candidates.front();
}

fs::path root_form(const std::string& root) {
    std::error_code ec;
    fs::path r = fs::canonical(root.empty() ? "." : root, ec);
    // canonical needs an existing folder; otherwise the path is only made absolute and tidied as
    // text.
    if (ec) r = fs::absolute(root.empty() ? "." : root, ec).lexically_normal();
    return r;
}

bool under(const fs::path& target, const fs::path& root) {
    std::string t = target.string(), r = root.string();
    if (!r.empty() && r.back() == '/') r.pop_back();
    if (r.empty()) return true;  // the root folder of the host holds everything
    // The character after the root must be a separator, or /g/game2 would count as inside /g/game.
    return t == r || (t.size() > r.size() && t.compare(0, r.size(), r) == 0 && t[r.size()] == '/');
}

// The parent of the game folder, or empty when it has none.
std::string parent_folder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes are gone by now; with one left, the parent of "/g/game/" would be "/g/game"
    // itself.
    fs::path parent = fs::path(folder).parent_path();
    if (parent.empty() || parent == fs::path(folder)) return {};
    return parent.string();
}

bool exists_on_host(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

// Each component is looked up in the folder found for the ones before it. A ".." is appended as it
// stands and nothing is refused here; callers check the result for leaving the root.
std::string resolve_path_case_insensitive(const std::string& base, std::string_view rest) {
    std::string result = base;
    for_each_component(rest, [&](std::string_view c) {
        if (skipped_component(c)) return;
        if (c == "..") {
            result = join(result, c);
            return;
        }
        result = join(result, pick_candidate(result, c));
    });
    return result;
}

// path must begin with the text of root, because only root's length is used to cut it off.
bool path_stays_inside(const std::string& root, const std::string& path) {
    fs::path croot = root_form(root);
    std::error_code ec;
    // Every symbolic link along the path must lead inside, a dangling one included (a write would create
    // its target).
    std::string rel = path.size() > root.size() ? path.substr(root.size()) : std::string();
    std::string prefix = root;
    bool stop = false, refused = false;
    for_each_component(rel, [&](std::string_view c) {
        if (stop || c.empty()) return;
        prefix = join(prefix, c);
        fs::file_status st = fs::symlink_status(prefix, ec);
        // A missing name ends the walk without a refusal, so that new files can be made; the check
        // of the whole path below still applies.
        if (ec || !fs::exists(st)) {
            stop = true;
            return;
        }
        if (fs::is_symlink(st)) {
            fs::path target = fs::canonical(prefix, ec);
            if (ec || !under(target, croot)) stop = refused = true;
        }
    });
    if (refused) return false;
    // weakly_canonical resolves the part that exists and tidies the rest, which lets a file not
    // yet created be judged.
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) full = fs::absolute(path, ec).lexically_normal();
    return under(full, croot);
}

namespace {

// A mapped guest path and the folder of its drive, which it must stay inside: the game folder, or the folder beside
// it where a path on the disc drive was found there.
struct MappedPath {
    HostPath host;
    std::string root;
};

MappedPath map_with_root(const CpuContext& ctx, std::string_view guest_path) {
    const HostState& host = *ctx.host;
    std::string text(guest_path);
    std::replace(text.begin(), text.end(), '\\', '/');
    // Only the first 8 characters are folded, enough to recognise "c:/game/"; the text itself
    // keeps its case for the names of new files.
    std::string lower = ascii_lower(text.substr(0, 8));
    size_t cut = 0;
    if (lower.starts_with("c:/game/"))
        cut = 8;
    else if (lower.starts_with("c:/game"))
        cut = 7;
    else if (text.starts_with("./"))
        cut = 2;
    std::string rest = text.substr(cut);
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));

    // ".." may step back down, never above the drive's folder.
    int depth = 0;
    bool climbs_out = false;
    for_each_component(rest, [&](std::string_view c) {
        if (skipped_component(c)) return;
        // "a/../b" counts 1, 0, 1 and passes; "a/../../b" reaches -1 and is refused, even if later
        // components would lead back in.
        depth += c == ".." ? -1 : 1;
        if (depth < 0) climbs_out = true;
    });

    MappedPath mapped;
    HostPath& out = mapped.host;
    std::string& root = mapped.root;
    root = host.game_folder;
    out.path = resolve_path_case_insensitive(root, rest);
    // The game folder comes first, and the folder beside it counts only when the path exists
    // there. With the game in /g/game, "d:/video/x" is tried as /g/game/video/x, then /g/video/x.
    // root changes along with the path, or the check below would refuse the file.
    if (lower.starts_with("d:") && !host.disc_label.empty() && !exists_on_host(out.path)) {
        std::string parent = parent_folder(host.game_folder);
        if (!parent.empty()) {
            std::string beside = resolve_path_case_insensitive(parent, rest);
            if (exists_on_host(beside)) {
                out.path = beside;
                root = parent;
            }
        }
    }
    if (climbs_out)
        out.refusal = ERROR_PATH_NOT_FOUND;
    else if (!path_stays_inside(root, out.path))
        out.refusal = ERROR_ACCESS_DENIED;
    return mapped;
}

}  // namespace

HostPath map_guest_path(const CpuContext& ctx, std::string_view guest_path) {
    return map_with_root(ctx, guest_path).host;
}

// The refusal is dropped here, and the path is filled in even for a refused one; use
// map_guest_path where that matters.
std::string guest_path_to_host(const CpuContext& ctx, std::string_view guest_path) {
    return map_guest_path(ctx, guest_path).path;
}

// Looks at the part before each separator, shortest first, and answers the first that exists but
// is no folder. For "save\a.dat" with a plain file named save, that is "save"; the last component
// is not examined.
std::string file_in_place_of_folder(const CpuContext& ctx, std::string_view guest_path) {
    for (size_t at = guest_path.find_first_of("\\/"); at != std::string_view::npos;
         at = guest_path.find_first_of("\\/", at + 1)) {
        const std::string_view folder = guest_path.substr(0, at);
        if (folder.empty()) continue;
        const HostPath host = map_guest_path(ctx, folder);
        std::error_code ec;
        if (host.ok() && fs::exists(host.path, ec) && !fs::is_directory(host.path, ec)) return std::string(folder);
    }
    return {};
}

RefusedLink refused_link(const CpuContext& ctx, std::string_view guest_path) {
    // The leading parts of the path up to each separator, shortest first, then the whole path: the first link met
    // is the one the check refused.
    std::vector<size_t> ends;
    for (size_t at = guest_path.find_first_of("\\/"); at != std::string_view::npos;
         at = guest_path.find_first_of("\\/", at + 1))
        ends.push_back(at);
    ends.push_back(guest_path.size());
    for (size_t end : ends) {
        const std::string_view part = guest_path.substr(0, end);
        if (part.empty()) continue;
        const MappedPath mapped = map_with_root(ctx, part);
        // Parts that climb out with ".." carry another refusal and are passed over.
        if (mapped.host.refusal != ERROR_ACCESS_DENIED) continue;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(mapped.host.path, ec))) continue;
        const fs::path target = fs::canonical(mapped.host.path, ec);
        const std::errc error = static_cast<std::errc>(ec.value());
        // A target that is missing, or a link that loops, counts as nothing; after other errors,
        // such as a denied permission, neither reason is claimed for this part.
        if (ec && (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
                   error == std::errc::too_many_symbolic_link_levels))
            return {std::string(part), "a link to nothing"};
        // The part's own root is used, since a disc path may belong to the folder beside the
        // game's.
        if (!ec && !under(target, root_form(mapped.root))) return {std::string(part), "a link out of the game folder"};
    }
    return {};
}

}  // namespace recomp
