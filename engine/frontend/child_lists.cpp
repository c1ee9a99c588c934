// The children of an object record (both builds): the chain from the parent's first_child through each record's
// next, counted, pushed at the front, replaced and removed; and draw_object_now, which runs one object's
// alternate stream at once against its world position, handing each command the caller's record buffer.
#include "engine/frontend/model_stream.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kRecordNext = 0x00, kRecordWorldPosition = 0x10, kRecordModelHandle = 0x08, kRecordFirstChild = 0x70;

// The records are the game's and their lists hold no cycle; a chain longer than this is taken for one, and the
// search along it stops there.
constexpr uint32_t kMaxChainLength = 1u << 20;

// The word that holds `record` in the parent's list (parent.first_child or a next field), or 0 when it is not
// in the list.
uint32_t link_of(const CpuContext& ctx, uint32_t parent, uint32_t record) {
    uint32_t link = parent + kRecordFirstChild;
    for (uint32_t steps = 0; steps <= kMaxChainLength; ++steps) {
        const uint32_t r = read32(ctx, link);
        if (r == 0) return 0;
        if (r == record) return link;
        link = r + kRecordNext;
    }
    return 0;
}

}  // namespace

// ESI = parent: EAX = the number of children (at most the chain bound).
ENGINE_FUNCTION(child_list_count) {
    uint32_t n = 0;
    for (uint32_t r = read32(ctx, ctx.esi + kRecordFirstChild); r != 0 && n < kMaxChainLength; r = read32(ctx, r + kRecordNext))
        ++n;
    ctx.eax = n;
    return_cdecl_void(ctx);
}

// ESI = parent, EAX = child: the child first, its next the former first; EAX = the former first (0 if none).
ENGINE_FUNCTION(child_list_push) {
    const uint32_t parent = ctx.esi, child = ctx.eax;
    const uint32_t previous = read32(ctx, parent + kRecordFirstChild);
    write32(ctx, parent + kRecordFirstChild, child);
    write32(ctx, child + kRecordNext, previous);
    ctx.eax = previous;
    return_cdecl_void(ctx);
}

// ESI = parent, EAX = old, EBX = new: the link that held old holds new. Neither record's next is written, so the
// rest of the list is whatever new.next holds. Nothing changes when old is not in the list.
ENGINE_FUNCTION(child_list_replace) {
    const uint32_t link = link_of(ctx, ctx.esi, ctx.eax);
    if (link != 0) write32(ctx, link, ctx.ebx);
    return_cdecl_void(ctx);
}

// ESI = parent, EAX = child: the link that held the child holds its next. Nothing changes when it is not in the
// list.
ENGINE_FUNCTION(child_list_remove) {
    const uint32_t link = link_of(ctx, ctx.esi, ctx.eax);
    if (link != 0) write32(ctx, link, read32(ctx, ctx.eax + kRecordNext));
    return_cdecl_void(ctx);
}

// ESI = the ObjectRecord, EDI = the record buffer: the object's alternate stream, with its world position as the
// current position. The hidden bit of the handle does not stop it; a handle with no model runs nothing.
ENGINE_FUNCTION(draw_object_now) {
    const uint32_t object = ctx.esi, buffer = ctx.edi;
    for (uint32_t i = 0; i < 3; ++i)
        write32(ctx, at::current_position[build] + 4 * i, read32(ctx, object + kRecordWorldPosition + 4 * i));
    write32(ctx, at::current_object[build], object);
    const uint32_t model = read32(ctx, at::handle_table[build] + 4 * read32(ctx, object + kRecordModelHandle));
    if (model != 0) {
        const uint32_t stream = model + kModelAlternateStream + read32(ctx, model + kModelAlternateStream);
        run_model_stream(ctx, build, stream, here, buffer);
    }
    return_cdecl_void(ctx);
}

}  // namespace engine
