// Handle-based file services: opening, reading, writing, seeking, sizes and closing, for host files and
// in-memory files.
#include "host/kernel32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "sys/regular_file.h"

namespace recomp {

GuestFile::GuestFile(GuestFile&& other) noexcept
    : path(std::move(other.path)), fd(other.fd), bytes(std::move(other.bytes)), position(other.position),
      writable(other.writable) {
    other.fd = -1;
}

GuestFile& GuestFile::operator=(GuestFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) close(fd);
        path = std::move(other.path);
        fd = other.fd;
        bytes = std::move(other.bytes);
        position = other.position;
        writable = other.writable;
        other.fd = -1;
    }
    return *this;
}

GuestFile::~GuestFile() {
    if (fd >= 0) close(fd);
}

namespace {

constexpr uint32_t GENERIC_WRITE = 0x40000000u;
constexpr uint32_t CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_ALWAYS = 4, TRUNCATE_EXISTING = 5;
constexpr uint64_t kSpaceEnd = uint64_t(1) << 32;

FileTable& file_table(CpuContext& ctx) { return ctx.host->group<FileTable>(); }

void print_line(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); }

// Host open flags for a Windows access mask and disposition; -1 when the combination cannot succeed.
int open_flags(uint32_t access, uint32_t disposition) {
    bool write = (access & GENERIC_WRITE) != 0;
    int base = write ? O_RDWR : O_RDONLY;
    switch (disposition) {
        case CREATE_NEW:
        case OPEN_ALWAYS: return O_RDWR | O_CREAT;
        case CREATE_ALWAYS: return O_RDWR | O_CREAT | O_TRUNC;
        case TRUNCATE_EXISTING: return write ? O_RDWR | O_TRUNC : -1;
        default: return base;
    }
}

// Writes count bytes of guest memory at address to a host file's descriptor (a regular file, as every host file of
// the table is); answers the number written, and sets error to the host's errno when the write stopped early.
// faults: the installed faults, or nullptr.
uint32_t write_host(int fd, const CpuContext& ctx, uint32_t address, uint32_t count, FileFaults* faults, int& error) {
    uint32_t n = guest_room(address, count);
    uint32_t done = 0;
    error = 0;
    while (done < n) {
        uint32_t want = std::min<uint32_t>(n - done, 1u << 30);
        std::optional<uint64_t>* room = faults && faults->write_room ? &faults->write_room : nullptr;
        if (room) {
            if (**room == 0) {
                error = ENOSPC;
                break;
            }
            want = static_cast<uint32_t>(std::min<uint64_t>(want, **room));
        }
        ssize_t w = write_regular(fd, guest_ptr(ctx, address) + done, want);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (w == 0) {
            error = EIO;
            break;
        }
        done += static_cast<uint32_t>(w);
        if (room) **room -= static_cast<uint64_t>(w);
    }
    return done;
}

uint32_t write_memory(GuestFile& file, const CpuContext& ctx, uint32_t address, uint32_t count) {
    uint32_t n = guest_room(address, count);
    uint64_t end = file.position + n;
    if (end > file.bytes.size()) file.bytes.resize(end);  // a gap before the position becomes zero bytes
    std::memcpy(file.bytes.data() + file.position, guest_ptr(ctx, address), n);
    file.position = end;
    return n;
}

// Bytes written to a handle that is not a file (the standard handles): standard output, as text.
void print_bytes(const CpuContext& ctx, uint32_t address, uint32_t count) {
    std::string raw(reinterpret_cast<const char*>(guest_ptr(ctx, address)), guest_room(address, count));
    if (!is_valid_utf8(raw)) raw = utf8_encode(utf8_decode(raw));
    print_line(raw);
}

// A write past the process's file size limit (EFBIG) is answered as a full disk: the game's system had no such
// limit, and a disk without room is its failure of a file that cannot grow.
uint32_t write_error_code(int error) {
    return error == ENOSPC || error == EFBIG ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

}  // namespace

GuestFile* find_guest_file(CpuContext& ctx, uint32_t handle) {
    auto& files = file_table(ctx).files;
    auto it = files.find(handle);
    return it == files.end() ? nullptr : &it->second;
}

FileFaults& install_file_faults(CpuContext& ctx) {
    std::unique_ptr<FileFaults>& faults = file_table(ctx).faults;
    if (!faults) faults = std::make_unique<FileFaults>();
    return *faults;
}

void remove_file_faults(CpuContext& ctx) { file_table(ctx).faults.reset(); }

const std::string& last_failed_open(CpuContext& ctx) { return file_table(ctx).last_failed_open; }

