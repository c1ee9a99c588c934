// Files of the C runtime: descriptors (_sopen, _read, _write, _close, _lseek, _filelength) and FILE records
// (fopen, fclose, fwrite, fread, fgets, fputs, fseek, ftell). Every file operation goes through the kernel's
// services, so the game folder's confinement holds for them too.
#include "msvcrt/stdio/files.h"

#include <cstdio>
#include <string>

#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "msvcrt/core/crt_exports.h"
#include "msvcrt/core/crt_guest.h"
#include "msvcrt/core/crt_state.h"

namespace recomp::crt {
namespace {

// CreateFileA's answer for a failed open.
constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;
// This is also the distance between the records of _iob. The code here uses only the words at
// offset 12 (access) and 16 (descriptor).
constexpr uint32_t kFileRecordSize = 32;
// Read-only access is the absence of O_WRONLY and O_RDWR, so it has no constant.
constexpr uint32_t O_WRONLY = 1, O_RDWR = 2, O_APPEND = 8, O_CREAT = 0x100, O_TRUNC = 0x200, O_EXCL = 0x400,
                   O_TEXT = 0x4000, O_BINARY = 0x8000;

// Maps Win32 error codes to errno: 2 and 3 are a missing file or path, 4 too many open files, 5
// and 32 denied access and a sharing violation, 80 and 183 an existing file, 6 a bad handle.
uint32_t errno_from_last_error(uint32_t e) {
    switch (e) {
        case 2: case 3: return kENOENT;
        case 4: return kEMFILE;
        case 5: case 32: return kEACCES;
        case 80: case 183: return kEEXIST;
        case 6: return kEBADF;
        default: return kEINVAL;
    }
}

// The pointer leads into the table itself, so it must not be used after the descriptor is erased.
CrtFile* find_fd(CpuContext& ctx, int fd) {
    auto& files = crt_state(ctx).files;
    auto it = files.find(fd);
    return it == files.end() ? nullptr : &it->second;
}

// Opens a guest path; answers the descriptor or -1 with errno set.
int32_t open_path(CpuContext& ctx, uint32_t path, uint32_t oflag, uint32_t share) {
    // The generic access bits: read is 0x80000000, write 0x40000000, both 0xC0000000.
    uint32_t access = (oflag & O_RDWR) ? 0xC0000000u : (oflag & O_WRONLY) ? 0x40000000u : 0x80000000u;
    uint32_t disposition = 3;  // OPEN_EXISTING
    // The order decides between combined flags: with O_CREAT, O_EXCL beats O_TRUNC. The values are
    // CREATE_NEW (1), CREATE_ALWAYS (2), OPEN_ALWAYS (4) and TRUNCATE_EXISTING (5); O_EXCL without
    // O_CREAT has no effect.
    if ((oflag & O_CREAT) && (oflag & O_EXCL)) disposition = 1;
    else if ((oflag & O_CREAT) && (oflag & O_TRUNC)) disposition = 2;
    else if (oflag & O_CREAT) disposition = 4;
    else if (oflag & O_TRUNC) disposition = 5;
    uint32_t handle = call_kernel(ctx, "CreateFileA", {path, access, share, 0, disposition, 0x80, 0});
    if (handle == kInvalidHandle || handle == 0) {
        uint32_t last = ctx.host_state().last_error;
        set_errno(ctx, errno_from_last_error(last));
        return -1;
    }
    CrtState& s = crt_state(ctx);
    // The counter only goes up here, so closing a file does not make its number available again.
    int fd = s.next_fd++;
    // Text translation needs O_TEXT without O_BINARY; an _open with neither flag moves bytes
    // unchanged.
    s.files[fd] = CrtFile{handle, (oflag & O_TEXT) != 0 && (oflag & O_BINARY) == 0, (oflag & O_APPEND) != 0};
    // Starts at the end of the file (method 2). write_descriptor seeks there again before each
    // write.
    if (oflag & O_APPEND) call_kernel(ctx, "SetFilePointer", {handle, 0, 0, 2});
    return fd;
}

// Turns the runtime's sharing flags into the kernel's share bits, 1 for read and 2 for write: 0x10
// denies both, 0x20 denies writing, 0x30 denies reading, and other values allow both.
uint32_t share_of(uint32_t shflag) {
    switch (shflag) {
        case 0x10: return 0;
        case 0x20: return 1;
        case 0x30: return 2;
        default: return 3;
    }
}

// Reads up to n bytes into guest memory; answers the count or -1.
int32_t read_fd(CpuContext& ctx, int fd, uint32_t buffer, uint32_t n) {
    CrtFile* f = find_fd(ctx, fd);
    if (!f) {
        set_errno(ctx, kEBADF);
        return -1;
    }
    n = guest_room(buffer, n);
    uint32_t got_cell = scratch_address(ctx);
    write32(ctx, got_cell, 0);
    // At the end of the file ReadFile succeeds with a count of 0, so 0 means end and -1 means
    // failure.
    if (!call_kernel(ctx, "ReadFile", {f->handle, buffer, n, got_cell, 0})) {
        set_errno(ctx, kEBADF);
        return -1;
    }
    uint32_t got = read32(ctx, got_cell);
    if (f->text) {  // CR LF becomes LF
        // The bytes are packed in place; out never runs ahead of i, so no unread byte is
        // overwritten. The four bytes a, CR, LF, b become a, LF, b and the answer is 3. A CR
        // without a LF behind it stays.
        uint32_t out = 0;
        for (uint32_t i = 0; i < got; ++i) {
            uint8_t c = read8(ctx, buffer + i);
            if (c == '\r' && i + 1 < got && read8(ctx, buffer + i + 1) == '\n') continue;
            write8(ctx, buffer + out++, c);
        }
        got = out;
        // A CR at the end of what was read: a LF right after it in the file makes the pair one LF.
        if (got > 0 && read8(ctx, buffer + got - 1) == '\r') {
            // The peeked byte has its own scratch word, apart from the count at offset 0 and the
            // byte crt_fgets reads into at offset 8.
            uint32_t peek = scratch_address(ctx) + 12;
            write32(ctx, got_cell, 0);
            if (call_kernel(ctx, "ReadFile", {f->handle, peek, 1, got_cell, 0}) && read32(ctx, got_cell) == 1) {
                // A LF is consumed and takes the place of the CR, so the count stays the same.
                // Another byte is given back by moving the file position one step back. Reads of a
                // single byte, as crt_fgets makes them, depend on this to see CR LF as one line
                // end.
                if (read8(ctx, peek) == '\n') write8(ctx, buffer + got - 1, '\n');
                else call_kernel(ctx, "SetFilePointer", {f->handle, 0xFFFFFFFFu, 0, 1});
            }
        }
    }
    return static_cast<int32_t>(got);
}

// The caller owns the block and must free it.
uint32_t put_temp_bytes(CpuContext& ctx, std::string_view bytes) {
    uint32_t p = guest_alloc(ctx, static_cast<uint32_t>(bytes.size()));
    copy_to_guest(ctx, p, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return p;
}

// --- descriptors --------------------------------------------------------------------------------------------

void crt_sopen(CpuContext& ctx) { return_cdecl(ctx, open_path(ctx, arg(ctx, 0), arg(ctx, 1), share_of(arg(ctx, 2)))); }
// _open has no sharing argument; 3 lets others both read and write.
void crt_open(CpuContext& ctx) { return_cdecl(ctx, open_path(ctx, arg(ctx, 0), arg(ctx, 1), 3)); }
void crt_read(CpuContext& ctx) { return_cdecl(ctx, read_fd(ctx, arg_i32(ctx, 0), arg(ctx, 1), arg(ctx, 2))); }

void crt_write(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 1), n = guest_room(arg(ctx, 1), arg(ctx, 2));
    std::string_view bytes(reinterpret_cast<const char*>(ctx.mem + buffer), n);
    int32_t r = write_descriptor(ctx, arg_i32(ctx, 0), bytes);
    // The answer is the caller's own byte count, not the number stored: in text mode a, LF, b is
    // written as four bytes but answers 3.
    return_cdecl(ctx, r < 0 ? 0xFFFFFFFFu : n);
}

void crt_close(CpuContext& ctx) {
    int fd = arg_i32(ctx, 0);
    CrtFile* f = find_fd(ctx, fd);
    if (!f) {
        set_errno(ctx, kEBADF);
        return_cdecl(ctx, 0xFFFFFFFFu);
        return;
    }
    // The handle must be closed before the erase, because f points into the erased entry.
    call_kernel(ctx, "CloseHandle", {f->handle});
    crt_state(ctx).files.erase(fd);
    return_cdecl(ctx, 0);
}

int32_t seek_fd(CpuContext& ctx, int fd, int32_t offset, uint32_t origin) {
    CrtFile* f = find_fd(ctx, fd);
    if (!f || origin > 2) {
        set_errno(ctx, f ? kEINVAL : kEBADF);
        return -1;
    }
    // Origins 0, 1 and 2 (start, current, end) have the same numbers in the kernel's service.
    // Offsets count bytes as stored, so in text mode each CR counts.
    uint32_t r = call_kernel(ctx, "SetFilePointer", {f->handle, static_cast<uint32_t>(offset), 0, origin});
    if (r == 0xFFFFFFFFu) {
        set_errno(ctx, kEINVAL);
        return -1;
    }
    return static_cast<int32_t>(r);
}

void crt_lseek(CpuContext& ctx) { return_cdecl(ctx, seek_fd(ctx, arg_i32(ctx, 0), arg_i32(ctx, 1), arg(ctx, 2))); }

void crt_filelength(CpuContext& ctx) {
    CrtFile* f = find_fd(ctx, arg_i32(ctx, 0));
    if (!f) {
        set_errno(ctx, kEBADF);
        return_cdecl(ctx, 0xFFFFFFFFu);
        return;
    }
    // A failure of GetFileSize is 0xFFFFFFFF, which is already the -1 the caller expects.
    return_cdecl(ctx, call_kernel(ctx, "GetFileSize", {f->handle, 0}));
}

void crt_errno(CpuContext& ctx) { return_cdecl(ctx, errno_address(ctx)); }

// --- FILE records -------------------------------------------------------------------------------------------

// fopen(path, mode): "r", "w", "a", each with "+" and "t" or "b".
void crt_fopen(CpuContext& ctx) {
    std::string mode = guest_text(ctx, arg(ctx, 1), 16);
    uint32_t oflag;
    if (mode.empty()) {
        set_errno(ctx, kEINVAL);
        return_cdecl(ctx, 0);
        return;
    }
    bool plus = mode.find('+') != std::string::npos;
    switch (mode[0]) {
        case 'r': oflag = plus ? O_RDWR : 0; break;
        case 'w': oflag = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': oflag = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default:
            set_errno(ctx, kEINVAL);
            return_cdecl(ctx, 0);
            return;
    }
    // Without a b the file is in text mode, whether or not the mode has a t.
    oflag |= mode.find('b') != std::string::npos ? O_BINARY : O_TEXT;
    int32_t fd = open_path(ctx, arg(ctx, 0), oflag, 3);
    if (fd < 0) {
        return_cdecl(ctx, 0);
        return;
    }
    // The record is only a ticket for the descriptor: no data is buffered in it, and the position
    // is the one the kernel keeps for the handle.
    uint32_t file = guest_alloc(ctx, kFileRecordSize);
    fill_guest(ctx, file, 0, kFileRecordSize);
    // The word holds 2 for a file that may be written and 1 for a read-only one.
    write32(ctx, file + 12, (oflag & (O_WRONLY | O_RDWR)) ? 2 : 1);
    write32(ctx, file + 16, static_cast<uint32_t>(fd));
    return_cdecl(ctx, file);
}

void crt_fclose(CpuContext& ctx) {
    uint32_t file = arg(ctx, 0);
    int fd = file_descriptor(ctx, file);
    CrtFile* f = find_fd(ctx, fd);
    if (!f) {
        return_cdecl(ctx, 0xFFFFFFFFu);
        return;
    }
    call_kernel(ctx, "CloseHandle", {f->handle});
    crt_state(ctx).files.erase(fd);
    // Records made by crt_fopen come from the guest heap; those of _iob are the module's data and
    // must not be freed.
    if (file >= kHeapBase && file < kHeapEnd) guest_free(ctx, file);
    return_cdecl(ctx, 0);
}

void crt_fwrite(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 0), size = arg(ctx, 1), count = arg(ctx, 2);
    // The product needs 64 bits: 0x10000 items of 0x10000 bytes would come out as 0 in 32. The
    // test for 0 also protects the division by size at the end.
    uint64_t total = uint64_t(size) * count;
    if (total == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t n = guest_room(buffer, total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total));
    int32_t r = write_descriptor(ctx, file_descriptor(ctx, arg(ctx, 3)),
                                 std::string_view(reinterpret_cast<const char*>(ctx.mem + buffer), n));
    return_cdecl(ctx, r < 0 ? 0 : n / size);
}

void crt_fread(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 0), size = arg(ctx, 1), count = arg(ctx, 2);
    uint64_t total = uint64_t(size) * count;
    if (total == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    int32_t got = read_fd(ctx, file_descriptor(ctx, arg(ctx, 3)), buffer,
                          total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total));
    // Only whole items count: 10 bytes read with size 4 answer 2, although all 10 are in the
    // buffer and the file position is past them.
    return_cdecl(ctx, got < 0 ? 0 : static_cast<uint32_t>(got) / size);
}

