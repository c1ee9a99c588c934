// Glide services that store render state, answer queries or compute fog tables.
#include <cmath>

#include "cpu/kit.h"
#include "host/glide/glide_state.h"
#include "host/glide/pixel_rules.h"
#include "host/mod/service_registry.h"

namespace recomp {
namespace {

// Runs a setter on the current render state; while Glide is closed nothing changes and eax is kept.
template <unsigned ArgCount, typename F>
void set_state(CpuContext& ctx, F&& apply) {
    if (GlideState* glide = glide_state(ctx)) {
        // No flush is needed before the change: triangles already queued keep the copy of the
        // state in their batch.
        apply(glide->textures.render_state);
        return_stdcall(ctx, ArgCount, 0);
    } else {
        return_stdcall_void(ctx, ArgCount);
    }
}

// Reports one board and answers success, whether or not Glide is open.
void gr_sst_query_boards(CpuContext& ctx) {
    write32(ctx, arg(ctx, 0), 1);
    return_stdcall(ctx, 1, 1);
}

// Fills the first 32 bytes of the caller's structure with fixed values; anything behind them keeps
// its old content.
void gr_sst_query_hardware(CpuContext& ctx) {
    uint32_t config = arg(ctx, 0);
    const uint32_t words[8] = {1, 0, 4, 2, 1, 0, 1, 4};
    for (uint32_t i = 0; i < 8; ++i) write32(ctx, config + 4 * i, words[i]);
    return_stdcall(ctx, 1, 1);
}

// The guest is told 640 by 480 at each scale. Host buffers may be larger, and coordinates are
// multiplied up only when they are drawn.
void gr_sst_screen_width(CpuContext& ctx) { return_stdcall(ctx, 0, 640); }
void gr_sst_screen_height(CpuContext& ctx) { return_stdcall(ctx, 0, 480); }

// Arguments are read as signed so that a negative edge becomes 0 instead of a huge unsigned
// number. Only the maximum edges are also held to the screen: (-5, 10, 700, 480) is stored as (0,
// 10, 640, 480).
void gr_clip_window(CpuContext& ctx) {
    int32_t x0 = arg_i32(ctx, 0), y0 = arg_i32(ctx, 1), x1 = arg_i32(ctx, 2), y1 = arg_i32(ctx, 3);
    set_state<4>(ctx, [&](RenderState& rs) {
        rs.clip_min_x = uint32_t(x0 < 0 ? 0 : x0);
        rs.clip_min_y = uint32_t(y0 < 0 ? 0 : y0);
        rs.clip_max_x = uint32_t(x1 < 0 ? 0 : (x1 > 640 ? 640 : x1));
        rs.clip_max_y = uint32_t(y1 < 0 ? 0 : (y1 > 480 ? 480 : y1));
    });
}

// Stored as given; triangle_accepted acts on 1 and 2 and culls nothing for other values.
void gr_cull_mode(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.cull_mode = v; });
}
void gr_depth_buffer_mode(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.depth_mode = v; });
}
void gr_depth_buffer_function(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.depth_function = v; });
}
void gr_depth_mask(CpuContext& ctx) {
    bool v = arg(ctx, 0) != 0;
    set_state<1>(ctx, [&](RenderState& rs) { rs.depth_mask = v; });
}
// The second argument, the alpha mask, is not read, but it counts among the two that are removed.
void gr_color_mask(CpuContext& ctx) {
    bool v = arg(ctx, 0) != 0;
    set_state<2>(ctx, [&](RenderState& rs) { rs.colour_mask = v; });
}
void gr_constant_color_value(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.constant_colour = v; });
}
void gr_chromakey_mode(CpuContext& ctx) {
    bool v = arg(ctx, 0) != 0;
    set_state<1>(ctx, [&](RenderState& rs) { rs.chroma_key = v; });
}
void gr_chromakey_value(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.chroma_value = v; });
}
// Only the first pair of factors, the one for colour, is kept. The alpha pair in arguments 2 and 3
// is ignored and still removed.
void gr_alpha_blend_function(CpuContext& ctx) {
    uint32_t src = arg(ctx, 0), dst = arg(ctx, 1);
    set_state<4>(ctx, [&](RenderState& rs) {
        rs.blend_source = src;
        rs.blend_dest = dst;
    });
}
void gr_alpha_test_function(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.alpha_test = v; });
}
void gr_alpha_test_reference_value(CpuContext& ctx) {
    // Only the low byte counts, so 0x180 is stored as 128.0.
    float v = float(arg(ctx, 0) & 0xFF);
    set_state<1>(ctx, [&](RenderState& rs) { rs.alpha_reference = v; });
}

// Reads five arguments in the order shared by grColorCombine and grAlphaCombine: function, factor,
// local, other, invert. Any value but 0 turns invert on.
CombineState combine_from_args(const CpuContext& ctx) {
    return {arg(ctx, 0), arg(ctx, 1), arg(ctx, 2), arg(ctx, 3), arg(ctx, 4) != 0};
}
void gr_color_combine(CpuContext& ctx) {
    CombineState c = combine_from_args(ctx);
    set_state<5>(ctx, [&](RenderState& rs) { rs.colour_combine = c; });
}
void gr_alpha_combine(CpuContext& ctx) {
    CombineState c = combine_from_args(ctx);
    set_state<5>(ctx, [&](RenderState& rs) { rs.alpha_combine = c; });
}

