// The kernel services that act on a path rather than an open handle, and the drive services.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "cpu/kit.h"
#include "host/kernel32/paths.h"
#include "host/kernel32/text_case.h"
#include "host/mod/guest_string.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"
#include "sys/regular_file.h"

namespace recomp {
namespace {

namespace fs = std::filesystem;

// The host path of the guest path at address, or none after setting last_error when it is refused.
bool mapped(CpuContext& ctx, uint32_t address, std::string& out) {
    HostPath p = map_guest_path(ctx, read_guest_cstr(ctx, address));
    if (!p.ok()) {
        ctx.host->last_error = p.refusal;
        return false;
    }
    out = std::move(p.path);
    return true;
}

bool exists_no_follow(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The calls that change the folder's names (a delete, a rename, a folder made or removed, the folder's sync) end as
// the disk allows, as a write does, and the quit watch waits for them: each is a file call (as_file_call).
void delete_file_a(CpuContext& ctx) {
    std::string path;
    uint32_t ok = mapped(ctx, arg(ctx, 0), path) && as_file_call([&] { return unlink(path.c_str()); }) == 0;
    return_stdcall(ctx, 1, ok);
}

// A file that may not be written: read-only for everyone (what the read-only attribute becomes here, which also
// holds for a user the permissions would not stop) or not writable by this process.
bool read_only_file(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

// The folder holding path synced, so that a rename in it is on the disk, as the disk allows (RegularFileCall).
// Nothing depends on it having worked: the rename has happened either way.
void flush_folder_of(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    const RegularFileCall syncing;
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A file already at the target is replaced in one step (rename), so at every moment one of the two is there; a
// read-only target is refused with access denied, as Windows refuses it. The folder is flushed after the rename.
void move_file_a(CpuContext& ctx) {
    std::string from, to;
    uint32_t ok = 0;
    if (mapped(ctx, arg(ctx, 0), from) && mapped(ctx, arg(ctx, 1), to)) {
        if (read_only_file(to)) {
            ctx.host->last_error = ERROR_ACCESS_DENIED;
        } else if (as_file_call([&] { return rename(from.c_str(), to.c_str()); }) == 0) {
            flush_folder_of(to);
            ok = 1;
        }
    }
    return_stdcall(ctx, 2, ok);
}

// Copies from's bytes and permission bits onto to, created or truncated. Both are opened as regular files only, at
// once: a named pipe, a device or a socket at either name is no file to copy (a named pipe would hold the open
// without end). A copy onto the file itself fails and leaves it whole, where truncating the target would empty it.
// Its reads, writes and the target's truncation and close end as the disk allows (RegularFileCall).
bool copy_regular_file(const std::string& from, const std::string& to) {
    const OpenedFile source = open_regular_file(from, O_RDONLY);
    if (source.fd < 0) return false;
    struct stat from_st {};
    bool ok = fstat(source.fd, &from_st) == 0;
    const OpenedFile target = ok ? open_regular_file(to, O_WRONLY | O_CREAT, 0666) : OpenedFile{};
    if (target.fd < 0) {
        close(source.fd);
        return false;
    }
    struct stat to_st {};
    ok = fstat(target.fd, &to_st) == 0 && (to_st.st_dev != from_st.st_dev || to_st.st_ino != from_st.st_ino);
    {
        const RegularFileCall truncating;
        ok = ok && ftruncate(target.fd, 0) == 0;
    }
    std::vector<char> buffer(size_t(1) << 16);
    while (ok) {
        const ssize_t got = read_regular(source.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = write_regular(target.fd, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) ok = false;
            else done += put;
        }
    }
    ok = ok && fchmod(target.fd, from_st.st_mode & 07777) == 0;
    close(source.fd);
    const RegularFileCall closing;
    ok = close(target.fd) == 0 && ok;
    return ok;
}

void copy_file_a(CpuContext& ctx) {
    std::string from, to;
    uint32_t ok = 0;
    if (mapped(ctx, arg(ctx, 0), from) && mapped(ctx, arg(ctx, 1), to)) {
        if (arg(ctx, 2) != 0 && exists_no_follow(to)) {
            ctx.host->last_error = ERROR_FILE_EXISTS;
        } else {
            ok = copy_regular_file(from, to);
        }
    }
    return_stdcall(ctx, 3, ok);
}

void create_directory_a(CpuContext& ctx) {
    std::string path;
    uint32_t ok = mapped(ctx, arg(ctx, 0), path) && as_file_call([&] { return mkdir(path.c_str(), 0777); }) == 0;
    return_stdcall(ctx, 2, ok);
}

void remove_directory_a(CpuContext& ctx) {
    std::string path;
    uint32_t ok = mapped(ctx, arg(ctx, 0), path) && as_file_call([&] { return rmdir(path.c_str()); }) == 0;
    return_stdcall(ctx, 1, ok);
}

void get_file_attributes_a(CpuContext& ctx) {
    std::string path;
    uint32_t result = 0xFFFFFFFFu;
    if (mapped(ctx, arg(ctx, 0), path)) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0)
            result = S_ISDIR(st.st_mode) ? 16 : 32;
        else
            ctx.host->last_error = ERROR_FILE_NOT_FOUND;
    }
    return_stdcall(ctx, 1, result);
}

void get_full_path_name_a(CpuContext& ctx) {
    std::string name = read_guest_bytes(ctx, arg(ctx, 0));
    uint32_t size = arg(ctx, 1), buffer = arg(ctx, 2), file_part = arg(ctx, 3);
    std::string full = name.find(':') != std::string::npos ? name : "C:\\GAME\\" + name;
    uint32_t length = static_cast<uint32_t>(full.size());
    if (length < size) copy_to_guest(ctx, buffer, full.c_str(), length + 1);
    if (file_part != 0) {
        size_t slash = full.rfind('\\');
        write32(ctx, file_part, buffer + (slash == std::string::npos ? 0 : static_cast<uint32_t>(slash + 1)));
    }
    return_stdcall(ctx, 4, length);
}

// A buffer too small for the folder gets nothing and the size it needs, as Windows answers.
void get_current_directory_a(CpuContext& ctx) {
    static constexpr char kFolder[] = "C:\\GAME";
    uint32_t size = arg(ctx, 0), buffer = arg(ctx, 1);
    uint32_t result = sizeof kFolder;
    if (size >= sizeof kFolder && buffer != 0) {
        copy_to_guest(ctx, buffer, kFolder, sizeof kFolder);
        result = sizeof kFolder - 1;
    }
    return_stdcall(ctx, 2, result);
}

void get_logical_drives(CpuContext& ctx) { return_stdcall(ctx, 0, ctx.host->disc_label.empty() ? 4 : 12); }

char drive_letter(const CpuContext& ctx, uint32_t root) {
    return root == 0 ? 0 : ascii_lower(static_cast<char>(read8(ctx, root)));
}

void get_drive_type_a(CpuContext& ctx) {
    char d = drive_letter(ctx, arg(ctx, 0));
    uint32_t type = d == 'c' ? 3 : d == 'd' && !ctx.host->disc_label.empty() ? 5 : 1;
    return_stdcall(ctx, 1, type);
}

void get_volume_information_a(CpuContext& ctx) {
    char d = drive_letter(ctx, arg(ctx, 0));
    uint32_t name_buffer = arg(ctx, 1), name_size = arg(ctx, 2), serial = arg(ctx, 3), max_component = arg(ctx, 4),
             flags = arg(ctx, 5), fs_buffer = arg(ctx, 6), fs_size = arg(ctx, 7);
    std::string fs_name;
    if (d == 'c') {
        if (name_buffer != 0 && name_size != 0) write8(ctx, name_buffer, 0);
        fs_name = "FAT";
    } else if (d == 'd' && !ctx.host->disc_label.empty()) {
        std::string label = utf8_to_latin1(ctx.host->disc_label);
        if (name_buffer != 0 && label.size() < name_size)
            copy_to_guest(ctx, name_buffer, label.c_str(), static_cast<uint32_t>(label.size() + 1));
        fs_name = "CDFS";
    } else {
        return_stdcall(ctx, 8, 0);
        return;
    }
    if (fs_buffer != 0 && fs_name.size() < fs_size)
        copy_to_guest(ctx, fs_buffer, fs_name.c_str(), static_cast<uint32_t>(fs_name.size() + 1));
    if (serial != 0) write32(ctx, serial, 0x12345678u);
    if (max_component != 0) write32(ctx, max_component, 255);
    if (flags != 0) write32(ctx, flags, 0);
    return_stdcall(ctx, 8, 1);
}

void get_disk_free_space_a(CpuContext& ctx) {
    static constexpr uint32_t kFigures[4] = {8, 512, 0x40000, 0x80000};
    for (unsigned i = 0; i < 4; ++i)
        if (uint32_t p = arg(ctx, 1 + i)) write32(ctx, p, kFigures[i]);
    return_stdcall(ctx, 5, 1);
}

HOST_SERVICE("kernel32.dll", "DeleteFileA", delete_file_a);
HOST_SERVICE("kernel32.dll", "MoveFileA", move_file_a);
HOST_SERVICE("kernel32.dll", "CopyFileA", copy_file_a);
HOST_SERVICE("kernel32.dll", "CreateDirectoryA", create_directory_a);
HOST_SERVICE("kernel32.dll", "RemoveDirectoryA", remove_directory_a);
HOST_SERVICE("kernel32.dll", "GetFileAttributesA", get_file_attributes_a);
HOST_SERVICE("kernel32.dll", "GetFullPathNameA", get_full_path_name_a);
HOST_SERVICE("kernel32.dll", "GetCurrentDirectoryA", get_current_directory_a);
HOST_SERVICE("kernel32.dll", "GetLogicalDrives", get_logical_drives);
HOST_SERVICE("kernel32.dll", "GetDriveTypeA", get_drive_type_a);
HOST_SERVICE("kernel32.dll", "GetVolumeInformationA", get_volume_information_a);
HOST_SERVICE("kernel32.dll", "GetDiskFreeSpaceA", get_disk_free_space_a);

}  // namespace
}  // namespace recomp