// fgets(buffer, n, file): reads up to n - 1 bytes, through the end of a line.
void crt_fgets(CpuContext& ctx) {
    uint32_t buffer = arg(ctx, 0);
    int32_t n = arg_i32(ctx, 1);
    int fd = file_descriptor(ctx, arg(ctx, 2));
    if (n <= 0) {
        return_cdecl(ctx, 0);
        return;
    }
    uint32_t got = 0, cell = scratch_address(ctx) + 8;
    // One byte of the buffer is kept for the terminator, so n = 5 reads at most 4.
    while (got + 1 < uint32_t(n)) {
        if (read_fd(ctx, fd, cell, 1) != 1) break;
        uint8_t c = read8(ctx, cell);
        write8(ctx, buffer + got++, c);
        if (c == '\n') break;
    }
    // Nothing read means end of file or an error, and the buffer is left untouched. A last line
    // without a LF is still returned.
    if (got == 0) {
        return_cdecl(ctx, 0);
        return;
    }
    write8(ctx, buffer + got, 0);
    return_cdecl(ctx, buffer);
}

void crt_fputs(CpuContext& ctx) {
    std::string text = guest_text(ctx, arg(ctx, 0));
    return_cdecl(ctx, write_descriptor(ctx, file_descriptor(ctx, arg(ctx, 1)), text) < 0 ? 0xFFFFFFFFu : 0);
}

