// The model stream runner of both builds, and draw_object_list, which publishes each item of a draw list in the
// current-object globals, chooses its primitive tables and depth-mapping table and runs its model's main stream.
#include "engine/frontend/model_stream.h"

#include "engine/frontend/draw_lists.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kModelHandle = 0x08;
// Model radii up to these limits draw with the near and the middle depth-mapping table; larger ones with the far.
constexpr int32_t kNearTableRadius = 24000, kMiddleTableRadius = 80000;

template <bool with_buffer>
void run_stream(CpuContext& ctx, EngineBuild build, uint32_t stream, uint32_t return_to, uint32_t record_buffer) {
    const uint32_t table = at::command_table[build];
    uint32_t p = stream;
    for (;;) {
        const int16_t opcode = read_i16(ctx, p);
        if (opcode < 0) return;
        p += 2;
        const uint32_t operand = read32(ctx, p);
        ctx.eax = operand;
        ctx.esi = p + operand;
        ctx.ebx = static_cast<uint32_t>(static_cast<int32_t>(opcode));
        ctx.edi = with_buffer ? record_buffer : 0;
        push32(ctx, p);
        call(ctx, read32(ctx, table + static_cast<uint32_t>(opcode)), return_to);
        p = pop32(ctx) + 4;
    }
}

}  // namespace

void run_model_stream(CpuContext& ctx, EngineBuild build, uint32_t stream, uint32_t return_to) {
    run_stream<false>(ctx, build, stream, return_to, 0);
}

void run_model_stream(CpuContext& ctx, EngineBuild build, uint32_t stream, uint32_t return_to, uint32_t record_buffer) {
    run_stream<true>(ctx, build, stream, return_to, record_buffer);
}

// EAX = first pointer slot, EBX = end slot: draws every item in slot order. Registers are not kept.
ENGINE_FUNCTION(draw_object_list) {
    const uint32_t end = ctx.ebx;
    for (uint32_t slot = ctx.eax; slot != end; slot += 4) {
        const uint32_t item = read32(ctx, slot);
        const uint32_t object = read32(ctx, item + kItemObject);
        const uint8_t clip = read8(ctx, item + kItemClipFlags);
        write8(ctx, at::current_clip_flags[build], clip);
        for (uint32_t i = 0; i < 3; ++i)
            write32(ctx, at::current_position[build] + 4 * i, read32(ctx, item + kItemX + 4 * i));
        write32(ctx, at::current_object[build], object);
        const uint32_t model = read32(ctx, at::handle_table[build] + 4 * read32(ctx, object + kModelHandle));
        if (model == 0) continue;
        write32(ctx, at::current_model[build], model);
        write32(ctx, at::current_prim_table[build], read32(ctx, at::clip_table_sets[build] + 4 * clip));
        const int32_t radius = read_i32(ctx, model + kModelRadius);
        const uint32_t depth_table = radius <= kNearTableRadius     ? at::depth_table_near[build]
                                     : radius <= kMiddleTableRadius ? at::depth_table_middle[build]
                                                                    : at::depth_table_far[build];
        write32(ctx, at::current_depth_table[build], depth_table);
        run_model_stream(ctx, build, model + kModelMainStream, here);
    }
    return_cdecl_void(ctx);
}

// Reached only through the engine's data tables: returns at once.
ENGINE_FUNCTION(empty_table_routine) { return_cdecl_void(ctx); }

}  // namespace engine