uint32_t open_guest_file(CpuContext& ctx, std::string_view name, uint32_t access, uint32_t disposition) {
    HostPath host = map_guest_path(ctx, name);
    if (ctx.trace_imports) {
        struct stat st;
        bool exists = stat(host.path.c_str(), &st) == 0;
        print_line("  opening " + std::string(name) + " as " + host.path + (exists ? " true\n" : " false\n"));
    }
    if (!host.ok()) {
        ctx.host->last_error = host.refusal;
        return kInvalidHandle;
    }
    // Only a regular file is opened, at once, where the host's own open of the name took whatever it found: a named
    // pipe, a device or a socket in the game folder (whose open, or the game's reads, would wait for good, and which
    // a Windows folder cannot hold) is a file that cannot be opened, as a missing one is. A folder (an empty name is
    // the game folder itself) is not a file either: Windows refuses it with access denied, for reading and writing.
    const int flags = open_flags(access, disposition);
    const OpenedFile opened = flags < 0 ? OpenedFile{} : open_regular_file(host.path, flags, 0666);
    const int fd = opened.fd;
    if (fd < 0) {
        ctx.host->last_error = opened.refusal.is_directory() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        return kInvalidHandle;
    }
    uint32_t handle = new_handle(*ctx.host);
    GuestFile file;
    file.path = std::move(host.path);
    file.fd = fd;
    file.writable = (access & GENERIC_WRITE) != 0;
    file_table(ctx).files.insert_or_assign(handle, std::move(file));
    return handle;
}

bool guest_file_open_for_writing(CpuContext& ctx) {
    if (!ctx.host->has_group<FileTable>()) return false;
    for (const auto& [handle, file] : file_table(ctx).files)
        if (!file.in_memory() && file.writable) return true;
    return false;
}

uint32_t open_memory_file(CpuContext& ctx, std::string path, std::vector<uint8_t> contents) {
    uint32_t handle = new_handle(*ctx.host);
    GuestFile file;
    file.path = std::move(path);
    file.bytes = std::move(contents);
    file_table(ctx).files.insert_or_assign(handle, std::move(file));
    return handle;
}

uint32_t read_guest_file(CpuContext& ctx, uint32_t handle, uint32_t address, uint32_t count, bool* failed) {
    if (failed) *failed = false;
    FileTable& table = file_table(ctx);
    auto found = table.files.find(handle);
    if (found == table.files.end()) {
        if (failed) *failed = true;
        return 0;
    }
    GuestFile* file = &found->second;
    FileFaults* faults = table.faults.get();
    uint32_t total = 0;
    while (total < count) {
        uint64_t at = uint64_t(address) + total;
        if (at >= kSpaceEnd) break;
        uint32_t want = guest_room(static_cast<uint32_t>(at), count - total);
        if (file->in_memory()) {
            uint64_t left = file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(want, left));
            if (n == 0) break;
            std::memcpy(guest_ptr(ctx, static_cast<uint32_t>(at)), file->bytes.data() + file->position, n);
            file->position += n;
            total += n;
        } else {
            std::optional<uint64_t>* room = faults && faults->read_room ? &faults->read_room : nullptr;
            if (room && **room == 0) {
                if (failed) *failed = true;
                break;
            }
            uint32_t ask = std::min<uint32_t>(want, 1u << 30);
            if (room) ask = static_cast<uint32_t>(std::min<uint64_t>(ask, **room));
            ssize_t n = read_regular(file->fd, guest_ptr(ctx, static_cast<uint32_t>(at)), ask);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && failed) *failed = true;
            if (n <= 0) break;
            total += static_cast<uint32_t>(n);
            if (room) **room -= static_cast<uint64_t>(n);
        }
    }
    return total;
}