void crt_fputc(CpuContext& ctx) {
    char c = static_cast<char>(arg(ctx, 0));
    int32_t r = write_descriptor(ctx, file_descriptor(ctx, arg(ctx, 1)), std::string_view(&c, 1));
    // The byte comes back unsigned, so writing 0xFF answers 255 and cannot be taken for the -1 of
    // a failure.
    return_cdecl(ctx, r < 0 ? 0xFFFFFFFFu : static_cast<uint8_t>(c));
}

void crt_fseek(CpuContext& ctx) {
    int32_t r = seek_fd(ctx, file_descriptor(ctx, arg(ctx, 0)), arg_i32(ctx, 1), arg(ctx, 2));
    // seek_fd answers the new position, but fseek reports success as 0.
    return_cdecl(ctx, r < 0 ? 0xFFFFFFFFu : 0);
}

// Moving by 0 from the current position changes nothing and answers where the file stands.
void crt_ftell(CpuContext& ctx) { return_cdecl(ctx, seek_fd(ctx, file_descriptor(ctx, arg(ctx, 0)), 0, 1)); }
// Writes go straight to the kernel or are flushed at once, so nothing is waiting here.
void crt_fflush(CpuContext& ctx) { return_cdecl(ctx, 0); }

void crt_puts(CpuContext& ctx) {
    // Unlike fputs, puts adds a line end.
    write_descriptor(ctx, 1, guest_text(ctx, arg(ctx, 0)) + "\n");
    return_cdecl(ctx, 0);
}

