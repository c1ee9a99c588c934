// Open files of the game: host files and in-memory files under handles from the one handle counter.
#pragma once

#include <cstdint>
#include <map>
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
};

// The kernel's table of open files (a host-state group).
struct FileTable {
    std::map<uint32_t, GuestFile> files;
};

inline constexpr uint32_t kInvalidHandle = 0xFFFFFFFFu;

// Opens a guest path as CreateFileA does; answers the handle, or kInvalidHandle with last_error set.
uint32_t open_guest_file(CpuContext& ctx, std::string_view name, uint32_t access, uint32_t disposition);

// An in-memory file holding contents, position 0, under a new handle. Never fails.
uint32_t open_memory_file(CpuContext& ctx, std::string path, std::vector<uint8_t> contents);

// Reads up to count bytes of an open file into guest memory at address; answers the number read. failed is
// set when the handle is unknown or the host reported an error.
uint32_t read_guest_file(CpuContext& ctx, uint32_t handle, uint32_t address, uint32_t count, bool* failed = nullptr);

uint64_t file_size_of(const GuestFile& file);
// Cuts or extends the file to length (zero bytes); the position does not change. False when the host fails.
bool file_set_length(GuestFile& file, uint64_t length);

// The open file under handle, or nullptr.
GuestFile* find_guest_file(CpuContext& ctx, uint32_t handle);

}  // namespace recomp