uint64_t file_size_of(const GuestFile& file) {
    if (file.in_memory()) return file.bytes.size();
    struct stat st;
    return fstat(file.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool close_guest_file(CpuContext& ctx, uint32_t handle, int& error) {
    error = 0;
    FileTable& table = file_table(ctx);
    auto it = table.files.find(handle);
    if (it == table.files.end()) return true;
    int fd = it->second.fd;
    it->second.fd = -1;
    table.files.erase(it);
    if (fd < 0) return true;
    // The descriptor is given up even when close reports an error; it is never closed twice. The close of a file
    // written writes what the file system had deferred (a file server's), as the disk allows.
    {
        const RegularFileCall closing;
        if (close(fd) != 0) error = errno;
    }
    int fault = table.faults ? std::exchange(table.faults->close_error, 0) : 0;
    if (fault != 0 && error == 0) error = fault;
    return error == 0;
}

bool file_set_length(GuestFile& file, uint64_t length) {
    if (!file.in_memory()) {
        const RegularFileCall cutting;
        return ftruncate(file.fd, static_cast<off_t>(length)) == 0;
    }
    file.bytes.resize(length);
    return true;
}

namespace {

// Opens the game's path as open_guest_file does, and keeps the path when no file came of it.
uint32_t open_noting_failure(CpuContext& ctx, std::string name, uint32_t access, uint32_t disposition) {
    const uint32_t h = open_guest_file(ctx, name, access, disposition);
    if (h == kInvalidHandle) file_table(ctx).last_failed_open = std::move(name);
    return h;
}

void create_file_a(CpuContext& ctx) {
    uint32_t h = open_noting_failure(ctx, read_guest_cstr(ctx, arg(ctx, 0)), arg(ctx, 1), arg(ctx, 4));
    return_stdcall(ctx, 7, h);
}

void create_file_w(CpuContext& ctx) {
    uint32_t h = open_noting_failure(ctx, read_guest_wstr(ctx, arg(ctx, 0)), arg(ctx, 1), arg(ctx, 4));
    return_stdcall(ctx, 7, h);
}

void open_file(CpuContext& ctx) {
    constexpr uint32_t OF_EXIST = 0x4000, OPEN_EXISTING = 3;
    uint32_t h = open_noting_failure(ctx, read_guest_cstr(ctx, arg(ctx, 0)), 0, OPEN_EXISTING);
    if (h != kInvalidHandle && (arg(ctx, 2) & OF_EXIST) != 0) {
        file_table(ctx).files.erase(h);
        h = 1;
    }
    return_stdcall(ctx, 3, h);
}

// An unknown handle or a host read error fails, as on Windows, instead of looking like the end of the file.
void read_file(CpuContext& ctx) {
    uint32_t handle = arg(ctx, 0), bytes_read = arg(ctx, 3);
    bool failed = false;
    uint32_t n = read_guest_file(ctx, handle, arg(ctx, 1), arg(ctx, 2), &failed);
    if (bytes_read != 0) write32(ctx, bytes_read, n);
    if (failed) ctx.host->last_error = find_guest_file(ctx, handle) ? ERROR_READ_FAULT : ERROR_INVALID_HANDLE;
    return_stdcall(ctx, 5, failed ? 0 : 1);
}

void lread(CpuContext& ctx) { return_stdcall(ctx, 3, read_guest_file(ctx, arg(ctx, 0), arg(ctx, 1), arg(ctx, 2))); }

// A host write that fails (a full disk) is reported as the failure it is.
void write_file(CpuContext& ctx) {
    uint32_t handle = arg(ctx, 0), buffer = arg(ctx, 1), count = arg(ctx, 2), bytes_written = arg(ctx, 3);
    FileTable& table = file_table(ctx);
    auto found = table.files.find(handle);
    GuestFile* file = found == table.files.end() ? nullptr : &found->second;
    uint32_t written = count, ok = 1;
    if (!file) {
        print_bytes(ctx, buffer, count);
    } else if (file->in_memory()) {
        written = write_memory(*file, ctx, buffer, count);
    } else {
        int error = 0;
        written = write_host(file->fd, ctx, buffer, count, table.faults.get(), error);
        if (error != 0) {
            ok = 0;
            ctx.host->last_error = write_error_code(error);
        }
    }
    if (bytes_written != 0) write32(ctx, bytes_written, written);
    return_stdcall(ctx, 5, ok);
}

uint32_t seek(CpuContext& ctx, uint32_t handle, int32_t distance, uint32_t method) {
    GuestFile* file = find_guest_file(ctx, handle);
    if (!file) return kInvalidHandle;
    if (!file->in_memory()) {
        int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
        off_t at = lseek(file->fd, distance, whence);
        return at < 0 ? kInvalidHandle : static_cast<uint32_t>(at);
    }
    int64_t base = method == 0   ? 0
                   : method == 1 ? static_cast<int64_t>(file->position)
                                 : static_cast<int64_t>(file->bytes.size());
    int64_t at = base + distance;
    if (at < 0) return kInvalidHandle;  // as the host refuses a position before the start
    file->position = static_cast<uint64_t>(at);
    return static_cast<uint32_t>(at);
}

void set_file_pointer(CpuContext& ctx) {
    return_stdcall(ctx, 4, seek(ctx, arg(ctx, 0), arg_i32(ctx, 1), arg(ctx, 3)));
}

void llseek(CpuContext& ctx) { return_stdcall(ctx, 3, seek(ctx, arg(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2))); }

void get_file_size(CpuContext& ctx) {
    if (uint32_t high = arg(ctx, 1)) write32(ctx, high, 0);
    GuestFile* file = find_guest_file(ctx, arg(ctx, 0));
    return_stdcall(ctx, 2, file ? static_cast<uint32_t>(file_size_of(*file)) : kInvalidHandle);
}

void get_file_information_by_handle(CpuContext& ctx) {
    GuestFile* file = find_guest_file(ctx, arg(ctx, 0));
    uint64_t size = file ? file_size_of(*file) : 0;
    uint32_t info = arg(ctx, 1);
    fill_guest(ctx, info + 4, 0, 48);
    write32(ctx, info, 32);
    write32(ctx, info + 32, static_cast<uint32_t>(size >> 32));
    write32(ctx, info + 36, static_cast<uint32_t>(size));
    return_stdcall(ctx, 2, 1);
}

void get_file_type(CpuContext& ctx) { return_stdcall(ctx, 1, find_guest_file(ctx, arg(ctx, 0)) ? 1 : 2); }

// A length that could not be set is a failure, not a success the game would build on.
void set_end_of_file(CpuContext& ctx) {
    GuestFile* file = find_guest_file(ctx, arg(ctx, 0));
    uint32_t ok = 0;
    if (!file) {
        ctx.host->last_error = ERROR_INVALID_HANDLE;
    } else {
        off_t at = file->in_memory() ? static_cast<off_t>(file->position) : lseek(file->fd, 0, SEEK_CUR);
        ok = at >= 0 && file_set_length(*file, static_cast<uint64_t>(at));
        if (!ok) ctx.host->last_error = ERROR_WRITE_FAULT;
    }
    return_stdcall(ctx, 1, ok);
}

// The file's data on the disk: a host file is synced (an error the file system deferred shows here); an
// in-memory file has nothing to flush.
void flush_file_buffers(CpuContext& ctx) {
    GuestFile* file = find_guest_file(ctx, arg(ctx, 0));
    uint32_t ok = 1;
    if (!file) {
        ok = 0;
        ctx.host->last_error = ERROR_INVALID_HANDLE;
    } else if (!file->in_memory()) {
        int error = 0;
        {
            const RegularFileCall syncing;
            while (fsync(file->fd) != 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
        }
        FileFaults* faults = file_table(ctx).faults.get();
        int fault = faults ? std::exchange(faults->flush_error, 0) : 0;
        if (fault != 0 && error == 0) error = fault;
        if (error != 0) {
            ok = 0;
            ctx.host->last_error = write_error_code(error);
        }
    }
    return_stdcall(ctx, 1, ok);
}

// A close that fails (a deferred write error) answers 0 with the error, as Windows does; a handle that is no
// file (an event, a search, a key) changes nothing and answers 1.
void close_handle(CpuContext& ctx) {
    int error = 0;
    uint32_t ok = close_guest_file(ctx, arg(ctx, 0), error) ? 1 : 0;
    if (!ok) ctx.host->last_error = write_error_code(error);
    return_stdcall(ctx, 1, ok);
}

void lclose(CpuContext& ctx) {
    int error = 0;
    close_guest_file(ctx, arg(ctx, 0), error);
    return_stdcall(ctx, 1, 0);
}

HOST_SERVICE("kernel32.dll", "CreateFileA", create_file_a);
HOST_SERVICE("kernel32.dll", "CreateFileW", create_file_w);
HOST_SERVICE("kernel32.dll", "OpenFile", open_file);
HOST_SERVICE("kernel32.dll", "ReadFile", read_file);
HOST_SERVICE("kernel32.dll", "_lread", lread);
HOST_SERVICE("kernel32.dll", "_hread", lread);
HOST_SERVICE("kernel32.dll", "WriteFile", write_file);
HOST_SERVICE("kernel32.dll", "SetFilePointer", set_file_pointer);
HOST_SERVICE("kernel32.dll", "_llseek", llseek);
HOST_SERVICE("kernel32.dll", "GetFileSize", get_file_size);
HOST_SERVICE("kernel32.dll", "GetFileInformationByHandle", get_file_information_by_handle);
HOST_SERVICE("kernel32.dll", "GetFileType", get_file_type);
HOST_SERVICE("kernel32.dll", "SetEndOfFile", set_end_of_file);
HOST_SERVICE("kernel32.dll", "FlushFileBuffers", flush_file_buffers);
HOST_SERVICE("kernel32.dll", "CloseHandle", close_handle);
HOST_SERVICE("kernel32.dll", "_lclose", lclose);

}  // namespace
}  // namespace recomp