// _iob: stdin, stdout and stderr name descriptors 0, 1 and 2.
void init_iob(CpuContext& ctx, uint32_t address) {
    for (uint32_t i = 0; i < 3; ++i) write32(ctx, address + kFileRecordSize * i + 16, i);
}

CRT_EXPORT("msvcrt.dll", "_sopen", crt_sopen);
CRT_EXPORT("msvcrt.dll", "_open", crt_open);
CRT_EXPORT("msvcrt.dll", "_read", crt_read);
CRT_EXPORT("msvcrt.dll", "_write", crt_write);
CRT_EXPORT("msvcrt.dll", "_close", crt_close);
CRT_EXPORT("msvcrt.dll", "_lseek", crt_lseek);
CRT_EXPORT("msvcrt.dll", "_filelength", crt_filelength);
CRT_EXPORT("msvcrt.dll", "_errno", crt_errno);
CRT_EXPORT("msvcrt.dll", "fopen", crt_fopen);
CRT_EXPORT("msvcrt.dll", "fclose", crt_fclose);
CRT_EXPORT("msvcrt.dll", "fwrite", crt_fwrite);
CRT_EXPORT("msvcrt.dll", "fread", crt_fread);
CRT_EXPORT("msvcrt.dll", "fgets", crt_fgets);
CRT_EXPORT("msvcrt.dll", "fputs", crt_fputs);
CRT_EXPORT("msvcrt.dll", "fputc", crt_fputc);
CRT_EXPORT("msvcrt.dll", "putc", crt_fputc);
CRT_EXPORT("msvcrt.dll", "fseek", crt_fseek);
CRT_EXPORT("msvcrt.dll", "ftell", crt_ftell);
CRT_EXPORT("msvcrt.dll", "fflush", crt_fflush);
CRT_EXPORT("msvcrt.dll", "puts", crt_puts);
CRT_DATA("msvcrt.dll", "_iob", init_iob);

}  // namespace

