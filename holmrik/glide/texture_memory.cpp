// The second level of the 3dfx build's texture cache: the current texture made resident in a texture-memory slot
// (least recently used, downloaded from its system-memory copy), and the point query answered from the locked
// depth buffer.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "engine/startup/engine_layout.h"
#include "holmrik/glide/glide_addresses.h"
#include "holmrik/glide/glide_calls.h"

namespace holmrik {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::glide;

// TmuSlot
constexpr uint32_t kSlotSize = 16, kSlotStamp = 0x00, kSlotTexture = 0x04;
constexpr uint16_t kNoSlot = 0xFFFF;

uint32_t slot_record(uint32_t slot) { return at::tmu_slots + kSlotSize * slot; }

}  // namespace

// EAX = texture number: it becomes the current texture, then hw_texture_cache_use. EBP kept.
GUEST_FUNCTION(at::select_texture, select_texture) {
    Kept kept(ctx, Kept::ebp);
    write32(ctx, shared::current_texture[kBuild], ctx.eax);
    call(ctx, at::hw_texture_cache_use, here);
    return_cdecl_void(ctx);
}

// The current texture made resident: the use counter goes up and stamps the record; a hit renews its slot's stamp,
// a miss takes the slot of the smallest stamp (the later of equal ones), loads the texels into system memory when
// they are not there and downloads them. current_tmu_slot names the slot. A slot taken again within one frame
// keeps the stamp of its first use in the frame. EBP kept.
//
// Bounds: a texture number past the 300 records, or a slot count of 0, makes nothing resident (the record is not
// stamped for a number past them); the search looks at no more than the 64 slots there are.
GUEST_FUNCTION(at::hw_texture_cache_use, hw_texture_cache_use) {
    Kept kept(ctx, Kept::ebp);
    const int32_t stamp = read_i32(ctx, shared::texture_use_counter[kBuild]) + 1;
    write32(ctx, shared::texture_use_counter[kBuild], static_cast<uint32_t>(stamp));
    const uint32_t texture = read32(ctx, shared::current_texture[kBuild]);
    if (texture >= ::engine::kTextureRecords) return return_cdecl_void(ctx);
    const uint32_t record = shared::texture_records[kBuild] + ::engine::kTextureRecordSize * texture;
    write32(ctx, record + ::engine::kTextureStamp, static_cast<uint32_t>(stamp));
    const uint16_t held = read16(ctx, record + ::engine::kTextureBoardSlot);
    if (held != kNoSlot) {
        write32(ctx, at::current_tmu_slot, held);
        write32(ctx, slot_record(held) + kSlotStamp, static_cast<uint32_t>(stamp));
        return return_cdecl_void(ctx);
    }
    uint32_t count = read32(ctx, at::tmu_slot_count);
    if (count > at::max_tmu_slots) count = at::max_tmu_slots;
    if (count == 0) return return_cdecl_void(ctx);
    int32_t best_stamp = stamp;
    uint32_t best = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t s = read_i32(ctx, slot_record(i) + kSlotStamp);
        if (s <= best_stamp) {
            best_stamp = s;
            best = i;
        }
    }
    const uint32_t slot = slot_record(best);
    const uint32_t previous = read32(ctx, slot + kSlotTexture);
    if (previous != 0xFFFFFFFF && previous < ::engine::kTextureRecords)
        write16(ctx,
                shared::texture_records[kBuild] + ::engine::kTextureRecordSize * previous + ::engine::kTextureBoardSlot,
                kNoSlot);
    write32(ctx, at::current_tmu_slot, best);
    write16(ctx, record + ::engine::kTextureBoardSlot, static_cast<uint16_t>(best));
    write32(ctx, slot + kSlotTexture, texture);
    if (read32(ctx, record + ::engine::kTextureAddress) == 0) {
        ctx.ebx = texture;
        call(ctx, shared::texture_cache_load[kBuild], here);
    }
    const uint32_t downloads = shared::frame_texture_downloads[kBuild];
    write32(ctx, downloads, read32(ctx, downloads) + 1);
    ctx.eax = best;
    ctx.edx = read32(ctx, record + ::engine::kTextureAddress);
    call_op(ctx, at::glide_op_table, at::op_download_texture, here);
    if (read_i32(ctx, slot + kSlotStamp) <= read_i32(ctx, shared::frame_start_use_counter[kBuild]))
        write32(ctx, slot + kSlotStamp, static_cast<uint32_t>(stamp));
    return_cdecl_void(ctx);
}

// EAX = x, EBX = y (viewport pixels), ECX = camera depth -> EAX = 1 when the point lies in front of what the locked
// depth buffer holds there, else 0. Points outside the viewport or not beyond the projection distance give 0
// without reading the buffer. A W-buffer word holds a 4-bit exponent over a 12-bit mantissa with a hidden one.
GUEST_FUNCTION(at::depth_buffer_point_visible, depth_buffer_point_visible) {
    Kept kept(ctx, Kept::esi | Kept::ebp);
    const uint32_t x = ctx.eax, y = ctx.ebx;
    const int32_t depth = static_cast<int32_t>(ctx.ecx);
    const int32_t distance = read_i32(ctx, shared::projection_distance[kBuild]);
    uint32_t visible = 0;
    if (x <= read32(ctx, shared::view_max_x[kBuild]) && y <= read32(ctx, shared::view_max_y[kBuild]) &&
        depth > distance) {
        const uint32_t word =
            read16(ctx, read32(ctx, shared::aux_buffer[kBuild]) + y * read32(ctx, at::depth_buffer_stride) + 2 * x);
        const uint32_t value = ((word & 0xFFF) | 0x1000) << (word >> 12);
        const int64_t product = static_cast<int64_t>(value) * distance;
        const int32_t limit = static_cast<int32_t>(static_cast<uint32_t>(product >> 12)) >> 2;
        visible = depth < limit ? 1 : 0;
    }
    ctx.eax = visible;
    return_cdecl_void(ctx);
}

}  // namespace holmrik
