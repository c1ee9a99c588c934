// The guest heap: every block of guest memory the runtime hands to the game, from 0x20000000 up to 0x60000000,
// with a 16-byte header (rounded size, requested length) before each block and exact-size free lists.
#pragma once

#include <cstddef>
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

// The guarded heap, for fuzz targets and tests (address checks cannot see into guest memory). Every block made
// after guest_heap_guard carries guard bytes: the last 8 bytes of its header, and from the end of its requested
// length to 16 bytes past its rounded size. A guarded block whose header or guard bytes changed stops the run
// when it is freed or at guest_heap_check, naming the block and the first changed byte; so does the free of an
// address in the guarded part of the heap that is not a held block (a second free, or a pointer into a block).
// Blocks made before the guard went on are served as before. Turning it on again changes nothing.
void guest_heap_guard(CpuContext& ctx);
// Checks every held guarded block (a fuzz target calls it at the end of each input).
void guest_heap_check(CpuContext& ctx);
// The number of guarded blocks held now: a target compares it before and after an input to find lost blocks.
size_t guest_heap_held_blocks(CpuContext& ctx);
// The heap's top, and the return to it of a guarded heap (a fuzz target at the end of an input, so that blocks of
// ever new sizes do not use the range up): every guarded block made since must have been freed; they are
// forgotten and the range above the top is served anew.
uint32_t guest_heap_top(CpuContext& ctx);
void guest_heap_rewind(CpuContext& ctx, uint32_t top);
// What the heap holds free: the blocks on its free lists and their rounded sizes added up (headers not counted).
struct GuestHeapFree {
    uint64_t blocks = 0, bytes = 0;
};
GuestHeapFree guest_heap_free(CpuContext& ctx);

}  // namespace recomp
