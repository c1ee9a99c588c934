// The software build's rasterizer start-up: the span buffer's sentinels, the integer and reciprocal tables, the
// span slots from their defaults (the RGB555 blend fills at 15 bits per pixel), and the tables of the additive
// and saturating blends for the frame's pixel format. Also the empty span routine.
#include "cpu/registration.h"
#include "engine/engine_addresses.h"
#include "pyrvane/rasterizer/all_registers_kept.h"
#include "pyrvane/rasterizer/rasterizer_addresses.h"

namespace pyrvane {

using namespace recomp;

namespace {

namespace shared = ::engine::at;
constexpr EngineBuild kBuild = EngineBuild::software;

// The carry kinds of the additive blends: for bit k of a combination, the mask word and the index word paired.
constexpr uint32_t kPairedMaskWord[6] = {0, 1, 2, 3, 4, 5};
constexpr uint32_t kPairedIndexWord[6] = {4, 2, 0, 5, 3, 1};

// AdditiveMaskTable: for each of the 64 combinations of carry kinds, the OR of their masks at the OR of their
// index bits (a later combination overwrites an earlier one at the same index). An index past the table, from
// index words other than single index bits, is not written.
void build_additive_masks(CpuContext& ctx, uint32_t index_words, uint32_t mask_words) {
    for (uint32_t n = 0; n < 64; ++n) {
        uint32_t mask = 0, index = 0;
        for (uint32_t k = 0; k < 6; ++k) {
            if ((n & (1u << k)) == 0) continue;
            mask |= read32(ctx, mask_words + 4 * kPairedMaskWord[k]);
            index |= read32(ctx, index_words + 4 * kPairedIndexWord[k]);
        }
        if (index < at::additive_mask_entries) write32(ctx, at::additive_mask_table + 4 * index, mask);
    }
}

void set_saturated_mask(CpuContext& ctx, uint32_t index, uint32_t value) {
    if (index < at::saturated_mask_entries)
        write16(ctx, at::saturated_mask_table + 2 * index, static_cast<uint16_t>(value));
}

}  // namespace

// RGB565: the additive masks, and a saturating mask for every index, keeping each channel whose carry bit (blue
// 0, green 6, red 11) is set.
GUEST_FUNCTION(at::build_add_tables_565, build_add_tables_565) {
    AllRegistersKept kept(ctx);
    build_additive_masks(ctx, at::add_index_words_565, at::add_mask_words_565);
    for (uint32_t i = 0; i < at::saturated_mask_entries; ++i) {
        uint32_t value = 0xFFFF;
        if ((i & 0x001) == 0) value &= ~0x001Fu;
        if ((i & 0x040) == 0) value &= ~0x07E0u;
        if ((i & 0x800) == 0) value &= ~0xF800u;
        set_saturated_mask(ctx, i, value);
    }
    return_cdecl_void(ctx);
}

// RGB555: the additive masks, and the eight saturating masks at the index bits the module's words give (red,
// green, blue), each keeping the channels whose carry is in its index; the channel fields are mask words 0 to 2
// (blue, green, red). The module's words are left as found.
GUEST_FUNCTION(at::build_add_tables_555, build_add_tables_555) {
    AllRegistersKept kept(ctx);
    build_additive_masks(ctx, at::add_index_words_555, at::add_mask_words_555);
    for (uint32_t n = 0; n < 8; ++n) {
        uint32_t value = 0x7FFF, index = 0;
        for (uint32_t channel = 0; channel < 3; ++channel) {
            if ((n & (1u << channel)) != 0)
                index |= read32(ctx, at::saturated_index_words_555 + 4 * (2 - channel));
            else
                value &= ~read32(ctx, at::add_mask_words_555 + 4 * channel);
        }
        set_saturated_mask(ctx, index, value);
    }
    return_cdecl_void(ctx);
}

// The span buffer's sentinels, the integer and reciprocal tables, the slots from DefaultSpanSlots (the 14 slots
// and the 6 words after them), the RGB555 blend fills at 15 bits per pixel, and the blend tables; any depth other
// than 15 counts as 16.
GUEST_FUNCTION(at::rasterizer_init, rasterizer_init) {
    AllRegistersKept kept(ctx);
    call(ctx, at::init_span_buffer, here);
    call(ctx, at::build_reciprocal_tables, here);
    for (uint32_t w = 0; w < at::default_span_slot_words; ++w)
        write32(ctx, at::flat_setup + 4 * w, read32(ctx, at::default_span_slots + 4 * w));
    bool rgb555 = read_i32(ctx, shared::engine_bits_per_pixel[kBuild]) == 15;
    if (rgb555) {
        write32(ctx, at::translucent_fill, at::span_fill_translucent_555);
        write32(ctx, at::additive_fill, at::span_tex_additive_555);
        write32(ctx, at::saturated_fill, at::span_tex_saturated_555);
    }
    call(ctx, rgb555 ? at::build_add_tables_555 : at::build_add_tables_565, here);
    return_cdecl_void(ctx);
}

GUEST_FUNCTION(at::span_noop, span_noop) { return_cdecl_void(ctx); }

}  // namespace pyrvane
