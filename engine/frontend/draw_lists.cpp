// Drawing the two draw lists and sorting list 2 nearest first (both builds). Sorting permutes the pointer slots;
// the items never move. Ranges of ten items or fewer are sorted by insertion, which keeps equal keys in order;
// larger ones are partitioned around the key of their middle item first.
#include "engine/frontend/draw_lists.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kInsertionRangeBytes = 36;  // hi - lo of a range of ten slots

int64_t slot_key(const CpuContext& ctx, uint32_t slot) { return item_key(ctx, read32(ctx, slot)); }

void swap_slots(CpuContext& ctx, uint32_t a, uint32_t b) {
    uint32_t item = read32(ctx, a);
    write32(ctx, a, read32(ctx, b));
    write32(ctx, b, item);
}

void insertion_sort(CpuContext& ctx, uint32_t lo, uint32_t hi) {
    for (uint32_t k = lo + 4; k <= hi; k += 4) {
        uint32_t item = read32(ctx, k);
        int64_t key = item_key(ctx, item);
        if (!(key < slot_key(ctx, k - 4))) continue;
        uint32_t m = k;
        while (m > lo && slot_key(ctx, m - 4) > key) {
            write32(ctx, m, read32(ctx, m - 4));
            m -= 4;
        }
        write32(ctx, m, item);
    }
}

// lo..hi: inclusive slot addresses.
void sort_slots(CpuContext& ctx, uint32_t lo, uint32_t hi) {
    if (hi - lo <= kInsertionRangeBytes) {
        insertion_sort(ctx, lo, hi);
        return;
    }
    const int64_t pivot = slot_key(ctx, lo + 4 * ((hi - lo) / 8));
    uint32_t i = lo, j = hi;
    while (i <= j) {
        while (slot_key(ctx, i) < pivot) i += 4;
        while (pivot < slot_key(ctx, j)) j -= 4;
        if (i <= j) {
            swap_slots(ctx, i, j);
            i += 4;
            j -= 4;
        }
    }
    if (lo < j) sort_slots(ctx, lo, j);
    if (i < hi) sort_slots(ctx, i, hi);
}

}  // namespace

// EBX = first slot, ESI = last slot (both inclusive): the slots in ascending key order. EBX and ESI kept.
ENGINE_FUNCTION(sort_draw_list) {
    sort_slots(ctx, ctx.ebx, ctx.esi);
    return_cdecl_void(ctx);
}

// EAX = first slot, EBX = end slot: sorts a list of two items or more, and runs into sort_draw_list with EBX =
// the first slot and ESI = the last.
ENGINE_FUNCTION(sort_draw_list_entry) {
    if (static_cast<int32_t>(ctx.ebx - ctx.eax) < 8) {
        return_cdecl_void(ctx);
        return;
    }
    ctx.esi = ctx.ebx - 4;
    ctx.ebx = ctx.eax;
    call(ctx, at::sort_draw_list[build], here);
    return_cdecl_void(ctx);
}

// Draws list 1 in the order its items were appended.
ENGINE_FUNCTION(draw_list) {
    const DrawList list = draw_list_1(build);
    ctx.eax = read32(ctx, list.globals);
    ctx.ebx = read32(ctx, list.end());
    call(ctx, at::draw_object_list[build], here);
    return_cdecl_void(ctx);
}

// Sorts list 2 nearest first, then draws it. EBP is kept across the sort.
ENGINE_FUNCTION(sort_and_draw_list) {
    const DrawList list = draw_list_2(build);
    const uint32_t ebp = ctx.ebp;
    ctx.eax = read32(ctx, list.globals);
    ctx.ebx = read32(ctx, list.end());
    call(ctx, at::sort_draw_list_entry[build], here);
    ctx.ebp = ebp;
    ctx.eax = read32(ctx, list.globals);
    ctx.ebx = read32(ctx, list.end());
    call(ctx, at::draw_object_list[build], here);
    return_cdecl_void(ctx);
}

}  // namespace engine
