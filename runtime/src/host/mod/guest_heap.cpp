/*
 * Hands out guest memory by raising heap_top and reuses freed blocks through lists keyed by
 * rounded size; blocks are neither split nor merged. Each block has a 16-byte header in front,
 * with the rounded size at -16 and the requested length at -12. Once guest_heap_guard has run, new
 * blocks also get guard bytes and a host-side record, checked on free and by guest_heap_check.
 * Only then can guest_heap_rewind lower the top again.
 */
#include "host/mod/guest_heap.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "cpu/failure.h"
#include "cpu/format.h"
#include "cpu/memory.h"
#include "host/mod/host_state.h"

namespace recomp {

namespace {

// Rounds up to a multiple of 16, and 0 to 16: 20 gives 32. The result is 64-bit because lengths
// near the 32-bit limit round up to 0x100000000.
uint64_t rounded_size(uint32_t length) { return length == 0 ? 16 : (uint64_t(length) + 15) / 16 * 16; }

// The guard of guarded blocks: the byte laid in the guard, the guard's bytes behind the rounded size and in the
// header (its last 8 bytes).
constexpr uint8_t kGuardByte = 0xFD;
constexpr uint32_t kGuardAfter = 16, kHeaderGuard = 8;

// Its presence in the host state is itself the switch that guarded() tests.
struct HeapGuard {
    uint32_t start = 0;                 // the heap top when the guard went on: blocks from there up are guarded
    std::map<uint32_t, uint32_t> held;  // guarded block -> requested length, in address order
    std::unordered_map<uint32_t, std::vector<uint32_t>> free_lists;  // freed guarded blocks by rounded size
};

bool guarded(const HostState& host) { return host.has_group<HeapGuard>(); }

void lay_guard(CpuContext& ctx, uint32_t address, uint32_t length) {
    uint32_t size = static_cast<uint32_t>(rounded_size(length));
    write32(ctx, address - 16, size);
    write32(ctx, address - 12, length);
    fill_guest(ctx, address - kHeaderGuard, kGuardByte, kHeaderGuard);
    // The guard also fills the slack from rounding: length 20 has size 32, so bytes 20 to 47 are
    // laid and even a one-byte overrun shows.
    fill_guest(ctx, address + length, kGuardByte, size - length + kGuardAfter);
}

void check_block(const CpuContext& ctx, uint32_t address, uint32_t length) {
    uint32_t size = static_cast<uint32_t>(rounded_size(length));
    auto where = [&] { return "the guest block at " + hex8(address) + " (" + std::to_string(length) + " bytes)"; };
    // The header is compared with the length kept on the host side, so a guest write over the
    // header cannot hide itself.
    bool header_kept = read32(ctx, address - 16) == size && read32(ctx, address - 12) == length;
    for (uint32_t i = 0; header_kept && i < kHeaderGuard; ++i)
        header_kept = read8(ctx, address - kHeaderGuard + i) == kGuardByte;
    if (!header_kept) fail(where() + " was written before its start");
    for (uint32_t i = length; i < size + kGuardAfter; ++i) {
        if (read8(ctx, address + i) != kGuardByte)
            fail(where() + " was written past its end, at byte " + std::to_string(i));
    }
}

uint32_t guarded_alloc(CpuContext& ctx, HeapGuard& guard, uint32_t length) {
    HostState& host = ctx.host_state();
    uint64_t size = rounded_size(length);
    uint32_t address = 0;
    auto it = guard.free_lists.find(static_cast<uint32_t>(size));
    // The key above is cut to 32 bits, so a size of 0x100000000 would look up 0; this test keeps
    // such a size off the lists.
    if (size <= 0xFFFFFFF0u && it != guard.free_lists.end() && !it->second.empty()) {
        address = it->second.back();
        it->second.pop_back();
    } else {
        uint64_t header = host.heap_top;
        // Summed in 64 bits, so a huge length fails the limit test below instead of wrapping to a
        // low address.
        uint64_t new_top = header + 16 + size + kGuardAfter;
        if (new_top >= kHeapEnd) fail("the game's heap is full");
        host.heap_top = static_cast<uint32_t>(new_top);
        address = static_cast<uint32_t>(header) + 16;
    }
    lay_guard(ctx, address, length);
    guard.held[address] = length;
    return address;
}

void guarded_free(CpuContext& ctx, HeapGuard& guard, uint32_t address) {
    auto it = guard.held.find(address);
    // Catches a second free of the same block as well as an address that never was a block's
    // start.
    if (it == guard.held.end()) fail("the guest block at " + hex8(address) + " is freed but not held");
    check_block(ctx, address, it->second);
    guard.free_lists[static_cast<uint32_t>(rounded_size(it->second))].push_back(address);
    guard.held.erase(it);
}

}  // namespace

uint32_t guest_alloc(CpuContext& ctx, uint32_t length) {
    HostState& host = ctx.host_state();
    if (guarded(host)) return guarded_alloc(ctx, host.group<HeapGuard>(), length);
    uint64_t size = rounded_size(length);
    auto it = host.heap_free_lists.find(static_cast<uint32_t>(size));
    if (size <= 0xFFFFFFF0u && it != host.heap_free_lists.end() && !it->second.empty()) {
        uint32_t address = it->second.back();
        it->second.pop_back();
        // Only the length changes, since blocks on one list share their rounded size: a block of
        // 20 reused for 30 keeps 32. The old contents are not cleared.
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
    HostState& host = ctx.host_state();
    if (guarded(host)) {
        HeapGuard& guard = host.group<HeapGuard>();
        // Blocks from before the guard have no guard bytes or record, so they take the plain path
        // below.
        if (address >= guard.start) return guarded_free(ctx, guard, address);
    }
    uint32_t size = read32(ctx, address - 16);
    host.heap_free_lists[size].push_back(address);
}

uint32_t guest_block_length(const CpuContext& ctx, uint32_t address) { return read32(ctx, address - 12); }

void guest_heap_guard(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    if (guarded(host)) return;
    host.group<HeapGuard>().start = host.heap_top;
}

void guest_heap_check(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    if (!guarded(host)) return;
    for (const auto& [address, length] : host.group<HeapGuard>().held) check_block(ctx, address, length);
}

uint32_t guest_heap_top(CpuContext& ctx) { return ctx.host_state().heap_top; }

void guest_heap_rewind(CpuContext& ctx, uint32_t top) {
    HostState& host = ctx.host_state();
    if (!guarded(host)) fail("only a guarded heap goes back to an earlier top");
    HeapGuard& guard = host.group<HeapGuard>();
    if (top < guard.start || top > host.heap_top) fail("the heap's top " + hex8(top) + " is not one it had");
    // The map is in address order, so the first entry from top upwards is enough to tell whether a
    // block is still held there.
    auto held = guard.held.lower_bound(top);
    if (held != guard.held.end())
        fail("the guest block at " + hex8(held->first) + " is still held when the heap goes back to " + hex8(top));
    // Freed blocks above the new top must leave the lists, or the same memory could be handed out
    // twice: from a list and by raising the top.
    for (auto& [size, blocks] : guard.free_lists) std::erase_if(blocks, [&](uint32_t block) { return block >= top; });
    host.heap_top = top;
}

size_t guest_heap_held_blocks(CpuContext& ctx) {
    HostState& host = ctx.host_state();
    return guarded(host) ? host.group<HeapGuard>().held.size() : 0;
}

// Adds up the plain lists only, by rounded size and without headers; freed guarded blocks are not
// counted.
GuestHeapFree guest_heap_free(CpuContext& ctx) {
    GuestHeapFree free;
    for (const auto& [size, blocks] : ctx.host_state().heap_free_lists) {
        free.blocks += blocks.size();
        free.bytes += uint64_t(size) * blocks.size();
    }
    return free;
}

}  // namespace recomp
