/*
 * Wraps the system's folder and file calls so that a failure becomes an exception from fail(),
 * while clean-up in the destructor stays silent.
 */
#include "support/checked_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace recomp::test {

namespace {
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw std::runtime_error("can't " + what + " " + path + ": " + std::strerror(error));
}
}  // namespace

std::string make_temp_folder(const std::string& pattern) {
    // mkdtemp replaces the X's in place, so it works on a copy.
    std::string path = pattern;
    if (!::mkdtemp(path.data())) fail("make the folder", pattern, errno);
    return path;
}

ScopedTempFolder::ScopedTempFolder(const std::string& prefix)
    : path_(make_temp_folder((std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string())) {}

ScopedTempFolder::~ScopedTempFolder() {
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_whole_file(const std::filesystem::path& path, const void* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("open", path.string(), errno);
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        // A write may take only part: if 4 of 10 bytes go, the loop continues with the other 6.
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved before close, which may change errno.
            const int error = n < 0 ? errno : ENOSPC;  // a write that takes no byte has no room for it
            ::close(fd);
            fail("write", path.string(), error);
        }
        at += n;
        size -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) fail("write", path.string(), errno);
}

}  // namespace recomp::test
