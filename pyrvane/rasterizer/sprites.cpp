// The software build's sprites: a SpriteRecord moved into camera space, projected to a screen rectangle and queued
// for the additive, saturating or keyed replay after the opaque geometry.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/deferred_queue.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::software;
constexpr uint32_t kSpriteTexture = 0x24;

// ESI = SpriteRecord (world position) -> queued with `replay`, or nothing when it lies before the projection plane,
// beside the viewport or the queue is full. After the depth test the record holds the camera-space position.
void queue_sprite(CpuContext& ctx, uint32_t replay, uint32_t return_to) {
    uint32_t sprite = ctx.esi, ebp = ctx.ebp;
    uint32_t offset = shared::current_position[kBuild];
    for (uint32_t i = 0; i < 3; ++i)
        write32(ctx, offset + 4 * i,
                read32(ctx, sprite + 4 * i) - read32(ctx, shared::view_camera_position[kBuild] + 4 * i));
    ctx.esi = offset;
    ctx.ebx = shared::view_camera_matrix[kBuild];
    call(ctx, shared::transform_vector_regs[kBuild], return_to);
    uint32_t x = ctx.eax, depth = ctx.ebx, z = ctx.ecx;
    if (static_cast<int32_t>(depth) > read_i32(ctx, shared::projection_distance[kBuild])) {
        write32(ctx, sprite, x);
        write32(ctx, sprite + 4, depth);
        write32(ctx, sprite + 8, z);
        write32(ctx, at::current_texture, read32(ctx, sprite + kSpriteTexture));
        ctx.esi = sprite;
        call(ctx, shared::project_sprite_quad[kBuild], return_to);
        if (static_cast<int32_t>(ctx.eax) > 0) queue_deferred_polygon(ctx, ctx.eax, ctx.esi, replay);
    }
    ctx.ebp = ebp;
}

}  // namespace

GUEST_FUNCTION(shared::queue_sprite_additive.software, queue_sprite_additive) {
    queue_sprite(ctx, at::replay_additive_polygon, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(shared::queue_sprite_saturated.software, queue_sprite_saturated) {
    queue_sprite(ctx, at::replay_saturated_polygon, here);
    return_cdecl_void(ctx);
}
GUEST_FUNCTION(shared::queue_sprite_keyed.software, queue_sprite_keyed) {
    queue_sprite(ctx, at::replay_keyed_polygon, here);
    return_cdecl_void(ctx);
}

}  // namespace pyrvane
