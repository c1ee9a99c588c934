// The two draw lists of the engine (both builds): a pointer array whose slots name DrawItems in a fixed store.
// The start global holds the first slot, the end global (start + 4) the slot after the last item; the end slot
// always names the next free item. A list holds at most 1,999 items.
#pragma once

#include <cstdint>

#include "cpu/kit.h"
#include "engine/engine_addresses.h"

namespace engine {

// DrawItem: 28 bytes.
inline constexpr uint32_t kItemX = 0x00, kItemDepth = 0x04, kItemZ = 0x08, kItemObject = 0x0c, kItemClipFlags = 0x10,
                          kItemKeyHigh = 0x14, kItemKeyLow = 0x18, kItemSize = 28;
inline constexpr uint32_t kDrawListItems = 1999;

struct DrawList {
    uint32_t globals;   // start, then end
    uint32_t pointers;  // the pointer array
    uint32_t end() const { return globals + 4; }
    uint32_t limit() const { return pointers + 4 * kDrawListItems; }
};

inline DrawList draw_list_1(recomp::EngineBuild build) {
    return {at::draw_list_1[build], at::draw_list_1_pointers[build]};
}
inline DrawList draw_list_2(recomp::EngineBuild build) {
    return {at::draw_list_2[build], at::draw_list_2_pointers[build]};
}

// The item the next append fills: the one the end slot names.
inline uint32_t free_item(const recomp::CpuContext& ctx, const DrawList& list) {
    return read32(ctx, read32(ctx, list.end()));
}

// Appends the free item, which the caller has filled; a full list keeps its items and the free item stays free.
inline void append_item(recomp::CpuContext& ctx, const DrawList& list) {
    uint32_t end = read32(ctx, list.end());
    if (static_cast<int32_t>(end) >= static_cast<int32_t>(list.limit())) return;
    uint32_t item = read32(ctx, end);
    write32(ctx, list.end(), end + 4);
    write32(ctx, end + 4, item + kItemSize);
}

// The item's distance key: high word signed, low word unsigned, compared as one signed 64-bit number.
inline int64_t item_key(const recomp::CpuContext& ctx, uint32_t item) {
    return static_cast<int64_t>((static_cast<uint64_t>(read32(ctx, item + kItemKeyHigh)) << 32) |
                                read32(ctx, item + kItemKeyLow));
}

}  // namespace engine
