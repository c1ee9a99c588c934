// The 3dfx build's deferred items: polygons that need a Glide state other than the default, copied with a trailer
// into one queue per frame and drawn kind by kind by the flush.
#pragma once

#include <cstdint>

#include "cpu/context.h"

namespace holmrik {

// The kinds, in the order the flush draws them: 0, 5, 4, 6, 1, 2, 3.
enum DeferredKind : uint32_t {
    kItemFlat = 0,
    kItemTranslucent = 1,
    kItemAdditive = 2,
    kItemSaturated = 3,
    kItemKeyed = 4,
    kItemShaded = 5,
    kItemFlatUncovered = 6,
};

inline constexpr uint32_t kNoTexture = 0xFFFFFFFF;

// Appends the n corners of the list and a trailer of n, polygon_colour, the texture word, shade_word and the kind,
// while the queue's top lies below its limit (a full queue drops the item without a word). The last item begun
// below the limit may run past it, into the room the queue area keeps for one item of 24 corners.
void append_deferred_item(recomp::CpuContext& ctx, uint32_t n, uint32_t list, uint32_t kind, uint32_t texture_word);

}  // namespace holmrik
