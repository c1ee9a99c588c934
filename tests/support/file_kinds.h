// Names in a game folder that are no regular file, as a player's folder may hold them: a named pipe (which holds a
// plain open for reading until something writes to it), a socket, a link to /dev/zero (a device that gives bytes
// without end) and a folder. The tests of every reader of game files put them where a file is read.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace recomp::test {

enum class OtherKind { named_pipe, socket, link_to_dev_zero, folder };
inline constexpr OtherKind kOtherKinds[] = {OtherKind::named_pipe, OtherKind::socket, OtherKind::link_to_dev_zero,
                                            OtherKind::folder};

inline const char* other_kind_label(OtherKind kind) {
    switch (kind) {
        case OtherKind::named_pipe: return "a named pipe";
        case OtherKind::socket: return "a socket";
        case OtherKind::link_to_dev_zero: return "a link to /dev/zero";
        case OtherKind::folder: return "a folder";
    }
    return "?";
}

// What the program says such a name is, as open_regular_file's refusal says it ("Is a named pipe").
inline std::string other_kind_refusal(OtherKind kind) {
    switch (kind) {
        case OtherKind::named_pipe: return "Is a named pipe";
        case OtherKind::socket: return "Is a socket";
        case OtherKind::link_to_dev_zero: return "Is a device";
        case OtherKind::folder: return std::strerror(EISDIR);
    }
    return "?";
}

// What the name shows itself as, its link not followed (std::filesystem::symlink_status).
inline std::filesystem::file_type other_kind_type(OtherKind kind) {
    switch (kind) {
        case OtherKind::named_pipe: return std::filesystem::file_type::fifo;
        case OtherKind::socket: return std::filesystem::file_type::socket;
        case OtherKind::link_to_dev_zero: return std::filesystem::file_type::symlink;
        case OtherKind::folder: return std::filesystem::file_type::directory;
    }
    return std::filesystem::file_type::none;
}

// Makes the name at path (whatever stood there removed first); throws std::runtime_error where it cannot. The socket
// is one that nothing listens on, as a program that ended leaves its socket.
inline void make_other_kind(const std::filesystem::path& path, OtherKind kind) {
    std::filesystem::remove_all(path);
    int made = 0;
    switch (kind) {
        case OtherKind::named_pipe: made = ::mkfifo(path.c_str(), 0644); break;
        case OtherKind::socket: made = ::mknod(path.c_str(), S_IFSOCK | 0644, 0); break;
        case OtherKind::link_to_dev_zero: made = ::symlink("/dev/zero", path.c_str()); break;
        case OtherKind::folder: made = ::mkdir(path.c_str(), 0755); break;
    }
    if (made != 0)
        throw std::runtime_error(std::string(other_kind_label(kind)) + " can't be made at " + path.string() + ": " +
                                 std::strerror(errno));
}

}  // namespace recomp::test
