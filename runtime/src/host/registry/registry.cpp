#include "host/registry/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/kernel32/paths.h"
#include "host/kernel32/text_case.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "loader/startup.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_type(std::string_view text, uint32_t& type) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > 0xFFFFFFFFu) return false;
    }
    type = static_cast<uint32_t>(v);
    return true;
}

// Two characters per byte; a pair may also be '+' and one digit; an odd last character is ignored.
bool parse_bytes(std::string_view text, std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi, lo;
        if (text[i] == '+') {
            hi = 0;
            lo = hex_digit(text[i + 1]);
        } else {
            hi = hex_digit(text[i]);
            lo = hex_digit(text[i + 1]);
        }
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

void parse_line(std::string_view line, RegistryState& registry) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    size_t colon = line.find(':', eq + 1);
    if (colon == std::string_view::npos) return;
    RegistryValue value;
    if (!parse_type(line.substr(eq + 1, colon - eq - 1), value.type)) return;
    if (!parse_bytes(line.substr(colon + 1), value.bytes)) return;
    registry.values[lower_text(line.substr(0, eq))] = std::move(value);
}

// True when the name is there (a link that leads nowhere included), or cannot be looked at.
bool something_stands_at(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Where the file system makes no second name for a file either (link answers EPERM on some network and FUSE file
// systems), a plain rename: only where nothing stands at to, and only while from still holds what was looked at (the
// same file on the same device); where something else stands there now (a file another process saved, say), it is
// left where it is and the move fails (EAGAIN), to be tried again by the next save. A plain rename replaces what
// stands at to and moves whatever from holds: only what is put at either name between these looks and the rename
// escapes them.
int rename_to_free_name(const std::string& from, const std::string& to, const struct stat& looked_at) {
    if (something_stands_at(to)) return EEXIST;
    struct stat now {};
    if (::lstat(from.c_str(), &now) != 0) return errno;
    if (now.st_dev != looked_at.st_dev || now.st_ino != looked_at.st_ino) return EAGAIN;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Gives what stands at from the name to, which must be free: 0 when done, EEXIST when something stands at to (it is
// left as it is), else the system's error. A rename that never replaces where the file system has one; elsewhere
// a second name made for the same file and the first removed (a link does not follow a symbolic link, so a link is
// moved as itself) or, without second names, the plain rename above; for a folder, a new empty folder made at to
// and the folder renamed over it.
int move_to_free_name(const std::string& from, const std::string& to) {
    const RegularFileCall moving;  // changes the folder's names, as the disk allows
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.c_str(), 0700) != 0) return errno;
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        const int error = errno;
        ::rmdir(to.c_str());  // a folder put there in between is removed only where it holds nothing
        return error;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        return rename_to_free_name(from, to, st);
    }
    if (::unlink(from.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(to.c_str());
    return error;
}

// Moves what stands at path to the first of path.bad, path.bad2, path.bad3 ... where nothing stands, never over
// one kept aside before: 0 when done, ENOENT when nothing stands at path any more, else the system's error
// (EEXIST when every name is taken).
int keep_aside(const std::string& path) {
    for (int n = 1; n <= kKeptAsideNames; ++n) {
        const int error = move_to_free_name(path, path + ".bad" + (n == 1 ? std::string() : std::to_string(n)));
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

}  // namespace

RegistryState load_registry_file(const std::string& game_folder, const RegistryDefaults& defaults) {
    RegistryState registry;
    registry.loaded = true;
    registry.file_path = game_folder.empty() || game_folder.back() == '/' ? game_folder + kRegistryFileName
                                                                         : game_folder + "/" + kRegistryFileName;
    for (const auto& [path, text] : defaults) {
        RegistryValue v{1, std::vector<uint8_t>(text.begin(), text.end())};
        v.bytes.push_back(0);
        registry.values[lower_text(path)] = std::move(v);
    }
    // Read as every file of the game folder is (sys/regular_file.h): only a regular file, at once, and no more of
    // it than a registry file ever holds; and, as the game's own files, never through a link that leads out of the
    // game folder (the program reads nothing outside it). Whatever stands at the name and is not read (a file that
    // cannot be read, one larger than any registry file, a named pipe, a socket, a device, a folder, a link out of
    // the folder or one that leads nowhere) is kept aside by the first save rather than replaced by it: only a name
    // where nothing stands is written as a new file. So is a file that is not UTF-8 text, below. The registry's own
    // rule reads whatever the name leads to and has the save replace the whole file whatever stood there; this
    // departs from it, so that a file of the player's is never lost and no file outside the folder is read.
    std::vector<uint8_t> bytes;
    if (!path_stays_inside(game_folder, registry.file_path)) {
        registry.keep_aside = true;
        return registry;
    }
    if (auto refusal = read_regular_file(registry.file_path, kLargestRegistryFile, bytes)) {
        registry.keep_aside = refusal->error != ENOENT || something_stands_at(registry.file_path);
        return registry;
    }
    std::string text(bytes.begin(), bytes.end());
    if (!is_valid_utf8(text)) {
        registry.keep_aside = true;
        return registry;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        parse_line(std::string_view(text).substr(start, end - start), registry);
        start = end + 1;
    }
    return registry;
}

void registry_load(CpuContext& ctx, const RegistryDefaults& defaults) {
    ctx.host->group<RegistryState>() = load_registry_file(ctx.host->game_folder, defaults);
}


// A line of the file reads back with the path before its first "=" and the line ending at its line feed; the
// carriage return a line may end with comes off the data, never the path, and nothing else is changed (white
// space and control bytes stay as they are). So only a "=" or a line feed keeps a path from reading back as it
// was written.
bool registry_path_writable(std::string_view path) {
    return path.find_first_of("=\n") == std::string_view::npos;
}

std::string registry_file_text(const RegistryState& registry) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const auto& [path, value] : registry.values) {
        // A path read from the file always fits a line, and RegSetValueExA refuses one that does not; only a
        // registry default of the game description could hold one, and the defaults are given again at every
        // start. Written, it would read back as another path or break the line in two.
        if (!registry_path_writable(path)) continue;
        out += path;
        out += '=';
        out += std::to_string(value.type);
        out += ':';
        for (uint8_t b : value.bytes) {
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
        out += '\n';
    }
    return out;
}

namespace {

// The save's own temporary file beside the registry file (on its file system, so that the rename onto the file's
// name is one step): recomp-registry.txt.<process id>-<n>.tmp, n counting the names the run has tried, made new,
// never a file that stood there before. A name where anything stands (a temporary of another process, one a crash
// left, a link, a named pipe) is passed over for the next, so that a save neither writes through another's file nor
// into one that another process writes at the same time. -1 with errno set where none can be made.
int make_own_temporary(RegistryState& registry, std::string& temp) {
    constexpr int kNamesTried = 100;
    int error = EEXIST;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        temp = registry.file_path + "." + std::to_string(::getpid()) + "-" +
               std::to_string(registry.temporaries_tried++) + ".tmp";
        const OpenedFile file = open_regular_file(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (file.fd >= 0) return file.fd;
        error = file.refusal.error;
        if (error != EEXIST && !something_stands_at(temp)) break;
    }
    errno = error != 0 ? error : EEXIST;
    return -1;
}

// Writes the text whole into the descriptor, its data to the disk, and closes it: 0, or the system's error.
int write_synced(int fd, const std::string& text) {
    int error = 0;
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write_regular(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The file's data to the disk, and its close, end as the disk allows, as its writes do.
    const RegularFileCall syncing;
    if (::fsync(fd) != 0 && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

bool save_registry_file(RegistryState& registry, std::string* why) {
    auto fails = [&](int error, const char* step) {
        if (why) *why = step + std::string(std::strerror(error));
        return false;
    };
    // What the load did not read is moved aside first; where that cannot be done, it is not replaced either: the
    // save fails, the values stay in the store, and the next save tries again (the registry's own rule replaces
    // the file whatever stood there). A name where nothing stands any more has nothing to keep.
    if (registry.keep_aside) {
        const int error = keep_aside(registry.file_path);
        if (error != 0 && error != ENOENT) return fails(error, "what stands at its name cannot be kept aside: ");
        registry.keep_aside = false;
    }
    // The text goes to a temporary file of this save's own, which then takes the registry's name in one step: the
    // name always holds one whole file, this save's or an earlier one's, even while another process saves too.
    std::string temp;
    const int fd = make_own_temporary(registry, temp);
    if (fd < 0) return fails(errno, "");
    int error = write_synced(fd, registry_file_text(registry));
    const RegularFileCall renaming;  // the rename onto the registry's name, or the removal, as the disk allows
    if (error == 0 && std::rename(temp.c_str(), registry.file_path.c_str()) != 0) error = errno;
    if (error == 0) return true;
    ::unlink(temp.c_str());
    return fails(error, "");
}

namespace {

// The digits of a number as std::to_string writes it: at least one, no sign, no leading 0 but in "0" itself, and
// no larger than the most; the number, or nothing.
std::optional<uint64_t> written_number(std::string_view digits, uint64_t most) {
    if (digits.empty() || digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > most) return std::nullopt;
    }
    return value;
}

// The process id of a name a save's temporary takes (recomp-registry.txt.<process id>-<n>.tmp, both numbers as
// make_own_temporary writes them), or nothing for any other name.
std::optional<pid_t> temporary_of(std::string_view name) {
    constexpr std::string_view prefix = std::string_view(kRegistryFileName), suffix = ".tmp";
    if (!name.starts_with(prefix) || name.size() <= prefix.size() || name[prefix.size()] != '.' ||
        !name.ends_with(suffix))
        return std::nullopt;
    name = name.substr(prefix.size() + 1, name.size() - prefix.size() - 1 - suffix.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto pid = written_number(name.substr(0, dash), INT32_MAX);
    if (!pid || *pid == 0 || !written_number(name.substr(dash + 1), UINT32_MAX)) return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// Whether a process with the id runs (one of another user's too); where that cannot be told, it is taken to run.
bool process_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

int remove_dead_saves_temporaries(const std::string& game_folder) {
    if (game_folder.empty()) return 0;
    const RegularFileCall sweeping;  // reads the folder and removes names in it, as the disk allows
    const int folder = ::open(game_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    DIR* entries = ::fdopendir(folder);
    if (!entries) {
        ::close(folder);
        return 0;
    }
    // The names first, then their removal, so that the folder is not changed while it is read.
    std::vector<std::pair<std::string, pid_t>> names;
    while (const dirent* entry = ::readdir(entries))
        if (const auto pid = temporary_of(entry->d_name)) names.emplace_back(entry->d_name, *pid);
    int removed = 0;
    for (const auto& [name, pid] : names) {
        // Only a regular file goes, by its name in the folder (unlinkat follows no link), just after its process is
        // seen not to run.
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (process_runs(pid)) continue;
        if (::unlinkat(folder, name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(entries);  // closes the folder's descriptor too
    return removed;
}

std::string key_path(CpuContext& ctx, uint32_t handle, uint32_t subkey) {
    std::string sub = read_guest_cstr(ctx, subkey);
    size_t first = sub.find_first_not_of('\\');
    if (first == std::string::npos)
        sub.clear();
    else
        sub = sub.substr(first, sub.find_last_not_of('\\') - first + 1);
    sub = lower_text(sub);
    const RegistryState& registry = ctx.host->group<RegistryState>();  // open keys only: no load needed
    auto it = registry.open_keys.find(handle);
    if (it == registry.open_keys.end()) return sub;
    return sub.empty() ? it->second : it->second + "\\" + sub;
}

std::string value_path(CpuContext& ctx, uint32_t handle, uint32_t name) {
    const RegistryState& registry = ctx.host->group<RegistryState>();
    auto it = registry.open_keys.find(handle);
    std::string base = it == registry.open_keys.end() ? std::string() : it->second;
    return base + "\\" + lower_text(read_guest_cstr(ctx, name));
}

bool key_exists(const RegistryState& registry, const std::string& path) {
    for (const std::string& k : registry.created_keys)
        if (k == path) return true;
    std::string prefix = path + "\\";
    auto it = registry.values.lower_bound(prefix);
    return it != registry.values.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace recomp
