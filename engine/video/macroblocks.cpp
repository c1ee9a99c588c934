// The VISN macroblock decoders: the walk over a frame's units, row by row. Each unit's blocks are decoded into
// their slots, transformed and written out as pixels; the bit reader stays in ebp, ch and esi throughout and is
// kept on the stack across the transform and the output.
#include "cpu/kit.h"
#include "engine/video/visn_addresses.h"

namespace engine {

using namespace recomp;

namespace {

constexpr uint32_t kBlockBytes = 0x100;
constexpr uint32_t kChromaSlots = 2;  // slots 0 and 1: Cb and Cr; the luma blocks follow

// One way of walking units: the unit's blocks, its width in destination bytes and its height in rows.
struct UnitLayout {
    uint32_t slots;
    uint32_t width_bytes;
    uint32_t rows;
};

// A counter global lowered by one; answers its new value.
uint32_t write_decremented(CpuContext& ctx, uint32_t counter) {
    const uint32_t value = read32(ctx, counter) - 1;
    write32(ctx, counter, value);
    return value;
}

template <EngineBuild build>
void decode_slot(CpuContext& ctx, uint32_t slot, uint32_t here) {
    const uint32_t previous_end = at::visn_previous_end[build] + 4 * slot;
    ctx.edi = at::visn_coefficients[build] + kBlockBytes * slot;
    ctx.eax = read32(ctx, previous_end);
    call(ctx, slot < kChromaSlots ? at::huffman_decode_block_b[build] : at::huffman_decode_block_a[build], here);
    write32(ctx, previous_end, ctx.eax);
}

// The unit loops count down before they test, as the guest's do: the frame driver never starts them at 0.
template <EngineBuild build>
void walk_units(CpuContext& ctx, const UnitLayout& unit, uint32_t output, uint32_t here) {
    const uint32_t columns = read32(ctx, at::visn_columns[build]);
    write32(ctx, at::visn_row_skip[build],
            unit.rows * read32(ctx, at::visn_row_bytes[build]) - unit.width_bytes * columns);
    write32(ctx, at::visn_row_counter[build], read32(ctx, at::visn_rows[build]));
    do {
        write32(ctx, at::visn_column_counter[build], read32(ctx, at::visn_columns[build]));
        do {
            for (uint32_t slot = 0; slot < unit.slots; ++slot) decode_slot<build>(ctx, slot, here);
            push32(ctx, ctx.ebp);
            push32(ctx, ctx.ecx);
            push32(ctx, ctx.esi);
            for (uint32_t slot = 0; slot < unit.slots; ++slot) {
                ctx.esi = at::visn_coefficients[build] + kBlockBytes * slot;
                call(ctx, at::idct_8x8_aan[build], here);
            }
            ctx.esi = at::visn_samples[build];
            ctx.edi = read32(ctx, at::visn_dest[build]);
            call(ctx, output, here);
            ctx.esi = pop32(ctx);
            ctx.ecx = pop32(ctx);
            ctx.ebp = pop32(ctx);
            write32(ctx, at::visn_dest[build], read32(ctx, at::visn_dest[build]) + unit.width_bytes);
        } while (write_decremented(ctx, at::visn_column_counter[build]) != 0);
        write32(ctx, at::visn_dest[build], read32(ctx, at::visn_dest[build]) + read32(ctx, at::visn_row_skip[build]));
    } while (write_decremented(ctx, at::visn_row_counter[build]) != 0);
}

// The 8 x 8 decoders count units of 8 pixels: twice the frame's 16-pixel columns and rows.
template <EngineBuild build>
void double_unit_counts(CpuContext& ctx) {
    write32(ctx, at::visn_columns[build], 2 * read32(ctx, at::visn_columns[build]));
    write32(ctx, at::visn_rows[build], 2 * read32(ctx, at::visn_rows[build]));
}

}  // namespace

// The bit reader in ebp, ch and esi -> every 16 x 16 macroblock of the frame: Cb and Cr for the whole macroblock,
// then its four Y blocks.
ENGINE_FUNCTION(decode_macroblocks_a) {
    walk_units<build>(ctx, {6, 32, 16}, at::output_block[build], here);
    return_cdecl_void(ctx);
}

// The bit reader in ebp, ch and esi -> every 8 x 8 unit of the frame (Cb, Cr and Y) at full size.
ENGINE_FUNCTION(decode_macroblocks_b) {
    double_unit_counts<build>(ctx);
    walk_units<build>(ctx, {3, 16, 8}, at::output_macroblock_b[build], here);
    return_cdecl_void(ctx);
}

// The bit reader in ebp, ch and esi -> every 8 x 8 unit of the frame at half size, each 2 x 2 group averaged.
ENGINE_FUNCTION(decode_macroblocks_c) {
    double_unit_counts<build>(ctx);
    walk_units<build>(ctx, {3, 8, 4}, at::output_macroblock_c[build], here);
    return_cdecl_void(ctx);
}

}  // namespace engine