// Translates a one-number preset into the full state that grColorCombine would set, so a later
// call of either service replaces the other's result.
void gu_color_combine_function(CpuContext& ctx) {
    static const CombineState kTable[7] = {
        {0, 0, 0, 0, false}, {1, 0, 1, 0, false}, {1, 0, 0, 0, false}, {3, 8, 0, 1, false},
        {3, 8, 0, 1, false}, {3, 1, 1, 1, false}, {3, 1, 0, 1, false},
    };
    uint32_t n = arg(ctx, 0);
    // A number above 6 gets the same state as presets 3 and 4, which also keeps the index inside
    // the table.
    CombineState c = n < 7 ? kTable[n] : CombineState{3, 8, 0, 1, false};
    set_state<1>(ctx, [&](RenderState& rs) { rs.colour_combine = c; });
}

void gr_fog_mode(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.fog_mode = v; });
}
void gr_fog_color_value(CpuContext& ctx) {
    uint32_t v = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { rs.fog_colour = v; });
}
// The 64 bytes are copied during the call, so the guest may reuse its table afterwards. While
// Glide is closed the table is not read at all.
void gr_fog_table(CpuContext& ctx) {
    uint32_t table = arg(ctx, 0);
    set_state<1>(ctx, [&](RenderState& rs) { copy_from_guest(ctx, rs.fog_table.data(), table, 64); });
}

// Writes a table into guest memory and leaves the render state alone, so it works while Glide is
// closed too. The fog changes only when the guest passes the table to grFogTable.
void gu_fog_generate_linear(CpuContext& ctx) {
    uint32_t table = arg(ctx, 0);
    float near = arg_f32(ctx, 1), far = arg_f32(ctx, 2);
    for (uint32_t i = 0; i < 64; ++i) {
        // Rises from 0 at near to 1 at far. With near 100 and far 300, an entry whose w is 200
        // gives 0.5, so 127.5 goes to channel_byte.
        float f = (fog_table_w(i) - near) / (far - near);
        // Entries nearer than near get 0 and those beyond far get 255, which keeps the value
        // within a byte.
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        write8(ctx, table + i, uint8_t(channel_byte(f * 255.0f)));
    }
    return_stdcall(ctx, 3, 0);
}

}  // namespace

// The number behind "@" is the size of the arguments in bytes and has to agree with the handler's
// count: "@16" goes with set_state<4>. A mismatch would leave the guest's stack pointer wrong
// after the call.
HOST_SERVICE("glide2x.dll", "_grSstQueryBoards@4", gr_sst_query_boards);
HOST_SERVICE("glide2x.dll", "_grSstQueryHardware@4", gr_sst_query_hardware);
HOST_SERVICE("glide2x.dll", "_grSstScreenWidth@0", gr_sst_screen_width);
HOST_SERVICE("glide2x.dll", "_grSstScreenHeight@0", gr_sst_screen_height);
HOST_SERVICE("glide2x.dll", "_grClipWindow@16", gr_clip_window);
HOST_SERVICE("glide2x.dll", "_grCullMode@4", gr_cull_mode);
HOST_SERVICE("glide2x.dll", "_grDepthBufferMode@4", gr_depth_buffer_mode);
HOST_SERVICE("glide2x.dll", "_grDepthBufferFunction@4", gr_depth_buffer_function);
HOST_SERVICE("glide2x.dll", "_grDepthMask@4", gr_depth_mask);
HOST_SERVICE("glide2x.dll", "_grColorMask@8", gr_color_mask);
HOST_SERVICE("glide2x.dll", "_grConstantColorValue@4", gr_constant_color_value);
HOST_SERVICE("glide2x.dll", "_grChromakeyMode@4", gr_chromakey_mode);
HOST_SERVICE("glide2x.dll", "_grChromakeyValue@4", gr_chromakey_value);
HOST_SERVICE("glide2x.dll", "_grAlphaBlendFunction@16", gr_alpha_blend_function);
HOST_SERVICE("glide2x.dll", "_grAlphaTestFunction@4", gr_alpha_test_function);
HOST_SERVICE("glide2x.dll", "_grAlphaTestReferenceValue@4", gr_alpha_test_reference_value);
HOST_SERVICE("glide2x.dll", "_grColorCombine@20", gr_color_combine);
HOST_SERVICE("glide2x.dll", "_grAlphaCombine@20", gr_alpha_combine);
HOST_SERVICE("glide2x.dll", "_guColorCombineFunction@4", gu_color_combine_function);
HOST_SERVICE("glide2x.dll", "_grFogMode@4", gr_fog_mode);
HOST_SERVICE("glide2x.dll", "_grFogColorValue@4", gr_fog_color_value);
HOST_SERVICE("glide2x.dll", "_grFogTable@4", gr_fog_table);
HOST_SERVICE("glide2x.dll", "_guFogGenerateLinear@12", gu_fog_generate_linear);

}  // namespace recomp