int file_descriptor(const CpuContext& ctx, uint32_t file) {
    // A null record gives -1, which the callers treat like any descriptor that is not open.
    return file == 0 ? -1 : static_cast<int32_t>(read32(ctx, file + 16));
}

int32_t write_descriptor(CpuContext& ctx, int fd, std::string_view bytes) {
    // Descriptors 1 and 2 go to the host's own streams without a table lookup or line-end
    // translation, and are flushed each time.
    if (fd == 1 || fd == 2) {
        std::FILE* out = fd == 1 ? stdout : stderr;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fflush(out);
        return static_cast<int32_t>(bytes.size());
    }
    CrtFile* f = find_fd(ctx, fd);
    if (!f) {
        set_errno(ctx, kEBADF);
        return -1;
    }
    // Declared outside the block because bytes becomes a view of it and is used until the write is
    // done.
    std::string translated;
    if (f->text) {
        translated.reserve(bytes.size());
        for (char c : bytes) {
            // Each LF gets a CR in front, even if one is there already: CR LF is stored as CR CR
            // LF.
            if (c == '\n') translated += '\r';
            translated += c;
        }
        bytes = translated;
    }
    // A read or seek may have moved the position since the last write; appended data must still go
    // to the end.
    if (f->append) call_kernel(ctx, "SetFilePointer", {f->handle, 0, 0, 2});
    // WriteFile takes its data from guest memory, while these bytes may be in a host string, so
    // they pass through a temporary guest block.
    uint32_t temp = put_temp_bytes(ctx, bytes);
    uint32_t cell = scratch_address(ctx) + 4;
    write32(ctx, cell, 0);
    uint32_t ok = call_kernel(ctx, "WriteFile", {f->handle, temp, static_cast<uint32_t>(bytes.size()), cell, 0});
    // Freed before the result is examined, so the failure path does not leak the block.
    guest_free(ctx, temp);
    if (!ok) {
        set_errno(ctx, kEACCES);
        return -1;
    }
    // This counts the bytes stored, added CRs included, so callers here test only its sign.
    return static_cast<int32_t>(read32(ctx, cell));
}

}  // namespace recomp::crt
