// The software build's texture use (the current texture stamped and made resident for the textured fills) and the
// point query of the span buffer: whether a point at a camera depth lies in front of what the lines hold.
#include <cstring>

#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_layout.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::software;

// TextureRecord: the texels' address (0 when not in the cache) and the stamp of the last use.
constexpr uint32_t kRecordTexels = 0x00, kRecordStamp = 0x0c;
// SpanNode.
constexpr uint32_t kXStart = 0x00, kXEnd = 0x04, kDepthStart = 0x08, kDepthEnd = 0x0c, kNext = 0x10, kPrev = 0x14;

int32_t bits_of(float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

// The current texture: the use counter goes up and is the record's stamp; a texture not in the cache is loaded.
// EBX = the texels (0 when the load failed), also span_texture_base; ECX = the counter as this use set it; the
// other registers kept. A number past the 300 records loads nothing and answers 0.
GUEST_FUNCTION(at::texture_cache_use, texture_cache_use) {
    uint32_t stamp = read32(ctx, shared::texture_use_counter[kBuild]) + 1;
    write32(ctx, shared::texture_use_counter[kBuild], stamp);
    uint32_t number = read32(ctx, at::current_texture);
    uint32_t texels = 0;
    if (number < ::engine::kTextureRecords) {
        uint32_t record = shared::texture_records[kBuild] + ::engine::kTextureRecordSize * number;
        write32(ctx, record + kRecordStamp, stamp);
        texels = read32(ctx, record + kRecordTexels);
        if (texels == 0) {
            ctx.ebx = number;
            call(ctx, shared::texture_cache_load[kBuild], here);
            texels = ctx.ebx;
        }
    }
    write32(ctx, at::span_texture_base, texels);
    ctx.ebx = texels;
    ctx.ecx = stamp;
    return_cdecl_void(ctx);
}

// EAX = texture number: it becomes the current texture, then texture_cache_use.
GUEST_FUNCTION(at::select_texture, select_texture) {
    write32(ctx, at::current_texture, ctx.eax);
    call(ctx, at::texture_cache_use, here);
    return_cdecl_void(ctx);
}

// EAX = x, EBX = y, ECX = camera depth -> EAX = 1 when the point is visible, 0 when the span buffer hides it.
// Points outside the viewport, at or before the near plane, and on lines past the table count as visible. The
// node at x is found walking forward, then back; a point nearer or farther than both its end depths is decided
// by them, else by the node's depth at x. A point in a gap whose depth lies between the end depths of the span to
// its left counts as visible (nothing covers it), and so does one on a node wider than the tables reach.
GUEST_FUNCTION(at::span_buffer_point_visible, span_buffer_point_visible) {
    uint32_t x = ctx.eax, y = ctx.ebx;
    int32_t z = static_cast<int32_t>(ctx.ecx);
    uint32_t visible = 1;
    if (x <= read32(ctx, shared::view_max_x[kBuild]) && y <= read32(ctx, at::view_last_y) &&
        y < at::edge_table_lines && z > read_i32(ctx, shared::projection_distance[kBuild])) {
        write32(ctx, at::point_scratch, static_cast<uint32_t>(z));
        float v = static_cast<float>(static_cast<double>(read_f32(ctx, at::int_float_table + 4)) / z);
        write_f32(ctx, at::point_scratch, v);
        int32_t px = static_cast<int32_t>(x);
        uint32_t n = read32(ctx, at::edge_table + at::edge_span_cursor + 4 * y);
        while (px > read_i32(ctx, n + kXEnd)) n = read32(ctx, n + kNext);
        while (px < read_i32(ctx, n + kXStart)) n = read32(ctx, n + kPrev);
        int32_t xs = read_i32(ctx, n + kXStart), xe = read_i32(ctx, n + kXEnd);
        bool past_start = bits_of(v) > read_i32(ctx, n + kDepthStart);
        bool past_end = bits_of(v) > read_i32(ctx, n + kDepthEnd);
        if (past_start == past_end) {
            visible = past_start ? 1 : 0;
        } else if (px <= xe && static_cast<int64_t>(xe) - xs < at::span_table_entries) {
            double start = read_f32(ctx, n + kDepthStart), end = read_f32(ctx, n + kDepthEnd);
            double slope = read_f32(ctx, at::reciprocal_table + 4 * static_cast<uint32_t>(xe - xs)) * (end - start);
            float there = static_cast<float>(
                end - read_f32(ctx, at::int_float_table + 4 * static_cast<uint32_t>(xe - px)) * slope);
            write_f32(ctx, at::point_scratch, there);
            visible = bits_of(v) > bits_of(there) ? 1 : 0;
        }
    }
    ctx.eax = visible;
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
