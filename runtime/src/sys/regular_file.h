// Opening and reading the files of the game folder without blocking, regular files only. A name there may be
// anything: a named pipe would hold an open for reading until something writes to it, and one for writing until
// something reads it, a device may hold an open as long or give bytes without end, and a socket cannot be opened
// at all. Every open of a game file, the game's own and the program's, goes through here; every read and write of
// one on the game's thread, and every change of a folder's names there, is marked as such for as long as it lasts
// (RegularFileCall, read_regular, write_regular).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace recomp {

// What a name of that type (the S_IFMT bits of its mode) is: "a directory", "a named pipe", "a device", "a socket",
// "a link", "a regular file", or "no regular file" for any other.
const char* kind_name(mode_t kind);

// Why a path gave no file: the system's error of its open or read, or what the name is where it is there but is no
// regular file.
struct FileRefusal {
    int error = 0;    // ENOENT, EACCES, ELOOP, EFBIG (more bytes than a whole read takes)...; 0 where kind says why
    // The name's type where error is 0: S_IFDIR, S_IFIFO, S_IFCHR, S_IFBLK, S_IFSOCK; S_IFLNK where a caller says
    // so of the link that O_NOFOLLOW refused (the shared open itself gives ELOOP).
    mode_t kind = 0;
    bool is_directory() const { return error == 0 && S_ISDIR(kind); }
    // The system's text of the error, or what the name is: "Is a directory", "Is a named pipe", "Is a device",
    // "Is a socket", "Is a link".
    std::string text() const;
};

// A descriptor from open_regular_file, for the caller to close; or -1 and why.
struct OpenedFile {
    int fd = -1;
    FileRefusal refusal;
};

// Opens path with the open flags (the access mode, O_CREAT, O_TRUNC, O_APPEND, O_NOFOLLOW; mode for a file it
// creates) when it names a regular file (a link followed to one, unless O_NOFOLLOW refuses a link with ELOOP) or,
// with O_CREAT, nothing yet. What the name is, is looked at
// before anything is opened, so that a named pipe, a device or a socket is refused at once without being opened
// (a device's own open may do something), and the open itself does not block either, should the name change in
// between. The descriptor has close-on-exec, and its reads and writes block as those of any other open.
//
// A regular file under a lease of another process (a file this machine's file server shares, which another machine
// holds through an oplock or a delegation) makes an open that does not block fail at once, with EWOULDBLOCK: such a
// file is taken as a plain open takes it, which waits until the holder gives the lease up (the system ends a lease
// that is not given up after its lease break time, 45 seconds unless the machine sets another). The same file is
// opened again through the descriptor of the look at it, so that nothing put at the name in between is opened.
OpenedFile open_regular_file(const std::string& path, int flags, mode_t mode = 0666);

// The calling thread inside a call that reads or writes the bytes of a regular file (its read or write, the sync of
// its data to the disk, a change of its length, its close) or changes the names of a folder (a rename, a delete, a
// folder made or removed, the folder's sync to the disk), for the object's lifetime. Such a call ends as the disk
// allows, however slow (a busy USB stick, a file server), unless the disk stops answering: the quit watch does not
// take a game inside one for stuck until its wait for a file call is over (host/mod/quit_request.h), where a run
// held inside the open of something that never answers, or inside a write to a pipe or terminal that nobody reads,
// is stuck as ever. One thread reads and writes the files while the watch looks (the game's; the start-up's before
// it starts), so a plain store marks the call, and the mark of a call inside another stays until the outer one
// ends.
class RegularFileCall {
public:
    RegularFileCall();
    ~RegularFileCall();
    RegularFileCall(const RegularFileCall&) = delete;
    RegularFileCall& operator=(const RegularFileCall&) = delete;

private:
    bool outer_inside_;
};

// Whether a RegularFileCall is under way.
bool inside_regular_file_call();

// Answers call() made inside a RegularFileCall: the system's call that changes a folder's names (a rename, a
// delete, a folder made or removed) or closes a file written, say.
template <class Call>
auto as_file_call(Call&& call) {
    const RegularFileCall inside;
    return call();
}

// For tests: a function that every RegularFileCall calls as it begins, inside the call and just before the
// system's own (a slow disk, as a test makes one); nullptr, as at the start, for none.
using RegularFilePause = void (*)();
void set_regular_file_pause(RegularFilePause pause);

// The system's read and write of the descriptor of a regular file inside a RegularFileCall: one call, answering
// as the system's does (errno too). Every read and write of a regular file that the game's thread does goes
// through these.
ssize_t read_regular(int fd, void* into, size_t size);
ssize_t write_regular(int fd, const void* from, size_t size);

// Reads the regular file at path whole into bytes when it holds at most `largest` bytes: none where that is done,
// else why not (EFBIG for a larger file) and bytes empty. The buffer is the size the file claims and a byte, so
// that a file of that size is read without growing it; it grows for a file that grows as it is read, or claims no
// size (as those of /proc do), and never beyond largest and a byte: a larger file is not read beyond that.
std::optional<FileRefusal> read_regular_file(const std::string& path, uint64_t largest, std::vector<uint8_t>& bytes);

namespace regular_file_detail {
inline std::atomic<bool> inside{false};
inline std::atomic<RegularFilePause> pause{nullptr};
}  // namespace regular_file_detail

inline RegularFileCall::RegularFileCall()
    : outer_inside_(regular_file_detail::inside.load(std::memory_order_relaxed)) {
    regular_file_detail::inside.store(true, std::memory_order_relaxed);
    if (RegularFilePause pause = regular_file_detail::pause.load(std::memory_order_relaxed)) pause();
}

inline RegularFileCall::~RegularFileCall() {
    regular_file_detail::inside.store(outer_inside_, std::memory_order_relaxed);
}

inline bool inside_regular_file_call() { return regular_file_detail::inside.load(std::memory_order_relaxed); }

}  // namespace recomp
