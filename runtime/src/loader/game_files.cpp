#include "loader/game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "host/mod/guest_string.h"
#include "sys/regular_file.h"
#include "sys/sha256.h"

namespace recomp {
namespace {

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::optional<std::string> find_entry(const std::string& directory, std::string_view component) {
    if (component.empty()) return std::nullopt;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view raw(entry->d_name);
        std::string name = is_valid_utf8(raw) ? std::string(raw) : utf8_encode(utf8_decode(raw));
        if (equals_ignoring_case(name, component)) {
            found = join_path(directory, entry->d_name);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Why the folder cannot be listed (the error of opening or reading it), or none where it can or where it is not
// there at all: an absent folder is told by its modules, each missing.
std::optional<int> folder_error(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return errno == ENOENT ? std::nullopt : std::optional<int>(errno);
    errno = 0;
    while (::readdir(dir)) {
    }
    const int error = errno;
    ::closedir(dir);
    return error ? std::optional<int>(error) : std::nullopt;
}

std::string absolute_folder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved)) return resolved;
    return folder;
}

// The file's digest as 64 lower-case hexadecimal digits, read piece by piece into buffer; or none when a read
// fails (the system's error is the file's problem). A file larger than any module is none of them: its digest is
// the empty text, and it is not read.
constexpr size_t kDigestPiece = size_t(1) << 16;
std::optional<std::string> digest_of(OpenGameFile& file, std::vector<uint8_t>& buffer) {
    if (file.size() > kLargestModuleFile) return std::string();
    Sha256Stream digest;
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = file.read(buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        total += uint64_t(n);
        if (total > kLargestModuleFile) return std::string();  // it grew past any module as it was read
        digest.add(std::span<const uint8_t>(buffer.data(), size_t(n)));
    }
    std::string text;
    append_hex(digest.finish(), text);
    return text;
}

std::string join_names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        if (!text.empty()) text += ", ";
        text += n;
    }
    return text;
}

}  // namespace

OpenGameFile::OpenGameFile(const std::string& path) {
    const OpenedFile file = open_regular_file(path, O_RDONLY);
    fd_ = file.fd;
    struct stat st {};
    if (fd_ < 0) problem_ = file.refusal.text();
    else if (::fstat(fd_, &st) != 0) problem_ = std::strerror(errno);
    if (!problem_.empty()) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = st.st_size > 0 ? uint64_t(st.st_size) : 0;
}

OpenGameFile::~OpenGameFile() {
    if (fd_ >= 0) ::close(fd_);
}

ssize_t OpenGameFile::read(uint8_t* into, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, into, size);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        problem_ = std::strerror(errno);
        return -1;
    }
}

std::optional<std::string> read_module_file(const std::string& path, std::vector<uint8_t>& bytes) {
    if (auto refusal = read_regular_file(path, kLargestModuleFile, bytes)) return refusal->text();
    return std::nullopt;
}

std::optional<std::string> find_game_file(const std::string& folder, const std::string& path) {
    std::string current = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string_view component = std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        auto next = find_entry(current, component);
        if (!next) return std::nullopt;
        current = *next;
        if (slash == std::string::npos) return current;
        start = slash + 1;
    }
}

std::optional<std::string> verify_game_files(const GameDescription& description, const std::string& folder) {
    const std::string& title = description.title;
    const std::string advice =
        "Put this program in the game's folder, or put the game's files in a folder named game beside it, or start "
        "it with the folder as its argument.";
    // A folder that is there but cannot be listed (one the user may not enter, below a folder of another user)
    // would otherwise give every module as missing, which sends the player looking for files that are there: the
    // message says the folder cannot be read, with the system's reason, in place of the list.
    if (auto error = folder_error(folder)) {
        return title + " can't start, because of the files in this folder:\n" + absolute_folder(folder) + "\n\n" +
               "This folder can't be read: " + std::strerror(*error) + "\n\n" + title + " needs " +
               description.release + ".\n\n" + advice;
    }

    // A module file that is there but cannot be read (a file the user may not open, in a folder that may be listed
    // but not entered, or a name that is a folder, a named pipe or a device) is named as such, with the system's
    // error or what it is: counted as another version it would send the player looking for another copy of files
    // that are the right ones.
    std::vector<std::string> missing, changed, unchecked;
    std::vector<std::pair<std::string, std::vector<std::string>>> unreadable;  // by problem, in table order
    std::vector<uint8_t> buffer(kDigestPiece);  // one piece at a time, for files of any size
    for (const GameModule& module : description.modules) {
        auto path = find_game_file(folder, module.file);
        if (!path) {
            missing.push_back(module.file);
            continue;
        }
        OpenGameFile file(*path);
        // A build made without the release's digests cannot tell the expected files from any others, so it
        // accepts none of them.
        std::optional<std::string> digest;
        if (file.is_open() && !module.sha256.empty()) digest = digest_of(file, buffer);
        if (file.is_open() && module.sha256.empty()) {
            unchecked.push_back(module.file);
        } else if (!digest) {
            auto same = std::find_if(unreadable.begin(), unreadable.end(),
                                     [&](const auto& group) { return group.first == file.problem(); });
            if (same == unreadable.end()) same = unreadable.insert(unreadable.end(), {file.problem(), {}});
            same->second.push_back(module.file);
        } else if (*digest != module.sha256) {
            changed.push_back(module.file);
        }
    }
    if (missing.empty() && unreadable.empty() && changed.empty() && unchecked.empty()) return std::nullopt;

    std::string message = title + " can't start, because of the files in this folder:\n" + absolute_folder(folder) + "\n";
    if (!missing.empty()) message += "\nMissing: " + join_names(missing) + "\n";
    for (const auto& [problem, names] : unreadable)
        message += "\nCan't be read (" + problem + "): " + join_names(names) + "\n";
    if (!changed.empty()) message += "\nFrom a different version: " + join_names(changed) + "\n";
    if (!unchecked.empty())
        message += "\nCan't be checked, because this program was built without their digests: " + join_names(unchecked) +
                   "\n";
    message += "\n" + title + " needs " + description.release + ".\n\n";
    message += advice;
    if (!unchecked.empty())
        message += "\n\nTo check the files, build the program with the release's SHA-256 digests (the CMake settings "
                   "RECOMP_DIGEST_...).";
    return message;
}

}  // namespace recomp
