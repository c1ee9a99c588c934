// The software build's deferred queues, their flushes and the four replay routines.
#include "pyrvane/rasterizer/deferred_queue.h"

#include "cpu/registration.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

constexpr uint32_t kCornerSize = 36;
constexpr uint32_t kTrailerCount = 0x00, kTrailerColour = 0x04, kTrailerTexture = 0x08, kTrailerDepthTable = 0x0c,
                   kTrailerSetup = 0x10, kTrailerFill = 0x14, kTrailerReplay = 0x18;

// Replays one queue from its last record to its first.
void flush_queue(CpuContext& ctx, uint32_t start, uint32_t end, uint32_t return_to) {
    write32(ctx, at::replay_stop, start);
    write32(ctx, at::span_draw_group, read32(ctx, at::span_draw_group) + 1);
    uint32_t ebp = ctx.ebp;
    // A record is walked back from its trailer; one that would reach before the queue's start, or hold more corners
    // than the replay list, ends the flush.
    while (end != read32(ctx, at::replay_stop) && end >= start + 2 * kCornerSize) {
        uint32_t trailer = end - kCornerSize;
        uint32_t n = read32(ctx, trailer + kTrailerCount);
        if (n >= at::replay_vertex_slots || n * kCornerSize > trailer - start) break;
        uint32_t first = trailer - kCornerSize * n;
        for (uint32_t k = 0; k < n; ++k) write32(ctx, at::replay_vertex_list + 4 * k, first + kCornerSize * k);
        write32(ctx, at::current_colour, read32(ctx, trailer + kTrailerColour));
        write32(ctx, at::current_texture, read32(ctx, trailer + kTrailerTexture));
        write32(ctx, at::depth_table_current, read32(ctx, trailer + kTrailerDepthTable));
        write32(ctx, at::keyed_setup, read32(ctx, trailer + kTrailerSetup));
        write32(ctx, at::keyed_fill, read32(ctx, trailer + kTrailerFill));
        ctx.eax = n;
        ctx.esi = at::replay_vertex_list;
        call(ctx, read32(ctx, trailer + kTrailerReplay), return_to);
        end = first;
    }
    ctx.ebp = ebp;
}

// EAX = n, ESI = the replay list: the slot pair's set-up, then its fill with the registers the set-up left.
void replay(CpuContext& ctx, uint32_t setup_slot, uint32_t fill_slot, uint32_t return_to) {
    call(ctx, read32(ctx, setup_slot), return_to);
    call(ctx, read32(ctx, fill_slot), return_to);
    return_cdecl_void(ctx);
}

}  // namespace

bool queue_deferred_polygon(CpuContext& ctx, uint32_t n, uint32_t list, uint32_t replay_routine, bool translucent) {
    uint32_t p = read32(ctx, at::deferred_queue_end);
    if (static_cast<int32_t>(p) >= static_cast<int32_t>(at::deferred_queue_limit) || p < at::deferred_queue) return false;
    if (n == 0 || n >= at::replay_vertex_slots) return false;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t corner = read32(ctx, list + 4 * k);
        for (uint32_t w = 0; w < kCornerSize; w += 4) write32(ctx, p + w, read32(ctx, corner + w));
        p += kCornerSize;
    }
    write32(ctx, p + kTrailerCount, n);
    write32(ctx, p + kTrailerColour, read32(ctx, at::current_colour));
    write32(ctx, p + kTrailerTexture, translucent ? 0xFFFFFFFFu : read32(ctx, at::current_texture));
    write32(ctx, p + kTrailerDepthTable, read32(ctx, at::depth_table_current));
    write32(ctx, p + kTrailerSetup, read32(ctx, at::keyed_setup));
    write32(ctx, p + kTrailerFill, read32(ctx, at::keyed_fill));
    write32(ctx, p + kTrailerReplay, replay_routine);
    write32(ctx, at::deferred_queue_end, p + kCornerSize);
    return true;
}

GUEST_FUNCTION(at::flush_deferred_queue, flush_deferred_queue) {
    flush_queue(ctx, at::deferred_queue, read32(ctx, at::deferred_queue_end), here);
    return_cdecl_void(ctx);
}

// Nothing appends to the second queue: its flush only opens a draw group.
GUEST_FUNCTION(at::flush_deferred_queue_2, flush_deferred_queue_2) {
    flush_queue(ctx, at::deferred_queue_2, read32(ctx, at::deferred_queue_2_end), here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::replay_keyed_polygon, replay_keyed_polygon) { replay(ctx, at::keyed_setup, at::keyed_fill, here); }
GUEST_FUNCTION(at::replay_additive_polygon, replay_additive_polygon) {
    replay(ctx, at::textured_setup, at::additive_fill, here);
}
GUEST_FUNCTION(at::replay_saturated_polygon, replay_saturated_polygon) {
    replay(ctx, at::textured_setup, at::saturated_fill, here);
}
GUEST_FUNCTION(at::replay_translucent_polygon, replay_translucent_polygon) {
    replay(ctx, at::flat_setup, at::translucent_fill, here);
}

}  // namespace pyrvane
