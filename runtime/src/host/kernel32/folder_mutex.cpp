#include "host/kernel32/folder_mutex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <set>
#include <span>

#include "sys/regular_file.h"
#include "sys/sha256.h"

namespace recomp {
namespace {

// The lock of the whole file for this open of it (an open file description's own lock): it conflicts with the
// lock of every other open of the file, in this process as in any other, and ends when the open is closed, which
// the system does for a process that ends. A lock of the process instead (F_SETLK) would end with the close of any
// descriptor of the file in the process, such as one the game opened to the same file by its name.
bool lock_whole_file(int fd, int& error) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return true;
    error = errno;
    return false;
}

// The process id the holder wrote into the file, or 0 where it holds none yet (the holder writes it just after
// it took the lock) or the text is no process id.
pid_t holder_of(int fd) {
    char text[24] = {};
    const ssize_t n = read_regular(fd, text, sizeof text - 1);
    if (n <= 0) return 0;
    long long pid = 0;
    for (ssize_t i = 0; i < n && text[i] != '\n'; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        pid = pid * 10 + (text[i] - '0');
        if (pid > INT_MAX) return 0;
    }
    return static_cast<pid_t>(pid);
}

// The file holds this process's id once the lock is taken, for another that finds the name held to tell.
void write_holder(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    {
        const RegularFileCall cutting;
        if (::ftruncate(fd, 0) != 0) return;
    }
    (void)!write_regular(fd, text.data(), text.size());
}

// Every run of the process, with the lock under which their names are taken and given up. Never destroyed: a run
// may end after the process's static objects.
struct Runs {
    std::mutex lock;
    std::set<FolderMutexes*> all;
};
Runs& runs() {
    static Runs& runs = *new Runs;
    return runs;
}

}  // namespace

FolderMutexes::FolderMutexes() {
    const std::lock_guard hold(runs().lock);
    runs().all.insert(this);
}

FolderMutexes::~FolderMutexes() {
    const std::lock_guard hold(runs().lock);
    for (const auto& [name, fd] : held_) ::close(fd);
    runs().all.erase(this);
}

void give_up_folder_mutexes() {
    const std::lock_guard hold(runs().lock);
    for (FolderMutexes* run : runs().all) {
        for (const auto& [name, fd] : run->held_) ::close(fd);
        run->held_.clear();
    }
}

std::string folder_mutex_file(const std::string& game_folder, const std::string& name) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const std::string digest = sha256_hex(std::span<const uint8_t>(bytes, name.size())).substr(0, 16);
    const std::string file = "recomp-mutex-" + digest + ".lock";
    return game_folder.empty() || game_folder.back() == '/' ? game_folder + file : game_folder + "/" + file;
}

FolderMutexTake take_folder_mutex(FolderMutexes& mutexes, const std::string& game_folder, const std::string& name) {
    FolderMutexTake take;
    if (game_folder.empty() || name.empty()) return take;
    const std::lock_guard hold(runs().lock);
    if (mutexes.held_.count(name)) {
        take.held = true;
        return take;
    }
    // Opened as every file of the game folder is: a regular file only, never through a link, not kept across an
    // exec of another program.
    const OpenedFile file = open_regular_file(folder_mutex_file(game_folder, name), O_RDWR | O_CREAT | O_NOFOLLOW);
    if (file.fd < 0) return take;
    int error = 0;
    if (lock_whole_file(file.fd, error)) {
        write_holder(file.fd);
        mutexes.held_[name] = file.fd;
        take.held = true;
        return take;
    }
    if (error == EAGAIN || error == EACCES) {
        take.held_elsewhere = true;
        take.holder = holder_of(file.fd);
    }
    ::close(file.fd);
    return take;
}

}  // namespace recomp
