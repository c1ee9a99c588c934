// Heap, global-memory and virtual-memory services: every heap and global block comes from the guest heap;
// VirtualAlloc hands out 64 KiB-aligned areas from 0x60000000 up.
#include <algorithm>
#include <cstring>

#include "cpu/failure.h"
#include "cpu/kit.h"
#include "host/mod/guest_heap.h"
#include "host/mod/host_state.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

constexpr uint32_t HEAP_ZERO_MEMORY = 8;

// A new block of size bytes holding the first bytes of the old one (which is freed); zeroed first when asked.
uint32_t reallocate(CpuContext& ctx, uint32_t old, uint32_t size, bool zero) {
    // The new block is taken while the old one is still allocated, so the old bytes stay intact
    // until they are copied. An old address of 0 makes this a plain allocation.
    uint32_t block = guest_alloc(ctx, size);
    // Clearing has to come before the copy. Growing a block of 16 bytes to 40 then leaves bytes 0
    // to 15 copied and 16 to 39 zero.
    if (zero) fill_guest(ctx, block, 0, size);
    if (old != 0) {
        uint32_t keep = std::min(size, guest_block_length(ctx, old));
        // The copy runs on host pointers, so its length is also cut to what guest_room answers for
        // both blocks.
        keep = std::min(guest_room(old, keep), guest_room(block, keep));
        std::memmove(guest_ptr(ctx, block), guest_ptr(ctx, old), keep);
        guest_free(ctx, old);
    }
    return block;
}

void heap_alloc(CpuContext& ctx) {
    uint32_t size = arg(ctx, 2);
    uint32_t block = guest_alloc(ctx, size);
    // Argument 0, the heap handle, is not read: blocks of different heaps come from the same guest
    // heap.
    if (arg(ctx, 1) & HEAP_ZERO_MEMORY) fill_guest(ctx, block, 0, size);
    return_stdcall(ctx, 3, block);
}

void heap_free(CpuContext& ctx) {
    guest_free(ctx, arg(ctx, 2));
    return_stdcall(ctx, 3, 1);
}

void heap_realloc(CpuContext& ctx) {
    uint32_t block = reallocate(ctx, arg(ctx, 2), arg(ctx, 3), (arg(ctx, 1) & HEAP_ZERO_MEMORY) != 0);
    return_stdcall(ctx, 4, block);
}

void heap_size(CpuContext& ctx) { return_stdcall(ctx, 3, guest_block_length(ctx, arg(ctx, 2))); }

void global_alloc(CpuContext& ctx) {
    uint32_t size = arg(ctx, 1);
    uint32_t block = guest_alloc(ctx, size);
    // The flags in argument 0 are not read; the block is zeroed whether or not the game asked for
    // it, and global_realloc does the same.
    fill_guest(ctx, block, 0, size);
    return_stdcall(ctx, 2, block);
}

void global_free(CpuContext& ctx) {
    guest_free(ctx, arg(ctx, 0));
    // GlobalFree answers 0 for success, where HeapFree answers 1.
    return_stdcall(ctx, 1, 0);
}

void global_realloc(CpuContext& ctx) { return_stdcall(ctx, 3, reallocate(ctx, arg(ctx, 0), arg(ctx, 1), true)); }

void virtual_alloc(CpuContext& ctx) {
    uint32_t address = arg(ctx, 0), size = arg(ctx, 1);
    // A call that names an address gets that address back, and the top of the handed-out areas
    // does not move.
    if (address != 0) {
        return_stdcall(ctx, 4, address);
        return;
    }
    HostState& host = *ctx.host;
    // The sum is made in 64 bits so that a huge size cannot wrap round and pass the limit check.
    // From 0x60000000, a size of 0x12345 moves the top to 0x60020000.
    uint64_t top = (uint64_t(host.virtual_alloc_top) + size + 0xFFFF) & ~uint64_t(0xFFFF);
    if (top > kStackLimit) fail("the game's virtual memory is full");
    uint32_t area = host.virtual_alloc_top;
    // The top only moves up here, and VirtualFree merely answers a constant (identity.cpp), so an
    // area is not handed out again.
    host.virtual_alloc_top = static_cast<uint32_t>(top);
    return_stdcall(ctx, 4, area);
}

void global_memory_status(CpuContext& ctx) {
    uint32_t status = arg(ctx, 0);
    write32(ctx, status, 32);
    write32(ctx, status + 4, 50);
    // The six fields from offset 8 to 28 are the total and free amounts of physical memory, page
    // file and address space; each reads 64 MiB.
    for (uint32_t offset = 8; offset <= 28; offset += 4) write32(ctx, status + offset, 0x4000000u);
    return_stdcall(ctx, 1, 0);
}

HOST_SERVICE("kernel32.dll", "HeapAlloc", heap_alloc);
HOST_SERVICE("kernel32.dll", "HeapFree", heap_free);
HOST_SERVICE("kernel32.dll", "HeapReAlloc", heap_realloc);
HOST_SERVICE("kernel32.dll", "HeapSize", heap_size);
HOST_SERVICE("kernel32.dll", "GlobalAlloc", global_alloc);
HOST_SERVICE("kernel32.dll", "GlobalFree", global_free);
HOST_SERVICE("kernel32.dll", "GlobalReAlloc", global_realloc);
HOST_SERVICE("kernel32.dll", "VirtualAlloc", virtual_alloc);
HOST_SERVICE("kernel32.dll", "GlobalMemoryStatus", global_memory_status);

}  // namespace
}  // namespace recomp
