// The guest heap: every block of guest memory the runtime hands to the game, from 0x20000000 up to 0x60000000,
// with a 16-byte header (rounded size, requested length) before each block and exact-size free lists.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace recomp {

inline constexpr uint32_t kHeapBase = 0x20000000u;
inline constexpr uint32_t kHeapEnd = 0x60000000u;

// A block of at least length bytes; stops the run with "the game's heap is full" when the range is used up.
uint32_t guest_alloc(CpuContext& ctx, uint32_t length);
// Gives a block back; 0 is ignored.
void guest_free(CpuContext& ctx, uint32_t address);
// The requested length of a block (the word at address - 12).
uint32_t guest_block_length(const CpuContext& ctx, uint32_t address);

// What the heap holds free: the blocks on its free lists and their rounded sizes added up (headers not counted).
struct GuestHeapFree {
    uint64_t blocks = 0, bytes = 0;
};
GuestHeapFree guest_heap_free(CpuContext& ctx);

}  // namespace recomp
