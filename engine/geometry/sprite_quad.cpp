// The screen-aligned quad of a sprite, in both engine builds: projected from its camera-space centre, rejected
// when it lies wholly beside the viewport, and clipped to the viewport by moving its sides (never adding corners).
#include "cpu/processor.h"
#include "engine/engine_addresses.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kCornerSize = 36;
constexpr uint32_t kScreenX = 0x00, kScreenY = 0x04, kInvDepth = 0x14, kU = 0x18, kV = 0x1c;

// The SpriteRecord: camera-space centre and half sizes (i32), then the texture rectangle (f32 texels).
constexpr uint32_t kSpriteX = 0x00, kSpriteDepth = 0x04, kSpriteZ = 0x08, kHalfWidth = 0x0c, kHalfHeight = 0x10,
                   kS0 = 0x14, kT0 = 0x18, kS1 = 0x1c, kT1 = 0x20;

// Adding 7 to the exponent: texels to units of 1/128 texel for every normal value (0.0 becomes 2^-120).
constexpr uint32_t kTimes128 = 0x03800000;

double f32(CpuContext& ctx, uint32_t address) { return read_f32(ctx, address); }
void store(CpuContext& ctx, uint32_t address, double value) { write_f32(ctx, address, static_cast<float>(value)); }

// The flags of `or eax, eax` on the result.
void result_flags(CpuContext& ctx, uint32_t result) {
    ctx.zf = result == 0;
    ctx.sf = static_cast<uint8_t>(result >> 31);
    ctx.cf = 0;
    ctx.of = 0;
    ctx.parity_source = static_cast<uint8_t>(result);
}

}  // namespace

// ESI = SpriteRecord with its camera-space centre -> EAX = 4, ESI = sprite_quad_list; or EAX = -1 with ESI kept.
// Corners 0 to 3 of sprite_quad: left-top, right-top, right-bottom, left-bottom.
ENGINE_FUNCTION(project_sprite_quad) {
    uint32_t sprite = ctx.esi;
    uint32_t quad = at::sprite_quad[build];
    auto corner = [&](uint32_t i, uint32_t field) { return quad + kCornerSize * i + field; };
    auto reject = [&] {
        ctx.eax = 0xFFFFFFFFu;
        result_flags(ctx, ctx.eax);
        return_cdecl_void(ctx);
    };

    int32_t depth = read_i32(ctx, sprite + kSpriteDepth);
    if (depth <= read_i32(ctx, at::projection_distance[build])) return reject();
    double r = 1.0 / depth;
    store(ctx, corner(0, kInvDepth), r);
    double k = f32(ctx, at::projection_distance_f[build]) * r;
    double scale = f32(ctx, at::sprite_size_scale[build]);
    double half_width = read_i32(ctx, sprite + kHalfWidth) * scale;
    double half_height = read_i32(ctx, sprite + kHalfHeight) * scale;
    double x = read_i32(ctx, sprite + kSpriteX), z = read_i32(ctx, sprite + kSpriteZ);
    double centre_x = f32(ctx, at::view_centre_x_f[build]), centre_y = f32(ctx, at::view_centre_y_f[build]);
    int32_t width_bits = read_i32(ctx, at::view_width_f[build]), height_bits = read_i32(ctx, at::view_height_f[build]);

    // Each test on the stored pattern, as soon as its value is known.
    store(ctx, corner(0, kScreenX), centre_x + (x - half_width) * k);
    if (read_i32(ctx, corner(0, kScreenX)) > width_bits) return reject();
    store(ctx, corner(0, kScreenY), centre_y - (z + half_height) * k);
    if (read_i32(ctx, corner(0, kScreenY)) > height_bits) return reject();
    store(ctx, corner(2, kScreenX), centre_x + (x + half_width) * k);
    if (read_i32(ctx, corner(2, kScreenX)) < 0) return reject();  // the sign bit: -0.0 too
    store(ctx, corner(2, kScreenY), centre_y - (z - half_height) * k);
    if (read_i32(ctx, corner(2, kScreenY)) < 0) return reject();

    write32(ctx, corner(3, kScreenX), read32(ctx, corner(0, kScreenX)));
    write32(ctx, corner(1, kScreenX), read32(ctx, corner(2, kScreenX)));
    write32(ctx, corner(1, kScreenY), read32(ctx, corner(0, kScreenY)));
    write32(ctx, corner(3, kScreenY), read32(ctx, corner(2, kScreenY)));

    uint32_t s0 = read32(ctx, sprite + kS0) + kTimes128, t0 = read32(ctx, sprite + kT0) + kTimes128;
    uint32_t s1 = read32(ctx, sprite + kS1) + kTimes128, t1 = read32(ctx, sprite + kT1) + kTimes128;
    for (uint32_t i : {0u, 3u}) write32(ctx, corner(i, kU), s0);
    for (uint32_t i : {1u, 2u}) write32(ctx, corner(i, kU), s1);
    for (uint32_t i : {0u, 1u}) write32(ctx, corner(i, kV), t0);
    for (uint32_t i : {2u, 3u}) write32(ctx, corner(i, kV), t1);

    // The sides in the order left, top, right, bottom, each from what the earlier ones left. The left and top
    // sides clip at 0.0 itself.
    auto move_side = [&](uint32_t axis, uint32_t attribute, double edge, uint32_t edge_bits, uint32_t first,
                         uint32_t second) {
        double from = f32(ctx, corner(0, axis)), to = f32(ctx, corner(2, axis));
        double a = (edge - from) / (to - from);
        double start = f32(ctx, corner(0, attribute));
        double value = (f32(ctx, corner(2, attribute)) - start) * a + start;
        for (uint32_t i : {first, second}) {
            write32(ctx, corner(i, axis), edge_bits);
            store(ctx, corner(i, attribute), value);
        }
    };
    if (read_i32(ctx, corner(0, kScreenX)) < 0) move_side(kScreenX, kU, 0.0, 0, 0, 3);
    if (read_i32(ctx, corner(0, kScreenY)) < 0) move_side(kScreenY, kV, 0.0, 0, 0, 1);
    if (read_i32(ctx, corner(1, kScreenX)) > width_bits)
        move_side(kScreenX, kU, f32(ctx, at::view_width_f[build]), static_cast<uint32_t>(width_bits), 1, 2);
    if (read_i32(ctx, corner(2, kScreenY)) > height_bits)
        move_side(kScreenY, kV, f32(ctx, at::view_height_f[build]), static_cast<uint32_t>(height_bits), 2, 3);

    double half_width_units = read_i32(ctx, sprite + kHalfWidth);
    store(ctx, corner(0, kInvDepth), 1.0 / (depth - half_width_units * f32(ctx, at::sprite_depth_bias[build])));
    for (uint32_t i = 1; i < 4; ++i) write32(ctx, corner(i, kInvDepth), read32(ctx, corner(0, kInvDepth)));

    ctx.eax = 4;
    ctx.esi = at::sprite_quad_list[build];
    result_flags(ctx, ctx.eax);
    return_cdecl_void(ctx);
}

}  // namespace engine
