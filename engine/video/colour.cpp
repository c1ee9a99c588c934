// The VISN colour tables and pixel output. A pixel is the OR of three component-table entries (the bit fields of
// the display's 16-bit format), found through sample tables that map a luma or chroma sample to an offset into
// them: no arithmetic per pixel beyond the lookups.
#include <algorithm>

#include "cpu/kit.h"
#include "cpu/processor.h"
#include "cpu/x87.h"
#include "engine/video/visn_addresses.h"

namespace engine {

using namespace recomp;

namespace {

// Every colour table covers the indices -128..383 around its entry of index 0.
constexpr int32_t kFirstIndex = -128;
constexpr int32_t kLastIndex = 383;

uint32_t entry_at(uint32_t table, int32_t index) { return table + 4 * static_cast<uint32_t>(index); }

// The component entry an offset (in bytes, from the table's index 0) reaches; an offset past the table's indices
// reads its first or last entry, which hold the values of levels 0 and 255 like their neighbours.
uint32_t component(const CpuContext& ctx, uint32_t table, uint32_t offset) {
    int32_t index = std::clamp(static_cast<int32_t>(offset) >> 2, kFirstIndex, kLastIndex);
    return read32(ctx, entry_at(table, index));
}

uint32_t sample_entry(const CpuContext& ctx, uint32_t table, int32_t sample) {
    return read32(ctx, entry_at(table, std::clamp(sample, kFirstIndex, kLastIndex)));
}

template <EngineBuild build>
uint16_t pixel(const CpuContext& ctx, int32_t y, int32_t cb, int32_t cr) {
    uint32_t luma = sample_entry(ctx, at::visn_luma_table[build], y);
    uint32_t top = luma + sample_entry(ctx, at::visn_cr_top_table[build], cr) - at::visn_top_table[build];
    uint32_t middle = luma + sample_entry(ctx, at::visn_cb_middle_table[build], cb) +
                      sample_entry(ctx, at::visn_cr_middle_table[build], cr) - at::visn_middle_table[build];
    uint32_t bottom = luma + sample_entry(ctx, at::visn_cb_bottom_table[build], cb) - at::visn_bottom_table[build];
    return static_cast<uint16_t>(component(ctx, at::visn_top_table[build], top) |
                                 component(ctx, at::visn_middle_table[build], middle) |
                                 component(ctx, at::visn_bottom_table[build], bottom));
}

}  // namespace

// eax = field width, ebx = shift, edi = a component table -> the field's bits for the levels -128..383.
ENGINE_FUNCTION(video_init_table_b_fill) {
    const int64_t maximum = static_cast<int64_t>((uint64_t{1} << (ctx.eax & 31)) - 1);
    const uint32_t shift = ctx.ebx & 31;
    const uint32_t table = ctx.edi;
    for (int32_t j = kFirstIndex; j < 0; ++j) write32(ctx, entry_at(table, j), 0);
    uint32_t value = 0;
    for (int32_t j = 0; j < 256; ++j) {
        int64_t level = read8(ctx, at::visn_level_curve[build] + static_cast<uint32_t>(j));
        value = static_cast<uint32_t>(static_cast<int32_t>(level * maximum / 255)) << shift;
        write32(ctx, entry_at(table, j), value);
    }
    for (int32_t j = 256; j <= kLastIndex; ++j) write32(ctx, entry_at(table, j), value);
    ctx.edi = entry_at(table, kLastIndex + 1);
    return_cdecl_void(ctx);
}

// eax = the pixel format word (0x565, 0x555: the widths of the bottom, middle and top fields in bits 8..10, 4..6
// and 0..2) -> the three component tables. Keeps every register.
ENGINE_FUNCTION(video_init_table_b) {
    pushad(ctx);
    const uint32_t format = ctx.eax;
    const uint32_t bottom = (format >> 8) & 7, middle = (format >> 4) & 7, top = format & 7;
    const struct {
        uint32_t width, shift, table;
    } fields[] = {
        {bottom, 0, at::visn_bottom_table[build]},
        {middle, bottom, at::visn_middle_table[build]},
        {top, middle + bottom, at::visn_top_table[build]},
    };
    for (const auto& f : fields) {
        pushad(ctx);
        ctx.eax = f.width;
        ctx.ebx = f.shift;
        ctx.edi = f.table;
        call(ctx, at::video_init_table_b_fill[build], here);
        popad(ctx);
    }
    popad(ctx);
    return_cdecl_void(ctx);
}

// x87 top = coefficient, eax = start value, esi = value added to every entry, edi = a sample table -> entry i is
// 4 x R(coefficient x (start + i')) + added, i' the index held to 0..256 and R the guest's x87 conversion, the
// product formed as a running sum. Pops the coefficient.
ENGINE_FUNCTION(video_init_colour_tables_fill) {
    const uint32_t table = ctx.edi;
    const uint32_t added = ctx.esi;
    st(ctx, 0) = st(ctx, 0) * read_f64(ctx, at::colour_scale_up[build]) / read_f64(ctx, at::colour_scale_down[build]);
    const double step = st(ctx, 0);
    write32(ctx, at::colour_scratch[build], ctx.eax);
    fpu_push(ctx, step * static_cast<double>(read_i32(ctx, at::colour_scratch[build])));
    auto entry = [&] { return 4 * static_cast<uint32_t>(fpu_to_i32(ctx, st(ctx, 0))) + added; };

    const uint32_t below = entry();
    for (int32_t i = kFirstIndex; i < 0; ++i) write32(ctx, entry_at(table, i), below);
    for (int32_t i = 0; i < 256; ++i) {
        write32(ctx, entry_at(table, i), entry());
        st(ctx, 0) = st(ctx, 0) + step;
    }
    const uint32_t above = entry();
    for (int32_t i = 256; i <= kLastIndex; ++i) write32(ctx, entry_at(table, i), above);
    fpu_pop(ctx);
    fpu_pop(ctx);
    return_cdecl_void(ctx);
}

// No arguments; keeps every register. The luma table and the four chroma tables from the colour coefficients.
ENGINE_FUNCTION(video_init_colour_tables) {
    pushad(ctx);
    write_f64(ctx, at::colour_scale_up[build], 256.0);
    write_f64(ctx, at::colour_scale_down[build], 256.0);
    const uint32_t coefficients = at::visn_colour_coefficients[build];
    const struct {
        uint32_t table;
        double coefficient;
        int32_t start;
        uint32_t added;
    } fills[] = {
        {at::visn_luma_table[build], 1.0, 0, 0},
        {at::visn_cr_top_table[build], read_f64(ctx, coefficients), -128, at::visn_top_table[build]},
        {at::visn_cb_middle_table[build], read_f64(ctx, coefficients + 8), -128, at::visn_middle_table[build]},
        {at::visn_cr_middle_table[build], read_f64(ctx, coefficients + 16), -128, 0},
        {at::visn_cb_bottom_table[build], read_f64(ctx, coefficients + 24), -128, at::visn_bottom_table[build]},
    };
    for (const auto& f : fills) {
        fpu_push(ctx, f.coefficient);
        ctx.eax = static_cast<uint32_t>(f.start);
        ctx.esi = f.added;
        ctx.edi = f.table;
        call(ctx, at::video_init_colour_tables_fill[build], here);
    }
    popad(ctx);
    return_cdecl_void(ctx);
}

// esi = the unit's Cb samples (Cr 0x100 and Y 0x200 further), edi = destination -> 8 x 8 pixels, two at a time.
ENGINE_FUNCTION(output_macroblock_b) {
    const uint32_t row_bytes = read32(ctx, at::visn_row_bytes[build]);
    uint32_t samples = ctx.esi;
    const uint32_t end = samples + 0x100;
    write32(ctx, at::output_b_samples_end[build], end);
    uint32_t out = ctx.edi;
    for (; samples != end; samples += 0x20, out += row_bytes) {
        write32(ctx, at::output_b_samples[build], samples);
        for (uint32_t m = 0; m < 4; ++m) {
            uint32_t pair = 0;
            for (uint32_t half = 0; half < 2; ++half) {
                uint32_t at_sample = samples + 8 * m + 4 * half;
                pair |= static_cast<uint32_t>(pixel<build>(ctx, read_i32(ctx, at_sample + 0x200), read_i32(ctx, at_sample),
                                                           read_i32(ctx, at_sample + 0x100)))
                        << (16 * half);
            }
            write32(ctx, out + 4 * m, pair);
        }
    }
    write32(ctx, at::output_b_samples[build], samples);
    ctx.esi = samples;
    ctx.edi = out;
    return_cdecl_void(ctx);
}

// As output_macroblock_b, at half size: each pixel from the averages of a 2 x 2 group of samples.
ENGINE_FUNCTION(output_macroblock_c) {
    const uint32_t row_bytes = read32(ctx, at::visn_row_bytes[build]);
    uint32_t samples = ctx.esi;
    const uint32_t end = samples + 0x100;
    write32(ctx, at::output_c_samples_end[build], end);
    uint32_t out = ctx.edi;
    auto average = [&](uint32_t at_sample) {
        uint32_t sum = read32(ctx, at_sample) + read32(ctx, at_sample + 4) + read32(ctx, at_sample + 0x20) +
                       read32(ctx, at_sample + 0x24);
        return static_cast<int32_t>(sum) >> 2;
    };
    for (; samples != end; samples += 0x40, out += row_bytes) {
        for (uint32_t m = 0; m < 4; ++m) {
            uint32_t at_sample = samples + 8 * m;
            write16(ctx, out + 2 * m,
                    pixel<build>(ctx, average(at_sample + 0x200), average(at_sample), average(at_sample + 0x100)));
        }
    }
    ctx.esi = samples;
    ctx.edi = out;
    return_cdecl_void(ctx);
}

// esi = an 8 x 8 luma block, edi = destination, the chroma pointer global = the first Cb sample of the matching
// 4 x 4 quarter of the chroma blocks (Cr 0x100 further) -> 8 x 8 pixels, each chroma sample serving a 2 x 2
// group. The second row of each pair goes to the four row offsets held in the routine's own code, read as they
// stand.
ENGINE_FUNCTION(output_converter_0) {
    const uint32_t row_pair_bytes = read32(ctx, at::visn_row_pair_bytes[build]);
    uint32_t second_row[4];
    for (uint32_t m = 0; m < 4; ++m) second_row[m] = read32(ctx, at::converter_row_offsets[m][build]);
    uint32_t luma = ctx.esi;
    const uint32_t end = luma + 0x100;
    write32(ctx, at::converter_luma_end[build], end);
    uint32_t chroma = read32(ctx, at::converter_chroma[build]);
    uint32_t out = ctx.edi;
    for (; luma != end; luma += 0x40, chroma += 0x20, out += row_pair_bytes) {
        for (uint32_t m = 0; m < 4; ++m) {
            const int32_t cb = read_i32(ctx, chroma + 4 * m);
            const int32_t cr = read_i32(ctx, chroma + 0x100 + 4 * m);
            for (uint32_t row = 0; row < 2; ++row) {
                const uint32_t y = luma + 0x20 * row + 8 * m;
                const uint32_t pair = pixel<build>(ctx, read_i32(ctx, y), cb, cr) |
                                      static_cast<uint32_t>(pixel<build>(ctx, read_i32(ctx, y + 4), cb, cr)) << 16;
                write32(ctx, out + (row == 0 ? 4 * m : second_row[m]), pair);
            }
        }
        write32(ctx, at::converter_chroma[build], chroma + 0x20);
    }
    ctx.esi = luma;
    ctx.edi = out;
    return_cdecl_void(ctx);
}

// edi = destination of a 16 x 16 macroblock -> its pixels from the samples of slots 0 and 1 (Cb, Cr for the
// whole macroblock) and 2..5 (Y top-left, top-right, bottom-left, bottom-right), one quarter at a time.
ENGINE_FUNCTION(output_block) {
    const uint32_t samples = at::visn_samples[build];
    write32(ctx, at::block_dest[build], ctx.edi);
    const struct {
        uint32_t chroma_offset, luma_slot;
        bool below_previous;  // continue where the previous quarter left the destination
        uint32_t dest_offset;  // else start this far into the macroblock's first row
    } quarters[] = {{0x00, 2, false, 0}, {0x80, 4, true, 0}, {0x10, 3, false, 16}, {0x90, 5, true, 0}};
    for (const auto& q : quarters) {
        write32(ctx, at::converter_chroma[build], samples + q.chroma_offset);
        ctx.esi = samples + 0x100 * q.luma_slot;
        if (!q.below_previous) ctx.edi = read32(ctx, at::block_dest[build]) + q.dest_offset;
        call(ctx, at::output_converter_0[build], here);
    }
    return_cdecl_void(ctx);
}

}  // namespace engine
