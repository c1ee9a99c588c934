#include "sys/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace recomp {

const char* kind_name(mode_t kind) {
    if (S_ISREG(kind)) return "a regular file";
    if (S_ISDIR(kind)) return "a directory";
    if (S_ISFIFO(kind)) return "a named pipe";
    if (S_ISCHR(kind) || S_ISBLK(kind)) return "a device";
    if (S_ISSOCK(kind)) return "a socket";
    if (S_ISLNK(kind)) return "a link";
    return "no regular file";
}

std::string FileRefusal::text() const {
    if (error != 0) return std::strerror(error);
    return std::string("Is ") + kind_name(kind);
}

namespace {

FileRefusal system_error(int error) { return FileRefusal{error, 0}; }

// Why the descriptor is not one of a regular file, or none where it is. A link (the look's descriptor with
// O_NOFOLLOW) is refused as the open refuses it.
std::optional<FileRefusal> not_regular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return system_error(errno);
    if (S_ISLNK(st.st_mode)) return system_error(ELOOP);
    if (!S_ISREG(st.st_mode)) return FileRefusal{0, st.st_mode & S_IFMT};
    return std::nullopt;
}

void close_keeping_errno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

// The open of a regular file that a lease holds, through the descriptor of the look at it; -1 with errno set. The
// look's descriptor is of the file itself, never of a link, so that O_NOFOLLOW has nothing left to refuse (and would
// refuse the descriptor's own name in /proc).
int open_waiting_for_lease(int look, int flags) {
    const std::string same_file = "/proc/self/fd/" + std::to_string(look);
    const int fd =
        ::open(same_file.c_str(), (flags & ~(O_CREAT | O_EXCL | O_NONBLOCK | O_NOFOLLOW)) | O_CLOEXEC | O_NOCTTY);
    // Without /proc the file cannot be reopened so: the lease's own error stands.
    if (fd < 0 && errno == ENOENT) errno = EWOULDBLOCK;
    return fd;
}

}  // namespace

OpenedFile open_regular_file(const std::string& path, int flags, mode_t mode) {
    OpenedFile out;
    // The look: a descriptor of the path alone opens no named pipe, device or socket and breaks no lease. With
    // O_NOFOLLOW it is the descriptor of a link itself, which the open refuses as too many levels of links.
    const int look = ::open(path.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
    if (look < 0 && (errno != ENOENT || (flags & O_CREAT) == 0)) {
        out.refusal = system_error(errno);
        return out;
    }
    if (look >= 0) {
        if (auto refusal = not_regular(look)) {
            ::close(look);
            out.refusal = *refusal;
            return out;
        }
    }
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EWOULDBLOCK && look >= 0) fd = open_waiting_for_lease(look, flags);
    if (look >= 0) close_keeping_errno(look);
    if (fd < 0) {
        out.refusal = system_error(errno);
        return out;
    }
    // What the name became between the look and the open.
    if (auto refusal = not_regular(fd)) {
        ::close(fd);
        out.refusal = *refusal;
        return out;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0 && (status & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    out.fd = fd;
    return out;
}

void set_regular_file_pause(RegularFilePause pause) { regular_file_detail::pause.store(pause); }

ssize_t read_regular(int fd, void* into, size_t size) {
    const RegularFileCall inside;
    return ::read(fd, into, size);
}

ssize_t write_regular(int fd, const void* from, size_t size) {
    const RegularFileCall inside;
    return ::write(fd, from, size);
}

std::optional<FileRefusal> read_regular_file(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const OpenedFile file = open_regular_file(path, O_RDONLY);
    if (file.fd < 0) return file.refusal;
    struct stat st {};
    std::optional<FileRefusal> refusal;
    if (::fstat(file.fd, &st) != 0) refusal = system_error(errno);
    else if (st.st_size > 0 && uint64_t(st.st_size) > largest) refusal = system_error(EFBIG);
    if (!refusal) {
        bytes.resize(size_t(std::max<off_t>(st.st_size, 0)) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (got > largest) {
                    refusal = system_error(EFBIG);
                    break;
                }
                bytes.resize(size_t(std::min<uint64_t>(2 * uint64_t(bytes.size()), largest + 1)));
            }
            const ssize_t n = read_regular(file.fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) refusal = system_error(errno);
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(file.fd);
    if (refusal) bytes.clear();
    return refusal;
}

}  // namespace recomp
