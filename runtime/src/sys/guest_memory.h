// The 4 GiB reservation behind guest memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace recomp {

// One private anonymous mapping of 2^32 bytes plus a little slack, so that an access straddling the top of
// the space never faults. Pages read as zero until written. Released when the object goes (the game thread's
// reservation lives until the process ends).
class GuestMemory {
public:
    static constexpr size_t kSize = size_t(1) << 32;
    static constexpr size_t kSlack = 64 * 1024;

    GuestMemory();  // fails the run with "couldn't reserve the game's memory"
    ~GuestMemory();
    GuestMemory(const GuestMemory&) = delete;
    GuestMemory& operator=(const GuestMemory&) = delete;

    uint8_t* base() const { return base_; }
    // Hands the mapping over to the process: it is never unmapped.
    uint8_t* leak();

private:
    uint8_t* base_ = nullptr;
};

}  // namespace recomp
