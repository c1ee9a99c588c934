/*
 * Fills a context's memory with fixed viewport, depth, span and polygon-corner values. The loop
 * repeats the viewport and sprite values at each engine build's own addresses, while the values
 * after it have a single address and are written once. Nothing is read back, so the order of the
 * writes carries no meaning.
 */
#include "support/game_fixture_soft_geometry.h"

#include "cpu/memory.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace recomp::test {

namespace at = ::engine::at;

void put_soft_geometry_data(CpuContext& ctx) {
    for (EngineBuild b : kEngineBuilds) {
        write_f32(ctx, at::view_centre_x_f[b], kSoftViewWidth / 2);
        write_f32(ctx, at::view_centre_y_f[b], kSoftViewHeight / 2);
        write_f32(ctx, at::view_width_f[b], kSoftViewWidth);
        write_f32(ctx, at::view_height_f[b], kSoftViewHeight);
        // The same distance is stored as the integer 256 here and as the float 256.0 from
        // kSoftNearDepth next, so the two constants must change together.
        write32(ctx, at::projection_distance[b], static_cast<uint32_t>(kSoftProjectionDistance));
        write_f32(ctx, at::projection_distance_f[b], kSoftNearDepth);
        write_f32(ctx, at::inv_projection_distance[b], 1.0f / kSoftNearDepth);
        write_f32(ctx, at::far_distance_f[b], kSoftFarDepth);
        write_f32(ctx, at::inv_far_distance[b], 1.0f / kSoftFarDepth);
        write_f32(ctx, at::near_far_ratio[b], kSoftNearDepth / kSoftFarDepth);
        write_f32(ctx, at::screen_edge_min[b], kSoftScreenEdgeMin);
        write_f32(ctx, at::sprite_size_scale[b], kSoftSpriteSizeScale);
        write_f32(ctx, at::sprite_depth_bias[b], kSoftSpriteDepthBias);
        for (uint32_t i = 0; i < 4; ++i) write32(ctx, at::sprite_quad_list[b] + 4 * i, at::sprite_quad[b] + 36 * i);
        // A zero word follows the four corner pointers, so the list takes five words.
        write32(ctx, at::sprite_quad_list[b] + 16, 0);
    }
    write_f32(ctx, ::pyrvane::at::span_line_offset, kSoftSpanLineOffset);
    write_f32(ctx, ::pyrvane::at::span_float_zero, kSoftSpanFloatZero);
    write_f32(ctx, ::pyrvane::at::span_float_one, kSoftSpanFloatOne);
    write_f32(ctx, ::pyrvane::at::perspective_range_limit, kSoftPerspectiveRangeLimit);
    // The longest list has 24 pointers, 0x60 bytes, and fits the 0x80 spacing; more than 32
    // corners would run into the next list.
    for (uint32_t n = 0; n <= 24; ++n) {
        uint32_t list = kSoftVertexLists + 0x80 * n;
        write32(ctx, ::pyrvane::at::vertex_list_table + 4 * n, list);
        for (uint32_t k = 0; k < n; ++k) write32(ctx, list + 4 * k, ::pyrvane::at::polygon_vertices + 36 * k);
    }
    for (uint32_t r = 0; r < kSoftShadeRamps; ++r)
        write32(ctx, ::pyrvane::at::shade_ramp_table + 4 * r, kSoftShadeRampStep * (r + 1));
    write_f32(ctx, ::pyrvane::at::detail_depth_limit, kSoftDetailDepthLimit);
}

}  // namespace recomp::test
