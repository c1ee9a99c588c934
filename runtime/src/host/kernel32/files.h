// Open files of the game: host files and in-memory files under handles from the one handle counter.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/context.h"

namespace recomp {

// One open file: a host file descriptor (its position is the descriptor's own), or in-memory contents with a
// position that may lie beyond the end.
struct GuestFile {
    GuestFile() = default;
    GuestFile(GuestFile&& other) noexcept;
    GuestFile& operator=(GuestFile&& other) noexcept;
    GuestFile(const GuestFile&) = delete;
    GuestFile& operator=(const GuestFile&) = delete;
    ~GuestFile();

    bool in_memory() const { return fd < 0; }

    std::string path;
    int fd = -1;
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
    bool writable = false;  // a host file opened with write access
};

// Faults that tests and the automation put into the host file services: host writes that stop with ENOSPC once
// `write_room` more bytes have gone through, host reads that fail with EIO once `read_room` more bytes have been
// read, and the next flush or close of a host file failing with the errno given (the close still gives up the
// descriptor, as the host's does).
struct FileFaults {
    std::optional<uint64_t> write_room;
    std::optional<uint64_t> read_room;
    int flush_error = 0;
    int close_error = 0;
};

// The kernel's table of open files (a host-state group), and the faults put in, which exist only while a test
// or the automation has installed them: the file services test that one pointer, and no more, for them. The
// guest path of the last CreateFileA, CreateFileW or OpenFile that answered no file is kept for the report of a
// game that ends before its first frame: the file that made it give up is most often that one.
struct FileTable {
    std::map<uint32_t, GuestFile> files;
    std::unique_ptr<FileFaults> faults;
    std::string last_failed_open;
};

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;

// The faults of the file services, installed (with none set) if they were not: set the fields to put them in.
FileFaults& install_file_faults(CpuContext& ctx);
// Takes every fault out again; the file services then no longer look for them.
void remove_file_faults(CpuContext& ctx);

// The guest path of the last open service call that answered no file; empty when none has.
const std::string& last_failed_open(CpuContext& ctx);

// Opens a guest path as CreateFileA does; answers the handle, or kInvalidHandle with last_error set.
uint32_t open_guest_file(CpuContext& ctx, std::string_view name, uint32_t access, uint32_t disposition);

// Whether the game holds a host file open with write access: a file it may be in the middle of writing.
bool guest_file_open_for_writing(CpuContext& ctx);

// An in-memory file holding contents, position 0, under a new handle. Never fails.
uint32_t open_memory_file(CpuContext& ctx, std::string path, std::vector<uint8_t> contents);

// Reads up to count bytes of an open file into guest memory at address; answers the number read. failed is
// set when the handle is unknown or the host reported an error.
uint32_t read_guest_file(CpuContext& ctx, uint32_t handle, uint32_t address, uint32_t count, bool* failed = nullptr);

uint64_t file_size_of(const GuestFile& file);
// Cuts or extends the file to length (zero bytes); the position does not change. False when the host fails.
bool file_set_length(GuestFile& file, uint64_t length);

// Removes handle from the table and closes its file; false with the host's errno in error when the host's close
// failed (a write the file system had deferred did not reach the disk). An unknown handle closes nothing.
bool close_guest_file(CpuContext& ctx, uint32_t handle, int& error);

// The open file under handle, or nullptr.
GuestFile* find_guest_file(CpuContext& ctx, uint32_t handle);

}  // namespace recomp
