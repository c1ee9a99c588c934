/*
 * Maps the whole guest space at once and unmaps it on destruction, unless leak() gave it away.
 */
#include "sys/guest_memory.h"

#include <sys/mman.h>

#include "cpu/failure.h"

namespace recomp {

GuestMemory::GuestMemory() {
    // MAP_NORESERVE sets no swap aside for 4 GiB that may stay mostly untouched.
    void* p = mmap(nullptr, kSize + kSlack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) fail("couldn't reserve the game's memory");
    base_ = static_cast<uint8_t*>(p);
}

GuestMemory::~GuestMemory() {
    if (base_) munmap(base_, kSize + kSlack);
}

uint8_t* GuestMemory::leak() {
    uint8_t* p = base_;
    // A null base makes the destructor skip munmap.
    base_ = nullptr;
    return p;
}

}  // namespace recomp
