#include "host/mod/guest_heap.h"

#include "cpu/failure.h"
#include "cpu/memory.h"
#include "host/mod/host_state.h"

namespace recomp {

uint32_t guest_alloc(CpuContext& ctx, uint32_t length) {
    HostState& host = ctx.host_state();
    uint64_t size = length == 0 ? 16 : (uint64_t(length) + 15) / 16 * 16;
    auto it = host.heap_free_lists.find(static_cast<uint32_t>(size));
    if (size <= 0xFFFFFFF0u && it != host.heap_free_lists.end() && !it->second.empty()) {
        uint32_t address = it->second.back();
        it->second.pop_back();
        write32(ctx, address - 12, length);
        return address;
    }
    uint64_t header = host.heap_top;
    uint64_t new_top = header + 16 + size;
    if (new_top >= kHeapEnd) fail("the game's heap is full");
    host.heap_top = static_cast<uint32_t>(new_top);
    write32(ctx, static_cast<uint32_t>(header), static_cast<uint32_t>(size));
    write32(ctx, static_cast<uint32_t>(header) + 4, length);
    return static_cast<uint32_t>(header) + 16;
}

void guest_free(CpuContext& ctx, uint32_t address) {
    if (address == 0) return;
    uint32_t size = read32(ctx, address - 16);
    ctx.host_state().heap_free_lists[size].push_back(address);
}

uint32_t guest_block_length(const CpuContext& ctx, uint32_t address) { return read32(ctx, address - 12); }

GuestHeapFree guest_heap_free(CpuContext& ctx) {
    GuestHeapFree free;
    for (const auto& [size, blocks] : ctx.host_state().heap_free_lists) {
        free.blocks += blocks.size();
        free.bytes += uint64_t(size) * blocks.size();
    }
    return free;
}

}  // namespace recomp
