#include "loader/game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/mod/guest_string.h"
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

std::string join_names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) {
        if (!text.empty()) text += ", ";
        text += n;
    }
    return text;
}

}  // namespace

bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One buffer of the file's size and a byte more, so that a file of the size it claims is read without
    // growing the buffer; a read that fills it means the file grew meanwhile.
    struct stat st;
    size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    bytes.resize(size + 1);
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(2 * bytes.size());
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            int err = errno;
            ::close(fd);
            bytes.clear();
            errno = err;
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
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

    std::vector<std::string> missing, changed, unchecked;
    std::vector<uint8_t> bytes;  // one buffer for all the files: its memory is touched once
    for (const GameModule& module : description.modules) {
        auto path = find_game_file(folder, module.file);
        if (!path) {
            missing.push_back(module.file);
            continue;
        }
        // A build made without the release's digests cannot tell the expected files from any others, so it
        // accepts none of them.
        if (module.sha256.empty()) {
            unchecked.push_back(module.file);
            continue;
        }
        read_whole_file(*path, bytes);  // a file that cannot be read counts as empty
        if (sha256_hex(bytes) != module.sha256) changed.push_back(module.file);
    }
    if (missing.empty() && changed.empty() && unchecked.empty()) return std::nullopt;

    std::string message = title + " can't start, because of the files in this folder:\n" + absolute_folder(folder) + "\n";
    if (!missing.empty()) message += "\nMissing: " + join_names(missing) + "\n";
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
