// The engine's view of the render target and the per-frame bracket, in both builds: the viewport and the limits
// the tree walk reads, the frame's reset and the x87 words, the frame counters, the span-pool use and the RGB565
// to RGB555 conversion.
#include <cmath>

#include "cpu/x87.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_services.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kCounterCount = 3;

void write_i32(CpuContext& ctx, uint32_t address, int32_t value) {
    write32(ctx, address, static_cast<uint32_t>(value));
}

// The 16.16 edge factors of one half angle: the secant plus one unit and the tangent, each rounded by the x87
// word in force (the game calls set_viewport under its own word, which rounds to nearest).
void edge_factors(CpuContext& ctx, double scale, int32_t centre, int32_t distance, uint32_t secant, uint32_t tangent) {
    double c = centre, d = distance;
    write_i32(ctx, secant, fpu_to_i32(ctx, scale * std::sqrt(c * c + d * d) / d) + 1);
    write_i32(ctx, tangent, fpu_to_i32(ctx, scale * c / d));
}

}  // namespace

// EAX = x, EBX = y, ECX = width, EDX = height, ESI = projection distance, EDI = pitch; stack: surface, aux buffer.
// Derives only what changed: the placement when surface, x, y or pitch did, the sizes when width, height,
// distance or pitch did. All registers kept.
ENGINE_FUNCTION(set_viewport) {
    KeptGeneralRegisters kept(ctx);
    const int32_t x = static_cast<int32_t>(ctx.eax), y = static_cast<int32_t>(ctx.ebx);
    const int32_t width = static_cast<int32_t>(ctx.ecx), height = static_cast<int32_t>(ctx.edx);
    const int32_t distance = static_cast<int32_t>(ctx.esi), pitch = static_cast<int32_t>(ctx.edi);
    const uint32_t surface = arg(ctx, 0), aux = arg(ctx, 1);

    write32(ctx, at::aux_buffer[build], aux);
    if (surface != read32(ctx, at::view_surface[build]) || x != read_i32(ctx, at::view_x[build]) ||
        y != read_i32(ctx, at::view_y[build]) || pitch != read_i32(ctx, at::view_pitch[build])) {
        write32(ctx, at::view_surface[build], surface);
        write_i32(ctx, at::view_x[build], x);
        write_i32(ctx, at::view_y[build], y);
        write32(ctx, at::view_origin[build],
                surface + static_cast<uint32_t>(y) * static_cast<uint32_t>(pitch) + 2 * static_cast<uint32_t>(x));
        double offset = read_f32(ctx, at::screen_offset[build]);
        write_f32(ctx, at::screen_x_f[build], static_cast<float>(static_cast<double>(x) + offset));
        write_f32(ctx, at::screen_y_f[build], static_cast<float>(static_cast<double>(y) + offset));
    }
    if (width == read_i32(ctx, at::view_width[build]) && height == read_i32(ctx, at::view_height[build]) &&
        distance == read_i32(ctx, at::projection_distance[build]) && pitch == read_i32(ctx, at::view_pitch[build])) {
        return_cdecl_void(ctx);
        return;
    }
    write_i32(ctx, at::view_width[build], width);
    write_i32(ctx, at::view_height[build], height);
    write_i32(ctx, at::projection_distance[build], distance);
    write_i32(ctx, at::view_pitch[build], pitch);

    const float distance_f = static_cast<float>(distance);
    const double far_f = read_f32(ctx, at::far_distance_f[build]);
    write_f32(ctx, at::projection_distance_f[build], distance_f);
    write_f32(ctx, at::inv_projection_distance[build], static_cast<float>(1.0 / distance_f));
    write_f32(ctx, at::projection_scale_f[build],
              static_cast<float>(read_f64(ctx, at::projection_scale[build]) / distance_f));
    write_f32(ctx, at::inv_far_distance[build], static_cast<float>(1.0 / far_f));
    write_f32(ctx, at::near_far_ratio[build], static_cast<float>(distance_f / far_f));
    write_f32(ctx, at::view_width_f[build], static_cast<float>(width));
    write_f32(ctx, at::view_height_f[build], static_cast<float>(height));
    write_i32(ctx, at::view_max_x[build], static_cast<int32_t>(static_cast<uint32_t>(width) - 1));
    write_i32(ctx, at::view_max_y[build], static_cast<int32_t>(static_cast<uint32_t>(height) - 1));
    const int32_t centre_x = width >> 1, centre_y = height >> 1;
    write_i32(ctx, at::view_centre_x[build], centre_x);
    write_i32(ctx, at::view_centre_y[build], centre_y);
    write_f32(ctx, at::view_centre_x_f[build], static_cast<float>(centre_x));
    write_f32(ctx, at::view_centre_y_f[build], static_cast<float>(centre_y));

    const double scale = read_f64(ctx, at::edge_factor_scale[build]);
    edge_factors(ctx, scale, centre_x, distance, at::edge_sec_x[build], at::edge_tan_x[build]);
    edge_factors(ctx, scale, centre_y, distance, at::edge_sec_y[build], at::edge_tan_y[build]);
    return_cdecl_void(ctx);
}

