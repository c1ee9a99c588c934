// The VISN dequantisation tables: the multipliers for a quality (the quantiser step of each coefficient times its
// transform prescale) and the steps from one coefficient's natural position to the next in coded order. Both
// routines take their arguments in registers, keep every register and return with a plain ret.
#include "cpu/processor.h"
#include "engine/video/visn_addresses.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kEntrySize = 8;  // multiplier, step

}  // namespace

// eax = quality, esi = 64 base values, edi = a dequantisation table -> the table's multipliers.
ENGINE_FUNCTION(scale_quant_table) {
    pushad(ctx);
    const int32_t quality = static_cast<int32_t>(ctx.eax);
    const uint32_t base = ctx.esi;
    const uint32_t table = ctx.edi;
    int32_t scale = quality <= 50 ? 5000 / (quality == 0 ? 1 : quality) : 200 - 2 * quality;
    for (uint32_t j = 0; j < 64; ++j) {
        int32_t v = (static_cast<int32_t>(read8(ctx, base + j)) * scale + 50) / 100;
        if (v < 1) v = 1;
        if (v > 255) v = 255;
        uint32_t entry = read8(ctx, at::visn_coefficient_index[build] + j);
        uint32_t prescale = read32(ctx, at::visn_prescale[build] + 4 * j);
        write32(ctx, table + kEntrySize * entry, static_cast<uint32_t>(v) * prescale);
    }
    popad(ctx);
    return_cdecl_void(ctx);
}

// edi = a dequantisation table -> the table's steps, from the zig-zag order.
ENGINE_FUNCTION(video_init_table_a) {
    pushad(ctx);
    const uint32_t table = ctx.edi;
    uint32_t previous = 0;
    for (uint32_t k = 0; k < 64; ++k) {
        uint32_t position = 4 * static_cast<uint32_t>(read8(ctx, at::visn_zigzag[build] + k));
        write32(ctx, table + kEntrySize * k + 4, position - previous);
        previous = position;
    }
    popad(ctx);
    return_cdecl_void(ctx);
}

}  // namespace engine
