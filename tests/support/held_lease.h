// A write lease on a file, held by a child process of the test as a file server of this machine holds one for a
// file that another machine has open (through an oplock or a delegation): the child takes the lease, and gives it
// up when the system tells it that someone opens the file (the lease's break), as such a server does once the
// other machine has let the file go. A lease can be taken only on a file of the user's own (or with the right to
// take leases, which root has), on a file system that keeps leases, with leases on (/proc/sys/fs/leases-enable):
// where it cannot, problem() says why, and a test skips what needs it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace recomp::test {

class HeldLease {
public:
    explicit HeldLease(const std::filesystem::path& file) {
        int ends[2];
        if (::pipe(ends) != 0) {
            problem_ = std::strerror(errno);
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ends[0]);
            // The break's signal is waited for, not taken.
            sigset_t breaks;
            sigemptyset(&breaks);
            sigaddset(&breaks, SIGIO);
            sigprocmask(SIG_BLOCK, &breaks, nullptr);
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const int error = fd < 0 ? errno : ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0 ? errno : 0;
            if (::write(ends[1], &error, sizeof error) != sizeof error || error != 0) ::_exit(1);
            siginfo_t info;
            while (sigwaitinfo(&breaks, &info) < 0) {
            }
            const char given_up = ::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 'b' : '?';
            if (::write(ends[1], &given_up, 1) != 1) ::_exit(1);
            ::_exit(0);
        }
        ::close(ends[1]);
        from_child_ = ends[0];
        int error = 0;
        if (child_ < 0) problem_ = std::strerror(errno);
        else if (::read(from_child_, &error, sizeof error) != sizeof error) problem_ = "the holder ended";
        else if (error != 0) problem_ = std::string("F_SETLEASE: ") + std::strerror(error);
    }
    ~HeldLease() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (from_child_ >= 0) ::close(from_child_);
    }
    HeldLease(const HeldLease&) = delete;
    HeldLease& operator=(const HeldLease&) = delete;

    // Empty while the lease is held.
    const std::string& problem() const { return problem_; }
    // Whether the holder was told of the lease's break and gave the lease up: once an open of the file has come
    // through, it has (an open that waits for the lease comes through only after that), so this does not wait.
    bool given_up() {
        char given = 0;
        return ::read(from_child_, &given, 1) == 1 && given == 'b';
    }

private:
    pid_t child_ = -1;
    int from_child_ = -1;
    std::string problem_;
};

}  // namespace recomp::test