// EAX = far: the far limit and the values derived from it. All registers kept.
ENGINE_FUNCTION(set_far_distance) {
    const int32_t far = static_cast<int32_t>(ctx.eax);
    const float far_f = static_cast<float>(far);
    write_i32(ctx, at::far_distance[build], far);
    write_f32(ctx, at::far_distance_f[build], far_f);
    write_f32(ctx, at::inv_far_distance[build], static_cast<float>(1.0 / far_f));
    write_f32(ctx, at::near_far_ratio[build],
              static_cast<float>(static_cast<double>(read_f32(ctx, at::projection_distance_f[build])) / far_f));
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = minimum x, y, z; EDX, ESI, EDI = maximum x, y, z. All registers kept.
ENGINE_FUNCTION(set_cull_box) {
    const uint32_t minimum[3] = {ctx.eax, ctx.ebx, ctx.ecx}, maximum[3] = {ctx.edx, ctx.esi, ctx.edi};
    for (uint32_t i = 0; i < 3; ++i) {
        write32(ctx, at::cull_min[build] + 4 * i, minimum[i]);
        write32(ctx, at::cull_max[build] + 4 * i, maximum[i]);
    }
    return_cdecl_void(ctx);
}

// EAX, EBX, ECX = out-pointers for the polygons considered, front-facing and rasterized this frame.
ENGINE_FUNCTION(get_frame_counters) {
    const uint32_t out[kCounterCount] = {ctx.eax, ctx.ebx, ctx.ecx};
    for (uint32_t i = 0; i < kCounterCount; ++i) write32(ctx, out[i], read32(ctx, at::frame_counters[build] + 4 * i));
    return_cdecl_void(ctx);
}

// EAX = base, EBX = out: *out = the pool pointer - base, also left in ECX.
ENGINE_FUNCTION(get_pool_used) {
    const uint32_t used = read32(ctx, at::pool_pointer[build]) - ctx.eax;
    write32(ctx, ctx.ebx, used);
    ctx.ecx = used;
    return_cdecl_void(ctx);
}

// ESI = source, EDI = destination, ECX = pixel count: RGB565 to RGB555 (red and the upper five green bits down
// one bit, blue kept). An odd pixel first, then pairs as words; source and destination may be one buffer. A count
// of 0 or below converts nothing. All registers kept.
ENGINE_FUNCTION(convert_565_to_555) {
    uint32_t source = ctx.esi, destination = ctx.edi;
    int32_t count = static_cast<int32_t>(ctx.ecx);
    if (count > 0 && (count & 1) != 0) {
        uint16_t p = read16(ctx, source);
        write16(ctx, destination, static_cast<uint16_t>(((p & 0xffc0u) >> 1) | (p & 0x001fu)));
        source += 2;
        destination += 2;
    }
    for (int32_t pairs = count > 0 ? count >> 1 : 0; pairs > 0; --pairs) {
        uint32_t w = read32(ctx, source);
        write32(ctx, destination, ((w >> 1) & 0x7fe07fe0u) | (w & 0x001f001fu));
        source += 4;
        destination += 4;
    }
    return_cdecl_void(ctx);
}

// The frame's reset: texture counters, the span buffer (unless it is off), the deferred work, the x87 rendering
// word, the frame counters, the camera's float matrix and the two camera-facing matrices. All registers kept.
ENGINE_FUNCTION(begin_frame) {
    KeptGeneralRegisters kept(ctx);
    const uint32_t eax = ctx.eax;
    write32(ctx, at::frame_texture_downloads[build], 0);
    write32(ctx, at::frame_start_use_counter[build], read32(ctx, at::texture_use_counter[build]));
    if (read32(ctx, at::span_buffer_off[build]) == 0) call(ctx, at::span_buffer_reset[build], here);
    write32(ctx, at::deferred_queue_end[build], at::deferred_queue_end[build] + 4);
    if constexpr (build == EngineBuild::software)
        write32(ctx, at::deferred_queue_2_end[build], at::deferred_queue_2_end[build] + 4);
    fpu_init(ctx);
    ctx.fpu_control = read16(ctx, at::fpu_render_word[build]);
    for (uint32_t i = 0; i < kCounterCount; ++i) write32(ctx, at::frame_counters[build] + 4 * i, 0);

    const uint32_t camera = at::view_camera_matrix[build];
    ctx.eax = camera;
    ctx.ebx = at::view_camera_matrix_f[build];
    call(ctx, at::matrix_to_float[build], here);

    ctx.eax = read32(ctx, camera + 4 * 1);
    ctx.ebx = read32(ctx, camera + 4 * 4);
    call(ctx, at::atan2_angle[build], here);
    ctx.ebx = camera;
    ctx.edi = at::facing_matrix_a[build];
    call(ctx, at::rotate_matrix_about_z[build], here);

    ctx.eax = read32(ctx, camera + 4 * 6);
    ctx.ebx = read32(ctx, camera + 4 * 8);
    call(ctx, at::atan2_angle[build], here);
    ctx.eax = 0u - ctx.eax;
    ctx.ebx = camera;
    ctx.edi = at::facing_matrix_b[build];
    call(ctx, at::rotate_matrix_about_y[build], here);
    ctx.eax = eax;
    return_cdecl_void(ctx);
}

// The caller's x87 word again, on a re-initialised unit. All registers kept.
ENGINE_FUNCTION(end_frame) {
    fpu_init(ctx);
    ctx.fpu_control = read16(ctx, at::fpu_caller_word[build]);
    return_cdecl_void(ctx);
}

}  // namespace engine
